// The drawing palette and the XY graph control it docks under: the button
// layouts to the pixel, the buttons following the manager, Clear all asked
// through the presenter, docking and undocking; and drawing on a real graph
// window with the docked palette, once with the mouse only and once with
// the keyboard only.

#include "GraphFrameSupport.h"
#include "support/ScriptedPresenter.h"
#include "support/WidgetApp.h"

#include "graphkit/GraphPalette.h"
#include "graphkit/KVGraphExprPt.h"
#include "graphkit/GraphTools.h"
#include "graphkit/KVGraphWidget.h"
#include "graphkit/QVKXYGraphControl.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QMouseEvent>

namespace {

// Gives a position relative to the parent widget, so a button is measured inside the palette and
// the docked palette inside the widget that holds it.
QPoint topLeft(const QWidget *W)
{
    return W->geometry().topLeft();
}

void sendKey(int K, Qt::KeyboardModifiers Mods = Qt::NoModifier, const QString &Text = QString())
{
    QWidget *target = QApplication::focusWidget();
    // The assertion returns from this helper alone; the calling test carries on with the failure
    // recorded.
    ASSERT_NE(target, nullptr) << "nothing has the focus";
    QKeyEvent press(QEvent::KeyPress, K, Mods, Text);
    QApplication::sendEvent(target, &press);
    // The release goes to the widget that got the press, even when the press moved the focus, as
    // Tab does. Qt buttons fire on the release of Space, so both halves are needed.
    QKeyEvent release(QEvent::KeyRelease, K, Mods, Text);
    QApplication::sendEvent(target, &release);
}

// Bs is the button state after the event: it holds the left button for a press and for moves
// during a drag, and is empty for a release. B names the button that changed, so it is NoButton
// for a move. sendEvent delivers at once, so a test can check the result on its next line.
void sendMouse(QWidget *W, QEvent::Type T, QPoint P, Qt::MouseButton B, Qt::MouseButtons Bs)
{
    QMouseEvent e(T, QPointF(P), W->mapToGlobal(QPointF(P)), B, Bs, Qt::NoModifier);
    QApplication::sendEvent(W, &e);
}

void clickWidget(QWidget *W, QPoint P)
{
    // The pointer arrives with no button held before the press, as it would with a real mouse.
    sendMouse(W, QEvent::MouseMove, P, Qt::NoButton, Qt::NoButton);
    sendMouse(W, QEvent::MouseButtonPress, P, Qt::LeftButton, Qt::LeftButton);
    sendMouse(W, QEvent::MouseButtonRelease, P, Qt::LeftButton, Qt::NoButton);
}

void clickButton(QAbstractButton *B)
{
    // Qt does not click a disabled button, so without this check a wrong button state would
    // surface later as a puzzling failure.
    ASSERT_TRUE(B->isVisible() && B->isEnabled()) << B->objectName().toStdString();
    clickWidget(B, B->rect().center());
}

// A graph window with its palette docked: 321 x 321 of graph, axes from -10
// to 10 with ticks every unit.
struct GraphWindow
{
    // Members are initialised in the order they are declared: the application must exist before
    // any widget, G before the W that wraps it, and G again before its manager is fetched.
    QApplication *App = TestWidgetApp();
    TQVKXYGraphControl *G = new TQVKXYGraphControl;
    TKVGraphWidget W{G};
    TGraphManager *M = G->Manager();

