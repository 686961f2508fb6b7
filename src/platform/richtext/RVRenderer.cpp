#include "platform/richtext/RVRenderer.h"

#include <QPainter>
#include <QPicture>
#include <QPointer>
#include <QWidget>

#include <cmath>
#include <deque>
#include <optional>

namespace {

// How far glyphs may stand out of their line's box.
constexpr qreal GlyphOverhang = 32;

QColor Resolve(TColor C, const QColor &Fallback = QColor(0, 0, 0)) { return RVToQColor(C, Fallback); }

// A frame Width pixels wide inside R: light on the top and left, dark on
// the bottom and right (raised), the other way round (lowered), or all in
// one colour.
void Frame(QPainter &P, const QRect &R, int Width, TRVTableBorderStyle Style, const QColor &Color,
           const QColor &Light, const TRVBooleanRect &Visible = {})
{
    if (Width <= 0 || R.isEmpty())
        return;
    QColor topLeft = Color, bottomRight = Color;
    if (Style == TRVTableBorderStyle::Raised || Style == TRVTableBorderStyle::RaisedColor)
        topLeft = Light;
    else if (Style == TRVTableBorderStyle::Lowered || Style == TRVTableBorderStyle::LoweredColor)
        bottomRight = Light;
    if (Visible.Top)
        P.fillRect(QRect(R.left(), R.top(), R.width(), Width), topLeft);
    if (Visible.Left)
        P.fillRect(QRect(R.left(), R.top(), Width, R.height()), topLeft);
    if (Visible.Bottom)
        P.fillRect(QRect(R.left(), R.bottom() - Width + 1, R.width(), Width), bottomRight);
    if (Visible.Right)
        P.fillRect(QRect(R.right() - Width + 1, R.top(), Width, R.height()), bottomRight);
}

void PaintParagraph(QPainter &P, const TRVParaLayout &Para, QPoint Origin, const TRVStyle &Style)
{
    if (Para.ParaNo < 0 || Para.ParaNo >= Style.ParaStyles.size())
        return;
    const TParaInfo &ps = Style.ParaStyles[Para.ParaNo];
    const QRect area(Origin.x() + Para.Left, Origin.y() + Para.Top + Para.SpaceBefore, Para.Right - Para.Left,
                     Para.Height - Para.SpaceBefore - Para.SpaceAfter);
    if (ps.Background.Color != rvcolors::clNone) {
        const TRVRect &o = ps.Background.BorderOffsets;
        P.fillRect(area.adjusted(-o.Left, -o.Top, o.Right, o.Bottom), Resolve(ps.Background.Color));
    }
    if (ps.Border.Style == TRVBorderStyle::None)
        return;
    const TRVRect &o = ps.Border.BorderOffsets;
    QRect r = area.adjusted(-o.Left, -o.Top, o.Right, o.Bottom);
    const QColor c = Resolve(ps.Border.Color);
    const int w = qMax(1, ps.Border.Width);
    const TRVBooleanRect &v = ps.Border.VisibleBorders;
    int count = 1, inner = w;
    switch (ps.Border.Style) {
    case TRVBorderStyle::Double: count = 2; break;
    case TRVBorderStyle::Triple: count = 3; break;
    case TRVBorderStyle::ThickInside: count = 2; inner = 2 * w; break;
    case TRVBorderStyle::ThickOutside: count = 2; break;
    default: break;
    }
    for (int i = 0; i < count; ++i) {
        const int width = (ps.Border.Style == TRVBorderStyle::ThickInside && i == 1)
                                  || (ps.Border.Style == TRVBorderStyle::ThickOutside && i == 0)
                              ? 2 * w
                              : w;
        Frame(P, r, width, TRVTableBorderStyle::Color, c, c, v);
        const int step = width + qMax(1, ps.Border.InternalWidth);
        r.adjust(step, step, -step, -step);
        Q_UNUSED(inner);
    }
}

// Image with every pixel of the colour Key (alpha ignored) left out; without
// a key the image as it is.
QImage Masked(const QImage &Image, std::optional<QRgb> Key)
{
    if (!Key)
        return Image;
    QImage masked = Image.convertToFormat(QImage::Format_ARGB32);
    const QRgb key = *Key | 0xFF000000u;
    for (int y = 0; y < masked.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(masked.scanLine(y));
        for (int x = 0; x < masked.width(); ++x)
            if ((line[x] | 0xFF000000u) == key)
                line[x] = 0;
    }
    return masked;
}

// Whether P draws for paper: a recorded page or a printer, where every
// image drawn is kept (and a PDF file compresses it) at its full size.
bool OnPaper(const QPainter &P)
{
    const QPaintDevice *d = P.device();
    return d && (d->devType() == QInternal::Picture || d->devType() == QInternal::Printer);
}

// Image with Key left out, scaled to Size: made once per picture, key and
// size, so that a picture drawn in many places (every cell of a table) or
// on many pages is scaled and masked once, not once a drawing.
QImage PaperImage(const QImage &Image, std::optional<QRgb> Key, QSize Size)
{
    struct TEntry {
        qint64 Image;
        std::optional<QRgb> Key;
        QSize Size;
        QImage Scaled;
    };
    static std::deque<TEntry> cache;
    for (const TEntry &e : cache)
        if (e.Image == Image.cacheKey() && e.Key == Key && e.Size == Size)
            return e.Scaled;
    QImage scaled = Masked(Image, Key).scaled(Size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // A few sizes are enough for a page's pictures; the oldest goes first.
    if (cache.size() >= 8)
        cache.pop_front();
    cache.push_back({Image.cacheKey(), Key, Size, scaled});
    return scaled;
}

void PaintImage(QPainter &P, const QRect &Target, const QImage &Image, std::optional<QRgb> Key = std::nullopt)
{
    if (Image.isNull() || Target.isEmpty())
        return;
    if (OnPaper(P)) {
        // On paper a picture needs no more pixels than the paper gives it.
        const QSize size = P.combinedTransform().mapRect(QRectF(Target)).size().toSize().expandedTo(QSize(1, 1));
        if (size.width() < Image.width() || size.height() < Image.height()) {
            P.drawImage(Target, PaperImage(Image, Key, size.boundedTo(Image.size())));
            return;
        }
        // A picture over many pages: each page keeps only its own part.
        if (P.hasClipping()) {
            const QRect shown = Target & P.clipBoundingRect().toAlignedRect();
            if (shown.isEmpty())
                return;
            const double sx = double(Image.width()) / Target.width(), sy = double(Image.height()) / Target.height();
            const QRect src = QRect(QPoint(int(std::floor((shown.left() - Target.left()) * sx)),
                                           int(std::floor((shown.top() - Target.top()) * sy))),
                                    QPoint(int(std::ceil((shown.right() + 1 - Target.left()) * sx)),
                                           int(std::ceil((shown.bottom() + 1 - Target.top()) * sy))))
                              & Image.rect();
            if (src != Image.rect()) {
                const QRectF dst(Target.left() + src.left() / sx, Target.top() + src.top() / sy, src.width() / sx,
                                 src.height() / sy);
                P.drawImage(dst, Masked(Image.copy(src), Key));
                return;
            }
        }
    }
    P.drawImage(Target, Masked(Image, Key));
}

// The colour a transparent bitmap leaves out: its fixed colour, or in the
// automatic mode the colour of its bottom-left pixel (where a bitmap drawn
// on a plain ground has its ground).
std::optional<QRgb> PictureKey(const TRVPicture &Pic, const QImage &Image)
{
    if (!Pic.IsBitmap() || !Pic.Transparent || Image.isNull())
        return std::nullopt;
    if (Pic.TransparentModeFixed)
        return Resolve(Pic.TransparentColor).rgb();
    return Image.pixel(0, Image.height() - 1);
}

// The colour a picture item leaves out (see PictureKey); the list's colour
// for bullets and hot spots.
std::optional<QRgb> TransparentKey(const TRVItem &Item, const QImage &Image)
{
    if (Item.StyleNo == rvsBullet || Item.StyleNo == rvsHotspot) {
        const auto &b = static_cast<const TRVBulletItemInfo &>(Item);
        if (b.ImageList && b.ImageList->TransparentColor != rvcolors::clNone)
            return Resolve(b.ImageList->TransparentColor).rgb();
        return std::nullopt;
    }
    if (Item.StyleNo != rvsPicture && Item.StyleNo != rvsHotPicture)
        return std::nullopt;
    return PictureKey(static_cast<const TRVGraphicItemInfo &>(Item).Picture, Image);
}

enum class TFit { Stretch, Tile, Center };

// A background picture over Area: stretched over it, tiled so that a tile
// has its top left at TileOrigin (the tiles Area shows of that grid), or
// centred at its own size; never beyond Area.
void PaintBackPicture(QPainter &P, const QRect &Area, const TRVPicture &Pic, TFit Fit, QPoint TileOrigin)
{
    const QImage &image = Pic.Image;
    if (image.isNull() || Area.isEmpty())
        return;
    const std::optional<QRgb> key = PictureKey(Pic, image);
    if (Fit == TFit::Stretch) {
        PaintImage(P, Area, image, key);
        return;
    }
    P.save();
    P.setClipRect(Area, Qt::IntersectClip);
    if (Fit == TFit::Center) {
        QRect r(QPoint(), image.size());
        r.moveCenter(Area.center());
        PaintImage(P, r, image, key);
    } else {
        const QImage tile = Masked(image, key);
        const int w = image.width(), h = image.height();
        // Only the tiles the painter can still reach are drawn.
        QRect reach = Area;
        if (P.hasClipping())
            reach &= P.clipBoundingRect().toAlignedRect();
        if (!reach.isEmpty()) {
            const auto floorTo = [](int v, int origin, int step) {
                const int d = v - origin;
                return origin + (d >= 0 ? d / step : -((-d + step - 1) / step)) * step;
            };
            const int x0 = floorTo(reach.left(), TileOrigin.x(), w), y0 = floorTo(reach.top(), TileOrigin.y(), h);
            for (int y = y0; y <= reach.bottom(); y += h)
                for (int x = x0; x <= reach.right(); x += w)
                    P.drawImage(QPoint(x, y), tile);
        }
    }
    P.restore();
}

TFit FitOf(TRVItemBackgroundStyle S)
{
    return S == TRVItemBackgroundStyle::Stretch ? TFit::Stretch
           : S == TRVItemBackgroundStyle::Tile  ? TFit::Tile
                                                : TFit::Center;
}

void PaintTable(QPainter &P, const TRVTableItemInfo &T, const TRVTableLayout &L, const QRect &Box, bool Selected,
                const TRVStyle &Style)
{
    if (T.Color != rvcolors::clNone)
        P.fillRect(Box, Resolve(T.Color, Qt::white));
    if (T.BackgroundStyle != TRVItemBackgroundStyle::Color)
        PaintBackPicture(P, Box, T.BackgroundImage, FitOf(T.BackgroundStyle), Box.topLeft());
    for (const TRVCellLayout &cell : L.Cells) {
        const QRect r = cell.Rect.translated(Box.topLeft());
        if (cell.Cell->Color != rvcolors::clNone)
            P.fillRect(r, Resolve(cell.Cell->Color, Qt::white));
        if (cell.Cell->BackgroundStyle != TRVItemBackgroundStyle::Color)
            PaintBackPicture(P, r, cell.Cell->BackgroundImage, FitOf(cell.Cell->BackgroundStyle), r.topLeft());
        if (Selected)
            P.fillRect(r, Resolve(Style.SelColor));
        const int w = T.CellBorderWidth;
        if (w > 0) {
            const QColor c = Resolve(
                cell.Cell->BorderColor != rvcolors::clNone ? cell.Cell->BorderColor : T.CellBorderColor);
            const QColor light = Resolve(cell.Cell->BorderLightColor != rvcolors::clNone
                                             ? cell.Cell->BorderLightColor
                                             : T.CellBorderLightColor);
            Frame(P, r, w, T.CellBorderStyle, c, light, cell.Cell->VisibleBorders);
        } else if (!(T.Options & rvtoHideGridLines) && T.BorderWidth == 0) {
            // A table without borders shows its grid as faint lines, as an
            // editor shows it; a view shows nothing.
        }
    }
    Frame(P, Box, T.BorderWidth, T.BorderStyle, Resolve(T.BorderColor), Resolve(T.BorderLightColor));
}

} // namespace

void TRVRenderer::PaintSymbol(TQVKRVSymbolItemInfo &Item, QPainter &Painter, int X, int Y, bool Selected,
                              const TRVStyle &Style, int PixelsPerInch)
{
    TRVSymbolEquation *eq = Item.Equation();
    if (!eq)
        return;
    if (eq->Font().PixelsPerInch != PixelsPerInch) {
        Item.ApplyTextStyle(PixelsPerInch);
        eq = Item.Equation();
        if (!eq)
            return;
    }
    const QColor own = eq->Font().Color;
    if (Selected) {
        Painter.fillRect(QRect(X, Y, Item.Width(), Item.Height()), Resolve(Style.SelColor));
        eq->SetColor(Resolve(Style.SelTextColor));
    }
    Painter.save();
    eq->Draw(Painter, X, Y);
    Painter.restore();
    if (Selected)
        eq->SetColor(own);
}

void TRVRenderer::PaintBackground(QPainter &Painter, const TRVDocument &Document, const QRect &Window,
                                  QPoint DocumentOrigin)
{
    Painter.fillRect(Window, RVToQColor(Document.Color, Qt::white));
    switch (Document.BackgroundStyle) {
    case TRVBackgroundStyle::NoBitmap: break;
    case TRVBackgroundStyle::Stretched:
        PaintBackPicture(Painter, Window, Document.BackgroundBitmap, TFit::Stretch, Window.topLeft());
        break;
    case TRVBackgroundStyle::Tiled:
        PaintBackPicture(Painter, Window, Document.BackgroundBitmap, TFit::Tile, Window.topLeft());
        break;
    case TRVBackgroundStyle::TiledAndScrolled:
        PaintBackPicture(Painter, Window, Document.BackgroundBitmap, TFit::Tile, DocumentOrigin);
        break;
    case TRVBackgroundStyle::Centered:
        PaintBackPicture(Painter, Window, Document.BackgroundBitmap, TFit::Center, Window.topLeft());
        break;
    }
}

void RVPaintWidget(QPainter &Painter, QWidget &Widget, const QPoint &At)
{
    // Only the part of the widget the painter's clip lets through is drawn
    // (a pixel more round it for rounding): a control many pages wide,
    // printed in bands, costs each band what the band shows, not the whole
    // control again.
    QRect shown = Widget.rect();
    if (Painter.hasClipping()) {
        shown &= Painter.clipBoundingRect().toAlignedRect().adjusted(-1, -1, 1, 1).translated(-At);
        if (shown.isEmpty())
            return;
    }
    // Recorded at the widget's own scale first and replayed through the
    // painter's transform: a widget rendered straight through a scaling
    // painter clips its children to their unscaled boxes.
    QPicture picture;
    {
        QPainter recorder(&picture);
        QWidget::RenderFlags flags = QWidget::DrawChildren;
        if (Widget.autoFillBackground())
            flags |= QWidget::DrawWindowBackground;
        // The region's corner lands at the offset given: the widget keeps
        // its own coordinates.
        Widget.render(&recorder, shown.topLeft(), QRegion(shown), flags);
    }
    Painter.save();
    Painter.drawPicture(At, picture);
    Painter.restore();
}

void TRVRenderer::Paint(const TRVLayout &Layout, QPainter &Painter, const TRVPaintOptions &Options)
{
    const TRVStyle *style = Layout.Style();
    if (!style)
        return;
    Painter.save();
    Painter.translate(Options.Offset);
    if (Options.Background.isValid()) {
        const QRect all = Options.Clip.isEmpty() ? QRect(0, 0, Layout.Root().Width, Layout.Height()) : Options.Clip;
        Painter.fillRect(all, Options.Background);
    }
    // What of the layout can reach the device: lines outside it are not
    // shaped at all (a long paragraph has many).
    QRectF visible = Painter.worldTransform().inverted().mapRect(
        QRectF(0, 0, Painter.device()->width(), Painter.device()->height()));
    if (Painter.hasClipping())
        visible = visible.intersected(Painter.clipBoundingRect());
    if (!Options.Clip.isEmpty())
        visible = visible.intersected(QRectF(Options.Clip));
    // Glyphs may reach a little past their line (italics, accents).
    visible.adjust(-GlyphOverhang, -GlyphOverhang, GlyphOverhang, GlyphOverhang);
    const QColor selColor = Resolve(style->SelColor);
    const QColor selText = Resolve(style->SelTextColor);
    const auto selected = [&](int top) {
        return Options.FirstSelected >= 0 && top >= Options.FirstSelected && top <= Options.LastSelected;
    };
    struct TControl
    {
        TQVKRVControlItemInfo *Item;
        QRect Rect;
    };
    std::vector<TControl> controls;
    Layout.ForEachPiece(
        [&](const TRVPlacedPiece &p) {
            const TRVPiece &piece = *p.Piece;
            if (&piece == &p.Para->Pieces.front())
                PaintParagraph(Painter, *p.Para, p.Origin, *style);
            if (Options.ClipLines && !Options.Clip.isEmpty() && !p.LineRect.intersects(Options.Clip))
                return true;
            const bool sel = selected(p.TopItemNo);
            TRVItem &item = *p.Item;
            switch (piece.Kind) {
            case TRVPiece::pkText: {
                if (!visible.intersects(QRectF(p.LineRect).adjusted(0, 0, 1, 0)))
                    break;
                const TRVRun &run = p.Para->Runs[size_t(piece.Run)];
                QColor color = run.Color;
                if (sel) {
                    Painter.fillRect(p.LineRect, selColor);
                    color = selText;
                } else {
                    QColor back = run.BackColor;
                    if (Options.HoverItem == &item && item.IsText() && item.StyleNo < style->TextStyles.size()) {
                        const TFontInfo &f = style->TextStyles[item.StyleNo];
                        if (f.HoverColor != rvcolors::clNone)
                            color = Resolve(f.HoverColor);
                        if (f.HoverBackColor != rvcolors::clNone)
                            back = Resolve(f.HoverBackColor);
                    }
                    if (back.isValid())
                        Painter.fillRect(p.Rect, back);
                }
                Painter.setPen(color);
                run.Draw(Painter, piece, p.Rect.x(), p.Baseline - run.Shift, visible);
                break;
            }
            case TRVPiece::pkBreak: {
                auto &b = static_cast<TRVBreakItemInfo &>(item);
                const int w = qMax(1, b.LineWidth);
                Painter.fillRect(QRect(p.Rect.x(), p.Baseline - w, p.Rect.width(), w),
                                 sel ? selColor : Resolve(b.Color, Resolve(rvcolors::clWindowText)));
                break;
            }
            case TRVPiece::pkTable: {
                const TRVTableLayout &t = *p.Para->Tables[size_t(piece.Table)];
                PaintTable(Painter, static_cast<TRVTableItemInfo &>(item), t, p.Rect, sel, *style);
                break;
            }
            case TRVPiece::pkRect: {
                if (sel && !item.IsText() && item.StyleNo != rvsQVKSymbol)
                    Painter.fillRect(p.Rect, selColor);
                switch (item.StyleNo) {
                case rvsPicture:
                case rvsHotPicture:
                case rvsBullet:
                case rvsHotspot:
                case rvsListMarker: {
                    if (piece.Run < 0)
                        break;
                    const int s = item.StyleNo == rvsListMarker ? 0
                                                                : qMax(0, static_cast<TRVRectItemInfo &>(item).Spacing);
                    QImage image = p.Para->Images[size_t(piece.Run)];
                    // A hot spot under the mouse shows its hot picture.
                    if (item.StyleNo == rvsHotspot && Options.HoverItem == &item) {
                        const auto &h = static_cast<const TRVBulletItemInfo &>(item);
                        if (h.ImageList && h.HotImageIndex >= 0 && h.HotImageIndex < h.ImageList->Count())
                            image = h.ImageList->Images[h.HotImageIndex];
                    }
                    PaintImage(Painter, p.Rect.adjusted(s, s, -s, -s), image, TransparentKey(item, image));
                    break;
                }
                case rvsTab: {
                    // A tab to a stop with a leader draws the leader's copies.
                    if (piece.Run < 0 || piece.Run >= int(p.Para->Runs.size()))
                        break;
                    const TRVRun &leader = p.Para->Runs[size_t(piece.Run)];
                    Painter.setPen(sel ? selText : leader.Color);
                    leader.DrawLeader(Painter, p.Rect.x(), p.Baseline, visible);
                    break;
                }
                case rvsQVKSymbol:
                    PaintSymbol(static_cast<TQVKRVSymbolItemInfo &>(item), Painter, p.Rect.x(), p.Rect.y(), sel,
                                *style, Layout.PixelsPerInch());
                    break;
                case rvsQVKControl: {
                    // Drawn after the walk: grabbing a widget sends events
                    // that may lead to a new layout.
                    if (Options.PaintControls) {
                        const int s = qMax(0, static_cast<TRVRectItemInfo &>(item).Spacing);
                        controls.push_back({static_cast<TQVKRVControlItemInfo *>(&item), p.Rect.adjusted(s, s, -s, -s)});
                    }
                    break;
                }
                default: break;
                }
                break;
            }
            }
            return true;
        },
        Options.Clip);
    for (const TControl &c : controls) {
        QPointer<QObject> control = c.Item->Control();
        if (!control)
            continue;
        auto *host = dynamic_cast<IRVHostedControl *>(control.data());
        if (host && host->CanPrint()) {
            Painter.save();
            host->PrintTo(Painter, c.Rect);
            Painter.restore();
            continue;
        }
        // The owner of the page (the print engine) may draw the control
        // itself; else the control paints itself and its children through
        // this painter, so that its text stays text at the device's
        // resolution instead of a screen-sized picture stretched onto it.
        if (Options.PrintComponent) {
            Painter.save();
            const bool printed = Options.PrintComponent(control.data(), Painter, c.Rect);
            Painter.restore();
            if (printed)
                continue;
        }
        if (auto *w = qobject_cast<QWidget *>(control.data()))
            RVPaintWidget(Painter, *w, c.Rect.topLeft());
    }
    Painter.restore();
}
