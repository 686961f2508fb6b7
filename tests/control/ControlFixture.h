#pragma once
// The control as a host meets it: the built library is loaded by its path
// and registered through its entry points into machine settings of the
// test's own, and each control is made by class id through CreateInstance.
// A recording sink receives the events.

#include "control/LedgerlyIds.h"
#include "control/LedgerlyTypeInfo.h"
#include "platform/com/ComDispatch.h"
#include "platform/com/ComPersist.h"
#include "platform/com/ComServer.h"

#include <QLibrary>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// The library's four entry points, found by name.
struct TLedgerlyLibrary
{
    TDllGetClassObject GetClassObject = nullptr;
    TDllCanUnloadNow CanUnloadNow = nullptr;
    TDllRegisterServer RegisterServer = nullptr;
    TDllUnregisterServer UnregisterServer = nullptr;
    QString Path;

    static TLedgerlyLibrary &Instance()
    {
        static TLedgerlyLibrary library = [] {
            TLedgerlyLibrary l;
            l.Path = QStringLiteral(LEDGERLY_BUILD_DIR "/libledgerlyx.so");
            static QLibrary loaded(l.Path);
            if (loaded.load()) {
                l.GetClassObject = reinterpret_cast<TDllGetClassObject>(loaded.resolve("DllGetClassObject"));
                l.CanUnloadNow = reinterpret_cast<TDllCanUnloadNow>(loaded.resolve("DllCanUnloadNow"));
                l.RegisterServer = reinterpret_cast<TDllRegisterServer>(loaded.resolve("DllRegisterServer"));
                l.UnregisterServer = reinterpret_cast<TDllUnregisterServer>(loaded.resolve("DllUnregisterServer"));
            }
            return l;
        }();
        return library;
    }
    bool Loaded() const { return GetClassObject && CanUnloadNow && RegisterServer && UnregisterServer; }
};

// Records every event as its name followed by its arguments as texts; a
// handler may answer an event (change a by-reference argument).
class TRecordingSink : public TComObject<IDispatch>
{
public:
    HRESULT QueryInterface(const TGUID &Iid, void **Object) override
    {
        return QueryOne(Iid == DIID_ILedgerlyEvents ? IID_IDispatch : Iid, IID_IDispatch, Object);
    }
    HRESULT GetIDsOfNames(const QStringList &Names, std::vector<DISPID> &DispIds) override
    {
        return LedgerlyEvents().GetIDsOfNames(Names, DispIds);
    }
    HRESULT Invoke(DISPID DispId, std::uint16_t Flags, std::vector<TComVariant> &Args, TComVariant *) override
    {
        const TComMember *event = LedgerlyEvents().Find(DispId);
        QStringList line{event ? QString::fromLatin1(event->Name) : QStringLiteral("?%1").arg(DispId)};
        for (const TComVariant &a : Args) {
            TComVariant text;
            a.ChangeType(VT_BSTR, text);
            line << text.AsText();
        }
        Flags == DISPATCH_METHOD ? void() : ADD_FAILURE() << "an event is a method call";
        Events << line.join(QLatin1Char('|'));
        if (OnEvent)
            OnEvent(DispId, Args);
        return S_OK;
    }
    // The events named Name, as recorded.
    QStringList Named(const QString &Name) const
    {
        QStringList found;
        for (const QString &e : Events)
            if (e == Name || e.startsWith(Name + QLatin1Char('|')))
                found << e;
        return found;
    }
    QStringList Events;
    std::function<void(DISPID, std::vector<TComVariant> &)> OnEvent;
};

