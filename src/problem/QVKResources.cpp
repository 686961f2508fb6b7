#include "problem/QVKResources.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>

namespace {

// The four states of a face: normal, hot, pressed, disabled.
enum TFaceState { fsNormal, fsHot, fsPressed, fsDisabled };
constexpr int FaceStates = 4;

QImage NewStrip(QSize Size, int Count)
{
    QImage strip(Size.width() * Count, Size.height(), QImage::Format_ARGB32_Premultiplied);
    strip.fill(Qt::transparent);
    return strip;
}

// A rounded button with its caption, shaded by state.
void DrawButtonFace(QPainter &P, const QRect &R, const QString &Caption, TFaceState State)
{
    QColor top(236, 242, 250), bottom(196, 212, 234), border(92, 118, 160), text(20, 40, 80);
    if (State == fsHot) {
        top = QColor(250, 252, 255);
        bottom = QColor(214, 228, 248);
        border = QColor(51, 102, 204);
    } else if (State == fsPressed) {
        std::swap(top, bottom);
    } else if (State == fsDisabled) {
        top = QColor(240, 240, 240);
        bottom = QColor(220, 220, 220);
        border = QColor(170, 170, 170);
        text = QColor(150, 150, 150);
    }
    QLinearGradient gradient(R.topLeft(), R.bottomLeft());
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    P.setRenderHint(QPainter::Antialiasing);
    P.setPen(QPen(border, 1));
    P.setBrush(gradient);
    P.drawRoundedRect(QRectF(R).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(std::max(8, R.height() / 2));
    font.setBold(true);
    P.setFont(font);
    P.setPen(text);
    P.drawText(R.translated(State == fsPressed ? 1 : 0, State == fsPressed ? 1 : 0), Qt::AlignCenter, Caption);
}

TQVKImageStrip ButtonStrip(QSize Size, const QString &Caption)
{
    TQVKImageStrip s{Size, NewStrip(Size, FaceStates)};
    QPainter p(&s.Strip);
    for (int i = 0; i < FaceStates; ++i)
        DrawButtonFace(p, QRect(QPoint(i * Size.width(), 0), Size), Caption, TFaceState(i));
    return s;
}

// The faces of the choice buttons, by index: 0-6 radio buttons, 7-13 check
// boxes. 1 and 7 up, 4 and 9 down (chosen), 2 and 8 disabled; 3 and 12 a
// right answer the student chose, 0 and 11 a wrong one, 6 and 13 the right
// answer the student missed; 5 and 10 are plain faces no table uses.
TQVKImageStrip ChoiceMarks()
{
    const QSize size(15, 15);
    constexpr int count = 14;
    TQVKImageStrip s{size, NewStrip(size, count)};
    QPainter p(&s.Strip);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(20, 40, 80), frame(80, 80, 80), faded(170, 170, 170);
    const QColor right(0, 128, 0), wrong(191, 35, 36), shown(71, 116, 207);
    for (int i = 0; i < count; ++i) {
        const bool radio = i < 7;
        const QRectF r(i * 15 + 1.5, 1.5, 12, 12);
        const bool disabled = i == 2 || i == 8;
        p.setPen(QPen(disabled ? faded : frame, 1));
        p.setBrush(disabled ? QColor(236, 236, 236) : QColor(Qt::white));
        if (radio)
            p.drawEllipse(r);
        else
            p.drawRect(r);
        // The student's mark: a dot or a tick, in the colour of the verdict.
        auto mark = [&](const QColor &C) {
            if (radio) {
                p.setPen(Qt::NoPen);
                p.setBrush(C);
                p.drawEllipse(r.adjusted(3, 3, -3, -3));
            } else {
                p.setPen(QPen(C, 2));
                p.setBrush(Qt::NoBrush);
                p.drawPolyline(QPolygonF({r.topLeft() + QPointF(2.5, 6), r.topLeft() + QPointF(5, 9),
                                          r.topLeft() + QPointF(10, 3)}));
            }
        };
        switch (i) {
        case 4: case 9: mark(ink); break;
        case 3: case 12: mark(right); break;
        case 0: case 11:
            mark(wrong);
            p.setPen(QPen(wrong, 1.5));
            p.drawLine(r.topLeft() + QPointF(1, 1), r.bottomRight() - QPointF(1, 1));
            break;
        case 6: case 13:
            // The answer that was right: an outline the student did not fill.
            p.setPen(QPen(shown, 2));
            p.setBrush(Qt::NoBrush);
            if (radio)
                p.drawEllipse(r.adjusted(2, 2, -2, -2));
            else
                p.drawRect(r.adjusted(2, 2, -2, -2));
            break;
        default: break;
        }
    }
    return s;
}

TQVKImageStrip GraphButtons()
{
    const QSize size(18, 18);
    TQVKImageStrip s{size, NewStrip(size, 5)};
    QPainter p(&s.Strip);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(30, 60, 120);
    for (int i = 0; i < 5; ++i) {
        const QRectF cell(i * 18, 0, 18, 18);
        p.setPen(QPen(QColor(120, 140, 170), 1));
        p.setBrush(QColor(240, 244, 250));
        p.drawRect(cell.adjusted(0.5, 0.5, -0.5, -0.5));
        p.setPen(QPen(ink, 1.5));
        p.setBrush(Qt::NoBrush);
        const QPointF o = cell.topLeft();
        switch (i) {
        case 0: // point
            p.setBrush(ink);
            p.drawEllipse(o + QPointF(9, 9), 2.5, 2.5);
            break;
        case 1: // line
            p.drawLine(o + QPointF(4, 14), o + QPointF(14, 4));
            break;
        case 2: { // curve
            QPainterPath path(o + QPointF(3, 14));
            path.quadTo(o + QPointF(9, -2), o + QPointF(15, 14));
            p.drawPath(path);
            break;
        }
        case 3: // erase
            p.drawLine(o + QPointF(5, 5), o + QPointF(13, 13));
            p.drawLine(o + QPointF(13, 5), o + QPointF(5, 13));
            break;
        default: // zoom
            p.drawEllipse(o + QPointF(8, 8), 4, 4);
            p.drawLine(o + QPointF(11, 11), o + QPointF(15, 15));
            break;
        }
    }
    return s;
}

// A small supply and demand chart, as on the grapher's buttons.
void DrawGrapherPicture(QPainter &P, const QRect &R, const QString &Caption)
{
    P.setRenderHint(QPainter::Antialiasing);
    P.fillRect(R, QColor(248, 250, 253));
    P.setPen(QPen(QColor(92, 118, 160), 1));
    P.drawRect(QRectF(R).adjusted(0.5, 0.5, -0.5, -0.5));
    const int chart = std::min(R.height(), R.width()) - 6;
    const QRectF c(R.left() + 3, R.top() + 3, chart, chart);
    P.setPen(QPen(QColor(60, 60, 60), 1));
    P.drawLine(c.bottomLeft(), c.topLeft());
    P.drawLine(c.bottomLeft(), c.bottomRight());
    P.setPen(QPen(QColor(40, 90, 190), 1.5));
    P.drawLine(c.topLeft() + QPointF(2, 2), c.bottomRight() - QPointF(2, 2));
    P.setPen(QPen(QColor(190, 50, 40), 1.5));
    P.drawLine(c.bottomLeft() + QPointF(2, -2), c.topRight() + QPointF(-2, 2));
    if (!Caption.isEmpty()) {
        QFont font(QStringLiteral("Arial"));
        font.setPixelSize(11);
        font.setBold(true);
        P.setFont(font);
        P.setPen(QColor(20, 40, 80));
        P.drawText(QRect(int(c.right()) + 4, R.top(), R.right() - int(c.right()) - 4, R.height()),
                   Qt::AlignCenter | Qt::TextWordWrap, Caption);
    }
}

TQVKImageStrip GrapherStrip(QSize Size, const QString &Caption)
{
    TQVKImageStrip s{Size, NewStrip(Size, 1)};
    QPainter p(&s.Strip);
    DrawGrapherPicture(p, QRect(QPoint(0, 0), Size), Caption);
    return s;
}

// One icon per popup type: a coloured disc with a sign.
TQVKImageStrip PopupIcons()
{
    const QSize size(25, 25);
    const char *signs[] = {"i", "#", "F", "G", "R", "D"};
    const QColor colors[] = {QColor(51, 102, 204), QColor(0, 128, 96), QColor(150, 80, 170),
                             QColor(200, 110, 20), QColor(90, 90, 90), QColor(170, 40, 60)};
    TQVKImageStrip s{size, NewStrip(size, 6)};
    QPainter p(&s.Strip);
    p.setRenderHint(QPainter::Antialiasing);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(14);
    font.setBold(true);
    p.setFont(font);
    for (int i = 0; i < 6; ++i) {
        const QRectF r(i * 25 + 1.5, 1.5, 22, 22);
        p.setPen(QPen(colors[i].darker(130), 1));
        p.setBrush(colors[i]);
        p.drawEllipse(r);
        p.setPen(Qt::white);
        p.drawText(r, Qt::AlignCenter, QLatin1String(signs[i]));
    }
    return s;
}

} // namespace

QImage TQVKImageList::Picture(int List, int Index) const
{
    if (List < 0 || List >= Count())
        return {};
    const TQVKImageStrip &s = Strips[List];
    if (Index < 0 || Index >= s.Count())
        return {};
    return s.Strip.copy(QRect(QPoint(Index * s.PictureSize.width(), 0), s.PictureSize));
}

TQVKResources::TQVKResources()
{
    QVKImages.Strips = {
        ButtonStrip({112, 25}, QStringLiteral("Check Answer")),
        ButtonStrip({92, 25}, QStringLiteral("Continue")),
        ButtonStrip({92, 25}, QStringLiteral("Done")),
        ButtonStrip({92, 25}, QStringLiteral("Need Help")),
        ButtonStrip({92, 25}, QStringLiteral("OK")),
        ButtonStrip({92, 25}, QStringLiteral("Cancel")),
        ButtonStrip({122, 25}, QStringLiteral("Back to Exercise")),
        ChoiceMarks(),
        GraphButtons(),
        GrapherStrip({29, 27}, QString()),
        GrapherStrip({114, 46}, QStringLiteral("Create or Edit Graph")),
        GrapherStrip({112, 45}, QStringLiteral("Graph")),
    };
    QVKPopupImages.Strips = {PopupIcons(), ButtonStrip({69, 25}, QStringLiteral("Detour"))};
    PopupTypeNames = {QStringLiteral("More Info"), QStringLiteral("Data Table"), QStringLiteral("Figure"),
                      QStringLiteral("Graph/Chart"), QStringLiteral("Reference"), QStringLiteral("Definition")};
}

void TQVKResources::GetPopupTypeName(int Index, QString &S) const
{
    S = Index >= 0 && Index < GetPopupTypeCount() ? PopupTypeNames[Index] : QString();
}

TQVKResources &QVKResources()
{
    static TQVKResources resources;
    return resources;
}
