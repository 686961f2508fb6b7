// The navigation bar: paging with shared items, the arrows at the list's
// ends, button sizes, the face of each item state, the three-slice face
// stretch on a bitmap, the keys, the menu, and the bar the panel builds
// from its items and objective.
#include "shell/FrmNavigation.h"
#include "shell/LedgerlyStartup.h"
#include "shell/QVKProblemPanel.h"
#include "support/Printers.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

class NavigationBarTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Host.resize(700, 33);
        Bar = new TFrmNavigation(&Host);
        Bar->setGeometry(0, 2, 700, 29);
        Host.show();
    }
    void Fill(int Count, int Points = 10)
    {
        Items.clear();
        Bar->Clear();
        for (int i = 0; i < Count; ++i) {
            auto item = std::make_unique<TQVKExerciseInfo>();
            item->Ordinal = i;
            item->Id = 200 + i;
            item->Points = Points;
            Bar->AddItem(item.get());
            Items.push_back(std::move(item));
        }
        Bar->Layout();
    }
    // The items the visible buttons show, by ordinal.
    std::vector<int> Shown() const
    {
        std::vector<int> out;
        for (int i = 0; i < TFrmNavigation::ButtonsPerPage; ++i)
            if (!Bar->Button(i)->isHidden() && Bar->Button(i)->Info)
                out.push_back(Bar->Button(i)->Info->Ordinal);
        return out;
    }
    static void Key(QWidget *W, Qt::Key K)
    {
        QKeyEvent press(QEvent::KeyPress, K, Qt::NoModifier);
        QApplication::sendEvent(W, &press);
        QKeyEvent release(QEvent::KeyRelease, K, Qt::NoModifier);
        QApplication::sendEvent(W, &release);
    }

    QWidget Host;
    TFrmNavigation *Bar = nullptr;
    std::vector<std::unique_ptr<TQVKExerciseInfo>> Items;
};

