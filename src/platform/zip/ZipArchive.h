#pragma once
// Reading zip archives (problem packages) on libzip.
//
// Packages come from course servers and are untrusted. An entry is only ever
// looked up by its name and read into memory or into a stream the caller
// gives; its name is never used as a path, so an entry named "../x" or
// "/etc/x" cannot place anything on the local file system. What an entry
// yields is checked while it is read, never trusted from the archive's
// headers: at most MaxEntryBytes after decompression, and beyond the first
// RatioFreeBytes at most MaxCompressionRatio times its compressed size (a few
// kilobytes that inflate to gigabytes are refused long before). A damaged
// entry (a broken deflate stream, a wrong checksum, encryption, an unknown
// method) fails the same way as an entry over the caps: EZipError.
//
// Ownership: TZipArchive owns the libzip handle; closing or destroying it
// ends every read.

#include <QByteArray>
#include <QString>

#include <memory>
#include <stdexcept>

struct zip;
class QIODevice;
class QTemporaryFile;

// The archive cannot be opened or is not a zip archive, an entry is missing,
// damaged or over the caps, or the target stream refused the bytes.
class EZipError : public std::runtime_error
{
public:
    explicit EZipError(const QString &AMessage) : std::runtime_error(AMessage.toStdString()), Message(AMessage) {}
    QString Message;
};

// Most bytes one entry may yield after decompression.
constexpr qint64 MaxEntryBytes = 64ll * 1024 * 1024;
// Most bytes one entry may yield per byte of its compressed data, once it
// has yielded more than RatioFreeBytes (small, very regular texts compress
// far better than this and stay allowed).
constexpr qint64 MaxCompressionRatio = 100;
constexpr qint64 RatioFreeBytes = 1ll * 1024 * 1024;

class TZipArchive
{
public:
    TZipArchive();
    ~TZipArchive();
    TZipArchive(const TZipArchive &) = delete;
    TZipArchive &operator=(const TZipArchive &) = delete;

    // Opens FileName as a zip archive whatever its name; an archive already
    // open is closed first. Raises EZipError when the file cannot be read or
    // is not a consistent zip archive.
    void Open(const QString &FileName);
    // Whether FileName, read, surely is no zip archive (Open would raise
    // "Not a zip archive" for it without loading libzip): a caller that
    // tries every document as a package first asks this before Open.
    static bool SurelyNoArchive(const QString &FileName);
    void Close();
    bool IsOpen() const { return m_Zip != nullptr; }

    // Entries in the order of the central directory; 0 when not open.
    int Count() const;
    // The entry's name as stored (UTF-8, or CP437 when the archive does not
    // flag UTF-8).
    QString EntryName(int Index) const;
    // The first entry named exactly Name; -1 when none.
    int IndexOf(const QString &Name) const;

    // The entry's bytes. Raises EZipError when the entry is missing, damaged
    // or over the caps.
    QByteArray Extract(const QString &Name);
    // Writes the entry's bytes to Out as they are inflated; on EZipError Out
    // may hold part of them.
    void ExtractTo(const QString &Name, QIODevice &Out);
    // The entry in a new temporary file that the system creates with a
    // unique name (Prefix, random letters, ".tmp") in the temporary folder,
    // readable only by this user. The file is removed when the returned
    // object is destroyed; on EZipError nothing is left behind.
    std::unique_ptr<QTemporaryFile> ExtractToTemporaryFile(const QString &Name, const QString &Prefix);

private:
    void ExtractIndexTo(int Index, QIODevice &Out);

    zip *m_Zip = nullptr;
    qint64 m_ArchiveSize = 0;
};
