#include "platform/zip/ZipArchive.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <zip.h>

#include <algorithm>
#include <limits>

namespace {

QString ZipErrorText(int Code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, Code);
    const QString text = QString::fromUtf8(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

} // namespace

TZipArchive::TZipArchive() = default;

TZipArchive::~TZipArchive() { Close(); }

void TZipArchive::Open(const QString &FileName)
{
    Close();
    int code = 0;
    // Consistency checks on: an archive whose local headers disagree with
    // its directory is treated as damaged instead of read half-way.
    zip *archive = zip_open(QFile::encodeName(FileName).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!archive)
        throw EZipError(QStringLiteral("Cannot open archive \"%1\": %2").arg(FileName, ZipErrorText(code)));
    m_Zip = archive;
    m_ArchiveSize = QFileInfo(FileName).size();
}

void TZipArchive::Close()
{
    if (m_Zip)
        zip_discard(m_Zip);
    m_Zip = nullptr;
    m_ArchiveSize = 0;
}

int TZipArchive::Count() const
{
    if (!m_Zip)
        return 0;
    const zip_int64_t count = zip_get_num_entries(m_Zip, 0);
    return count < 0 ? 0 : int(std::min<zip_int64_t>(count, std::numeric_limits<int>::max()));
}

QString TZipArchive::EntryName(int Index) const
{
    if (!m_Zip || Index < 0)
        return QString();
    const char *name = zip_get_name(m_Zip, zip_uint64_t(Index), ZIP_FL_ENC_GUESS);
    return name ? QString::fromUtf8(name) : QString();
}

int TZipArchive::IndexOf(const QString &Name) const
{
    const int count = Count();
    for (int i = 0; i < count; ++i)
        if (EntryName(i) == Name)
            return i;
    return -1;
}

QByteArray TZipArchive::Extract(const QString &Name)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    ExtractTo(Name, buffer);
    buffer.close();
    return bytes;
}

void TZipArchive::ExtractTo(const QString &Name, QIODevice &Out)
{
    const int index = IndexOf(Name);
    if (index < 0)
        throw EZipError(QStringLiteral("The archive has no entry \"%1\".").arg(Name));
    ExtractIndexTo(index, Out);
}

void TZipArchive::ExtractIndexTo(int Index, QIODevice &Out)
{
    const QString name = EntryName(Index);
    // The compressed size from the directory only sets the ratio allowance,
    // and never more than the archive itself holds; the bytes are counted as
    // they come out of the inflater.
    qint64 compressed = m_ArchiveSize;
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(m_Zip, zip_uint64_t(Index), 0, &stat) == 0 && (stat.valid & ZIP_STAT_COMP_SIZE))
        compressed = std::min<qint64>(compressed, qint64(std::min<zip_uint64_t>(stat.comp_size, zip_uint64_t(MaxEntryBytes))));
    const qint64 limit = std::min(MaxEntryBytes, std::max(RatioFreeBytes, compressed * MaxCompressionRatio));

    zip_file_t *file = zip_fopen_index(m_Zip, zip_uint64_t(Index), 0);
    if (!file)
        throw EZipError(QStringLiteral("Cannot read entry \"%1\": %2").arg(name, QString::fromUtf8(zip_strerror(m_Zip))));
    struct TCloser
    {
        zip_file_t *File;
        ~TCloser() { zip_fclose(File); }
    } closer{file};

    char chunk[65536];
    qint64 total = 0;
    for (;;) {
        const zip_int64_t got = zip_fread(file, chunk, sizeof chunk);
        if (got < 0)
            throw EZipError(
                QStringLiteral("Cannot read entry \"%1\": %2").arg(name, QString::fromUtf8(zip_file_strerror(file))));
        if (got == 0)
            break;
        total += got;
        if (total > limit)
            throw EZipError(QStringLiteral("Entry \"%1\" inflates beyond %2 bytes.").arg(name).arg(limit));
        if (Out.write(chunk, got) != got)
            throw EZipError(QStringLiteral("Cannot write entry \"%1\": %2").arg(name, Out.errorString()));
    }
}

std::unique_ptr<QTemporaryFile> TZipArchive::ExtractToTemporaryFile(const QString &Name, const QString &Prefix)
{
    const int index = IndexOf(Name);
    if (index < 0)
        throw EZipError(QStringLiteral("The archive has no entry \"%1\".").arg(Name));
    auto file = std::make_unique<QTemporaryFile>(QDir::temp().filePath(Prefix + QStringLiteral("XXXXXX.tmp")));
    if (!file->open())
        throw EZipError(QStringLiteral("Cannot create a temporary file: %1").arg(file->errorString()));
    ExtractIndexTo(index, *file);
    if (!file->flush())
        throw EZipError(QStringLiteral("Cannot write entry \"%1\": %2").arg(Name, file->errorString()));
    return file;
}
