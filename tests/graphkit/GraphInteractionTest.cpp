// The frame's pointer and key handling: press, drag and release of blobs
// with the kept offset and sticky focus, follow-mouse pointer hiding, plot
// clicks, label hover, hover hints, arrow keys; once through a real window
// with Qt events, and a picture of plots and a blob.

#include "GraphFrameSupport.h"

#include "graphkit/KVGraphBlob.h"
#include "graphkit/KVGraphFunction.h"
#include "graphkit/KVGraphWidget.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStringList>

#include <cmath>

namespace {

// Gives each test a graph whose axes span -10..10 both ways. The paint at the end is needed, since
// the tests turn values into pixels right away and the axes know their pixels from painting.
std::unique_ptr<TKVXYGraph> interactionGraph()
{
    auto g = fakeGraph(321, 321);
    g->AxisX()->SetRange(-10, 10);
    g->AxisY()->SetRange(-10, 10);
    g->PaintBuffer();
    return g;
}

// Stands in for the window and records what the graph asks of it. A hidden hint is logged as "-"
// in the same list as the shown texts, so the list keeps the order of shows and hides. The tests
// create it on the stack after the graph.
struct RecordingHost : IKVGraphHost
{
    QStringList Hints;
    int Updates = 0;
    QList<QPoint> PointerMoves;
    void GraphInvalidate() override {}
    void ClearChildControls(int) override {}
    void GraphUpdate() override { ++Updates; }
    void MovePointerTo(QPoint P) override { PointerMoves << P; }
    void ShowHint(const QString &Text, QPoint) override { Hints << Text; }
    void HideHint() override { Hints << QStringLiteral("-"); }
};

// A plot at a fixed distance from every pixel.
class DistancePlot : public TKVGraphCustomPlot
{
public:
    // The distance D is returned whatever pixel is asked for, so a test sets the outcome of plot
    // picking and hint choice by the number alone. A negative D stands for a plot that has no
    // distance to report.
    DistancePlot(QObject *Owner, double D, const QString &Hint)
        : TKVGraphCustomPlot(Owner), m_d(D)
    {
        SetHint(Hint);
    }
    void Paint(Bitmap32 &, bool, Color32) override {}
    double DistanceTo(int, int) override { return m_d; }

private:
    double m_d;
};

// Hooks OnMoved so that each report adds an entry "state x,y", with the state as its enum number.
// X and Y come by reference and are left as they are, so the logging doesn't alter the move. Log
// is captured by reference and must outlive any movement of the blob. The returned string is empty
// and the callers ignore it.
QString stateLog(TKVGraphBlob *B, QStringList &Log)
{
    B->OnMoved = [&Log](TKVGraphBlob *, double &X, double &Y, TKVGraphBlobState S) {
        Log << QStringLiteral("%1 %2,%3").arg(int(S)).arg(X).arg(Y);
    };
    return {};
}

} // namespace

