/*
 * Drives the control through its COM interfaces on behalf of the player's window. Create makes the
 * object and advises an event sink, after which InitNew or Load starts it; Call, Put and Get then
 * reach its members by name through IDispatch. Events come back through the sink, which writes
 * them to the output stream, passes them to OnEvent and, for a review request, queues a property
 * write for later. Registration has to come before Create, and Release undoes the connection
 * before letting the control go. The free functions at the end answer the panel's keywords and
 * order the first showing of the window around the load.
 */
#include "ControlHost.h"

#include "PlayingHelp.h"

#include "control/LedgerlyIds.h"
#include "control/LedgerlyServer.h"
#include "control/LedgerlyTypeInfo.h"
#include "platform/com/ComServer.h"

#include <QDir>
#include <QMetaObject>
#include <QSettings>
#include <QWidget>

bool RegisterControl(const QString &Folder, QTextStream &Err)
{
    QDir().mkpath(Folder);
    // Applies to the whole process, and only to QSettings objects made afterwards, so it has to
    // stand before the registration.
    QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, Folder);
    const HRESULT hr = DllRegisterServer();
    if (Failed(hr)) {
        Err << "ledgerly-player: cannot register the control in " << Folder << " (" << HResultText(hr) << ")"
            << Qt::endl;
        return false;
    }
    return true;
}

// Prints each event and hands it on.
class TControlHost::TSink : public TComObject<IDispatch>
{
public:
    explicit TSink(TControlHost &Host) : m_Host(Host) {}
    HRESULT QueryInterface(const TGUID &Iid, void **Object) override
    {
        // The control asks for its event interface; a dispatch interface
        // answers it.
        return QueryOne(Iid == DIID_ILedgerlyEvents ? IID_IDispatch : Iid, IID_IDispatch, Object);
    }
    HRESULT GetIDsOfNames(const QStringList &Names, std::vector<DISPID> &DispIds) override
    {
        return LedgerlyEvents().GetIDsOfNames(Names, DispIds);
    }
    // The line is written before OnEvent runs, because the handler gets the arguments by mutable
    // reference and could change them. An id the type info doesn't know still gets a name: 7 would
    // print as Event7.
    HRESULT Invoke(DISPID DispId, std::uint16_t, std::vector<TComVariant> &Args, TComVariant *) override
    {
        const TComMember *event = LedgerlyEvents().Find(DispId);
        const QString name = event ? QString::fromLatin1(event->Name) : QStringLiteral("Event%1").arg(DispId);
        QString line = name;
        for (const TComVariant &arg : Args) {
            // Converted into a separate variant, so the argument keeps its own type, which then
            // decides the quoting: a text help prints as "help" in quotes, a number 3 as a bare 3.
            TComVariant text;
            arg.ChangeType(VT_BSTR, text);
            line += arg.Type() == VT_BSTR ? QStringLiteral(" \"%1\"").arg(text.AsText())
                                          : QLatin1Char(' ') + text.AsText();
        }
        m_Host.m_Out << line << Qt::endl;
        if (m_Host.OnEvent)
            m_Host.OnEvent(name, Args);
        if (DispId == DISPID_OnReviewTest)
            m_Host.OpenReview();
        return S_OK;
    }

private:
    TControlHost &m_Host;
};

TControlHost::TControlHost(QTextStream &Out, QTextStream &Err) : m_Out(Out), m_Err(Err) {}

TControlHost::~TControlHost() { Release(); }

// A control that offers no event connection, or refuses the sink, still counts as created: the
// result is true, m_Sink stays null and no events arrive.
bool TControlHost::Create()
{
    HRESULT hr = CreateInstance(CLASS_LedgerlyX, IID_ILedgerly, m_Control.Out());
    if (Failed(hr)) {
        m_Err << "ledgerly-player: cannot create the control (" << HResultText(hr) << ") " << ErrorDescription()
              << Qt::endl;
        return false;
    }
    auto container = TComPtr<IConnectionPointContainer>::Query(m_Control.Get(), IID_IConnectionPointContainer);
    if (container && Succeeded(container->FindConnectionPoint(DIID_ILedgerlyEvents,
                                                               reinterpret_cast<IConnectionPoint **>(m_Point.Out())))) {
        auto sink = TComPtr<TSink>(new TSink(*this));
        // m_Sink is a plain pointer that holds no reference. The connection point keeps the sink
        // alive until Unadvise, so m_Sink mainly records that m_Cookie is valid.
        if (Succeeded(m_Point->Advise(sink.Get(), &m_Cookie)))
            m_Sink = sink.Get();
    }
    return true;
}

QWidget *TControlHost::Window() const
{
    auto window = TComPtr<IOleWindow>::Query(m_Control.Get(), IID_IOleWindow);
    void *widget = nullptr;
    if (!window || Failed(window->GetWindow(&widget)))
        return nullptr;
    return static_cast<QWidget *>(widget);
}

HRESULT TControlHost::InitNew()
{
    auto persist = TComPtr<IPersistPropertyBag>::Query(m_Control.Get(), IID_IPersistPropertyBag);
    return persist ? persist->InitNew() : E_NOINTERFACE;
}

