// Drawn objects with real Qt widgets offscreen: a text edited in place in
// the graph window by keys, the label menu driven by keys, and one picture
// with every kind on a 320 x 320 graph for a person to look at.

#include "GraphFrameSupport.h"

#include "graphkit/GraphObjects.h"
#include "graphkit/GraphTextObject.h"
#include "graphkit/KVGraphWidget.h"

#include <QApplication>
#include <QKeyEvent>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>

namespace {

struct Manager : IGraphObjectManager
{
    TKVCustomGraph *graph = nullptr;
    IEditableGraphObject *editing = nullptr;
    QStringList texts;
    bool formula = false;
    TKVCustomGraph *Graph() const override { return graph; }
    bool FormulaLabels() const override { return formula; }
    QStringList LabelTexts() const override { return texts; }
    void EndEdit() override
    {
        if (IEditableGraphObject *e = std::exchange(editing, nullptr))
            e->EndEdit();
    }
};

void settle()
{
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
}

// A key press as a person makes it: to the open popup, else to the widget
// with the keyboard focus.
void key(int Code, Qt::KeyboardModifiers Mods = Qt::NoModifier, const QString &Text = QString())
{
    QWidget *target = QApplication::activePopupWidget();
    if (!target)
        target = QApplication::focusWidget();
    ASSERT_TRUE(target) << "no widget has the keyboard";
    QKeyEvent press(QEvent::KeyPress, Code, Mods, Text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, Code, Mods, Text);
    QApplication::sendEvent(target, &release);
}

void type(const QString &Text)
{
    for (QChar c : Text)
        key(c == QLatin1Char(' ') ? Qt::Key_Space : int(c.toUpper().unicode()), Qt::NoModifier, QString(c));
}

// Runs Script once the popup menu is open (the menu's own loop runs it).
void whenMenuOpens(std::function<void(QMenu *)> Script)
{
    QTimer::singleShot(0, [Script] {
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget()))
            Script(menu);
        else
            whenMenuOpens(Script);
    });
}

// The caption a menu item shows of its text: "&&" shows an "&", a single
// "&" marks the next letter as the item's key and is not shown.
QString shownCaption(const QString &Text)
{
    QString shown;
    for (qsizetype i = 0; i < Text.size(); ++i) {
        if (Text[i] == QLatin1Char('&') && i + 1 < Text.size())
            ++i;
        shown += Text[i];
    }
    return shown;
}

// Pixels of Menu's picture inside Rect that are its highlight colour.
int litPixels(QMenu *Menu, const QRect &Rect)
{
    const QImage image = Menu->grab(Rect).toImage().convertToFormat(QImage::Format_RGB32);
    const QRgb lit = Menu->palette().color(QPalette::Highlight).rgb();
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixel(x, y) == lit;
    return n;
}

struct Window
{
    QWidget top;
    TKVGraphWidget *graphWidget = new TKVGraphWidget(nullptr, &top);
    QLineEdit *other = new QLineEdit(&top);
    Manager manager;
    Window()
    {
        auto *layout = new QVBoxLayout(&top);
        layout->addWidget(graphWidget, 1);
        layout->addWidget(other);
        top.resize(340, 380);
        top.show();
        top.activateWindow();
        QApplication::setActiveWindow(&top);
        manager.graph = graphWidget->Graph();
        graphWidget->setFocus();
        settle();
        graphWidget->Graph()->PaintBuffer();
    }
};

} // namespace

TEST(GraphObjectsWindow, TextEditedInPlaceByKeys)
{
    Window w;
    auto *t = new TGraphTextObject(w.graphWidget->Graph());
    t->AddPoint()->SetPoint({-2, 3});
    t->SetText(QStringLiteral("old"));

    // Enter ends the edit: the typed text, trimmed, replaces the old one.
    w.manager.editing = t;
    ASSERT_TRUE(t->BeginEdit(&w.manager));
    auto *edit = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->parentWidget(), w.graphWidget);
    EXPECT_TRUE(edit->isVisible());
    EXPECT_EQ(edit->text(), QStringLiteral("old"));
    EXPECT_EQ(edit->geometry().right(), w.graphWidget->width() - 1);
    key(Qt::Key_A, Qt::ControlModifier);
    type(QStringLiteral("  net profit "));
    key(Qt::Key_Return);
    settle();
    EXPECT_EQ(t->Text(), QStringLiteral("net profit"));
    EXPECT_EQ(w.graphWidget->findChild<QLineEdit *>(), nullptr);
    EXPECT_EQ(QApplication::focusWidget(), w.graphWidget);

    // Leaving the box (Tab to the next control) ends it too.
    w.manager.editing = t;
    ASSERT_TRUE(t->BeginEdit(&w.manager));
    key(Qt::Key_End);
    type(QStringLiteral(" 2"));
    w.other->setFocus(Qt::TabFocusReason);
    settle();
    EXPECT_EQ(t->Text(), QStringLiteral("net profit 2"));
    EXPECT_EQ(w.graphWidget->findChild<QLineEdit *>(), nullptr);

    // A box the graph took away with its child controls still gives the
    // text typed into it.
    w.manager.editing = t;
    ASSERT_TRUE(t->BeginEdit(&w.manager));
    key(Qt::Key_End);
    type(QStringLiteral("b"));
    w.graphWidget->Graph()->ClearControls(0);
    settle();
    w.manager.EndEdit();
    EXPECT_EQ(t->Text(), QStringLiteral("net profit 2b"));

    // A resize while nothing is edited leaves no box behind.
    w.top.resize(300, 300);
    settle();
    EXPECT_EQ(w.graphWidget->findChild<QLineEdit *>(), nullptr);
}

