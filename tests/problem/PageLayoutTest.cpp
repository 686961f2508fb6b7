// The layout of a problem's frames: the "layout" element, the rectangles of
// the seven layout types with their separator bars, print widths, and the
// frame panels on a real page (margins, scroll units, separators, the first
// step shown by Display).

#include "PageTestSupport.h"

#include <QScrollBar>

#include <gtest/gtest.h>

using namespace pagetest;

namespace {

// Builds window elements named w0, w1 and so on, which are the windows that the frames of
// ReadLayout refer to.
QString Frames(int Count)
{
    QString windows;
    for (int i = 0; i < Count; ++i)
        windows += QStringLiteral("<window name=\"w%1\"/>").arg(i);
    return windows;
}

// A layout of Count frames of the given type, read from XML.
void ReadLayout(TQVKProblem &Problem, const QString &Type, int Count, const QString &Frame2 = QString())
{
    QString frames;
    // Frame2 holds extra attributes for the frame at index 2, so it has no effect on a layout of
    // fewer than three frames.
    for (int i = 0; i < Count; ++i)
        frames += QStringLiteral("<frame window=\"w%1\"%2/>").arg(i).arg(i == 2 ? Frame2 : QString());
    // Type and frames are filled in by one arg call, so the inserted text is not itself searched
    // for place markers.
    LoadText(Problem, Document(QString(), Frames(Count), QStringLiteral("<layout type=\"%1\">%2</layout>").arg(Type, frames),
                               QString()));
}

// A width of 812 leaves 792 between side margins of 10. Two equal columns with a gap of 10 get
// (792 - 10) / 2 = 391 each, the second starting at 10 + 391 + 10 = 411.
TQVKPageGeometry Page812(bool Accounting)
{
    TQVKPageGeometry page;
    page.Width = 812;
    page.ClientWidth = 812;
    page.ClientHeight = 600;
    page.LineHeight = 16;
    page.SeparatorWidth = 2;
    page.Accounting = Accounting;
    return page;
}

// Content heights 100, 110, 120 for frames 0, 1, 2.
int Content(int Frame, int, int) { return 100 + 10 * Frame; }

// One expected result: Frames by frame index, Bars in the order in which PlaceSeparators returns
// them.
struct TArrangement
{
    const char *Type;
    std::vector<QRect> Frames;
    std::vector<QRect> Bars; // accounting, separator width 2
};

} // namespace

// In the topbottom row, frame 0 takes its content height of 100 and frame 1 starts 10 lower at
// 110. Its height of 488 ends at 598, where the last bar begins. The bar between them starts at
// 110 - 2 = 108, and bars are 3 thick for a separator width of 2. In splittop the upper row takes
// the larger content height, 110 rather than 100.
TEST(PageLayout, EveryTypeArrangesItsFramesAndSeparatorBars)
{
    // 812 x 600, line height 16 (minimum height 6 x 16 - 2 = 94), s = 2.
    const TArrangement table[] = {
        {"full", {QRect(10, 2, 792, 596)}, {QRect(10, 0, 792, 3), QRect(10, 598, 792, 3)}},
        {"topbottom",
         {QRect(10, 0, 792, 100), QRect(10, 110, 792, 488)},
         {QRect(10, 108, 792, 3), QRect(10, 598, 792, 3)}},
        {"leftright",
         {QRect(10, 2, 391, 596), QRect(411, 2, 391, 596)},
         {QRect(411, 0, 391, 3), QRect(411, 598, 391, 3)}},
        {"splittop",
         {QRect(10, 0, 391, 110), QRect(411, 0, 391, 110), QRect(10, 120, 792, 478)},
         {QRect(406, 0, 3, 110), QRect(10, 118, 792, 3), QRect(10, 598, 792, 3)}},
        {"splitleft",
         {QRect(10, 2, 391, 100), QRect(411, 2, 391, 596), QRect(10, 112, 391, 486)},
         {QRect(411, 0, 391, 3), QRect(411, 598, 391, 3), QRect(10, 110, 391, 3)}},
        {"splitright",
         {QRect(10, 2, 391, 596), QRect(411, 2, 391, 110), QRect(411, 122, 391, 476)},
         {QRect(10, 0, 391, 3), QRect(10, 598, 391, 3), QRect(411, 120, 391, 3)}},
        {"splitbottom",
         {QRect(10, 2, 792, 100), QRect(10, 112, 582, 490), QRect(602, 112, 200, 490)},
         {QRect(10, 0, 792, 3), QRect(10, 102, 792, 3), QRect(597, 112, 3, 490)}},
    };
    for (const TArrangement &row : table) {
        SCOPED_TRACE(row.Type);
        TQVKProblem problem;
        // The width goes to each three-frame type but changes only splitbottom: frame 2 is 200
        // wide and frame 1 gets 792 - 10 - 200 = 582. The other types keep their columns.
        ReadLayout(problem, QLatin1String(row.Type), int(row.Frames.size()), QStringLiteral(" width=\"200\""));
        const TQVKLayoutManager &layout = *problem.LayoutManager;
        const std::vector<QRect> frames = layout.Arrange(Page812(true), Content);
        EXPECT_EQ(frames, row.Frames);
        // Checked before the bars are placed, because the count is passed to PlaceSeparators. It
        // depends on the accounting flag: full has two bars with it and none without.
        ASSERT_EQ(layout.SeparatorCount(true), int(row.Bars.size()));
        EXPECT_EQ(layout.PlaceSeparators(frames, layout.SeparatorCount(true), Page812(true)), row.Bars);
    }
}