class ControlFixture : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        static QTemporaryDir Registry;
        QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, Registry.path());
        ASSERT_TRUE(TLedgerlyLibrary::Instance().Loaded()) << TLedgerlyLibrary::Instance().Path.toStdString();
        ASSERT_EQ(TLedgerlyLibrary::Instance().RegisterServer(), S_OK);
    }

    void TearDown() override
    {
        Disconnect();
        Control.Reset();
    }

    // A new control through the factory, as a host makes it.
    void Create()
    {
        ASSERT_EQ(CreateInstance(CLASS_LedgerlyX, IID_ILedgerly, Control.Out()), S_OK) << ErrorDescription().toStdString();
        ASSERT_TRUE(Control);
        Window()->resize(900, 640);
    }

    QWidget *Window() const
    {
        auto window = TComPtr<IOleWindow>::Query(Control.Get(), IID_IOleWindow);
        void *widget = nullptr;
        EXPECT_TRUE(window && window->GetWindow(&widget) == S_OK);
        return static_cast<QWidget *>(widget);
    }

    void Connect()
    {
        auto container = TComPtr<IConnectionPointContainer>::Query(Control.Get(), IID_IConnectionPointContainer);
        ASSERT_TRUE(container);
        ASSERT_EQ(container->FindConnectionPoint(DIID_ILedgerlyEvents,
                                                 reinterpret_cast<IConnectionPoint **>(Point.Out())),
                  S_OK);
        Sink = TComPtr<TRecordingSink>(new TRecordingSink);
        ASSERT_EQ(Point->Advise(Sink.Get(), &Cookie), S_OK);
    }
    void Disconnect()
    {
        if (Point)
            Point->Unadvise(Cookie);
        Point.Reset();
    }

    DISPID Id(const QString &Name) const
    {
        std::vector<DISPID> ids;
        EXPECT_EQ(Control->GetIDsOfNames({Name}, ids), S_OK) << Name.toStdString();
        return ids.empty() ? DISPID_UNKNOWN : ids[0];
    }
    // A method call or a property read by name.
    HRESULT Call(const QString &Name, std::vector<TComVariant> Args = {}, TComVariant *Result = nullptr)
    {
        const TComMember *m = LedgerlyMembers().Find(Name);
        const std::uint16_t flags = m && m->Kind == TComMember::Property ? DISPATCH_PROPERTYGET : DISPATCH_METHOD;
        return Control->Invoke(Id(Name), flags, Args, Result);
    }
    TComVariant Get(const QString &Name)
    {
        TComVariant v;
        EXPECT_EQ(Call(Name, {}, &v), S_OK) << Name.toStdString();
        return v;
    }
    HRESULT Put(const QString &Name, const TComVariant &Value)
    {
        std::vector<TComVariant> args{Value};
        return Control->Invoke(Id(Name), DISPATCH_PROPERTYPUT, args, nullptr);
    }
    HRESULT Load(const QList<QPair<QString, QString>> &Params, TErrorLog *Log = nullptr)
    {
        auto persist = TComPtr<IPersistPropertyBag>::Query(Control.Get(), IID_IPersistPropertyBag);
        EXPECT_TRUE(persist);
        auto bag = TComPtr<TPropertyBag>(new TPropertyBag);
        for (const auto &[name, value] : Params)
            bag->Add(name, value);
        return persist->Load(bag.Get(), Log);
    }

    // A problem of one field, "Two times three: " x (6).
    static QByteArray OneFieldProblem()
    {
        return QByteArrayLiteral("<?xml version=\"1.0\"?>\n<qvk version=\"1.0\"><objects>"
                                 "<field name=\"x\" rule=\"numeric\"><solution><expr>6</expr></solution></field>"
                                 "</objects><windows><window name=\"w\"><step name=\"ask\"><rvxml><document>"
                                 "<text>Two times three: </text><control br=\"0\">x</control>"
                                 "</document></rvxml></step></window></windows>"
                                 "<layout type=\"full\"><frame window=\"w\"/></layout>"
                                 "<controller><display step=\"ask\"/></controller></qvk>");
    }

    TComPtr<IDispatch> Control;
    TComPtr<IConnectionPoint> Point;
    TComPtr<TRecordingSink> Sink;
    std::uint32_t Cookie = 0;
};