TEST(GraphObjectsWindow, LabelTextPickedFromTheMenuByKeys)
{
    Window w;
    auto *line = new TGraphLineObject(w.graphWidget->Graph());
    line->AddPoint()->SetPoint({-5, -5});
    line->AddPoint()->SetPoint({5, 5});
    w.manager.texts = {QStringLiteral("Supply"), QStringLiteral("Demand"), QStringLiteral("Cost")};
    line->SetLabelText(&w.manager, QStringLiteral("?"));
    TGraphObjectLabel *label = line->GetLabel();

    QStringList shown;
    whenMenuOpens([&](QMenu *Menu) {
        for (QAction *a : Menu->actions())
            shown << a->text();
        key(Qt::Key_Down);
        key(Qt::Key_Down);
        key(Qt::Key_Return);
    });
    label->Click(&w.manager, 5, 5);
    settle();
    EXPECT_EQ(shown, w.manager.texts);
    EXPECT_EQ(label->Text(), QStringLiteral("Demand"));

    // Escape closes the menu and keeps the text.
    whenMenuOpens([](QMenu *) { key(Qt::Key_Escape); });
    label->Click(&w.manager, 5, 5);
    settle();
    EXPECT_EQ(label->Text(), QStringLiteral("Demand"));

    // Formula labels: the items are laid out; one that does not parse shows
    // as "!ERROR-" and its text.
    w.manager.texts = {QStringLiteral("@DIV{a;b}"), QStringLiteral("@DIV{a;")};
    label->SetFormula(true);
    QStringList formulaItems;
    whenMenuOpens([&](QMenu *Menu) {
        for (QAction *a : Menu->actions())
            formulaItems << a->text();
        key(Qt::Key_Down);
        key(Qt::Key_Return);
    });
    label->Click(&w.manager, 5, 5);
    settle();
    EXPECT_EQ(formulaItems, (QStringList{QStringLiteral("@DIV{a;b}"), QStringLiteral("!ERROR-@DIV{a;")}));
    EXPECT_EQ(label->Text(), QStringLiteral("@DIV{a;b}"));
    EXPECT_EQ(w.graphWidget->ActivePopupMenu(), nullptr);
}

TEST(GraphObjectsPicture, EveryKindOnOneGraph)
{
    TKVXYGraph g;
    g.Resize(320, 320);
    g.SetShowGrid(false);
    const auto add = [&](auto *Obj, std::initializer_list<TKVGraphPt> Points, TColor Color) {
        Obj->SetTag(-1);
        Obj->SetColor(Color);
        for (const TKVGraphPt &p : Points)
            Obj->AddPoint()->SetPoint(p);
        return Obj;
    };
    const TColor navy = 0x8C3A1E, red = 0x2020D0, green = 0x208020, orange = 0x1E8CF0, purple = 0x902070;
    Manager m;
    m.graph = &g;
    auto *line = add(new TGraphLineObject(&g), {{-9, -9}, {-5, -3}}, navy);
    line->SetLabelText(&m, QStringLiteral("Supply"));
    line->GetLabel()->LabelPoint()->SetPoint({-3, -6});
    add(new TGraphArrowLineObject(&g), {{-9, 8.5}, {-5, 8.5}}, red);
    add(new TGraphDblArrowLineObject(&g), {{-9, 6.5}, {-5, 6.5}}, red)->SetLineStyle(1);
    add(new TGraphCircleObject(&g), {{5, 5}, {7.5, 5}}, navy);
    add(new TGraphRegionObject(&g), {{5, 5}}, 0x80E0FF);
    add(new TGraphParabolaObject(&g), {{0, -9}, {2, -6}}, green);
    add(new TGraphParabolaObject(&g), {{6, -9}, {8, -7}}, green)->SetParabolaType(ptLeftRight);
    auto *point = add(new TGraphPointObject(&g), {{2, 3}}, purple);
    point->SetDrawLines(true);
    point->SetDrawValues(true);
    add(new TGraphTriangleObject(&g), {{-4, 1}, {-1, 1}, {-4, 4}}, orange);
    add(new TGraphRectangleObject(&g), {{1, -4}, {4, -2}}, purple);
    add(new TGraphPolygonObject(&g), {{-9, -1}, {-6, -1}, {-5, 1.5}, {-7, 3}, {-9, 2}}, green);
    add(new TGraphCurve3Object(&g), {{6, -1}, {7.5, 2}, {9, -2}}, red)->SetShowPoints(true);
    add(new TGraphCurveXObject(&g), {{-3, 6}, {-1, 9}, {1, 6.5}, {3, 8}}, navy)->SetShowPoints(true);
    add(new TGraphTextObject(&g), {{-1, -1}}, clBlack)->SetText(QStringLiteral("Equilibrium"));
    auto *formula = add(new TGraphTextObject(&g), {{4, 9}}, clBlack);
    formula->SetFormula(true);
    formula->SetText(QStringLiteral("@DIV{a;b}"));

    const QString path = graphPngPath("drawn-objects-every-kind");
    ASSERT_TRUE(g.SaveToPng(path));
    const Bitmap32 &b = g.Buffer();
    // The region fills the circle around its seed; the text and the formula
    // leave ink where they stand.
    const QPoint seed(g.AxisX()->ValueToPixel(5.5), g.AxisY()->ValueToPixel(5.5));
    EXPECT_EQ(b.pixel(seed.x(), seed.y()) & 0xFFFFFFu, Color32Of(0x80E0FF) & 0xFFFFFFu);
    EXPECT_GT(inkIn(b, g.AxisX()->ValueToPixel(-1), g.AxisY()->ValueToPixel(-1), g.AxisX()->ValueToPixel(3),
                    g.AxisY()->ValueToPixel(-2)),
              0);
}