TEST(GraphInteraction, PressDragReleaseKeepsTheOffset)
{
    auto g = interactionGraph();
    auto *b = new TKVGraphShapeBlob(g.get());
    b->SetSnapIntervalX(0); // one pixel steps
    // Placed before the log is attached, so this move leaves no entry in it.
    b->MoveTo(0, 0, bsMoved);
    QStringList log;
    stateLog(b, log);
    const int x0 = b->ViewX(), y0 = b->ViewY();
    EXPECT_EQ(g->CursorAt(QPoint(x0, y0)), Qt::PointingHandCursor);

    // The press lands 3 pixels right of the blob's centre, still on the blob. That distance is
    // kept as the drag offset and taken off each later pointer position: pointer at x0 + 13 less 3
    // puts the blob at x0 + 10.
    g->MouseDown(Qt::LeftButton, Qt::NoModifier, x0 + 3, y0);
    EXPECT_EQ(g->DraggedBlob, b);
    EXPECT_EQ(g->FocusedBlob, b);
    EXPECT_EQ(g->DragOffset, QPoint(3, 0));
    EXPECT_EQ(g->CursorAt(QPoint(x0 + 3, y0)), Qt::BlankCursor);
    g->MouseMove(Qt::LeftButton, Qt::NoModifier, x0 + 13, y0);
    EXPECT_EQ(b->ViewX(), x0 + 10);
    EXPECT_EQ(b->ViewY(), y0);
    g->MouseUp(Qt::LeftButton, Qt::NoModifier, x0 + 13, y0);
    EXPECT_EQ(g->DraggedBlob, nullptr);
    EXPECT_EQ(g->CursorAt(QPoint(x0 + 13, y0)), Qt::PointingHandCursor);
    // The expected position is read back from the pixels, since with no snapping the blob takes
    // the value of the pixel it was dragged to. QString::number and arg format doubles with the
    // same default precision, so the texts can be compared.
    const QString moved =
        QString::number(g->AxisX()->PixelToValue(x0 + 10)) + QLatin1Char(',') + QString::number(g->AxisY()->PixelToValue(y0));
    // Four reports in order: 5 and 0 on the press, with the blob still at 0,0, then 1 for the drag
    // and 2 for the release, both at the new place. The immovable blob in the next test takes no
    // focus and isn't dragged along, and its log lacks just the 5 and the 1.
    EXPECT_EQ(log.join(u'|'), QStringList({QStringLiteral("5 0,0"), QStringLiteral("0 0,0"), QStringLiteral("1 ") + moved,
                                           QStringLiteral("2 ") + moved})
                                  .join(u'|'));

    // A move without the left button drags nothing.
    g->MouseDown(Qt::LeftButton, Qt::NoModifier, b->ViewX(), y0);
    // The blob is still the dragged one here, but the move reports no button held, so its position
    // must stay where the first drag left it.
    g->MouseMove(Qt::NoButton, Qt::NoModifier, 20, 20);
    EXPECT_EQ(b->ViewX(), x0 + 10);
    // Any button's release ends the drag.
    g->MouseUp(Qt::RightButton, Qt::NoModifier, 20, 20);
    EXPECT_EQ(g->DraggedBlob, nullptr);
}

TEST(GraphInteraction, AnImmovableBlobReportsButStays)
{
    auto g = interactionGraph();
    auto *b = new TKVGraphShapeBlob(g.get());
    // CanMove false still lets the press register the blob as dragged, but it gains no focus, the
    // pointer keeps its hand shape instead of being hidden, and the moves in between report
    // nothing.
    b->CanMove = false;
    QStringList log;
    stateLog(b, log);
    const int x0 = b->ViewX(), y0 = b->ViewY();
    g->MouseDown(Qt::LeftButton, Qt::NoModifier, x0, y0);
    EXPECT_EQ(g->DraggedBlob, b);
    EXPECT_EQ(g->FocusedBlob, nullptr);
    EXPECT_EQ(g->CursorAt(QPoint(x0, y0)), Qt::PointingHandCursor);
    g->MouseMove(Qt::LeftButton, Qt::NoModifier, x0 + 20, y0);
    g->MouseUp(Qt::LeftButton, Qt::NoModifier, x0 + 20, y0);
    EXPECT_EQ(log.join(u'|'), QStringLiteral("0 0,0|2 0,0"));
    // Nor does it move by keys when focused by the program.
    b->SetFocused(true);
    g->KeyDown(Qt::Key_Right, Qt::NoModifier);
    EXPECT_EQ(b->LocationX(), 0);
}

TEST(GraphInteraction, PlotClicksAndStickyFocus)
{
    auto g = interactionGraph();
    auto *sticky = new TKVGraphShapeBlob(g.get());
    sticky->StickyFocus = true;
    auto *plain = new TKVGraphShapeBlob(g.get());
    plain->MoveTo(5, 5, bsMoved);
    QList<double> clicks;
    QList<double> rights;
    // Each click appends two numbers, X and Y, so a list size of 4 means two clicks.
    g->OnPlotClick = [&](TKVCustomGraph *, double X, double Y) { clicks << X << Y; };
    g->OnPlotRightClick = [&](TKVCustomGraph *, int PX, int PY, double X, double Y) { rights << PX << PY << X << Y; };
    const int px = g->AxisX()->ValueToPixel(-5), py = g->AxisY()->ValueToPixel(-5);
    // The value is taken back from the pixel rather than written as -5, because rounding to a
    // pixel may shift it and the handlers are compared for exact equality.
    const double ax = g->AxisX()->PixelToValue(px), ay = g->AxisY()->PixelToValue(py);

    plain->SetFocused(true);
    // A left press on empty plot area takes the focus from a plain blob and reports one click. The
    // release adds no second one, as the list holds a single pair afterwards.
    g->MouseDown(Qt::LeftButton, Qt::NoModifier, px, py);
    g->MouseUp(Qt::LeftButton, Qt::NoModifier, px, py);
    EXPECT_EQ(g->FocusedBlob, nullptr);
    EXPECT_EQ(clicks, (QList<double>{ax, ay}));

    sticky->SetFocused(true);
    // Same press with the sticky blob focused: the focus stays, yet the click is still reported,
    // and already on the press, since no release has been sent when the size is checked.
    g->MouseDown(Qt::LeftButton, Qt::NoModifier, px, py);
    EXPECT_EQ(g->FocusedBlob, sticky);
    EXPECT_EQ(clicks.size(), 4);

    // The right button goes to its own handler, which gets the pixel as well as the values, and
    // leaves the left click list at 4.
    g->MouseDown(Qt::RightButton, Qt::NoModifier, px, py);
    EXPECT_EQ(rights, (QList<double>{double(px), double(py), ax, ay}));
    EXPECT_EQ(clicks.size(), 4);
}

