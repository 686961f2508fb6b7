#include "platform/net/NetTransport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>

// Defined by the implementation in src/platform/net/qt. A program that links
// it in (the tests do) has it here; libledgerlyx.so does not, so the
// reference stays empty and the module is loaded instead.
extern "C" INetTransport *ledgerlyx_net_transport() __attribute__((weak));

namespace {

struct TLoaded
{
    INetTransport *Transport = nullptr;
    QString Error;
};

TLoaded LoadFrom(const QString &Folder)
{
    TLoaded Result;
    const QString Path = QDir(Folder).filePath(NetModuleFileName());
    // dlopen rather than QLibrary: it tries this one file, so its error is
    // about this file (QLibrary tries variants of the name and reports the
    // last one). Never closed: the transport lives as long as the process.
    void *Module = dlopen(QFile::encodeName(Path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!Module) {
        const char *Why = dlerror();
        Result.Error = QStringLiteral("Network requests cannot be made: %1")
                           .arg(Why ? QString::fromLocal8Bit(Why) : QStringLiteral("cannot load %1").arg(Path));
        return Result;
    }
    const auto Factory = reinterpret_cast<TNetTransportFactory>(dlsym(Module, NetTransportFactory));
    if (Factory)
        Result.Transport = Factory();
    if (!Result.Transport)
        Result.Error = QStringLiteral("Network requests cannot be made: %1 has no %2.")
                           .arg(Path, QLatin1String(NetTransportFactory));
    return Result;
}

// The folder of the file this code was loaded from: libledgerlyx.so, in a
// build tree and installed alike, with the module beside it.
QString OwnFolder()
{
    Dl_info Info{};
    if (!dladdr(reinterpret_cast<void *>(&OwnFolder), &Info) || !Info.dli_fname)
        return QString();
    return QFileInfo(QString::fromLocal8Bit(Info.dli_fname)).absolutePath();
}

} // namespace

QString NetModuleFileName()
{
    return QStringLiteral(LEDGERLY_NET_MODULE);
}

INetTransport *LoadNetTransport(const QString &Folder, QString *Error)
{
    const TLoaded Loaded = LoadFrom(Folder);
    if (Error)
        *Error = Loaded.Error;
    return Loaded.Transport;
}

INetTransport *NetTransport(QString *Error)
{
    static const TLoaded Process = [] {
        if (ledgerlyx_net_transport) {
            TLoaded Linked;
            Linked.Transport = ledgerlyx_net_transport();
            return Linked;
        }
        return LoadFrom(OwnFolder());
    }();
    if (Error)
        *Error = Process.Error;
    return Process.Transport;
}