// Label texts are shown as they are written: an "&" is no shortcut mark, so
// the student reads the text the label gets, and a letter after an "&"
// picks nothing by itself.
TEST(GraphObjectsWindow, LabelMenuShowsAmpersandsAsWritten)
{
    Window w;
    auto *line = new TGraphLineObject(w.graphWidget->Graph());
    line->AddPoint()->SetPoint({-5, -5});
    line->AddPoint()->SetPoint({5, 5});
    w.manager.texts = {QStringLiteral("Frais de R&D"), QStringLiteral("Coût total (fixe & variable)"),
                       QStringLiteral("Marge « nette » – 5 € && plus")};
    line->SetLabelText(&w.manager, QStringLiteral("?"));
    TGraphObjectLabel *label = line->GetLabel();

    QStringList shown;
    whenMenuOpens([&](QMenu *Menu) {
        for (QAction *a : Menu->actions())
            shown << shownCaption(a->text());
        key(Qt::Key_D, Qt::NoModifier, QStringLiteral("d"));
        key(Qt::Key_Down);
        key(Qt::Key_Down);
        key(Qt::Key_Return);
    });
    label->Click(&w.manager, 5, 5);
    settle();
    EXPECT_EQ(shown, w.manager.texts);
    EXPECT_EQ(label->Text(), QStringLiteral("Coût total (fixe & variable)"));
    EXPECT_EQ(w.graphWidget->ActivePopupMenu(), nullptr);
}

// A formula item is lit as the keys or the mouse reach it, as a text item
// is, and goes dark when they move on: the keyboard shows what Enter will
// pick.
TEST(GraphObjectsWindow, FormulaLabelItemUnderTheKeysOrTheMouseIsLit)
{
    Window w;
    auto *line = new TGraphLineObject(w.graphWidget->Graph());
    line->AddPoint()->SetPoint({-5, -5});
    line->AddPoint()->SetPoint({5, 5});
    w.manager.texts = {QStringLiteral("@DIV{a;b}"), QStringLiteral("@DIV{1;2}")};
    line->SetLabelText(&w.manager, QStringLiteral("?"));
    TGraphObjectLabel *label = line->GetLabel();
    label->SetFormula(true);

    std::vector<std::pair<int, int>> lit; // per step: pixels lit in item 0, in item 1
    whenMenuOpens([&](QMenu *Menu) {
        const QList<QAction *> items = Menu->actions();
        const auto look = [&] {
            lit.emplace_back(litPixels(Menu, Menu->actionGeometry(items[0])),
                             litPixels(Menu, Menu->actionGeometry(items[1])));
        };
        look();
        key(Qt::Key_Down);
        look();
        key(Qt::Key_Down);
        look();
        // The mouse over the first item lights it in turn.
        QWidget *first = Menu->childAt(Menu->actionGeometry(items[0]).center());
        ASSERT_TRUE(first);
        const QPoint over = first->rect().center();
        QMouseEvent move(QEvent::MouseMove, QPointF(over), first->mapToGlobal(QPointF(over)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(first, &move);
        settle();
        look();
        key(Qt::Key_Return);
    });
    label->Click(&w.manager, 5, 5);
    settle();
    ASSERT_EQ(lit.size(), 4u);
    EXPECT_EQ(lit[0].second, 0);
    EXPECT_GT(lit[1].first, 100) << "the first item reached by the keys is not lit";
    EXPECT_EQ(lit[1].second, 0);
    EXPECT_EQ(lit[2].first, 0) << "the item the keys left stays lit";
    EXPECT_GT(lit[2].second, 100);
    EXPECT_GT(lit[3].first, 100) << "the item under the mouse is not lit";
    EXPECT_EQ(lit[3].second, 0);
    EXPECT_EQ(label->Text(), QStringLiteral("@DIV{a;b}"));
}