TEST(GraphInteraction, PickPlotTakesTheNearestWithinThreeAndAHalfPixels)
{
    struct Case
    {
        const char *name;
        QList<double> distances;
        int expected; // index, -1 none
    };
    // The limit itself is outside: 3.5 picks nothing. A distance of -1 is skipped rather than
    // taken as the smallest, so {-1, 0} picks index 1. In {2, 2} the later plot doesn't replace an
    // equally near earlier one.
    const Case cases[] = {
        {"nearest", {3, 1, 2}, 1},
        {"first wins a tie", {2, 2}, 0},
        {"too far", {3.5, -1}, -1},
        {"a plot at no distance", {-1, 0}, 1},
    };
    for (const Case &c : cases) {
        auto g = interactionGraph();
        QList<TKVGraphCustomPlot *> plots;
        for (double d : c.distances)
            plots << new DistancePlot(g.get(), d, QString());
        // In the tie case the hidden plot is also the expected one, which shows that hiding
        // doesn't exclude a plot from picking.
        plots.value(0)->SetVisible(false); // visibility plays no role
        g->PickPlot(10, 10);
        EXPECT_EQ(g->ClickedPlot, c.expected < 0 ? nullptr : plots[c.expected]) << c.name;
    }
}

TEST(GraphInteraction, FollowMouseHidesThePointerInsideThePlot)
{
    auto g = interactionGraph();
    auto *other = new TKVGraphShapeBlob(g.get());
    other->MoveTo(5, 5, bsMoved);
    auto *cursor = new TGraphCursor(g.get());
    RecordingHost host;
    g->SetHost(&host);
    const TKVRect r = g->PlotRect;
    // The pointer is hidden strictly inside the plot rectangle: Left + 1 and Right - 2 count as
    // inside, while Left and Right - 1 are border columns where the graph asks for no particular
    // cursor.
    EXPECT_EQ(g->CursorAt(QPoint(r.Left + 1, r.Top + 1)), Qt::BlankCursor);
    EXPECT_EQ(g->CursorAt(QPoint(r.Right - 2, r.Bottom - 2)), Qt::BlankCursor);
    EXPECT_EQ(g->CursorAt(QPoint(r.Left, r.Top + 5)), std::nullopt);
    EXPECT_EQ(g->CursorAt(QPoint(r.Right - 1, r.Top + 5)), std::nullopt);
    // No hand over other blobs while a blob follows the pointer.
    EXPECT_EQ(g->CursorAt(QPoint(other->ViewX(), other->ViewY())), Qt::BlankCursor);
    // With ShowCursor set the graph leaves the pointer shape alone, and over another blob too
    // there is still no hand.
    cursor->ShowCursor = true;
    EXPECT_EQ(g->CursorAt(QPoint(other->ViewX(), other->ViewY())), std::nullopt);

    // The cursor goes with the pointer and the window repaints at once.
    g->MouseMove(Qt::NoButton, Qt::NoModifier, 100, 120);
    EXPECT_EQ(cursor->ViewX(), 100);
    EXPECT_EQ(cursor->ViewY(), 120);
    EXPECT_EQ(host.Updates, 1);
    // A press anywhere hits the follow blob; keys take the pointer along.
    g->MouseDown(Qt::LeftButton, Qt::NoModifier, 100, 120);
    g->MouseUp(Qt::LeftButton, Qt::NoModifier, 100, 120);
    EXPECT_EQ(g->FocusedBlob, cursor);
    // The key moves the cursor from column 100 to 99 and the host is asked to put the real pointer
    // there. Otherwise the next mouse move would pull the blob back to the old pointer position.
    g->KeyDown(Qt::Key_Left, Qt::NoModifier);
    EXPECT_EQ(host.PointerMoves, QList<QPoint>{QPoint(99, 120)});
    // Locals are destroyed in reverse order, so the host goes before the graph. Detaching it keeps
    // the graph from holding a pointer to a dead host while it is torn down.
    g->SetHost(nullptr);
}