TEST_F(NavigationBarTest, PagesShareAnItem)
{
    const struct
    {
        int Index, Page;
    } pageOf[] = {{-1, 0}, {0, 0}, {9, 0}, {10, 1}, {18, 1}, {19, 2}, {27, 2}, {28, 3}};
    for (const auto &row : pageOf)
        EXPECT_EQ(TFrmNavigation::PageOf(row.Index), row.Page) << row.Index;
    EXPECT_EQ(TFrmNavigation::PageStart(0), 0);
    EXPECT_EQ(TFrmNavigation::PageStart(1), 9);
    EXPECT_EQ(TFrmNavigation::PageStart(2), 18);

    Fill(25);
    EXPECT_EQ(Bar->PageCount(), 3);
    const struct
    {
        int Page;
        std::vector<int> Items;
    } pages[] = {{0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
                 {1, {9, 10, 11, 12, 13, 14, 15, 16, 17, 18}},
                 {2, {18, 19, 20, 21, 22, 23, 24}}};
    for (const auto &row : pages) {
        Bar->Page = row.Page;
        Bar->Layout();
        EXPECT_EQ(Shown(), row.Items) << row.Page;
    }
    // Item 9 is on page 1 as well: showing it there keeps the page.
    Bar->Page = 1;
    Bar->SetCurrent(9);
    EXPECT_EQ(Bar->Page, 1);
    Bar->SetCurrent(20);
    EXPECT_EQ(Bar->Page, 2);
    Bar->SetCurrent(3);
    EXPECT_EQ(Bar->Page, 0);
    // A page past the end is taken back; so is a current item.
    Bar->Page = 7;
    Bar->Current = 99;
    Bar->Layout();
    EXPECT_EQ(Bar->Page, 2);
    EXPECT_EQ(Bar->Current, 24);
}

TEST_F(NavigationBarTest, ArrowsAtTheEnds)
{
    Fill(25);
    int nextObjective = 0, prevObjective = 0;
    Bar->OnBeyondLast = [&] { ++nextObjective; };
    Bar->OnBeforeFirst = [&] { ++prevObjective; };
    QAbstractButton *next = Bar->NextButton();
    QAbstractButton *prev = Bar->PrevButton();
    EXPECT_EQ(next->accessibleName(), QStringLiteral("Next page"));
    EXPECT_EQ(prev->accessibleName(), QStringLiteral("Previous page"));
    EXPECT_FALSE(prev->isEnabled());
    EXPECT_TRUE(next->isEnabled());
    next->click();
    next->click();
    EXPECT_EQ(Bar->Page, 2);
    EXPECT_FALSE(next->isEnabled()); // the last page, no later objectives
    EXPECT_TRUE(prev->isEnabled());
    Bar->MoreAfter = true;
    Bar->Layout();
    ASSERT_TRUE(next->isEnabled());
    next->click();
    EXPECT_EQ(nextObjective, 1);
    EXPECT_EQ(Bar->Page, 2);
    // Back to the first page, then one more leads to the earlier objective.
    prev->click();
    prev->click();
    EXPECT_EQ(Bar->Page, 0);
    EXPECT_FALSE(prev->isEnabled());
    Bar->MoreBefore = true;
    Bar->Layout();
    prev->click();
    EXPECT_EQ(prevObjective, 1);
    // The keys click them as well.
    prev->setFocus();
    Key(prev, Qt::Key_Return);
    EXPECT_EQ(prevObjective, 2);
}

TEST_F(NavigationBarTest, ButtonSizes)
{
    Fill(4);
    const int room = Bar->width() - (Bar->PrevButton()->width() + 15) - Bar->NextButton()->width() - 5;
    Bar->SizeMode = TFrmNavigation::smLarge;
    Bar->Layout();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Bar->Button(i)->width(), room / 4) << i;
    // The bar lays itself out again when it is resized.
    Bar->resize(500, Bar->height());
    const int narrower = Bar->width() - (Bar->PrevButton()->width() + 15) - Bar->NextButton()->width() - 5;
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Bar->Button(i)->width(), narrower / 4) << i;
    Bar->resize(700, Bar->height());
    Bar->SizeMode = TFrmNavigation::smSmall;
    Bar->Layout();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Bar->Button(i)->width(), TFrmNavigation::ItemWidth) << i;
    // Size to largest: every button as wide as the widest caption needs.
    Items[2]->Title = QStringLiteral("A much longer title");
    Bar->SizeMode = TFrmNavigation::smSizeToLargest;
    Bar->Layout();
    const int widest = Bar->Button(2)->width();
    EXPECT_GT(widest, TFrmNavigation::ItemWidth);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Bar->Button(i)->width(), widest) << i;
    // Never more than the room: the buttons share it.
    Items[2]->Title = QString(400, QLatin1Char('W'));
    Bar->Layout();
    EXPECT_EQ(Bar->Button(0)->width(), room / 4);
    EXPECT_LE(Bar->NextButton()->geometry().right(), Bar->width());
}

TEST_F(NavigationBarTest, FaceIndexByModeAndScore)
{
    Fill(1);
    TQVKExerciseInfo &item = *Items[0];
    TNavButton *b = Bar->Button(0);
    ASSERT_EQ(b->Info, &item);
    Bar->Current = 5; // not this item
    const struct
    {
        bool Test, Review;
        double Last;
        int InProgress;
        bool Essay, Graded;
        int Index;
    } table[] = {
        {false, false, 10, 0, false, false, 2},  {false, false, 4, 0, false, false, 4},
        {false, false, 0, 0, false, false, 3},   {false, false, -1, 0, false, false, 1},
        {false, false, -1, 1, false, false, 0},  {false, false, 3, 0, true, false, 0},
        {false, false, 3, 0, true, true, 4},     {true, true, 10, 0, false, false, 2},
        {true, true, -1, 0, false, false, 1},    {true, false, 10, 0, false, false, 0},
        {true, false, 0, 0, false, false, 0},    {true, false, -1, 0, false, false, 1},
        {true, false, -2, 0, true, false, 0},    {true, false, -1, 1, false, false, 1},
    };
    for (const auto &row : table) {
        SCOPED_TRACE(testing::Message() << row.Test << row.Review << " " << row.Last << " " << row.InProgress << row.Essay
                                        << row.Graded);
        Bar->TestMode = row.Test;
        Bar->ReviewMode = row.Review;
        item.LastCorrect = row.Last;
        item.InProgress = row.InProgress;
        item.Essay = row.Essay;
        item.Graded = row.Graded;
        Bar->Current = 5;
        EXPECT_EQ(b->GetImageIndex(), row.Index);
        EXPECT_EQ(b->GetImageList(), row.Test ? 2 : 0);
        Bar->Current = 0;
        EXPECT_EQ(b->GetImageIndex(), row.Index + 5);
    }
}

