#pragma once
// The picture files a fuzzed document names, taken from the input: what
// follows the first FileMark is the files, one after each further FileMark,
// and a name is answered with one of them, or refused, by a hash of the
// name, through the document's files as a problem reads them. A document
// without the mark names files that are all refused.

#include "problem/QVKDocumentFiles.h"

#include <QByteArray>
#include <QList>

#include <memory>

namespace fuzzfiles {

inline const QByteArray FileMark = QByteArrayLiteral("--file--");

// The document (the input up to the mark) and the files after it.
inline QByteArray SplitInput(const QByteArray &Input, QList<QByteArray> &Files)
{
    const qsizetype mark = Input.indexOf(FileMark);
    if (mark < 0)
        return Input;
    for (qsizetype from = mark + FileMark.size(); from <= Input.size();) {
        qsizetype next = Input.indexOf(FileMark, from);
        if (next < 0)
            next = Input.size();
        Files << Input.mid(from, next - from);
        from = next + FileMark.size();
    }
    return Input.left(mark);
}

inline std::shared_ptr<const TQVKDocumentFiles> InputFiles(const QList<QByteArray> &Files)
{
    return std::make_shared<const TQVKDocumentFiles>(
        QStringLiteral("exercice/"), [Files](const QString &Path, QIODevice &Out, QString &Why) {
            // A hash of our own (qHash is seeded per process), so that an
            // input reads the same files at every run.
            quint32 h = 0;
            for (const QChar ch : Path)
                h = h * 31 + ch.unicode();
            if (Files.isEmpty() || h % 5 == 4) {
                Why = QStringLiteral("No such file or directory");
                return false;
            }
            const QByteArray &file = Files[qsizetype(h % quint32(Files.size()))];
            if (Out.write(file) != file.size()) {
                Why = Out.errorString();
                return false;
            }
            return true;
        });
}

} // namespace fuzzfiles