TEST(GraphInteraction, ArrowKeysMoveTheFocusedBlob)
{
    auto g = interactionGraph();
    auto *b = new TKVGraphShapeBlob(g.get());
    b->SetSnapIntervalX(0.5);
    b->SetSnapIntervalY(0.5);
    b->SetFocused(true);
    // The steps build on each other, as the blob isn't put back between them: right to 0.5,0, up
    // to 0.5,0.5, left to 0,0.5, down to 0,0. The last key is no arrow and must change nothing.
    // Each press moves one snap interval, also with Shift held, and 0.5 is exact in binary, so
    // plain equality works.
    const struct
    {
        int key;
        double x, y;
    } steps[] = {{Qt::Key_Right, 0.5, 0}, {Qt::Key_Up, 0.5, 0.5}, {Qt::Key_Left, 0, 0.5},
                 {Qt::Key_Down, 0, 0},    {Qt::Key_A, 0, 0}};
    for (const auto &s : steps) {
        g->KeyDown(s.key, Qt::ShiftModifier);
        EXPECT_EQ(b->LocationX(), s.x) << s.key;
        EXPECT_EQ(b->LocationY(), s.y) << s.key;
    }
    b->SetVisible(false);
    // The field is written directly after hiding, so the blob is the focused one whatever
    // SetVisible did to the focus.
    g->FocusedBlob = b; // even a hidden blob left focused ignores keys
    g->KeyDown(Qt::Key_Right, Qt::NoModifier);
    EXPECT_EQ(b->LocationX(), 0);
}

TEST(GraphInteraction, HintChoosesBetweenPlotsAndAShape)
{
    struct Case
    {
        const char *name;
        double near, far;
        const char *expected;
    };
    // At distance 1 the plot beats the shape. At 2 the plot would still be near enough to be
    // picked by a click, but it is past 1.75, so the shape under the pointer wins.
    const Case cases[] = {
        {"a plot nearer than 1.75 wins", 1, 2, "plot 1"},
        {"else the shape", 2, 3, "shape"},
    };
    for (const Case &c : cases) {
        auto g = interactionGraph();
        RecordingHost host;
        g->SetHost(&host);
        auto *shape = new TKVGraphShape(g.get());
        // The polygon covers the whole axis range, so the pointer at 160,160 is inside it.
        for (auto [x, y] : {std::pair{-10.0, -10.0}, {10.0, -10.0}, {10.0, 10.0}, {-10.0, 10.0}})
            shape->AddPoint({x, y});
        shape->SetHint(QStringLiteral("shape"));
        // The farther plot is added first, so taking the first plot found would give the wrong
        // text. The double formats without decimals, as in "plot 1".
        new DistancePlot(g.get(), c.far, QStringLiteral("plot %1").arg(c.far));
        new DistancePlot(g.get(), c.near, QStringLiteral("plot %1").arg(c.near));
        // Its distance of 0 would win over both other plots if plots without a hint took part.
        new DistancePlot(g.get(), 0, QString()); // no hint, no candidate
        g->MouseMove(Qt::NoButton, Qt::NoModifier, 160, 160);
        EXPECT_EQ(host.Hints, QStringList{QString::fromLatin1(c.expected)}) << c.name;
        // With a button or a modifier held the hint stays as it is.
        g->MouseMove(Qt::LeftButton, Qt::NoModifier, 2, 2);
        g->MouseMove(Qt::NoButton, Qt::ControlModifier, 2, 2);
        EXPECT_EQ(host.Hints.size(), 1) << c.name;
        // Off the shape and with no plot near, the hint goes.
        shape->SetHint(QString());
        // Both pointers are collected before either plot is deleted, so looking them up by index
        // doesn't depend on how a deletion changes the list. The plot without a hint remains.
        const QList<TKVGraphCustomPlot *> plots{g->GetPlot(0), g->GetPlot(1)};
        qDeleteAll(plots);
        g->MouseMove(Qt::NoButton, Qt::NoModifier, 2, 2);
        EXPECT_EQ(host.Hints.last(), QStringLiteral("-")) << c.name;
        g->SetHost(nullptr);
    }
}

