#pragma once
// A printed PDF file read back with Poppler, for the test programs that
// link it: its text, and what of some words is not painted whole.

#include <QImage>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <memory>

#include <poppler/qt6/poppler-qt6.h>

// Every page's text, a line break after each; empty when the file does not
// read.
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

// What is not painted whole of the words Words on a printed PDF file, a
// line each ("2900: character 2 is not painted"), and a line for each word
// not on any page. A character cut off at the end of a line or at the
// bottom of a box leaves its box blank on the rendered page; one cut off
// inside a line lies under the text after it. The text a PDF holds is all
// there however it is clipped, so only the pixels tell.
inline QStringList PdfUnpaintedWords(const QString &File, const QStringList &Words)
{
    auto doc = Poppler::Document::load(File);
    if (!doc)
        return {QStringLiteral("the file does not read")};
    const double dpi = 150;
    QStringList faults;
    QStringList missing = Words;
    for (int p = 0; p < doc->numPages(); ++p) {
        const std::unique_ptr<Poppler::Page> page = doc->page(p);
        const QImage image = page->renderToImage(dpi, dpi).convertToFormat(QImage::Format_RGB32);
        const auto ink = [&](const QRectF &Box) {
            const QRect r = QRectF(Box.topLeft() * dpi / 72, Box.bottomRight() * dpi / 72).toAlignedRect() & image.rect();
            int dark = 0;
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x)
                    dark += qGray(image.pixel(x, y)) < 128;
            return dark;
        };
        const auto words = page->textList();
        for (const auto &box : words) {
            if (!Words.contains(box->text()))
                continue;
            missing.removeAll(box->text());
            for (int i = 0; i < box->text().size(); ++i) {
                const QRectF at = box->charBoundingBox(i);
                if (ink(at) == 0)
                    faults << QStringLiteral("%1: character %2 is not painted").arg(box->text()).arg(i);
                for (const auto &other : words)
                    if (other != box)
                        for (int j = 0; j < other->text().size(); ++j) {
                            const QRectF both = at.intersected(other->charBoundingBox(j));
                            if (both.width() > at.width() / 3 && both.height() > at.height() / 3)
                                faults << QStringLiteral("%1: character %2 lies under %3")
                                              .arg(box->text())
                                              .arg(i)
                                              .arg(other->text());
                        }
            }
        }
    }
    for (const QString &w : missing)
        faults << w + QStringLiteral(": not on the page");
    return faults;
}
