#include "platform/zip/ZipArchive.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QTemporaryFile>

#include <zip.h>

#include <algorithm>
#include <limits>

namespace {

// libzip (and with it the crypto library it needs for encrypted archives,
// more than a megabyte of pages and relocations) is loaded when the first
// archive is opened, not with the program: most runs open problem
// documents, never a package, and a picture or a printout of one should not
// pay for it. The functions keep their declared types from zip.h.
struct TZipApi
{
    decltype(&zip_open) Open = nullptr;
    decltype(&zip_discard) Discard = nullptr;
    decltype(&zip_get_num_entries) GetNumEntries = nullptr;
    decltype(&zip_get_name) GetName = nullptr;
    decltype(&zip_stat_init) StatInit = nullptr;
    decltype(&zip_stat_index) StatIndex = nullptr;
    decltype(&zip_fopen_index) FopenIndex = nullptr;
    decltype(&zip_fread) Fread = nullptr;
    decltype(&zip_fclose) Fclose = nullptr;
    decltype(&zip_strerror) Strerror = nullptr;
    decltype(&zip_file_strerror) FileStrerror = nullptr;
    decltype(&zip_error_init_with_code) ErrorInitWithCode = nullptr;
    decltype(&zip_error_strerror) ErrorStrerror = nullptr;
    decltype(&zip_error_fini) ErrorFini = nullptr;
    QString LoadError;
};

template <typename F>
bool Resolve(QLibrary &Library, const char *Name, F &Function)
{
    Function = reinterpret_cast<F>(Library.resolve(Name));
    return Function != nullptr;
}

// The library once per process; an archive cannot be opened without it,
// and the error says which library is missing instead of blaming the file.
const TZipApi &Zip()
{
    static const TZipApi api = [] {
        TZipApi a;
        QLibrary library(QStringLiteral(LEDGERLY_LIBZIP_SONAME));
        const bool loaded = library.load() && Resolve(library, "zip_open", a.Open) &&
                            Resolve(library, "zip_discard", a.Discard) &&
                            Resolve(library, "zip_get_num_entries", a.GetNumEntries) &&
                            Resolve(library, "zip_get_name", a.GetName) && Resolve(library, "zip_stat_init", a.StatInit) &&
                            Resolve(library, "zip_stat_index", a.StatIndex) &&
                            Resolve(library, "zip_fopen_index", a.FopenIndex) && Resolve(library, "zip_fread", a.Fread) &&
                            Resolve(library, "zip_fclose", a.Fclose) && Resolve(library, "zip_strerror", a.Strerror) &&
                            Resolve(library, "zip_file_strerror", a.FileStrerror) &&
                            Resolve(library, "zip_error_init_with_code", a.ErrorInitWithCode) &&
                            Resolve(library, "zip_error_strerror", a.ErrorStrerror) &&
                            Resolve(library, "zip_error_fini", a.ErrorFini);
        if (!loaded) {
            a.LoadError = QStringLiteral("Zip archives cannot be read: %1").arg(library.errorString());
            a.Open = nullptr;
        }
        // Never unloaded: the process keeps the library once it has it.
        return a;
    }();
    return api;
}

QString ZipErrorText(int Code)
{
    zip_error_t error;
    Zip().ErrorInitWithCode(&error, Code);
    const QString text = QString::fromUtf8(Zip().ErrorStrerror(&error));
    Zip().ErrorFini(&error);
    return text;
}

// Whether the file can be a zip archive at all: one ends with its
// directory's end record, within the last 64 KB (the longest comment) and
// 22 bytes. Only a file that is read and has no such record is answered
// here; anything else is left to libzip.
bool CertainlyNoZip(const QString &FileName)
{
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly) || file.size() == 0)
        return false;
    const qint64 tail = std::min<qint64>(file.size(), 0xFFFF + 22);
    if (!file.seek(file.size() - tail))
        return false;
    const QByteArray bytes = file.read(tail);
    return bytes.size() == tail && !bytes.contains(QByteArrayLiteral("PK\x05\x06"));
}

} // namespace

bool TZipArchive::SurelyNoArchive(const QString &FileName) { return CertainlyNoZip(FileName); }

TZipArchive::TZipArchive() = default;

TZipArchive::~TZipArchive() { Close(); }

void TZipArchive::Open(const QString &FileName)
{
    Close();
    // A problem document is tried as a package first: it is turned away
    // without loading libzip, in libzip's words.
    if (CertainlyNoZip(FileName))
        throw EZipError(QStringLiteral("Cannot open archive \"%1\": Not a zip archive").arg(FileName));
    if (!Zip().Open)
        throw EZipError(Zip().LoadError);
    int code = 0;
    // Consistency checks on: an archive whose local headers disagree with
    // its directory is treated as damaged instead of read half-way.
    zip *archive = Zip().Open(QFile::encodeName(FileName).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!archive)
        throw EZipError(QStringLiteral("Cannot open archive \"%1\": %2").arg(FileName, ZipErrorText(code)));
    m_Zip = archive;
    m_ArchiveSize = QFileInfo(FileName).size();
}

void TZipArchive::Close()
{
    if (m_Zip)
        Zip().Discard(m_Zip);
    m_Zip = nullptr;
    m_ArchiveSize = 0;
}

int TZipArchive::Count() const
{
    if (!m_Zip)
        return 0;
    const zip_int64_t count = Zip().GetNumEntries(m_Zip, 0);
    return count < 0 ? 0 : int(std::min<zip_int64_t>(count, std::numeric_limits<int>::max()));
}

QString TZipArchive::EntryName(int Index) const
{
    if (!m_Zip || Index < 0)
        return QString();
    const char *name = Zip().GetName(m_Zip, zip_uint64_t(Index), ZIP_FL_ENC_GUESS);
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
    Zip().StatInit(&stat);
    if (Zip().StatIndex(m_Zip, zip_uint64_t(Index), 0, &stat) == 0 && (stat.valid & ZIP_STAT_COMP_SIZE))
        compressed = std::min<qint64>(compressed, qint64(std::min<zip_uint64_t>(stat.comp_size, zip_uint64_t(MaxEntryBytes))));
    const qint64 limit = std::min(MaxEntryBytes, std::max(RatioFreeBytes, compressed * MaxCompressionRatio));

    zip_file_t *file = Zip().FopenIndex(m_Zip, zip_uint64_t(Index), 0);
    if (!file)
        throw EZipError(QStringLiteral("Cannot read entry \"%1\": %2").arg(name, QString::fromUtf8(Zip().Strerror(m_Zip))));
    struct TCloser
    {
        zip_file_t *File;
        ~TCloser() { Zip().Fclose(File); }
    } closer{file};

    char chunk[65536];
    qint64 total = 0;
    for (;;) {
        const zip_int64_t got = Zip().Fread(file, chunk, sizeof chunk);
        if (got < 0)
            throw EZipError(
                QStringLiteral("Cannot read entry \"%1\": %2").arg(name, QString::fromUtf8(Zip().FileStrerror(file))));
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
