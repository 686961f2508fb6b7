#pragma once
// The line codec that stores binary data (a figure's pictures) as text:
// each line encodes a short run of bytes in one of three modes. Mode 0 is
// UU encoding (a length character, then the characters 32 + v with 0
// written as the back quote); modes 1 and 2 are both Base64 with "="
// padding. The picture text of a figure is Base64, 45 bytes to a line, so
// full lines are 60 characters.
//
// Positions inside one line fit in a byte: an encoded or decoded line of
// more than 255 characters raises EIntOverflow. A mode outside 0..2, or a
// character outside the codes 32..126 in a decoded line, raises
// ERangeError.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

constexpr int CodecLineBytes = 45;
constexpr int CodecMaxLineLength = 255;

// One encoded line of the first Size bytes of Buffer (Size from 0 up to
// Buffer's size). In mode 0 the data are taken in whole groups of three
// bytes, the extra bytes from Buffer where it has them and zero beyond.
QString EncodeLine(int Mode, QByteArrayView Buffer, int Size);

// The bytes of one line. Mode 0: nothing when the first character is
// neither a blank to "M" nor the back quote; else that character gives the
// count. Base64: the count is 3/4 of the position of the last character
// that is not "=" (rounded down); characters outside the alphabet (blanks)
// are skipped but still count, and "=" ends the data. The result is always
// exactly the count long, zero bytes standing for data the line lacks.
QByteArray DecodeLine(int Mode, const QString &Line);

// Appends Stream to Lines as Base64 lines of CodecLineBytes bytes each.
void StreamToLines(const QByteArray &Stream, QStringList &Lines);
// Appends the Base64 decoding of every line, in order, to Stream.
void LinesToStream(const QStringList &Lines, QByteArray &Stream);

// The 1-based position of the N-th character of Text that is not Ch,
// counted from the start when N > 0 and from the end when N < 0 (N = 0
// counts as 1); 0 when there are fewer such characters.
int FindNthChar(QChar Ch, const QString &Text, int N);