// Without accounting there are no bars along the page's edges. An upright bar beside full-height
// columns starts 5 down and ends 5 before the bottom, 600 - 10 = 590 high. In splitright the level
// bar is also drawn in by 5 at both ends: 411 + 5 = 416 and 391 - 10 = 381.
TEST(PageLayout, OtherSubjectsPutOneBarInTheMiddleOfEachGap)
{
    struct TRow
    {
        const char *Type;
        std::vector<QRect> Bars;
    } table[] = {
        {"full", {}},
        {"topbottom", {QRect(10, 105, 792, 3)}},
        {"leftright", {QRect(406, 5, 3, 590)}},
        {"splittop", {QRect(406, 5, 3, 100), QRect(10, 115, 792, 3)}},
        {"splitleft", {QRect(406, 5, 3, 590), QRect(10, 105, 391, 3)}},
        {"splitright", {QRect(406, 5, 3, 590), QRect(416, 115, 381, 3)}},
        {"splitbottom", {QRect(10, 105, 792, 3), QRect(597, 110, 3, 490)}},
    };
    for (const TRow &row : table) {
        SCOPED_TRACE(row.Type);
        TQVKProblem problem;
        // The split types use three frames. The others are read with two, so full also shows that
        // a spare frame brings no bar.
        const bool three = QByteArray(row.Type).startsWith("split");
        ReadLayout(problem, QLatin1String(row.Type), three ? 3 : 2, QStringLiteral(" width=\"200\""));
        const TQVKLayoutManager &layout = *problem.LayoutManager;
        const std::vector<QRect> frames = layout.Arrange(Page812(false), Content);
        EXPECT_EQ(layout.PlaceSeparators(frames, layout.SeparatorCount(false), Page812(false)), row.Bars);
    }
}

TEST(PageLayout, TopFrameStopsWhereTheLowerFrameKeepsItsMinimumLines)
{
    TQVKProblem problem;
    ReadLayout(problem, QStringLiteral("topbottom"), 2);
    // Content far higher than the page, so that the limit and not the content decides the height
    // of the top frame.
    const auto tall = [](int, int, int) { return 5000; };
    const std::vector<QRect> frames = problem.LayoutManager->Arrange(Page812(true), tall);
    ASSERT_EQ(frames.size(), 2u);
    // The lower frame's minimum is six lines of 16 less 2, which is 94. With 20 more held back,
    // 600 - 94 - 20 = 486 is left.
    EXPECT_EQ(frames[0].height(), 600 - (6 * 16 - 2) - 20); // 486
    // QRect::bottom() is the last row inside the rectangle, so 1 is added to reach the first free
    // row before the gap of 10.
    EXPECT_EQ(frames[1].top(), frames[0].bottom() + 1 + 10);
}

