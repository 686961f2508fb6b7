// The xygraph on screen, offscreen: the corner button that enlarges it and
// where it stays when the graph is resized, the enlarge window run through
// the scripted presenter (what it copies, its ti82 size, the hooks), and the
// right-click menu of a graph in preview that saves a GIF or copies it.

#include "XYGraphProblem.h"

#include "graphs/FrmXYGrapher.h"
#include "graphs/QVKXYGraph.h"
#include "graphkit/KVGraphParts.h"
#include "graphkit/KVGraphWidget.h"
#include "graphkit/QVKXYGraphControl.h"
#include "problem/QVKObjectManager.h"
#include "problem/QVKProblem.h"
#include "support/ScriptedPresenter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Both texts name a dialog to the presenter, in Expect and in Count; the save dialog's window
// title is checked against the same wording as SaveGif.
const QString Enlarged = QStringLiteral("Enlarged Graph");
const QString SaveGif = QStringLiteral("Save Graph as GIF image");

const char *const Axes = "<xaxis min=\"0\" max=\"10\" tickspacing=\"1\"/><yaxis min=\"0\" max=\"10\" tickspacing=\"1\"/>";

// A loaded graph and its control as the page shows it.
struct Shown
{
    // Members are destroyed in reverse order, so Widget and the control inside it go before P, the
    // problem the graph was loaded through. Graph is a plain pointer that this struct never
    // deletes.
    XYGraphProblem P;
    TQVKXYGraph *Graph = nullptr;
    std::unique_ptr<QWidget> Widget;

    // Attrs is added behind the title in the element's attributes. When loading fails, Graph stays
    // null and Widget stays empty, so a test has to assert Graph before it uses Control() or
    // Button().
    explicit Shown(const QString &Attrs = QString(), bool Preview = false)
    {
        Graph = P.Load(QLatin1String(Axes), QStringLiteral("title=\"Profit\" ") + Attrs);
        if (!Graph)
            return;
        // Set before the control is made and configured, so that both steps already run with the
        // wanted preview state.
        P.Problem()->ObjectManager->PreviewTestItem = Preview;
        Widget.reset(qobject_cast<QWidget *>(Graph->MakeControl(nullptr, QString(), QString())));
        Update();
        Widget->show();
    }
    // Configures the existing widget again without making a new one, as a page refresh does. The
    // corner test calls it a second time for that reason.
    void Update()
    {
        int baseline = 0;
        Graph->UpdateControl(nullptr, Widget.get(), baseline);
    }
    TQVKXYGraphControl *Control() const { return TQVKXYGraph::ControlOf(Widget.get()); }
    // Without a zoom button the cast is given null and returns null, which is how the tests see
    // that there is no button.
    QAbstractButton *Button() const { return qobject_cast<QAbstractButton *>(Control()->ZoomButton.data()); }
};

void Mouse(QWidget *W, QEvent::Type Type, QPoint At, Qt::MouseButton Button)
{
    // Qt's last button argument is the state after the event: on a press the button is held, on a
    // release it no longer is. The position is given both in widget and in screen coordinates.
    QMouseEvent e(Type, QPointF(At), W->mapToGlobal(QPointF(At)), Button,
                  Type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Button), Qt::NoModifier);
    QApplication::sendEvent(W, &e);
}

// Sends only the press and the release, with no context menu event, so the popup tests depend on
// the graph opening its menu from the mouse events themselves.
void Click(QWidget *W, QPoint At, Qt::MouseButton Button = Qt::LeftButton)
{
    Mouse(W, QEvent::MouseButtonPress, At, Button);
    Mouse(W, QEvent::MouseButtonRelease, At, Button);
}

} // namespace

// ---- the zoom button --------------------------------------------------------------

