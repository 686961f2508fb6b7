#pragma once
// Where the files a problem document names (the pictures of its rich text)
// are read from: beside the document, in the folder of its file or in the
// package it came in. A name is taken relative to the document and may not
// leave that folder or package: no absolute path, no "..", no link out of
// the folder. Documents come from course servers, and one must not make the
// player read a file of its choosing.

#include <QByteArray>
#include <QHash>
#include <QIODevice>
#include <QString>

#include <functional>
#include <memory>

class TQVKDocumentFiles
{
public:
    // Writes the named file of a place to Out as it is read; false with Why
    // when it does not read. Path is already relative to the place and stays
    // inside it. Out refuses bytes past what the file may still have (a
    // write fails), and the read then stops.
    using TReadEntry = std::function<bool(const QString &Path, QIODevice &Out, QString &Why)>;

    // Most bytes one named file may have (a package entry's own cap).
    static constexpr qint64 MaxFileBytes = 64ll * 1024 * 1024;
    // Most bytes the files of one document read in all, the bytes of a
    // file refused on the way included: beside the problem's picture
    // budget, this keeps a document naming hundreds of large files from
    // having them all read. Room for a handful of full-size pictures.
    static constexpr qint64 MaxTotalBytes = 256ll * 1024 * 1024;

    // The files of the folder Folder (an absolute path).
    static std::shared_ptr<const TQVKDocumentFiles> InFolder(const QString &Folder);
    // Files of another place: BaseDir is the document's own folder inside
    // it ("" for its top, else ending in "/"), ReadEntry reads a path from
    // the place's top. TotalBytes stands for MaxTotalBytes (a test's
    // smaller total).
    TQVKDocumentFiles(const QString &BaseDir, TReadEntry ReadEntry, qint64 TotalBytes = MaxTotalBytes);

    // The file Name, as the document gives it ("pictures\logo.bmp" reads as
    // "pictures/logo.bmp"); false with Why when the name leaves the place or
    // the file does not read. Each file is read once: a text naming one
    // file in many places (every cell's background) shares its bytes, and
    // a large file cannot be made to be read again and again. A file past
    // MaxTotalBytes is not read ("past the problem's picture budget"); a
    // file that runs out of memory is not read either.
    bool Read(const QString &Name, QByteArray &Data, QString &Why) const;

    // Name taken relative to BaseDir ("a/b/" and "../c.bmp" give "a/c.bmp"),
    // cleaned; empty when it is absolute or leaves the top.
    static QString Resolve(const QString &BaseDir, const QString &Name);

private:
    struct TReadResult
    {
        bool Read = false;
        QByteArray Data;
        QString Why;
    };

    TReadResult ReadEntry(const QString &Path) const;

    QString m_BaseDir;
    TReadEntry m_ReadEntry;
    // What each path gave, by its resolved path.
    mutable QHash<QString, TReadResult> m_Read;
    qint64 m_MaxTotalBytes;
    mutable qint64 m_TotalBytes = 0; // read so far, towards m_MaxTotalBytes
};
