#pragma once

#include <QString>

class QImage;

// Writes Image as a PNG file, lossless, tuned for the player's pictures of
// a page: zlib's fastest level and no row filter. A page is mostly flat
// colour, where filtering gains almost nothing and the adaptive filter
// choice costs more than the compression itself; and writing the chunks
// ourselves with zlib leaves Qt's image-format plugins unloaded, which would
// otherwise be loaded (with the libraries they need) only to learn that none
// of them writes PNG. False, with Error set, when the file cannot be written.
bool WritePngFile(const QImage &Image, const QString &FileName, QString &Error);