    explicit GraphWindow(bool Fake = true)
    {
        if (Fake)
            useFakeText(*G);
        // The size is set before editing starts, because docking adds the palette's height to it:
        // 321 becomes 321 + 72 = 393.
        W.resize(321, 321);
        G->AxisX()->SetRange(-10, 10);
        G->AxisY()->SetRange(-10, 10);
        G->AxisX()->SetTickSpacing(1);
        G->AxisY()->SetTickSpacing(1);
        G->SetShowGrid(true);
        W.show();
        G->SetEditing(true);
        W.activateWindow();
        W.setFocus();
        // Showing and activating a window post events; they are handled here so that the window
        // has the focus before a test sends its first key.
        QApplication::processEvents();
    }
    // Null when the control has no palette, for instance after the palette was deleted.
    TfrmGraphPalette *P() const { return dynamic_cast<TfrmGraphPalette *>(G->Palette()); }
    QPoint Px(double X, double Y)
    {
        // Paints first, so that the axes convert with the present size and range.
        G->PaintBuffer();
        return {G->AxisX()->ValueToPixel(X), G->AxisY()->ValueToPixel(Y)};
    }
    void Click(double X, double Y) { clickWidget(&W, Px(X, Y)); }
    // Moves in two steps with the button held, first to the midpoint and then to the end, so the
    // drag passes through an intermediate position before the release.
    void Drag(QPoint From, QPoint To)
    {
        sendMouse(&W, QEvent::MouseMove, From, Qt::NoButton, Qt::NoButton);
        sendMouse(&W, QEvent::MouseButtonPress, From, Qt::LeftButton, Qt::LeftButton);
        sendMouse(&W, QEvent::MouseMove, (From + To) / 2, Qt::NoButton, Qt::LeftButton);
        sendMouse(&W, QEvent::MouseMove, To, Qt::NoButton, Qt::LeftButton);
        sendMouse(&W, QEvent::MouseButtonRelease, To, Qt::LeftButton, Qt::NoButton);
    }
    // Tab until Target has the focus (at most once round the window).
    void TabTo(QWidget *Target)
    {
        // Sends nothing if Target already has the focus. The limit of 20 turns an unreachable
        // target, such as a disabled button, into a failed assertion instead of an endless loop.
        for (int i = 0; i < 20 && QApplication::focusWidget() != Target; ++i)
            sendKey(Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), Target);
    }
    // Joins the stored coordinate texts without converting them to numbers, so a comparison also
    // covers how a value was written: "5,6" would not match "5.0,6".
    QStringList Texts(IEditableGraphObject *O) const
    {
        QStringList r;
        for (int i = 0; i < O->GetPointCount(); ++i)
            r << O->GetPoint(i)->X + QLatin1Char(',') + O->GetPoint(i)->Y;
        return r;
    }
};

// A palette child, looked up by its object name, and the top left corner expected for it.
struct Shown
{
    QString Name;
    QPoint At;
};

} // namespace

// ------------------------------------------------------------------ layout

TEST(GraphPalette, HorizontalLayoutWithEveryButton)
{
    TestWidgetApp();
    TfrmGraphPalette p;
    EXPECT_EQ(p.size(), QSize(197, 72));
    // The tools advance by a button width of 23 pixels: 8, 31, 54 and so on up to 169. The last
    // column stacks the two half-height style buttons and the style image at 22, 33 and 44.
    const Shown row[] = {{"btnSelect", {8, 22}},        {"btnPoint", {31, 22}},  {"btnLine", {54, 22}},
                         {"btnParabolaDown", {77, 22}}, {"btnParabolaSide", {100, 22}}, {"btnCircle", {123, 22}},
                         {"btnFill", {146, 22}},        {"btnSolid", {169, 22}}, {"btnDashed", {170, 33}},
                         {"imgStyle", {169, 44}},       {"btnDelete", {51, 49}}, {"btnClearAll", {111, 49}},
                         {"btnHelp", {88, 50}}};
    for (const Shown &s : row) {
        auto *w = p.findChild<QWidget *>(s.Name);
        ASSERT_TRUE(w) << s.Name.toStdString();
        EXPECT_EQ(topLeft(w), s.At) << s.Name.toStdString();
        // The palette is never shown here, so isVisible() would be false for its children;
        // isHidden() tells whether the button itself was hidden.
        EXPECT_FALSE(w->isHidden()) << s.Name.toStdString();
    }
    EXPECT_EQ(p.btnSelect->size(), QSize(23, 22));
    EXPECT_EQ(p.btnSolid->size(), QSize(23, 11));
    EXPECT_EQ(p.imgStyle->size(), QSize(25, 13));
    EXPECT_EQ(p.btnClearAll->size(), QSize(34, 20));
    EXPECT_EQ(p.btnHelp->size(), QSize(20, 19));
    EXPECT_EQ(p.btnParabolaDown->toolTip(), QStringLiteral("Plot vertical parabola "));
    EXPECT_EQ(p.btnParabolaDown->accessibleName(), p.btnParabolaDown->toolTip());
    // The picture is saved for viewing and compared with nothing.
    p.grab().save(graphPngPath("palette_horizontal"));
}

