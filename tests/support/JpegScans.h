#pragma once
// A progressive JPEG made to hold many scans, as a hostile picture does.

#include <QByteArray>

// Jpeg (a progressive JPEG) with its last scan repeated until it holds
// Scans scans; the bytes of a scan's start marker occur nowhere else in a
// file Qt writes.
inline QByteArray WithScans(QByteArray Jpeg, int Scans)
{
    const QByteArray start("\xFF\xDA", 2);
    const qsizetype last = Jpeg.lastIndexOf(start);
    if (last < 0)
        return Jpeg;
    const QByteArray scan = Jpeg.mid(last, Jpeg.size() - 2 - last);
    QByteArray copies;
    for (qsizetype n = Jpeg.count(start); n < Scans; ++n)
        copies += scan;
    Jpeg.insert(Jpeg.size() - 2, copies);
    return Jpeg;
}