TEST(PageLayout, FewerFramesThanTheTypeUsesFallBack)
{
    TQVKProblem problem;
    // A three-frame type with two frames is arranged exactly like topbottom, as the rectangles
    // below show.
    ReadLayout(problem, QStringLiteral("splittop"), 2);
    EXPECT_EQ(problem.LayoutManager->EffectiveType(), qvkLayoutTopBottom);
    EXPECT_EQ(problem.LayoutManager->Arrange(Page812(true), Content),
              (std::vector<QRect>{QRect(10, 0, 792, 100), QRect(10, 110, 792, 488)}));
    // The fallback does not reach the print widths: both windows have a frame, yet the answer is
    // 0.
    EXPECT_EQ(problem.LayoutManager->GetWindowFrameWidth(QStringLiteral("w0")), 0);
    EXPECT_EQ(problem.LayoutManager->GetWindowFrameWidth(QStringLiteral("w1")), 0);

    ReadLayout(problem, QStringLiteral("leftright"), 1);
    // With a single frame leftright gives the same rectangle as full, and with no frame at all the
    // list is empty.
    EXPECT_EQ(problem.LayoutManager->Arrange(Page812(true), Content), (std::vector<QRect>{QRect(10, 2, 792, 596)}));
    ReadLayout(problem, QStringLiteral("full"), 0);
    EXPECT_TRUE(problem.LayoutManager->Arrange(Page812(true), Content).empty());
}

// GetWindowFrameWidth is given no page. The widths it returns are those of an 812-pixel page: 792
// across, or 391 for each half.
TEST(PageLayout, PrintWidthsOnAnEightHundredTwelvePixelPage)
{
    struct TRow
    {
        const char *Type;
        int Count;
        const char *Frame2;
        std::vector<int> Widths;
    } table[] = {
        {"full", 1, "", {792}},
        {"topbottom", 2, "", {792, 792}},
        {"leftright", 2, "", {391, 391}},
        {"splittop", 3, "", {391, 391, 792}},
        {"splitleft", 3, "", {391, 391, 391}},
        {"splitright", 3, "", {391, 391, 391}},
        {"splitbottom", 3, "", {792, 391, 391}},
        {"splitbottom", 3, " width=\"200\"", {792, 582, 200}},
        {"splitbottom", 3, " width=\"50%\"", {792, 732, 50}},
    };
    // A width on frame 2 of splitbottom is taken from its neighbour. The percent sign is dropped,
    // so "50%" means 50 pixels and leaves 792 - 10 - 50 = 732.
    for (const TRow &row : table) {
        SCOPED_TRACE(std::string(row.Type) + row.Frame2);
        TQVKProblem problem;
        ReadLayout(problem, QLatin1String(row.Type), row.Count, QLatin1String(row.Frame2));
        // The lookup asks for W0, W1 and W2 while the windows are named in lower case, so it also
        // checks that letter case is ignored.
        for (int i = 0; i < row.Count; ++i)
            EXPECT_EQ(problem.LayoutManager->GetWindowFrameWidth(QStringLiteral("W%1").arg(i)), row.Widths[size_t(i)]);
        EXPECT_EQ(problem.LayoutManager->GetWindowFrameWidth(QStringLiteral("nowhere")), 0);
    }
}

