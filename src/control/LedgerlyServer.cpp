// The server side of the control's library: the module's start, the class
// factory, and the four entry points a host finds by name.

#include "control/LedgerlyIds.h"
#include "control/LedgerlyImpl.h"
#include "control/LedgerlyServer.h"
#include "platform/com/ComServer.h"
#include "shell/KVApplication.h"
#include "shell/LedgerlyStartup.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <dlfcn.h>

#include <atomic>
#include <mutex>

namespace {

std::atomic<int> ServerLocks{0};

// The module's start, once per process, before the first object: every
// registration of the system, then the session module (formats, the
// application filter, the download time-out), and the class factory last.
void StartModule()
{
    static std::once_flag Once;
    std::call_once(Once, [] {
        StartLedgerly();
        StartSessionModule();
    });
}

class TLedgerlyFactory : public IClassFactory
{
public:
    HRESULT QueryInterface(const TGUID &Iid, void **Object) override
    {
        if (!Object)
            return E_POINTER;
        if (Iid == IID_IUnknown || Iid == IID_IClassFactory) {
            *Object = static_cast<IClassFactory *>(this);
            AddRef();
            return S_OK;
        }
        *Object = nullptr;
        return E_NOINTERFACE;
    }
    // The factory lives as long as the library; its references only keep
    // the library from unloading.
    std::uint32_t AddRef() override { return std::uint32_t(++ServerLocks); }
    std::uint32_t Release() override { return std::uint32_t(--ServerLocks); }

    HRESULT CreateInstance(IUnknown *Outer, const TGUID &Iid, void **Object) override
    {
        if (!Object)
            return E_POINTER;
        *Object = nullptr;
        if (Outer)
            return CLASS_E_NOAGGREGATION;
        // Widgets need the host's application object.
        if (!QCoreApplication::instance()) {
            SetErrorDescription(QStringLiteral("The control needs the host's application object."));
            return E_UNEXPECTED;
        }
        ClearErrorInfo();
        TLedgerlyX *control = nullptr;
        try {
            control = new TLedgerlyX();
        } catch (const Exception &e) {
            SetErrorDescription(e.Message);
            return E_UNEXPECTED;
        }
        control->AddRef();
        const HRESULT hr = control->QueryInterface(Iid, Object);
        control->Release();
        return hr;
    }
    HRESULT LockServer(bool Lock) override
    {
        if (Lock)
            ++ServerLocks;
        else
            --ServerLocks;
        return S_OK;
    }
};

TLedgerlyFactory Factory;

// The path of this library, as the dynamic loader knows it.
QString LibraryPath()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void *>(&LibraryPath), &info) == 0 || !info.dli_fname)
        return QString();
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absoluteFilePath();
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) HRESULT DllGetClassObject(const TGUID *ClassId, const TGUID *Iid, void **Object)
{
    if (!ClassId || !Iid || !Object)
        return E_POINTER;
    *Object = nullptr;
    if (*ClassId != CLASS_LedgerlyX)
        return CLASS_E_CLASSNOTAVAILABLE;
    StartModule();
    return Factory.QueryInterface(*Iid, Object);
}

__attribute__((visibility("default"))) HRESULT DllCanUnloadNow()
{
    return TLedgerlyX::LiveObjects() == 0 && ServerLocks == 0 ? S_OK : S_FALSE;
}

__attribute__((visibility("default"))) HRESULT DllRegisterServer()
{
    TClassRegistration r;
    r.ClassId = CLASS_LedgerlyX;
    r.Name = QStringLiteral("LedgerlyX Control");
    r.LibraryPath = LibraryPath();
    r.ThreadingModel = QStringLiteral("Apartment");
    r.TypeLibId = LIBID_Ledgerly;
    r.MiscStatus = LedgerlyMiscStatus;
    r.ToolboxBitmap = LedgerlyToolboxBitmap;
    if (r.LibraryPath.isEmpty())
        return E_UNEXPECTED;
    return RegisterClass(r);
}

__attribute__((visibility("default"))) HRESULT DllUnregisterServer() { return UnregisterClass(CLASS_LedgerlyX); }

} // extern "C"
