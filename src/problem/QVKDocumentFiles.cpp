#include "problem/QVKDocumentFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

TQVKDocumentFiles::TQVKDocumentFiles(const QString &BaseDir, TReadEntry ReadEntry)
    : m_BaseDir(BaseDir), m_ReadEntry(std::move(ReadEntry))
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
    if (found == m_Read.constEnd()) {
        TReadResult result;
        result.Read = m_ReadEntry && m_ReadEntry(path, result.Data, result.Why);
        found = m_Read.insert(path, result);
    }
    Data = found->Data;
    Why = found->Why;
    return found->Read;
}

std::shared_ptr<const TQVKDocumentFiles> TQVKDocumentFiles::InFolder(const QString &Folder)
{
    const QString root = QFileInfo(Folder).canonicalFilePath();
    return std::make_shared<const TQVKDocumentFiles>(
        QString(), [root](const QString &Path, QByteArray &Data, QString &Why) {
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
            Data = file.read(MaxFileBytes + 1);
            if (Data.size() > MaxFileBytes) {
                Data.clear();
                Why = QStringLiteral("larger than %1 bytes").arg(MaxFileBytes);
                return false;
            }
            return true;
        });
}