TEST(PageLayout, LayoutElementReadsAndWritesItsFrames)
{
    TQVKProblem problem;
    // Mixes things the reader must put up with: an unknown type, which becomes topbottom, a
    // capitalised Frame tag, a foreign note element, a window that does not exist and a width that
    // is no number.
    LoadText(problem, Document(QString(), Frames(2),
                               QStringLiteral("<layout type=\"bogus\"><frame window=\"w0\" x=\"5\" y=\"6\" height=\"40%\"/>"
                                              "<Frame window=\"w1\" width=\"50%\" minlines=\"3\"/><note/>"
                                              "<frame window=\"zz\" width=\"wide\"/></layout>"),
                               QString()));
    const TQVKLayoutManager &layout = *problem.LayoutManager;
    EXPECT_EQ(layout.LayoutType, qvkLayoutTopBottom);
    // The note is skipped, but the frame of the missing window zz is kept and only warned about.
    ASSERT_EQ(layout.GetFrameCount(), 3);
    EXPECT_EQ(layout.GetFrame(1)->Width, 50);
    EXPECT_EQ(layout.GetFrame(1)->MinLines, 3);
    // Three lines of 16 less 2 give 46. Frame 0 names no minimum and gets the default of six
    // lines, 94.
    EXPECT_EQ(layout.GetFrame(1)->MinHeight(16), 46);
    EXPECT_EQ(layout.GetFrame(0)->MinHeight(16), 94);
    EXPECT_EQ(layout.GetFrame(2)->Width, 0);
    ASSERT_TRUE(problem.LoadMessages);
    EXPECT_TRUE(problem.LoadMessages->contains(
        QStringLiteral("[Warning] Window <zz> referenced in layout section does not exist.")));

    const QString saved = QString::fromUtf8(problem.SaveToBytes());
    EXPECT_TRUE(saved.contains(QStringLiteral("<layout type=\"topbottom\">"))) << saved.toStdString();
    // The x, y and height given for w0 are not written back.
    EXPECT_TRUE(saved.contains(QStringLiteral("<frame window=\"w0\"/>"))) << saved.toStdString();
    // The width was read as the number 50, so it is saved without its percent sign.
    EXPECT_TRUE(saved.contains(QStringLiteral("<frame window=\"w1\" minlines=\"3\" width=\"50\"/>")))
        << saved.toStdString();
}

// ---------------------------------------------------------------------------
// Frame panels on a page

namespace {

// Displays problems on a real widget. Members are destroyed in reverse order: Problem first, then
// Page, the parent widget of the panels, then Kinds.
class FramePage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InstallQVKFramePanels();
        // The same 812 by 600 that the arrangement tests use.
        Page.resize(812, 600);
    }
    TTestKinds Kinds;
    QWidget Page;
    TQVKProblem Problem;

    // Gives null when the frame has no panel, which tests use to check that none was made. Frame
    // must be a valid index, because the frame itself is dereferenced.
    TQVKFramePanel *Panel(int Frame) const
    {
        return qobject_cast<TQVKFramePanel *>(Problem.LayoutManager->GetFrame(Frame)->PanelObject.data());
    }
};

// Makes Count separate text items numbered from 0, so tests can work out item indexes from the
// count.
QString Lines(int Count)
{
    QString items;
    for (int i = 0; i < Count; ++i)
        items += QStringLiteral("<text>line %1</text>").arg(i);
    return Rvxml(items);
}

} // namespace

TEST_F(FramePage, PanelViewHasTheFrameMarginsAndScrollsInTensOnlyWhenItMust)
{
    TQVKFramePanel panel;
    panel.SetProblem(&Problem);
    const TRVDocument &doc = panel.View()->Document();
    EXPECT_EQ(doc.TopMargin, 4);
    EXPECT_EQ(doc.LeftMargin, 8);
    EXPECT_EQ(doc.BottomMargin, 0);
    EXPECT_TRUE(doc.Options & rvoClientTextWidth);
    EXPECT_FALSE(panel.ScrollBarVisible());

    // Twenty lines do not fit into a height of 80, while the single line appended later does.
    panel.resize(300, 80);
    panel.AppendRichText(Lines(20), qvkAddBlank);
    panel.UpdateScrollBar(true);
    EXPECT_TRUE(panel.ScrollBarVisible());
    EXPECT_EQ(panel.View()->verticalScrollBar()->singleStep(), 10);

    panel.ClearContent();
    panel.AppendRichText(Lines(1), qvkAddBlank);
    panel.UpdateScrollBar(true);
    EXPECT_FALSE(panel.ScrollBarVisible());
    // The step goes back to 1 once the content fits, so it follows the need to scroll and is not
    // set once for good.
    EXPECT_EQ(panel.View()->verticalScrollBar()->singleStep(), 1);

    // An editor outside a frame panel has a step of 1, which shows that scrolling in tens belongs
    // to the panel.
    TQVKRichViewEdit editor;
    EXPECT_EQ(editor.verticalScrollBar()->singleStep(), 1);
}