TEST(XYGraphZoomButton, SitsInItsCornerAndStaysThereWhenTheGraphIsResized)
{
    struct TCase
    {
        const char *Attrs;
        bool Button;
        bool Right, Bottom;
        bool TitleMargins; // the button shares the title's side
    };
    // The title is at the bottom unless titlepos says top.
    const TCase cases[] = {
        {"zoombtn=\"None\"", false, false, false, false},
        {"zoombtn=\"None\" titlepos=\"top\"", false, false, false, false},
        {"", true, true, false, false},
        {"titlepos=\"top\"", true, true, false, true},
        {"zoombtn=\"North-West\" titlepos=\"top\"", true, false, false, true},
        {"zoombtn=\"South-East\"", true, true, true, true},
        {"zoombtn=\"South-West\"", true, false, true, true},
        {"zoombtn=\"South-West\" titlepos=\"top\"", true, false, true, false},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Attrs);
        Shown s(QLatin1String(c.Attrs));
        ASSERT_TRUE(s.Graph);
        TQVKXYGraphControl *control = s.Control();
        QAbstractButton *b = s.Button();
        ASSERT_EQ(b != nullptr, c.Button);
        // The title gives up the button's width on both sides, though the button stands on one,
        // and only when the two share the top or the bottom. With no attributes the button is at
        // the top and the title at the bottom, so the margin is 0; with titlepos="top" it is the
        // button's width.
        const int margin = c.TitleMargins && b ? b->width() : 0;
        EXPECT_EQ(control->TitleMarginLeft, margin);
        EXPECT_EQ(control->TitleMarginRight, margin);
        // What follows reads the button, so the cases with zoombtn="None" end here.
        if (!b)
            continue;
        EXPECT_EQ(b->toolTip(), QStringLiteral("Click to enlarge graph"));
        EXPECT_TRUE(b->isVisible());
        // The first size is the one the widget already has, which checks the place before any
        // change. At 333 x 271 a South-East button must stand at 333 minus its width and 271 minus
        // its height, a North-West one at 0, 0.
        for (const QSize size : {s.Widget->size(), QSize(333, 271), QSize(140, 120)}) {
            s.Widget->resize(size);
            EXPECT_EQ(b->x(), c.Right ? size.width() - b->width() : 0) << size.width();
            EXPECT_EQ(b->y(), c.Bottom ? size.height() - b->height() : 0) << size.height();
        }
        // Configuring again (the page refreshes) keeps one button.
        s.Update();
        // The search goes through all descendants, so a stale button left beside the current one
        // would be counted even if ZoomButton no longer pointed to it.
        EXPECT_EQ(s.Widget->findChildren<QAbstractButton *>().size(), 1);
    }
}

TEST(XYGraphZoomButton, AClickOpensTheEnlargeWindow)
{
    Shown s;
    ASSERT_TRUE(s.Graph);
    TScriptedPresenter presenter;
    // The presenter answers with this result in place of a user; click() returns only after the
    // handlers have run, so the count can be read at once.
    presenter.Expect(Enlarged, TFrmXYGrapher::mrOK);
    s.Button()->click();
    EXPECT_EQ(presenter.Count(Enlarged), 1);
}

// ---- the enlarge window -----------------------------------------------------------

TEST(XYGraphEnlarge, CopiesTheDrawnPartsAndShowsTheEnlargedView)
{
    Shown s;
    ASSERT_TRUE(s.Graph);
    // What other objects put on the graph: tags -1, 1 and 2 come along,
    // the graph's own parts (0) are built again, others stay.
    for (int tag : {-1, 0, 1, 2, 3}) {
        auto *r = new TKVGraphRegion(s.Control());
        r->SetTag(tag);
    }
    // The source control gets a handler so that the check in the enlarged window shows it was left
    // behind, not merely never set.
    s.Control()->OnPlotClick = [](TQVKXYGraphControl *, double, double) {};
    TScriptedPresenter presenter;
    presenter.Expect(Enlarged, [](QObject *Dialog) {
        auto *form = qobject_cast<TFrmXYGrapher *>(Dialog);
        EXPECT_TRUE(form);
        // The ASSERT macros need a function that returns void, so this script checks with EXPECT
        // and leaves by hand before the null pointer is used.
        if (!form)
            return 2;
        TQVKXYGraphControl *c = form->GraphControl;
        EXPECT_TRUE(c->Enlarged);
        EXPECT_FALSE(c->OnPlotClick);
        EXPECT_FALSE(c->ZoomButton);
        EXPECT_FALSE(c->OnDblClick);
        EXPECT_EQ(c->TitleMarginLeft, 0);
        QList<int> tags;
        for (int i = 0; i < c->GetRegionCount(); ++i)
            tags << c->GetRegion(i)->Tag();
        // Sorted because the order of the regions is not what is tested. Tag 3 stays behind, and
        // tag 0 is missing because this graph has axes only and so builds no region of its own.
        std::sort(tags.begin(), tags.end());
        EXPECT_EQ(tags, (QList<int>{-1, 1, 2}));
        // Not point mode: OK alone, no status line.
        EXPECT_FALSE(form->btnCancel->isVisibleTo(form));
        EXPECT_FALSE(form->pnlStatus->isVisibleTo(form));
        EXPECT_GE(form->pnlGraph->width(), 316);
        TScriptedPresenter::Close(Dialog, 1);
        return 1;
    });
    s.Button()->click();
}