// The face is stretched in three slices: the left half and the right part
// as they are, the middle column repeated.
TEST_F(NavigationBarTest, FaceStretchIsExact)
{
    QImage face(5, 2, QImage::Format_ARGB32);
    for (int x = 0; x < 5; ++x)
        for (int y = 0; y < 2; ++y)
            face.setPixel(x, y, qRgba(10 * x, 100 + y, 0, 255));
    EXPECT_EQ(TNavButton::DrawFace(face, 5), face);
    const QImage wide = TNavButton::DrawFace(face, 9);
    ASSERT_EQ(wide.size(), QSize(9, 2));
    // Columns 0, 1 | 2 (middle) x 5 | 3, 4.
    const int from[] = {0, 1, 2, 2, 2, 2, 2, 3, 4};
    for (int x = 0; x < 9; ++x)
        for (int y = 0; y < 2; ++y)
            EXPECT_EQ(wide.pixel(x, y), face.pixel(from[x], y)) << x << "," << y;
    // The real strip: the corners of a wide button are the image's.
    const QImage &cell = TFrmNavigation::Strip(0)[2];
    const QImage stretched = TNavButton::DrawFace(cell, 80);
    for (int y = 0; y < cell.height(); ++y) {
        EXPECT_EQ(stretched.pixel(0, y), cell.pixel(0, y));
        EXPECT_EQ(stretched.pixel(79, y), cell.pixel(33, y));
        EXPECT_EQ(stretched.pixel(40, y), cell.pixel(17, y));
    }
}

TEST_F(NavigationBarTest, KeysGoThroughTheButtonsInOrder)
{
    Fill(12);
    Bar->UseOrdinals = true;
    Items[1]->Title = QStringLiteral("Bank reconciliation");
    Bar->Layout();
    EXPECT_EQ(Bar->Button(0)->accessibleName(), QStringLiteral("1"));
    EXPECT_EQ(Bar->Button(1)->accessibleName(), QStringLiteral("2: Bank reconciliation"));
    EXPECT_EQ(Bar->Button(1)->toolTip(), QStringLiteral("Bank reconciliation"));
    std::vector<int> clicked;
    Bar->OnItemClick = [&](TNavButton *, TQVKExerciseInfo *Info) { clicked.push_back(Info->Ordinal); };
    Host.activateWindow();
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    Bar->PrevButton()->setEnabled(true);
    Bar->PrevButton()->setFocus();
    // Tab from the arrow walks the item buttons left to right.
    for (int i = 0; i < 3; ++i) {
        QWidget *w = QApplication::focusWidget();
        ASSERT_TRUE(w);
        Key(w, Qt::Key_Tab);
    }
    EXPECT_EQ(QApplication::focusWidget(), Bar->Button(2));
    Key(Bar->Button(2), Qt::Key_Space);
    Key(Bar->Button(2), Qt::Key_Enter);
    EXPECT_EQ(clicked, (std::vector<int>{2, 2}));
}