TEST_F(FramePage, AppendedStepStartsAtTheTopOfItsFrame)
{
    TQVKFramePanel panel;
    panel.SetProblem(&Problem);
    panel.resize(300, 80);
    panel.show();
    panel.AppendRichText(Lines(10), qvkAddBlank);
    panel.UpdateScrollBar(true);
    const int start = panel.AppendRichText(Lines(10), qvkAddBlank);
    // The first ten lines are items 0 to 9 and the blank paragraph is item 10, so the new step
    // starts at 11. AppendRichText returns that index, not the item count.
    EXPECT_EQ(start, 11);
    EXPECT_GT(panel.View()->VScrollPos(), 0);
    EXPECT_EQ(panel.View()->VScrollPos(), panel.View()->GetItemRect(start).top());

    // A test item shows its steps without scrolling.
    Problem.TestMode = true;
    // Put back to the top by hand, so that any scrolling done by the next append would show.
    panel.View()->SetVScrollPos(0);
    panel.AppendRichText(Lines(3), qvkAddBlank);
    EXPECT_EQ(panel.View()->VScrollPos(), 0);
}

TEST_F(FramePage, DisplayShowsTheFirstStopInTheFrames)
{
    // The layout names no type and is arranged with one frame above the other. The pause on step b
    // is what makes Display stop before c.
    LoadText(Problem, Document(QStringLiteral("<var name=\"v\" value=\"7\"/>"),
                               QStringLiteral("<window name=\"top\"><step name=\"a\">") + Rvxml("<text>first</text>")
                                   + QStringLiteral("</step></window><window name=\"low\"><step name=\"b\" pause=\"1\">")
                                   + Rvxml("<text>second</text>")
                                   + QStringLiteral("</step><step name=\"c\">") + Rvxml("<text>third</text>")
                                   + QStringLiteral("</step></window>"),
                               QStringLiteral("<layout><frame window=\"top\"/><frame window=\"low\"/></layout>"),
                               QStringLiteral("<display step=\"a\"/><display step=\"b\"/><display step=\"c\"/>")));
    Problem.Display(&Page);
    ASSERT_TRUE(Panel(0) && Panel(1));
    EXPECT_EQ(Panel(0)->parentWidget(), &Page);
    EXPECT_EQ(Panel(0)->View()->ItemCount(), 1);
    EXPECT_EQ(Panel(1)->View()->ItemCount(), 1); // "third" waits for Continue
    EXPECT_EQ(Problem.CurrentStep, Problem.FindStep(QStringLiteral("b")));
    EXPECT_EQ(Problem.State, qvkPaused);
    // The top frame is as high as its content; the lower one starts 10 below.
    EXPECT_EQ(Panel(0)->height(), Panel(0)->ContentHeight());
    EXPECT_EQ(Panel(1)->y(), Panel(0)->geometry().bottom() + 1 + 10);
    // Frames have a border of 1 here because no separator bars were asked for. The separator test
    // expects 0.
    EXPECT_EQ(Panel(0)->BorderWidth(), 1);

    // Goes on from the pause at b and shows c, the last step, so the problem becomes complete.
    Problem.NextStep();
    EXPECT_EQ(Panel(1)->View()->ItemCount(), 3); // blank paragraph, "third"
    EXPECT_EQ(Problem.State, qvkComplete);
}