TEST(GraphInteraction, LabelHoverFiresEnterAndLeave)
{
    auto g = interactionGraph();
    auto *a = new TKVGraphLabel(g.get());
    a->SetText(QStringLiteral("A"));
    auto *b = new TKVGraphLabel(g.get());
    b->SetText(QStringLiteral("B"));
    b->SetLocationX(5);
    QStringList log;
    g->OnLabelEnter = [&](TKVCustomGraph *, TKVGraphLabel *L, bool &) { log << QStringLiteral("enter ") + L->Text(); };
    g->OnLabelLeave = [&](TKVCustomGraph *, TKVGraphLabel *L, bool &) { log << QStringLiteral("leave ") + L->Text(); };
    // The label's own handler runs as well as the graph's OnLabelEnter. Setting Upd asks for a
    // repaint, which reaches the host as GraphUpdate.
    b->OnEnter = [&](TKVCustomGraph *, TKVGraphLabel *, bool &Upd) { Upd = true; };
    int plotMoves = 0;
    g->OnPlotMouseMove = [&](TKVCustomGraph *, Qt::KeyboardModifiers, double, double) { ++plotMoves; };
    RecordingHost host;
    g->SetHost(&host);
    const int ay = g->AxisY()->ValueToPixel(0);
    const int ax = g->AxisX()->ValueToPixel(0), bx = g->AxisX()->ValueToPixel(5);
    g->MouseMove(Qt::NoButton, Qt::NoModifier, ax + 1, ay);
    g->MouseMove(Qt::NoButton, Qt::NoModifier, ax, ay); // same label: nothing
    EXPECT_EQ(plotMoves, 2);
    g->MouseMove(Qt::NoButton, Qt::NoModifier, bx, ay); // asks for a repaint
    // The move that asked for a repaint ends there: OnPlotMouseMove isn't called and the count
    // stays at 2, although the two moves over label A, with no repaint asked for, were both passed
    // on.
    EXPECT_EQ(host.Updates, 1);
    EXPECT_EQ(plotMoves, 2);
    g->MouseMove(Qt::NoButton, Qt::NoModifier, 2, 2);
    EXPECT_EQ(log.join(u'|'), QStringLiteral("enter A|leave A|enter B|leave B"));
    EXPECT_EQ(g->HoverLabel, nullptr);
    g->SetHost(nullptr);
}

