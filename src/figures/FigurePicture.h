#pragma once
// The picture element: a raster picture (a logo, a scanned form) kept in
// the figure as a 32-bit bitmap and drawn stretched into the window
// rectangle of its unit square. In the figure XML it is the "picture"
// element whose text is the picture saved as PNG, in Base64 lines of 45
// bytes (figures/LineCodec.h), every line ended by CR LF.
//
// A picture is never mirrored: it fills the rectangle spanned by the window
// images of (0,0) and (1,1), put in order, so a negative scale or a
// rotation only moves those two corners. It is copied opaquely (alpha as
// it is), with linear filtering when the painter antialiases shapes and
// the nearest pixel otherwise.
//
// Reading refuses a picture larger than MaxPictureSize pixels on either
// side before its pixels are allocated, and raises on text that is not a
// PNG; an element without any child node, or with blank text only, holds
// an empty bitmap, which draws nothing and is written without text.

#include "figures/FigureElement.h"
#include "platform/paint/Bitmap32.h"

#include <QByteArray>

constexpr int MaxPictureSize = 4096;

class TPictureElement : public TAbstractElement
{
public:
    explicit TPictureElement(TAbstractElement *AParent);

    Bitmap32 Bitmap;
    bool Scale() const { return m_Scale; }
    // False: the scales become the bitmap's pixel size and keep it; new
    // scale values are ignored from then on.
    void SetScale(bool Value);

    QString GetKindName() const override { return QStringLiteral("Picture"); }
    void SetScaleX(const QString &Text) override;
    void SetScaleY(const QString &Text) override;
    void Paint(TShapePainter &Painter, const TViewPort &ViewPort, TFigureMatrix &P) override;
    bool HitTest(const TViewPort &ViewPort, TFigureMatrix &P, double X, double Y) override;
    void ReadFromXML(TXmlNode Element) override;
    void WriteToXML(TXmlNode Parent) override;

    // The bitmap from PNG bytes (empty bytes: an empty bitmap); raises
    // Exception when they are not a PNG or the picture is too large.
    void LoadPng(const QByteArray &Png);
    // The bitmap as PNG bytes; empty for an empty bitmap.
    QByteArray SavePng() const;

private:
    bool m_Scale = true;
};