TEST_F(NavigationBarTest, MenuSettingsAndHiddenEntries)
{
    Fill(3);
    QMenu *menu = Bar->Menu();
    QAction *random = menu->findChild<QAction *>(QStringLiteral("mnuRandomAliases"));
    QAction *clear = menu->findChild<QAction *>(QStringLiteral("mnuClearAliases"));
    ASSERT_TRUE(random && clear);
    EXPECT_FALSE(random->isVisible());
    EXPECT_FALSE(clear->isVisible());
    random->trigger();
    for (const auto &item : Items) {
        const QString id = QString::number(item->Id);
        EXPECT_TRUE(item->IdAlias.startsWith(id));
        EXPECT_TRUE(QStringList({"", "a", "b", "xy", "wxy", "test"}).contains(item->IdAlias.mid(id.size())));
    }
    clear->trigger();
    for (const auto &item : Items)
        EXPECT_TRUE(item->IdAlias.isEmpty());

    // Font and size entries apply and are ticked when the menu opens.
    QAction *antiAlias = nullptr, *large = nullptr, *arial = nullptr;
    for (QAction *a : menu->findChildren<QAction *>()) {
        if (a->text() == QLatin1String("AntiAlias"))
            antiAlias = a;
        else if (a->text() == QLatin1String("Large"))
            large = a;
        else if (a->text() == QLatin1String("Arial"))
            arial = a;
    }
    ASSERT_TRUE(antiAlias && large && arial);
    antiAlias->trigger();
    EXPECT_TRUE(Bar->AntiAlias);
    EXPECT_TRUE(Bar->Button(0)->AntiAlias);
    large->trigger();
    EXPECT_EQ(Bar->SizeMode, TFrmNavigation::smLarge);
    arial->trigger();
    EXPECT_EQ(Bar->Button(0)->font().family(), QStringLiteral("Arial"));
    emit menu->aboutToShow();
    EXPECT_TRUE(antiAlias->isChecked());
    EXPECT_TRUE(large->isChecked());
    EXPECT_TRUE(arial->isChecked());
    // The anti-aliased caption is measured by the graph kit and wider than
    // nothing.
    EXPECT_GT(Bar->Button(0)->CaptionWidth(), 0);
}

// The panel's bar shows the items of its objective, with marks for the
// objectives before and after.
TEST(NavigationBarOfThePanel, ObjectivesAroundThePanels)
{
    StartLedgerly();
    TQVKProblemPanel panel;
    panel.Form()->resize(882, 522);
    for (int objective : {1, 2, 2, 2, 3, 2}) {
        auto item = std::make_unique<TQVKExerciseInfo>();
        item->Ordinal = panel.GetItemCount();
        item->ObjectiveId = objective;
        panel.AddItem(std::move(item));
    }
    const struct
    {
        int Objective;
        int Count;
        bool Before, After;
    } table[] = {{-1, 6, false, false}, {1, 1, false, true}, {2, 3, true, true}, {3, 1, true, false}};
    for (const auto &row : table) {
        SCOPED_TRACE(row.Objective);
        panel.SetObjectiveId(row.Objective);
        panel.StartExerciseList(0);
        TFrmNavigation *bar = panel.Navigation();
        ASSERT_TRUE(bar);
        EXPECT_EQ(bar->GetCount(), row.Count);
        EXPECT_EQ(bar->MoreBefore, row.Before);
        EXPECT_EQ(bar->MoreAfter, row.After);
        EXPECT_FALSE(bar->UseOrdinals);
    }
    int next = 0;
    panel.OnNextObjective = [&] { ++next; };
    panel.Navigation()->Page = 0;
    panel.SetObjectiveId(1);
    panel.StartExerciseList(0);
    panel.Navigation()->NextButton()->click();
    EXPECT_EQ(next, 1);
}

// The bar with 25 items on its second page, in a test and in homework.
TEST_F(NavigationBarTest, RenderedPages)
{
    for (bool test : {true, false}) {
        Fill(25);
        Bar->TestMode = test;
        Bar->UseOrdinals = true;
        Bar->AntiAlias = !test;
        Items[10]->LastCorrect = 10;
        Items[11]->LastCorrect = 4;
        Items[12]->LastCorrect = 0;
        Items[13]->InProgress = 1;
        Items[14]->LastCorrect = -2;
        QPalette pal = Bar->palette();
        pal.setColor(QPalette::Window, test ? QColor(18, 109, 91) : QColor(28, 65, 126));
        Bar->setPalette(pal);
        Bar->Page = 1;
        Bar->SetCurrent(12);
        EXPECT_EQ(Bar->Page, 1);
        const QImage shot = Bar->grab().toImage();
        EXPECT_EQ(shot.size(), Bar->size());
        shot.save(QStringLiteral(LEDGERLY_BUILD_DIR "/navigation-bar-%1.png").arg(test ? "test" : "homework"));
    }
}

} // namespace
