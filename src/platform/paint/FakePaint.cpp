/*
 * Answers measuring and drawing calls with plain numbers and text, so results depend on no font
 * database. The measurer works from Font.Size alone in integer arithmetic. The canvas methods
 * append one formatted string per call to Calls, reading the current Font, Pen and Brush at that
 * moment and adding m_origin. MoveTo leaves no entry of its own: it shows only as the start point
 * of the next LineTo.
 */
#include "platform/paint/FakePaint.h"

TKVEqTextMetrics TKVEqFakeMeasurer::GetTextMetrics(const TKVEqFont &Font)
{
    const int s = Font.Size;
    // Integer division drops the fraction: size 20 gives 20, 5 and 4, size 10 gives 10, 2 and 2.
    return {s, s / 4, s / 5};
}

QSize TKVEqFakeMeasurer::GetTextExtent(const TKVEqFont &Font, const QString &Text)
{
    const int s = Font.Size;
    int width = 0;
    // At size 20 "mx" measures 15 + 10 = 25. An empty text has width 0 but keeps the full height,
    // which equals ascent + descent from GetTextMetrics.
    for (QChar c : Text)
        width += c == QLatin1Char('m') ? (3 * s) / 4 : s / 2;
    return QSize(width, s + s / 4);
}

// ---------------------------------------------------------------------------

static QString FontText(const TKVEqFont &F)
{
    QString s = QStringLiteral("%1 %2").arg(F.Name).arg(F.Size);
    if (F.Bold)
        s += QStringLiteral(" bold");
    if (F.Italic)
        s += QStringLiteral(" italic");
    return s + QLatin1Char(' ') + F.Color.name();
}

QString TKVEqRecordingCanvas::Points(const QList<QPoint> &Pts) const
{
    QStringList parts;
    for (const QPoint &p : Pts)
        parts << QStringLiteral("%1,%2").arg(p.x() + m_origin.x()).arg(p.y() + m_origin.y());
    return parts.join(QLatin1Char(' '));
}

void TKVEqRecordingCanvas::TextOut(int X, int Y, const QString &Text)
{
    // Text and font go in through one arg() call, which replaces both markers in a single pass, so
    // a "%4" inside Text is recorded as it stands.
    Calls << QStringLiteral("TextOut %1,%2 \"%3\" %4")
                 .arg(X + m_origin.x())
                 .arg(Y + m_origin.y())
                 .arg(Text, FontText(Font));
}

void TKVEqRecordingCanvas::TextRect(const QRect &R, const QString &Text, TTextAlign Align)
{
    // The order must follow the values of TTextAlign: 0 left, 1 right, 2 center.
    static const char *const names[] = {"left", "right", "center"};
    const QRect r = R.translated(m_origin);
    Calls << QStringLiteral("TextRect %1,%2 %3x%4 %5 \"%6\" %7")
                 .arg(r.left())
                 .arg(r.top())
                 .arg(r.width())
                 .arg(r.height())
                 .arg(QLatin1String(names[int(Align) % 3]), Text, FontText(Font));
}

void TKVEqRecordingCanvas::LineTo(int X, int Y)
{
    // Points() adds the origin to the pen position too, so m_pen stays relative to the node. The
    // entry is made before the pen moves on.
    Calls << QStringLiteral("Line %1 %2").arg(Points({m_pen, QPoint(X, Y)}), Pen.Color.name());
    m_pen = QPoint(X, Y);
}

void TKVEqRecordingCanvas::Polyline(const QList<QPoint> &Pts)
{
    Calls << QStringLiteral("Polyline %1 %2").arg(Points(Pts), Pen.Color.name());
}

void TKVEqRecordingCanvas::Arc(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4)
{
    Calls << QStringLiteral("Arc %1 %2")
                 .arg(Points({QPoint(X1, Y1), QPoint(X2, Y2), QPoint(X3, Y3), QPoint(X4, Y4)}), Pen.Color.name());
}

void TKVEqRecordingCanvas::Rectangle(int X1, int Y1, int X2, int Y2)
{
    Calls << QStringLiteral("Rectangle %1 %2 %3")
                 .arg(Points({QPoint(X1, Y1), QPoint(X2, Y2)}), Pen.Color.name(),
                      Brush.Style == TKVEqBrushStyle::Clear ? QStringLiteral("clear") : Brush.Color.name());
}

void TKVEqRecordingCanvas::FillRect(const QRect &R)
{
    // QRect's bottomRight() is the last pixel inside, so one is added to record the excluded
    // corner: 10x5 at 3,4 becomes "3,4 13,9".
    Calls << QStringLiteral("FillRect %1 %2")
                 .arg(Points({R.topLeft(), R.bottomRight() + QPoint(1, 1)}), Brush.Color.name());
}

void TKVEqRecordingCanvas::Ellipse(int X1, int Y1, int X2, int Y2)
{
    Calls << QStringLiteral("Ellipse %1").arg(Points({QPoint(X1, Y1), QPoint(X2, Y2)}));
}

void TKVEqRecordingCanvas::Polygon(const QList<QPoint> &Pts)
{
    Calls << QStringLiteral("Polygon %1").arg(Points(Pts));
}
