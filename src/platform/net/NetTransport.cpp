#include "platform/net/NetTransport.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>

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
    QLibrary Library(QDir(Folder).filePath(NetModuleFileName()));
    TNetTransportFactory Factory = nullptr;
    if (Library.load())
        Factory = reinterpret_cast<TNetTransportFactory>(Library.resolve(NetTransportFactory));
    if (Factory)
        Result.Transport = Factory();
    if (!Result.Transport)
        Result.Error = QStringLiteral("Network requests cannot be made: %1")
                           .arg(Factory ? QStringLiteral("%1 gave no transport.").arg(Library.fileName())
                                        : Library.errorString());
    // Never unloaded: the transport's objects live as long as the process.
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