TEST(GraphPalette, KeywordsPickTheButtonsCaseInsensitively)
{
    TestWidgetApp();
    TfrmGraphPalette p;
    p.SetToolButtons(QStringLiteral("line,circle"));
    const int layouts = p.LayoutCount;
    // Select, Delete, Clear all and Help stay although no keyword names them.
    for (QWidget *w : QList<QWidget *>{p.btnSelect, p.btnLine, p.btnCircle, p.btnDelete, p.btnClearAll, p.btnHelp})
        EXPECT_FALSE(w->isHidden()) << w->objectName().toStdString();
    for (QWidget *w : QList<QWidget *>{p.btnPoint, p.btnParabolaDown, p.btnParabolaSide, p.btnFill, p.btnSolid,
                                       p.btnDashed, p.imgStyle})
        EXPECT_TRUE(w->isHidden()) << w->objectName().toStdString();
    p.SetToolButtons(QStringLiteral("LINE,Circle"));
    // The same keywords in another case count as no change, so the buttons are not laid out again.
    EXPECT_EQ(p.LayoutCount, layouts);
    // With no keywords the buttons hidden before come back.
    p.SetToolButtons(QString());
    EXPECT_FALSE(p.btnFill->isHidden());
    EXPECT_FALSE(p.btnSolid->isHidden());
}

TEST(GraphPalette, StyleColumnMovesRightOfClearAll)
{
    TestWidgetApp();
    TfrmGraphPalette p; // every button shown, style buttons included
    p.SetToolButtons(QStringLiteral("line,circle,style"));
    EXPECT_EQ(topLeft(p.btnSelect), QPoint(54, 22));
    EXPECT_EQ(topLeft(p.btnCircle), QPoint(100, 22));
    // The row holds Select, Line and Circle at 54, 77 and 100. The next free place would be 123,
    // but the style column stands at 150 instead.
    EXPECT_EQ(topLeft(p.btnSolid), QPoint(150, 22));
    EXPECT_EQ(topLeft(p.btnDashed), QPoint(151, 33));
    EXPECT_EQ(topLeft(p.imgStyle), QPoint(150, 44));
    // Style buttons that were hidden before stay in the row this time.
    p.SetToolButtons(QStringLiteral("line"));
    p.SetToolButtons(QStringLiteral("line,circle,style"));
    // The same keywords now give 123, which is 100 + 23, so the layout depends on which buttons
    // were hidden before the call and not on the keywords alone.
    EXPECT_EQ(topLeft(p.btnSolid), QPoint(123, 22));
}

TEST(GraphPalette, VerticalLayout)
{
    TestWidgetApp();
    TfrmGraphPalette p;
    p.SetVertical(true);
    EXPECT_EQ(p.size(), QSize(41, 296));
    EXPECT_TRUE(p.lblCursor->isHidden());
    // The tools step down by 25: 7, 32 and on to 157 for the seventh and 182 for the style
    // buttons, which keep their own step of 11.
    const Shown column[] = {{"btnSelect", {9, 7}},     {"btnPoint", {9, 32}},   {"btnFill", {9, 157}},
                            {"btnSolid", {8, 182}},     {"btnDashed", {9, 193}}, {"imgStyle", {7, 204}},
                            {"btnClearAll", {4, 269}}, {"btnHelp", {10, 246}},  {"btnDelete", {4, 222}}};
    for (const Shown &s : column)
        EXPECT_EQ(topLeft(p.findChild<QWidget *>(s.Name)), s.At) << s.Name.toStdString();
    p.grab().save(graphPngPath("palette_vertical"));
}