TEST(XYGraphEnlarge, Ti82GraphsGetAMinimumPanelOfTheirShape)
{
    struct TCase
    {
        const char *Attrs;
        QSize Minimum;
    };
    // The panel is 350 wide and its height keeps the graph's proportions, rounded to whole pixels:
    // 350 * 70 / 105 = 233.3 gives 233, 350 * 140 / 230 = 213.04 gives 213, and 350 * 200 / 100
    // gives 700.
    const TCase cases[] = {
        {"style=\"ti82\"", {350, 233}},                // 105 x 70
        {"style=\"ti82\" size=\"large\"", {350, 213}}, // 230 x 140
        {"style=\"ti82\" size=\"custom\" width=\"100\" height=\"200\"", {350, 700}},
        {"", {316, 300}}, // not ti82: the window's own minimum
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Attrs);
        Shown s(QLatin1String(c.Attrs));
        ASSERT_TRUE(s.Graph);
        TScriptedPresenter presenter;
        // The case is captured by reference, which holds because the script runs inside the
        // ShowEnlargedFromControl call of the same round.
        presenter.Expect(Enlarged, [&c](QObject *Dialog) {
            auto *form = qobject_cast<TFrmXYGrapher *>(Dialog);
            EXPECT_EQ(form->pnlGraph->minimumSize(), c.Minimum);
            EXPECT_GE(form->pnlGraph->width(), c.Minimum.width());
            EXPECT_GE(form->pnlGraph->height(), c.Minimum.height());
            TScriptedPresenter::Close(Dialog, 2);
            return 2;
        });
        s.Graph->ShowEnlargedFromControl();
    }
}

TEST(XYGraphEnlarge, HooksSeeTheWindowAndOnlyOkIsAccepted)
{
    // Besides OK and Cancel, 0 stands for a window that ended with neither; it must not count as
    // accepted.
    for (const int result : {int(TFrmXYGrapher::mrOK), int(TFrmXYGrapher::mrCancel), 0}) {
        SCOPED_TRACE(result);
        Shown s;
        ASSERT_TRUE(s.Graph);
        QList<QString> calls;
        TFrmXYGrapher *shown = nullptr;
        // The show hook runs while the window exists but is not yet visible, so a hook can still
        // set it up. The pointer kept here is only compared inside the accepted hook and must not
        // be used once ShowEnlarged has returned.
        s.Graph->OnEnlargeShow = [&](TFrmXYGrapher *W) {
            shown = W;
            calls << QStringLiteral("show");
            EXPECT_FALSE(W->isVisible());
        };
        s.Graph->OnEnlargeAccepted = [&](TFrmXYGrapher *W) {
            EXPECT_EQ(W, shown);
            calls << QStringLiteral("accepted");
        };
        TScriptedPresenter presenter;
        presenter.Expect(Enlarged, result);
        s.Graph->ShowEnlarged(s.Control());
        // The comparison with 1 relies on mrOK having that value. The list also fixes the order:
        // show comes before accepted, and each comes once.
        EXPECT_EQ(calls, result == 1 ? (QList<QString>{"show", "accepted"}) : (QList<QString>{"show"}));
    }
}

