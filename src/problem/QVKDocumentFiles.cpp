#include "problem/QVKDocumentFiles.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <new>

namespace {

// The bytes of one file, refusing any past Room: a file cannot be read
// beyond what it may still have, nor room reserved for more than it has.
class TCappedBuffer : public QBuffer
{
public:
    explicit TCappedBuffer(qint64 Room) : m_Room(Room) { open(QIODevice::WriteOnly); }
    bool Overflowed() const { return m_Overflowed; }

protected:
    qint64 writeData(const char *Data, qint64 Length) override
    {
        if (Length > m_Room - size()) {
            m_Overflowed = true;
            setErrorString(QStringLiteral("too large"));
            return -1;
        }
        return QBuffer::writeData(Data, Length);
    }

private:
    qint64 m_Room;
    bool m_Overflowed = false;
};

} // namespace

TQVKDocumentFiles::TQVKDocumentFiles(const QString &BaseDir, TReadEntry ReadEntry, qint64 TotalBytes)
    : m_BaseDir(BaseDir), m_ReadEntry(std::move(ReadEntry)), m_MaxTotalBytes(TotalBytes)
{
}

QString TQVKDocumentFiles::Resolve(const QString &BaseDir, const QString &Name)
{
    QString name = Name.trimmed();
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // "/x", "//server/x" and "C:x" name places of their own.
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.contains(QLatin1Char(':')))
        return {};
    const QString path = QDir::cleanPath(BaseDir + name);
    if (path.isEmpty() || path == QLatin1String(".") || path == QLatin1String("..")
        || path.startsWith(QLatin1String("../")) || path.startsWith(QLatin1Char('/')))
        return {};
    return path;
}

bool TQVKDocumentFiles::Read(const QString &Name, QByteArray &Data, QString &Why) const
{
    const QString path = Resolve(m_BaseDir, Name);
    if (path.isEmpty()) {
        Why = QStringLiteral("not a file beside the document");
        return false;
    }
    auto found = m_Read.constFind(path);
    if (found == m_Read.constEnd())
        found = m_Read.insert(path, ReadEntry(path));
    Data = found->Data;
    Why = found->Why;
    return found->Read;
}

TQVKDocumentFiles::TReadResult TQVKDocumentFiles::ReadEntry(const QString &Path) const
{
    TReadResult result;
    if (!m_ReadEntry)
        return result;
    const qint64 room = std::min(MaxFileBytes, m_MaxTotalBytes - m_TotalBytes);
    TCappedBuffer out(room);
    try {
        result.Read = m_ReadEntry(Path, out, result.Why);
    } catch (const std::bad_alloc &) {
        // A large file on a machine short of memory: its place stays empty
        // like any file that does not read.
        result.Read = false;
        result.Why = QStringLiteral("not enough memory to read it");
    }
    // What was read counts, also of a file refused part way: a document
    // cannot have the same bytes read over and over by naming many files.
    m_TotalBytes += out.size();
    if (out.Overflowed()) {
        result.Read = false;
        result.Why = room < MaxFileBytes ? QStringLiteral("past the problem's picture budget")
                                         : QStringLiteral("larger than %1 bytes").arg(MaxFileBytes);
    }
    if (result.Read) {
        result.Data = std::move(out.buffer());
        result.Data.squeeze(); // no room left over from growing it
    }
    return result;
}

std::shared_ptr<const TQVKDocumentFiles> TQVKDocumentFiles::InFolder(const QString &Folder)
{
    const QString root = QFileInfo(Folder).canonicalFilePath();
    return std::make_shared<const TQVKDocumentFiles>(
        QString(), [root](const QString &Path, QIODevice &Out, QString &Why) {
            if (root.isEmpty()) {
                Why = QStringLiteral("the document's folder is gone");
                return false;
            }
            // A link inside the folder may still point out of it: what is
            // read is where the name really leads.
            const QString real = QFileInfo(QDir(root).filePath(Path)).canonicalFilePath();
            if (real.isEmpty()) {
                Why = QStringLiteral("No such file or directory");
                return false;
            }
            if (!real.startsWith(root + QLatin1Char('/')) && !(root == QLatin1String("/") && real != root)) {
                Why = QStringLiteral("not a file beside the document");
                return false;
            }
            // Only a plain file: a pipe would never end, a device never stop.
            if (!QFileInfo(real).isFile()) {
                Why = QStringLiteral("not a file");
                return false;
            }
            QFile file(real);
            if (!file.open(QIODevice::ReadOnly)) {
                Why = file.errorString();
                return false;
            }
            if (file.size() > MaxFileBytes) {
                Why = QStringLiteral("larger than %1 bytes").arg(MaxFileBytes);
                return false;
            }
            // In pieces, never reserving room for the cap up front: the
            // file's size may have changed since, and Out says when it is
            // past what it may still have.
            char chunk[65536];
            for (;;) {
                const qint64 got = file.read(chunk, sizeof chunk);
                if (got < 0) {
                    Why = file.errorString();
                    return false;
                }
                if (got == 0)
                    return true;
                if (Out.write(chunk, got) != got) {
                    Why = Out.errorString();
                    return false;
                }
            }
        });
}