// ------------------------------------------------------ buttons and manager

TEST(GraphPalette, ButtonsFollowTheManager)
{
    GraphWindow w;
    TfrmGraphPalette *p = w.P();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->Manager(), w.M);
    EXPECT_FALSE(p->btnDelete->isEnabled());
    EXPECT_FALSE(p->btnClearAll->isEnabled());

    clickButton(p->btnCircle);
    EXPECT_EQ(w.M->ToolIndex(), 3);
    EXPECT_FALSE(p->btnSolid->isEnabled()) << "a circle has no line style";
    // The centre, then a point on the circle. The second click finishes the object, leaves it
    // selected and hands the palette back to Select, which is what enables Delete.
    w.Click(0, 0);
    w.Click(2, 0);
    EXPECT_TRUE(p->btnSelect->isChecked());
    EXPECT_FALSE(p->btnCircle->isChecked());
    EXPECT_FALSE(p->btnSolid->isEnabled());
    EXPECT_TRUE(p->btnDelete->isEnabled());

    clickButton(p->btnLine);
    EXPECT_TRUE(p->btnSolid->isEnabled());
    // The style is chosen before the line exists, so the new line must take it over: style 1 is
    // dashed, 0 is solid.
    clickButton(p->btnDashed);
    w.Click(-3, 3);
    w.Click(-1, 4);
    EXPECT_TRUE(p->btnDashed->isChecked());
    EXPECT_FALSE(p->btnSolid->isChecked());
    EXPECT_EQ(w.M->GetSelectedObject()->GetLineStyle(), 1);
    // With an object selected, the style button changes that object at once.
    clickButton(p->btnSolid);
    EXPECT_EQ(w.M->GetSelectedObject()->GetLineStyle(), 0);

    // A tool button released again leaves no tool.
    clickButton(p->btnPoint);
    clickButton(p->btnPoint);
    EXPECT_EQ(w.M->ToolIndex(), 0);
    EXPECT_FALSE(p->btnPoint->isChecked());
}

TEST(GraphPalette, ClearAllAsksFirst)
{
    GraphWindow w;
    TfrmGraphPalette *p = w.P();
    clickButton(p->btnPoint);
    w.Click(1, 1);
    clickButton(p->btnFill);
    w.Click(-5, -5);
    ASSERT_EQ(w.M->GetObjectCount(), 2);
    TScriptedPresenter presenter;
    // The answer is set before the click, because the question is asked while the click is being
    // handled. Rejected must leave both objects in place.
    presenter.Expect(QStringLiteral("Clear all confirmation"), QDialog::Rejected);
    clickButton(p->btnClearAll);
    EXPECT_EQ(w.M->GetObjectCount(), 2);
    EXPECT_EQ(presenter.Last(QStringLiteral("Clear all confirmation")).Text,
              QStringLiteral("This will clear all objects drawn on your graph. Are you sure you \r\nwant to continue?"));
    presenter.Expect(QStringLiteral("Clear all confirmation"), QDialog::Accepted);
    clickButton(p->btnClearAll);
    EXPECT_EQ(w.M->GetObjectCount(), 0);
    EXPECT_EQ(w.M->ToolIndex(), 0);
    // After clearing, not even Select is checked, unlike after drawing, where the palette returns
    // to Select.
    for (QAbstractButton *b : {p->btnSelect, p->btnPoint, p->btnLine, p->btnParabolaDown, p->btnParabolaSide,
                               p->btnCircle, p->btnFill})
        EXPECT_FALSE(b->isChecked()) << b->objectName().toStdString();
    EXPECT_FALSE(p->btnDelete->isEnabled());
    EXPECT_FALSE(p->btnClearAll->isEnabled());
}