TEST_F(FramePage, SeparatorBarsReplaceTheBorders)
{
    LoadText(Problem, Document(QString(), QStringLiteral("<window name=\"a\"/><window name=\"b\"/>"),
                               QStringLiteral("<layout type=\"topbottom\"><frame window=\"a\"/><frame window=\"b\"/></layout>"),
                               QString()));
    // Both settings are made after loading and before Display, which creates the bars.
    Problem.FrameSeparators = true;
    Problem.SeparatorWidth = 2;
    Problem.Display(&Page);
    ASSERT_TRUE(Panel(1));
    EXPECT_EQ(Panel(0)->BorderWidth(), 0);
    const QList<QWidget *> bars = PageSeparators(&Page);
    // One bar lies between the frames and one below the lower frame, as in the topbottom row of
    // the accounting table.
    ASSERT_EQ(bars.size(), 2);
    // A separator width of 2 gives a bar 3 high that starts 2 above the lower frame.
    EXPECT_EQ(bars[0]->height(), 3);
    EXPECT_EQ(bars[0]->y(), Panel(1)->y() - 2);
    EXPECT_EQ(bars[1]->y(), Panel(1)->geometry().bottom() + 1);

    // Displaying again makes new panels and bars, not more of them.
    Problem.Display(&Page);
    EXPECT_EQ(PageSeparators(&Page).size(), 2);
    int panels = 0;
    // Each child that is a frame panel adds 1. Had the first display's panels stayed on the page,
    // the count would be 4.
    for (QObject *child : Page.children())
        panels += qobject_cast<TQVKFramePanel *>(child) != nullptr;
    EXPECT_EQ(panels, 2);
}

// Whether the layout's frames show other windows or it has no frame at all,
// the page cannot show the step, and says so.
TEST_F(FramePage, AStepOfAWindowWithoutAFrameCannotBeShown)
{
    for (const char *layout : {"<layout type=\"full\"><frame window=\"a\"/></layout>", "<layout type=\"full\"/>",
                               "<layout type=\"leftright\"></layout>"}) {
        SCOPED_TRACE(layout);
        LoadText(Problem, Document(QString(), QStringLiteral("<window name=\"a\"/><window name=\"b\"><step name=\"s\">")
                                                  + Rvxml("<text>x</text>") + QStringLiteral("</step></window>"),
                                   QString::fromUtf8(layout), QStringLiteral("<display step=\"s\"/>")));
        try {
            Problem.Display(&Page);
            // Reached only if Display returns normally, so a missing exception fails the test.
            ADD_FAILURE() << "no error";
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message, QStringLiteral("Could not find window for step <s>."));
        }
        // The failing step is the only one, and the problem must not count as finished because of
        // it.
        EXPECT_NE(Problem.State, qvkComplete);
    }
}

TEST_F(FramePage, AProblemNotForTestsShowsOnlyANoticeAsATestItem)
{
    // The notest entry is what bars the problem from tests. Everything else in the document is
    // complete, so the second half can display it without loading again.
    const QString doc = QStringLiteral("<qvk version=\"1.0\"><meta name=\"notest\" value=\"yes\"/><objects/><windows>"
                                       "<window name=\"w\"><step name=\"a\">")
                        + Rvxml("<text>first</text>")
                        + QStringLiteral("</step></window></windows><layout><frame window=\"w\"/></layout>"
                                         "<controller><display step=\"a\"/></controller></qvk>");
    LoadText(Problem, doc);
    Problem.TestMode = true;
    Problem.Display(&Page);
    const auto labels = Page.findChildren<QLabel *>(QStringLiteral("lblNotice"));
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels[0]->text(), QStringLiteral("This problem can not be displayed as a test item."));
    EXPECT_EQ(labels[0]->pos(), QPoint(10, 10));
    // The label is as large as its size hint, which gives its text the room it asks for.
    EXPECT_EQ(labels[0]->size(), labels[0]->sizeHint());
    EXPECT_EQ(Panel(0), nullptr);
    // The notice replaces the whole run: no panel is made and no step becomes current.
    EXPECT_EQ(Problem.State, qvkNotStarted);
    EXPECT_EQ(Problem.CurrentStep, nullptr);

    // Played outside a test, the same problem shows its frames and no notice.
    Problem.TestMode = false;
    // Only TestMode has changed since the last call, so this Display must also remove the notice
    // left on the same page.
    Problem.Display(&Page);
    EXPECT_TRUE(Page.findChildren<QLabel *>(QStringLiteral("lblNotice")).isEmpty());
    ASSERT_NE(Panel(0), nullptr);
    EXPECT_EQ(Problem.CurrentStep, Problem.FindStep(QStringLiteral("a")));
}
