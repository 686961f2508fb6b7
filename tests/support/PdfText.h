#pragma once
// The text of a printed PDF file read back with Poppler, for the test
// programs that link it: every page's text, a line break after each; empty
// when the file does not read.

#include <QRectF>
#include <QString>

#include <poppler/qt6/poppler-qt6.h>

inline QString PdfText(const QString &File)
{
    auto doc = Poppler::Document::load(File);
    if (!doc)
        return {};
    QString text;
    for (int i = 0; i < doc->numPages(); ++i)
        text += doc->page(i)->text(QRectF()) + QLatin1Char('\n');
    return text;
}