TEST(XYGraphEnlarge, AnAnswersOwnWindowComesInsteadAndARaisingHookStillFreesTheWindow)
{
    Shown s;
    ASSERT_TRUE(s.Graph);
    int own = 0;
    s.Graph->OnEnlarge = [&own](TQVKXYGraph *) { ++own; };
    s.Graph->OnEnlargeShow = [](TFrmXYGrapher *) { ADD_FAILURE() << "no enlarge window expected"; };
    s.Button()->click(); // no dialog expected by the presenter either
    EXPECT_EQ(own, 1);

    // While OnEnlarge is set it replaces the window altogether, so it has to be cleared before the
    // second half can reach OnEnlargeShow.
    s.Graph->OnEnlarge = nullptr;
    // A QPointer turns null when its object is deleted. The hook stores the window before it
    // throws, so a null pointer afterwards means the window was made and then freed.
    QPointer<TFrmXYGrapher> window;
    s.Graph->OnEnlargeShow = [&window](TFrmXYGrapher *W) {
        window = W;
        throw std::runtime_error("hook failed");
    };
    // Called directly and not through the button, because Qt does not support exceptions that pass
    // through its signal and event delivery.
    EXPECT_THROW(s.Graph->ShowEnlargedFromControl(), std::runtime_error);
    EXPECT_TRUE(window.isNull());
}

TEST(XYGraphEnlarge, ClearResponseDropsTheAnswersHooksButNotItsOwnWindow)
{
    Shown s;
    ASSERT_TRUE(s.Graph);
    // The flag and all three hooks are set first, so the checks below show what ClearResponse
    // changes and not what a new graph starts with.
    s.Graph->CursorAttached = true;
    s.Graph->OnEnlarge = [](TQVKXYGraph *) {};
    s.Graph->OnEnlargeShow = [](TFrmXYGrapher *) {};
    s.Graph->OnEnlargeAccepted = [](TFrmXYGrapher *) {};
    s.Graph->ClearResponse();
    EXPECT_FALSE(s.Graph->CursorAttached);
    EXPECT_FALSE(s.Graph->OnEnlargeShow);
    EXPECT_FALSE(s.Graph->OnEnlargeAccepted);
    EXPECT_TRUE(s.Graph->OnEnlarge);
}

TEST(XYGraphControls, TheGraphKnowsItsLiveControls)
{
    Shown s;
    ASSERT_TRUE(s.Graph);
    EXPECT_EQ(s.Graph->GetControl(), s.Control());
    // MakeControl alone enters the control in the graph's list; this second one is never updated
    // or shown and still counts.
    std::unique_ptr<QWidget> second(qobject_cast<QWidget *>(s.Graph->MakeControl(nullptr, QString(), QString())));
    ASSERT_EQ(s.Graph->ControlCount(), 2);
    EXPECT_EQ(s.Graph->GetControlItem(0), s.Control());
    EXPECT_EQ(s.Graph->GetControlItem(1), TQVKXYGraph::ControlOf(second.get()));
    // Destroying the widget takes its control off the list, and the later one moves down from
    // index 1 to 0. An index past the end then gives null.
    s.Widget.reset();
    EXPECT_EQ(s.Graph->ControlCount(), 1);
    EXPECT_EQ(s.Graph->GetControlItem(0), TQVKXYGraph::ControlOf(second.get()));
    EXPECT_EQ(s.Graph->GetControlItem(1), nullptr);
}

// ---- the popup menu ---------------------------------------------------------------

TEST(XYGraphPopupMenu, OnlyAGraphInPreviewHasIt)
{
    for (const bool preview : {false, true}) {
        SCOPED_TRACE(preview);
        Shown s(QString(), preview);
        ASSERT_TRUE(s.Graph);
        Click(s.Widget.get(), QPoint(60, 60), Qt::RightButton);
        QMenu *menu = s.Graph->PopupMenu();
        ASSERT_EQ(menu != nullptr, preview);
        if (!menu)
            continue;
        EXPECT_TRUE(menu->isVisible());
        QStringList items;
        for (QAction *a : menu->actions())
            items << a->text();
        // The order matters beyond this test: the tests below pick the entries by position, 0 to
        // save and 1 to copy.
        EXPECT_EQ(items, (QStringList{"Save GIF Image...", "Copy to Clipboard"}));
        menu->hide();
    }
}