TEST(GraphInteraction, RealWindowDragsAndKeysABlob)
{
    TKVGraphWidget w;
    TKVCustomGraph *g = w.Graph();
    useFakeText(*g);
    g->AxisX()->SetRange(-10, 10);
    g->AxisY()->SetRange(-10, 10);
    auto *b = new TKVGraphShapeBlob(g);
    b->SetSize(4);
    b->SetHint(QStringLiteral("not for blobs"));
    auto *f = new TKVGraphFunction(g);
    f->SetHint(QStringLiteral("y = x"));
    f->OnGetFuncValue = [](TKVGraphFunction *, double T, TKVGraphPt &Pt) {
        Pt.Y = T;
        return true;
    };
    w.resize(321, 321);
    w.show();
    (void)w.grab(); // paints, so the blob has its layer
    ASSERT_NE(b->Layer, nullptr);
    // Sends a mouse event straight to the widget and returns once it is handled. B is the button
    // that changed and Bs the buttons held after the event, as Qt reports them: a press has the
    // button in both, a move in Bs alone, a release in B alone.
    auto send = [&w](QEvent::Type T, QPoint P, Qt::MouseButton B, Qt::MouseButtons Bs) {
        QMouseEvent e(T, QPointF(P), w.mapToGlobal(QPointF(P)), B, Bs, Qt::NoModifier);
        QCoreApplication::sendEvent(&w, &e);
    };
    const QPoint c(b->ViewX(), b->ViewY());
    send(QEvent::MouseMove, c, Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(w.cursor().shape(), Qt::PointingHandCursor);
    send(QEvent::MouseButtonPress, c + QPoint(2, 0), Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(w.cursor().shape(), Qt::BlankCursor);
    // The press was 2 pixels right of the centre, so a pointer at +22,-10 puts the blob at
    // +20,-10.
    send(QEvent::MouseMove, c + QPoint(22, -10), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(QPoint(b->ViewX(), b->ViewY()), c + QPoint(20, -10));
    EXPECT_FALSE(g->Stale); // the move repainted the blob's layer only
    send(QEvent::MouseButtonRelease, c + QPoint(22, -10), Qt::LeftButton, Qt::NoButton);
    EXPECT_NE(w.cursor().shape(), Qt::BlankCursor);
    EXPECT_EQ(g->FocusedBlob, b);

    // The window shows the blob where it went.
    const QImage shown = w.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(shown, g->ComposedImage().toImage());
    // The plain buffer doesn't contain the blob, which lives on its own layer, so the two must
    // differ at the blob's centre.
    EXPECT_NE(shown.pixel(b->ViewX(), b->ViewY()), g->Buffer().pixel(b->ViewX(), b->ViewY()));

    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &right);
    // The release left the blob focused, so the key reaches it and adds one pixel to the 20 of the
    // drag.
    EXPECT_EQ(b->ViewX(), c.x() + 21);

    // A double click fires no plot click.
    int clicks = 0;
    g->OnPlotClick = [&](TKVCustomGraph *, double, double) { ++clicks; };
    send(QEvent::MouseButtonDblClick, QPoint(30, 30), Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(clicks, 0);

    // The hint of the curve shows in a tool window that takes no focus, and
    // goes when the pointer leaves.
    const QPoint onCurve(g->AxisX()->ValueToPixel(-5), g->AxisY()->ValueToPixel(-5));
    send(QEvent::MouseMove, onCurve, Qt::NoButton, Qt::NoButton);
    ASSERT_NE(w.HintWindow(), nullptr);
    EXPECT_TRUE(w.HintWindow()->isVisible());
    EXPECT_EQ(w.HintWindow()->Text(), QStringLiteral("y = x"));
    EXPECT_TRUE(w.HintWindow()->windowFlags() & Qt::WindowDoesNotAcceptFocus);
    // The hint sits above the pointer with a gap of more than 4 pixels, so it doesn't cover the
    // point it describes.
    EXPECT_LT(w.HintWindow()->geometry().bottom(), w.mapToGlobal(onCurve).y() - 4);
    EXPECT_EQ(w.HintWindow()->palette().color(QPalette::Window), QColor(255, 255, 200));
    // The width is that of the widest line, with both kinds of line end splitting the text: the
    // longest of "ab", "abcd" and "x" is "abcd", and the carriage return must add nothing.
    EXPECT_EQ(w.HintWindow()->GetMaxLineWidth(QStringLiteral("ab\r\nabcd\nx")),
              w.HintWindow()->GetMaxLineWidth(QStringLiteral("abcd")));
    EXPECT_EQ(w.HintWindow()->GetMaxLineWidth(QString()), 0);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&w, &leave);
    EXPECT_FALSE(w.HintWindow()->isVisible());
}

TEST(GraphInteraction, PictureOfThreePlotsAndABlob)
{
    auto g = fakeGraph(320, 320);
    g->SetShowGrid(true);
    g->SetPlotColor(clWhite);
    g->AxisX()->SetRange(-10, 10);
    g->AxisY()->SetRange(-10, 10);
    // F writes the value straight into Pt.Y and returns whether the curve is defined at T, which
    // is why the formulas below may compute 4 / 0 or the root of a negative number first and then
    // report the point as undefined.
    auto add = [&g](TColor C, std::function<bool(double, double &)> F) {
        auto *f = new TKVGraphFunction(g.get());
        f->SetColor(C);
        f->OnGetFuncValue = [F](TKVGraphFunction *, double T, TKVGraphPt &Pt) { return F(T, Pt.Y); };
        return f;
    };
    add(0xFF0000, [](double X, double &Y) {
        Y = 4 / X;
        return X != 0;
    });
    add(0x008000, [](double X, double &Y) {
        Y = 3 * std::sin(X);
        return true;
    })->SetLineStyle(grDashed);
    auto *root = add(0x0000C0, [](double X, double &Y) {
        Y = 2 * std::sqrt(X);
        return X >= 0;
    });
    root->SetArrowBegin(true);
    root->SetArrowEnd(true);
    auto *b = new TKVGraphShapeBlob(g.get());
    b->SetSize(5);
    b->SetShowVertLine(true);
    b->SetShowHorzLine(true);
    // The blob is placed on the sine curve, at x = -6 and y about 0.84, so its two lines cross
    // there.
    b->MoveTo(-6, 3 * std::sin(-6.0), bsMoved);
    const QString path = graphPngPath("three_plots_and_a_blob");
    ASSERT_TRUE(g->SaveToPng(path));
    std::printf("picture: %s\n", qPrintable(path));
    const Bitmap32 img = g->ComposedImage();
    // The blob's disc is red over the picture.
    EXPECT_GT(redOf(img.pixel(b->ViewX(), b->ViewY())), 150);
}