TEST(GraphPalette, PlotClickWithoutAToolAsksForOne)
{
    GraphWindow w;
    TScriptedPresenter presenter;
    presenter.ExpectMessage();
    w.Click(1, 1);
    EXPECT_EQ(presenter.Last(QStringLiteral("Message")).Text, QStringLiteral("Select a tool from the palette."));
    // An owner with its own plot-click handler decides instead.
    int clicks = 0;
    // With a handler set, the click goes to it, and no further message is expected from the
    // presenter.
    w.G->OnPlotClick = [&clicks](TQVKXYGraphControl *, double, double) { ++clicks; };
    w.Click(1, 1);
    EXPECT_EQ(clicks, 1);
}

TEST(GraphPalette, DockingTwiceKeepsTheHeight)
{
    GraphWindow w;
    EXPECT_EQ(w.W.height(), 321 + 72);
    EXPECT_EQ(w.G->Height(), 321 + 72);
    EXPECT_EQ(w.G->ExtraMarginBottom(), 72);
    // Centred under the graph, (321 - 197) / 2 = 62 in whole pixels, and directly below its last
    // row, 320.
    EXPECT_EQ(topLeft(w.P()), QPoint((321 - 197) / 2, 321));
    TfrmGraphPalette *first = w.P();
    // Two rounds show a height that drifts: if undocking kept the 72 pixels, the window would grow
    // with every docking.
    for (int i = 0; i < 2; ++i) {
        w.G->SetEditing(false);
        EXPECT_EQ(w.W.height(), 321);
        EXPECT_EQ(w.G->ExtraMarginBottom(), 0);
        // Undocking hides the palette without destroying it, so the same pointer is valid when
        // editing starts again.
        EXPECT_TRUE(first->isHidden());
        w.G->SetEditing(true);
        EXPECT_EQ(w.P(), first) << "the palette is made once";
    }
    w.G->SetEditing(false);
    EXPECT_EQ(w.W.height(), 321);
    // A palette freed elsewhere is forgotten; the height stays.
    w.G->SetEditing(true);
    delete first;
    EXPECT_EQ(w.G->Palette(), nullptr);
    // With no palette left there is no height to give back, so the window stays at 393. The
    // pointer first must not be used after the delete.
    w.G->SetEditing(false);
    EXPECT_EQ(w.W.height(), 321 + 72);
}

