/*
 * Holds a raster picture as a figure element: it moves between Base64 text, PNG bytes and a
 * bitmap, and is drawn stretched between two window corners. Reading splits the element's text
 * into lines, decodes them to PNG and loads the bitmap only after the size limit and the problem's
 * pixel budget have been passed; writing runs the same path backwards. The scale flag decides
 * whether width and height may still be set.
 */
#include "figures/FigurePicture.h"

#include "figures/FigureShapes.h"
#include "figures/LineCodec.h"
#include "problem/QVKPictureBudget.h"
#include "utils/Exceptions.h"
#include "utils/KVStrUtils.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>

#include <algorithm>
#include <climits>

TPictureElement::TPictureElement(TAbstractElement *AParent) : TAbstractElement(nullptr, AParent) {}

void TPictureElement::SetScale(bool Value)
{
    // Only the switch from true to false takes the pixel size. A bitmap loaded while the flag is
    // already false leaves the scales as they are.
    if (!Value && m_Scale) {
        TAbstractElement::SetScaleX(QString::number(Bitmap.width()));
        TAbstractElement::SetScaleY(QString::number(Bitmap.height()));
    }
    m_Scale = Value;
}

void TPictureElement::SetScaleX(const QString &Text)
{
    if (m_Scale)
        TAbstractElement::SetScaleX(Text);
}

void TPictureElement::SetScaleY(const QString &Text)
{
    if (m_Scale)
        TAbstractElement::SetScaleY(Text);
}

void TPictureElement::Paint(TShapePainter &Painter, const TViewPort &ViewPort, TFigureMatrix &P)
{
    if (!Visible)
        return;
    TAbstractElement::Paint(Painter, ViewPort, P);
    // Only a painter with a bitmap buffer shows the picture. For others nothing is drawn, though P
    // has already been multiplied by the base method.
    auto *gr32 = dynamic_cast<TGR32ShapePainter *>(&Painter);
    Bitmap32 *target = gr32 ? gr32->Buffer() : nullptr;
    if (!target || Bitmap.isEmpty())
        return;
    // The corners may come in either order: (50,80) and (10,20) give left 10, top 20, width 40 and
    // height 60.
    const QPoint a = WindowPoint(ViewPort, P, 0, 0);
    const QPoint b = WindowPoint(ViewPort, P, 1, 1);
    // Window points are pinned inside int by the viewport; their
    // differences are taken wide so a huge picture cannot overflow.
    const long long left = std::min(a.x(), b.x()), top = std::min(a.y(), b.y());
    const long long w = std::max(a.x(), b.x()) - left, h = std::max(a.y(), b.y()) - top;
    if (w <= 0 || h <= 0 || w > INT_MAX || h > INT_MAX)
        return;
    Bitmap.setDrawMode(Bitmap32::DrawMode::Opaque);
    Bitmap.drawTo(*target, QRect(int(left), int(top), int(w), int(h)), Bitmap.rect(),
                  gr32->AntialiasShapes ? Bitmap32::Resample::Linear : Bitmap32::Resample::Nearest);
}

bool TPictureElement::HitTest(const TViewPort &, TFigureMatrix &P, double X, double Y)
{
    return UnitSquareHit(*this, P, X, Y);
}

void TPictureElement::LoadPng(const QByteArray &Png)
{
    if (Png.isEmpty()) {
        Bitmap = Bitmap32();
        return;
    }
    QBuffer buffer;
    buffer.setData(Png);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "png");
    // The header's size is checked before any pixel is allocated.
    const QSize size = reader.size();
    // An unreadable header gives the size -1 x -1, which passes here, is charged as 0 pixels below
    // and fails when the image is read.
    if (size.width() > MaxPictureSize || size.height() > MaxPictureSize)
        throw Exception(QStringLiteral("Figure picture of %1 x %2 pixels refused: at most %3 pixels a side")
                            .arg(size.width())
                            .arg(size.height())
                            .arg(MaxPictureSize));
    // The problem's pictures share one total, charged before decoding.
    const TQVKProblem *problem = nullptr;
    // The element itself may carry no problem, so the nearest ancestor that has one is charged;
    // the pointer stays null when none has.
    for (const TAbstractElement *e = this; e && !problem; e = e->Parent())
        problem = e->Problem;
    const qint64 pixels = qint64(std::max(0, size.width())) * std::max(0, size.height());
    if (!ChargePicturePixels(problem, pixels))
        throw Exception(QStringLiteral("Figure picture of %1 x %2 pixels refused: the pictures of a problem hold at "
                                       "most %3 pixels in all")
                            .arg(size.width())
                            .arg(size.height())
                            .arg(MaxProblemPicturePixels));
    QImage image;
    if (!reader.read(&image) || image.isNull()) {
        // A picture that fails to decode gives its charge back, and the bitmap held before stays,
        // since it is replaced only after a good read.
        RefundPicturePixels(problem, pixels);
        throw Exception(QStringLiteral("Figure picture is not a PNG image: %1").arg(reader.errorString()));
    }
    Bitmap = Bitmap32::fromImage(image);
}

QByteArray TPictureElement::SavePng() const
{
    if (Bitmap.isEmpty())
        return {};
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(Bitmap.toImage()))
        throw Exception(QStringLiteral("Figure picture could not be saved as PNG: %1").arg(writer.errorString()));
    return png;
}

void TPictureElement::ReadFromXML(TXmlNode Element)
{
    // Width and height default to 10 and no angle is read. They pass through the virtual setters,
    // so they are ignored while the scale flag is false.
    ReadPlacement(*this, Element, QStringLiteral("10"), false);
    // No child, or only the blanks of a pretty-printed empty element: no
    // picture.
    const TXmlNode first = Element.FirstChild();
    if (!first || first.Value().trimmed().isEmpty()) {
        Bitmap = Bitmap32();
        return;
    }
    QByteArray png;
    LinesToStream(SplitLines(first.Value()), png);
    LoadPng(png);
}

void TPictureElement::WriteToXML(TXmlNode Parent)
{
    // Encoded before the element is appended, so a failing save leaves no half-written "picture"
    // element in the tree.
    const QByteArray png = SavePng();
    TXmlNode n = WriteStart(*this, Parent, "picture");
    n.SetAttribute(QStringLiteral("width"), ScaleXText());
    n.SetAttribute(QStringLiteral("height"), ScaleYText());
    if (png.isEmpty())
        return;
    QStringList lines;
    StreamToLines(png, lines);
    QString text;
    // Room for full lines: 45 bytes make 60 Base64 characters, and CR LF brings the line to 62.
    text.reserve(lines.size() * (4 * CodecLineBytes / 3 + 2));
    for (const QString &line : lines)
        text += line + QStringLiteral("\r\n");
    n.AppendText(text);
}