TEST(XYGraphPopupMenu, SavesTheGraphAsAGifWhereTheUserSays)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Shown s(QString(), true);
    ASSERT_TRUE(s.Graph);
    // The saved picture must have exactly this size, and the middle pixel compared below, 105, 95,
    // follows from it.
    s.Widget->resize(210, 190);
    Click(s.Widget.get(), QPoint(60, 60), Qt::RightButton);
    QMenu *menu = s.Graph->PopupMenu();
    ASSERT_TRUE(menu);
    TScriptedPresenter presenter;

    // Cancelled: nothing written.
    presenter.Expect(SaveGif, [](QObject *Dialog) {
        auto *d = qobject_cast<QFileDialog *>(Dialog);
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Save Graph as GIF image"));
        EXPECT_EQ(d->nameFilters(), QStringList{"GIF Image (*.gif)"});
        EXPECT_EQ(d->defaultSuffix(), QStringLiteral("gif"));
        EXPECT_EQ(d->acceptMode(), QFileDialog::AcceptSave);
        TScriptedPresenter::Close(Dialog, QDialog::Rejected);
        return int(QDialog::Rejected);
    });
    // trigger() runs the action before it returns, so each round sets its Expect first and can
    // check the folder right after. The same menu object serves all three rounds.
    menu->actions().at(0)->trigger();
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());

    // A name without extension gets ".gif".
    const QString typed = dir.filePath(QStringLiteral("profit"));
    presenter.Expect(SaveGif, [&typed](QObject *Dialog) {
        auto *d = qobject_cast<QFileDialog *>(Dialog);
        d->selectFile(typed);
        TScriptedPresenter::Close(Dialog, QDialog::Accepted);
        return int(QDialog::Accepted);
    });
    menu->actions().at(0)->trigger();
    // A file that is missing or is not a GIF gives a null image, so this also checks that the
    // suffix was added to the typed name.
    const QImage saved(typed + QStringLiteral(".gif"), "GIF");
    ASSERT_FALSE(saved.isNull());
    EXPECT_EQ(saved.size(), QSize(210, 190));
    // RGB32 has no transparency, so its pixels read as fully opaque and can be compared with the
    // saved ones as whole values.
    const QImage shown = s.Control()->ComposedImage().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(saved.pixel(1, 1), shown.pixel(1, 1));
    EXPECT_EQ(saved.pixel(105, 95), shown.pixel(105, 95));

    // A folder that does not exist: the user is told.
    presenter.Expect(SaveGif, [&dir](QObject *Dialog) {
        // The folder "none" is never made inside the temporary one, so creating the file fails.
        qobject_cast<QFileDialog *>(Dialog)->selectFile(dir.filePath(QStringLiteral("none/graph.gif")));
        TScriptedPresenter::Close(Dialog, QDialog::Accepted);
        return int(QDialog::Accepted);
    });
    // The message follows the file dialog within the same trigger(), so both have to be expected
    // beforehand.
    presenter.ExpectMessage();
    menu->actions().at(0)->trigger();
    EXPECT_TRUE(presenter.Last(QStringLiteral("Message")).Text.startsWith(QStringLiteral("Cannot create file")));
}

TEST(XYGraphPopupMenu, CopiesThePictureToTheClipboard)
{
    Shown s(QString(), true);
    ASSERT_TRUE(s.Graph);
    s.Widget->resize(180, 170);
    // Emptied first, so that a picture left by something else cannot pass for the copied one.
    QApplication::clipboard()->clear();
    Click(s.Widget.get(), QPoint(50, 50), Qt::RightButton);
    ASSERT_TRUE(s.Graph->PopupMenu());
    s.Graph->PopupMenu()->actions().at(1)->trigger();
    const QImage copied = QApplication::clipboard()->image();
    // With no picture on the clipboard the image is null and its size is 0 x 0, so this check
    // covers that case too.
    EXPECT_EQ(copied.size(), QSize(180, 170));
}