// Unusable parameters are reported but don't stop the load. Names are checked against the type
// info first, and what the control itself rejects is read from the error log afterwards.
HRESULT TControlHost::Load(const QList<QPair<QString, QString>> &Params)
{
    auto persist = TComPtr<IPersistPropertyBag>::Query(m_Control.Get(), IID_IPersistPropertyBag);
    if (!persist)
        return E_NOINTERFACE;
    auto bag = TComPtr<TPropertyBag>(new TPropertyBag);
    auto log = TComPtr<TErrorLog>(new TErrorLog);
    for (const auto &[name, value] : Params) {
        bag->Add(name, value);
        const TComMember *member = LedgerlyMembers().Find(name);
        // Reports unknown names, methods, and properties that can't be both read and written; the
        // pair is in the bag all the same.
        if (!member || member->Kind != TComMember::Property || !member->Readable || !member->Writable)
            m_Err << "ledgerly-player: parameter not used: " << name << Qt::endl;
    }
    const HRESULT hr = persist->Load(bag.Get(), log.Get());
    for (const TErrorLog::TEntry &e : log->Entries)
        m_Err << "ledgerly-player: parameter not used: " << e.PropertyName << " (" << HResultText(e.Code) << ") "
              << e.Description << Qt::endl;
    return hr;
}

// Looks the name up as an id, then lets the type info choose the flag: CurQuestion is read as a
// property, PrintFull runs as a method. It never writes a property; that is Put's part.
HRESULT TControlHost::Call(const QString &Name, std::vector<TComVariant> Args, TComVariant *Result)
{
    if (!m_Control)
        return E_UNEXPECTED;
    std::vector<DISPID> ids;
    HRESULT hr = m_Control->GetIDsOfNames({Name}, ids);
    if (Failed(hr))
        return hr;
    const TComMember *member = LedgerlyMembers().Find(ids[0]);
    const std::uint16_t flags = member && member->Kind == TComMember::Property ? DISPATCH_PROPERTYGET : DISPATCH_METHOD;
    return m_Control->Invoke(ids[0], flags, Args, Result);
}

HRESULT TControlHost::Put(const QString &Name, const TComVariant &Value)
{
    if (!m_Control)
        return E_UNEXPECTED;
    std::vector<DISPID> ids;
    HRESULT hr = m_Control->GetIDsOfNames({Name}, ids);
    if (Failed(hr))
        return hr;
    std::vector<TComVariant> args{Value};
    return m_Control->Invoke(ids[0], DISPATCH_PROPERTYPUT, args, nullptr);
}

// The HRESULT is dropped, so a name that isn't found gives a default-made variant, the same as
// before Create or after Release.
TComVariant TControlHost::Get(const QString &Name)
{
    TComVariant value;
    Call(Name, {}, &value);
    return value;
}

void TControlHost::OpenReview()
{
    // Queued on the control's window, so that it is dropped when the
    // control goes first.
    if (QWidget *window = Window())
        QMetaObject::invokeMethod(
            window, [this] { Put(QStringLiteral("CurQuestion"), TComVariant::Long(1)); }, Qt::QueuedConnection);
}

// Unadvise needs both the connection point and its cookie, so it runs before the pointers are
// reset. A second call finds them null and does nothing, which lets the destructor follow an
// explicit Release.
void TControlHost::Release()
{
    if (m_Point && m_Sink)
        m_Point->Unadvise(m_Cookie);
    m_Sink = nullptr;
    m_Point.Reset();
    m_Control.Reset();
}

void AnswerLearningAide(TControlHost &Host, const QString &Keyword)
{
    // The panel's print buttons, answered as a course page answers them:
    // Print Question (with Ctrl, its preview) and the whole assignment.
    const QString k = Keyword.toLower();
    // Keywords are matched whole and in lower case, so PrintQuestionPreview passes this test and
    // is caught by the next one.
    if (k == QLatin1String("printquestion") || k == QLatin1String("print"))
        Host.Call(QStringLiteral("PrintProblem"), {TComVariant::Text(QString())});
    else if (k == QLatin1String("printquestionpreview") || k == QLatin1String("printpreview"))
        Host.Call(QStringLiteral("PrintProblem"), {TComVariant::Text(QStringLiteral("preview"))});
    else if (k == QLatin1String("printtest") || k == QLatin1String("printhomework") || k == QLatin1String("printsummary"))
        Host.Call(QStringLiteral("PrintFull"), {TComVariant::Text(QStringLiteral("preview"))});
    // The help button: how to play, over the player's window.
    else if (k == QLatin1String("help"))
        ShowPlayingHelp(Host.Window() ? Host.Window()->window() : nullptr);
}

void ShowThenLoad(QWidget &Window, const std::function<void()> &Load)
{
    // The window system leaves a window shown this way without the keys;
    // the attribute only matters as it shows.
    Window.setAttribute(Qt::WA_ShowWithoutActivating);
    Window.show();
    Window.setAttribute(Qt::WA_ShowWithoutActivating, false);
    // Runs to its end before the window is activated below.
    Load();
    // Without a window manager nobody else hands the new window the
    // keyboard: it takes it, so that the first answer can be typed into.
    Window.activateWindow();
}