TEST(GraphPalette, HelpAndEscapeAndAResize)
{
    GraphWindow w;
    int helps = 0;
    w.G->OnHelpClick = [&helps](TQVKXYGraphControl *) { ++helps; };
    clickButton(w.P()->btnHelp);
    EXPECT_EQ(helps, 1);
    // Help from the keyboard, then Escape on the graph does nothing to it.
    w.TabTo(w.P()->btnHelp);
    sendKey(Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    EXPECT_EQ(helps, 2);
    w.TabTo(&w.W);
    // Escape goes to the graph while no tool is active, so the index stays 0.
    sendKey(Qt::Key_Escape);
    EXPECT_EQ(w.M->ToolIndex(), 0);
    // A wider window keeps the palette where it was docked, and the plot
    // clear of it.
    w.W.resize(401, w.W.height());
    QApplication::processEvents();
    w.G->PaintBuffer();
    EXPECT_EQ(w.G->Width(), 401);
    // The palette begins at row 321, and the plot has to end there at the latest. PlotRect is read
    // after the repaint, which lays the plot out for the new width.
    EXPECT_LE(w.G->PlotRect.Bottom, 321);
    EXPECT_EQ(topLeft(w.P()).y(), 321);
}

TEST(GraphPalette, EnterKeyGoesToTheOwner)
{
    GraphWindow w;
    int enters = 0;
    w.G->OnEnterKey = [&enters](TQVKXYGraphControl *) { ++enters; };
    sendKey(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    EXPECT_EQ(enters, 1);
    EXPECT_TRUE(w.G->KeyConsumed);
}

// ------------------------------------------------------------- drawing

TEST(GraphWindowDrawing, WithTheMouseOnly)
{
    GraphWindow w;
    TfrmGraphPalette *p = w.P();
    TScriptedPresenter presenter;

    clickButton(p->btnLine);
    w.Click(-8, -8);
    w.Click(-6, -7);
    ASSERT_EQ(w.M->GetObjectCount(), 1);
    EXPECT_EQ(w.Texts(w.M->GetObject(0)), (QStringList{"-8,-8", "-6,-7"}));

    clickButton(p->btnParabolaDown);
    clickButton(p->btnDashed);
    // The vertex, then a point on the curve.
    w.Click(0, -2);
    w.Click(2, 2);
    IEditableGraphObject *parabola = w.M->GetSelectedObject();
    ASSERT_TRUE(parabola);
    EXPECT_EQ(parabola->GetKind(), 2);
    EXPECT_EQ(parabola->GetLineStyle(), 1);
    // Solid must be clicked while the parabola is still selected: picking the circle tool disables
    // the style buttons, and clickButton would then fail.
    clickButton(p->btnSolid);

    // A circle moved by its centre handle.
    clickButton(p->btnCircle);
    w.Click(4, 4);
    w.Click(6, 4);
    IEditableGraphObject *circle = w.M->GetSelectedObject();
    ASSERT_EQ(circle->GetKind(), 1);
    w.Drag(w.Px(4, 4), w.Px(5, 6));
    // Dragging the centre by (1, 2) shifts both points alike, (6,4) to (7,6), so the radius stays
    // 2.
    EXPECT_EQ(w.Texts(circle), (QStringList{"5,6", "7,6"}));
    w.W.grab().save(graphPngPath("graph_selection"));

    clickButton(p->btnPoint);
    w.Click(-3, 5);
    IEditableGraphObject *point = w.M->GetSelectedObject();
    EXPECT_EQ(w.Texts(point), QStringList{"-3,5"});

    // A polygon (no button of its own here) closed at its first point.
    w.M->SelectTool(15);
    w.Click(-8, 2);
    w.Click(-4, 2);
    w.Click(-4, 6);
    // The fourth click lands on the first point and closes the polygon without adding a point,
    // hence the count of 3.
    w.Click(-8, 2);
    IEditableGraphObject *polygon = w.M->GetSelectedObject();
    ASSERT_TRUE(polygon);
    EXPECT_EQ(polygon->GetKind(), 13);
    EXPECT_EQ(polygon->GetPointCount(), 3);

    const int before = w.M->GetObjectCount();
    clickButton(p->btnDelete);
    EXPECT_EQ(w.M->GetObjectCount(), before - 1);

    presenter.Expect(QStringLiteral("Clear all confirmation"), QDialog::Accepted);
    clickButton(p->btnClearAll);
    EXPECT_EQ(w.M->GetObjectCount(), 0);
}

TEST(GraphWindowDrawing, WithTheKeyboardOnly)
{
    GraphWindow w;
    TfrmGraphPalette *p = w.P();
    TScriptedPresenter presenter;
    ASSERT_EQ(QApplication::focusWidget(), &w.W);
    // Space carries its text as a real key press would; the other keys are sent with none.
    auto keys = [](std::initializer_list<int> Keys) {
        for (int k : Keys)
            sendKey(k, Qt::NoModifier, k == Qt::Key_Space ? QStringLiteral(" ") : QString());
    };

    w.TabTo(p->btnLine);
    keys({Qt::Key_Space});
    EXPECT_EQ(w.M->ToolIndex(), 2);
    w.TabTo(&w.W);
    // The cursor is placed directly to give a known start. An arrow key then moves it by one unit,
    // so two Rights and an Up end at (2,1).
    w.M->Cursor()->MoveTo(0, 0, bsMoved);
    keys({Qt::Key_Space, Qt::Key_Right, Qt::Key_Right, Qt::Key_Up, Qt::Key_Space});
    ASSERT_EQ(w.M->GetObjectCount(), 1);
    IEditableGraphObject *line = w.M->GetObject(0);
    EXPECT_EQ(w.Texts(line), (QStringList{"0,0", "2,1"}));
    EXPECT_EQ(p->lblCursor->text(), QString()) << "a line's handles take no focus";

    // Made dashed from its focused button with Enter, then nudged.
    w.TabTo(p->btnDashed);
    sendKey(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    EXPECT_EQ(line->GetLineStyle(), 1);
    w.TabTo(&w.W);
    // Keys go to the focused widget, so the focus had to return to the graph first. Down lowers
    // both ends by one: (0,0) to (0,-1) and (2,1) to (2,0).
    keys({Qt::Key_Down});
    EXPECT_EQ(w.Texts(line), (QStringList{"0,-1", "2,0"}));

    w.TabTo(p->btnCircle);
    keys({Qt::Key_Space});
    w.TabTo(&w.W);
    w.M->Cursor()->MoveTo(-5, -5, bsMoved);
    keys({Qt::Key_Space, Qt::Key_Left, Qt::Key_Space});
    ASSERT_EQ(w.M->GetObjectCount(), 2);
    EXPECT_EQ(w.Texts(w.M->GetSelectedObject()), (QStringList{"-5,-5", "-6,-5"}));

    // A point: the cursor label shows where it is, arrows nudge it.
    w.TabTo(p->btnPoint);
    keys({Qt::Key_Space});
    w.TabTo(&w.W);
    w.M->Cursor()->MoveTo(4, 4, bsMoved);
    keys({Qt::Key_Right});
    // The label follows the cursor while the point tool is active, before any point is placed.
    EXPECT_EQ(p->lblCursor->text(), QStringLiteral("(5,4)"));
    keys({Qt::Key_Space});
    IEditableGraphObject *point = w.M->GetSelectedObject();
    ASSERT_EQ(point->GetKind(), 4);
    keys({Qt::Key_Up, Qt::Key_Up});
    EXPECT_EQ(w.Texts(point), QStringList{"5,6"});
    EXPECT_EQ(p->lblCursor->text(), QStringLiteral("(5,6)"));

    // A polygon finished with Esc.
    w.M->SelectTool(15);
    w.M->Cursor()->MoveTo(-8, 8, bsMoved);
    // Space drops a vertex at (-8,8), (-6,8) and (-6,7); Escape then finishes the polygon and
    // keeps all three.
    keys({Qt::Key_Space, Qt::Key_Right, Qt::Key_Right, Qt::Key_Space, Qt::Key_Down, Qt::Key_Space,
          Qt::Key_Escape});
    IEditableGraphObject *polygon = w.M->GetSelectedObject();
    ASSERT_TRUE(polygon);
    EXPECT_EQ(w.Texts(polygon), (QStringList{"-8,8", "-6,8", "-6,7"}));

    keys({Qt::Key_Delete});
    // The polygon was selected, so Delete removes it and leaves the line, the circle and the
    // point.
    EXPECT_EQ(w.M->GetObjectCount(), 3);

    // Tab can reach Clear all because objects remain; on an empty graph the button is disabled.
    w.TabTo(p->btnClearAll);
    presenter.Expect(QStringLiteral("Clear all confirmation"), QDialog::Accepted);
    keys({Qt::Key_Space});
    EXPECT_EQ(w.M->GetObjectCount(), 0);
}
