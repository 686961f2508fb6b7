// Arbitrary bytes as figure text: imported into a figure, then the figure
// painted once into a small bitmap, antialiased and plain. Texts are drawn
// with fixed glyph boxes, so no application object or font is needed. An import may
// stop with an Exception (an unknown keyword or line style, a field that is
// not a number), and so may the painting (an element too large to draw, an
// arithmetic overflow); anything else (a crash, a hang, an allocation sized
// by the input, a foreign exception) is a fault. The lines before a failing
// one stay imported and are painted.

#include "figures/QVKFigure.h"
#include "platform/paint/RasterFont.h"

#include "utils/Exceptions.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(Data), qsizetype(Size));
    TQVKFigure figure(nullptr);
    try {
        figure.ImportText(text);
    } catch (const Exception &) {
    }
    for (bool antialiased : {true, false}) {
        figure.AntialiasShapes = antialiased;
        Bitmap32 bitmap(48, 48);
        TGR32ShapePainter painter;
        painter.SetFontFactory([](const TKVEqFont &) { return std::make_unique<FakeRasterFont>(); });
        painter.SetBuffer(&bitmap);
        TViewPort viewport;
        try {
            figure.PaintTo(painter, viewport);
        } catch (const Exception &) {
        }
    }
    return 0;
}
