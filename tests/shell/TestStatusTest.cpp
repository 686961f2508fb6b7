// The test status panel and the summary page: their texts for each state,
// the time rows, the grade entry's checks and Enter, the pending-grade
// question answered through the presenter, and rendered pictures of both.
#include "shell/FrmTestStats.h"
#include "shell/FrmTestSummary.h"
#include "shell/LedgerlyStartup.h"
#include "shell/QVKProblemPanel.h"
#include "support/Printers.h"
#include "support/ScriptedPresenter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>

#include <gtest/gtest.h>

namespace {

// Fixture for the panel's tests: it puts the panel in a visible host widget, drives it through
// public fields and Show calls, and reads results back as label texts, visibility and positions.
// Submitted, Grades and Accept are shared with the grade handler, which records every call and
// returns Accept, so a test can play a submission that fails. Presenter answers the boxes the
// panel opens, and each answer is queued before the action that opens the box.
class TestStatusTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Column.resize(157, 360);
        // Column is the parent and deletes the panel, so the raw pointer needs no delete.
        Stats = new TfrmTestStats(&Column);
        Stats->setGeometry(0, 11, Stats->width(), 330);
        // Shown only after the panel is in place: Qt shows existing children with their parent,
        // while one added to a visible parent stays hidden until shown itself. ToolButtonAndSpacer
        // relies on this, since isVisible() needs every ancestor shown.
        Column.show();
    }
    // An unknown name fails the test with that name and yields an empty string, so the caller's
    // comparison still runs without touching a null label.
    QString Text(const char *Name) const
    {
        QLabel *l = Stats->Label(Name);
        EXPECT_TRUE(l) << Name;
        return l ? l->text() : QString();
    }
    // Reads the label's own hidden flag, so the answer does not depend on whether its ancestors
    // are on screen. A label that is not found counts as not visible and reports no failure of its
    // own.
    bool Visible(const char *Name) const { return Stats->Label(Name) && !Stats->Label(Name)->isHidden(); }
    // Types Text into the grade field and lets Enter go there.
    bool TypeGradeAndEnter(const QString &Text)
    {
        Stats->GradeField()->setText(Text);
        // Taken afresh on each call, so submissions made earlier in the same test do not count.
        const int before = Submitted;
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        // sendEvent returns only once the field has handled the event, so the count can be checked
        // on the next line.
        QApplication::sendEvent(Stats->GradeField(), &press);
        EXPECT_EQ(Submitted, before) << "submitted before Enter was let go";
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(Stats->GradeField(), &release);
        // True means the handler was called, not that it accepted the grade; an entry refused by
        // the field's checks never gets that far.
        return Submitted > before;
    }
    // The review rows with an empty grade field for an item of Points,
    // whose grades are counted and kept.
    void ShowGradeEntry(int Points)
    {
        // Records the grade before returning Accept, so a refused submission is counted too.
        Stats->OnSubmitGrade = [this](double Grade) {
            ++Submitted;
            Grades.push_back(Grade);
            return Accept;
        };
        Stats->GradeEntry = true;
        Stats->Points = Points;
        // With -2 the entry field starts empty, while a real grade such as 4 would be filled in as
        // text. This and the two fields above must be set before ShowReview, which builds the rows
        // from them.
        Stats->Grade = -2;
        Stats->ShowReview(Summary());
    }
    // The sample figures agree with each other: 1 correct, 2 incorrect, 1 incomplete and 1
    // partially correct make 5 questions; 14 of 45 points is 31.1%; 3725 seconds is 01:02:05.
    static TQVKReviewSummary Summary()
    {
        TQVKReviewSummary s;
        s.TotalPoints = 45;
        s.EarnedPoints = 14;
        s.Questions = 5;
        s.Correct = 1;
        s.Incorrect = 2;
        s.Incomplete = 1;
        s.PartiallyCorrect = 1;
        s.HandedInText = QStringLiteral("12/12/2026 9:41 PM");
        s.TimeSpent = 3725;
        return s;
    }

    // Declared before Column, so it is destroyed after the widgets whose boxes it answers.
    TScriptedPresenter Presenter;
    QWidget Column;
    TfrmTestStats *Stats = nullptr;
    int Submitted = 0;
    std::vector<double> Grades;
    // What the grade handler returns; false leaves the typed grade pending.
    bool Accept = true;
};

TEST_F(TestStatusTest, ProgressAndPoints)
{
    // "point" turns plural only above 1, so 0 and 1 share the singular, while "questions" stays
    // plural even for 1 out of 1.
    const struct
    {
        int Attempted, Items, Points;
        const char *Progress, *Worth;
    } table[] = {
        {0, 5, 1, "0 out of 5 questions complete", " Worth 1 point"},
        {3, 5, 2, "3 out of 5 questions complete", " Worth 2 points"},
        {1, 1, 0, "1 out of 1 questions complete", " Worth 0 point"},
    };
    for (const auto &row : table) {
        Stats->AttemptedCount = row.Attempted;
        Stats->ItemCount = row.Items;
        Stats->Points = row.Points;
        Stats->ShowProgress();
        EXPECT_EQ(Text("lblProgress"), QLatin1String(row.Progress));
        EXPECT_EQ(Text("lblWorth"), QLatin1String(row.Worth));
    }
    // Once the results show, progress no longer replaces them.
    Stats->ShowReview(Summary());
    // The label must keep the text of the table's last row; had ShowProgress still written, it
    // would say 4 instead of 1.
    Stats->AttemptedCount = 4;
    Stats->ShowProgress();
    EXPECT_EQ(Text("lblProgress"), QStringLiteral("1 out of 1 questions complete"));
    EXPECT_TRUE(Stats->ReviewShown());
}

TEST_F(TestStatusTest, TimeRows)
{
    // With a limit the row shows what is left: 3600 - 754 = 2846 seconds, or 00:47:26. Without one
    // it shows the time spent: 754 seconds is 00:12:34. Hours do not wrap at a day, so 90061
    // seconds gives 25:01:01.
    const struct
    {
        int Limit, Spent;
        bool ShowTime;
        const char *LimitTitle, *LimitText, *RowTitle, *RowText;
    } table[] = {
        {3600, 754, true, "Time Limit", "01:00:00", "Time Remaining", "00:47:26"},
        {3600, 754, false, "Time Limit", "01:00:00", "Time Remaining", "00:47:26"},
        {0, 754, true, "No Time Limit", "", "Time Spent", "00:12:34"},
        {0, 90061, true, "No Time Limit", "", "Time Spent", "25:01:01"},
    };
    for (const auto &row : table) {
        SCOPED_TRACE(row.LimitTitle);
        Stats->TimeLimit = row.Limit;
        Stats->TimeSpent = row.Spent;
        Stats->SetShowTime(row.ShowTime);
        Stats->ShowTimeInfo();
        EXPECT_EQ(Text("lblTimeLimitTitle"), QLatin1String(row.LimitTitle));
        EXPECT_EQ(Text("lblTimeLimit"), QLatin1String(row.LimitText));
        EXPECT_EQ(Text("lblTimeRowTitle"), QLatin1String(row.RowTitle));
        EXPECT_EQ(Text("lblTimeRow"), QLatin1String(row.RowText));
        // Only the switch decides whether the row is seen; its text is written either way, as the
        // second table row checks.
        EXPECT_EQ(Visible("lblTimeRow"), row.ShowTime);
    }
    // Without the time row, the labels below move up by one row and keep
    // their gaps.
    Stats->SetShowTime(true);
    const int withRow = Stats->Label("lblProgressTitle")->y();
    // The distance between two neighbouring labels serves as the height of one row, so no pixel
    // value is fixed here.
    const int gap = Stats->Label("lblProgress")->y() - withRow;
    EXPECT_EQ(withRow - Stats->Label("lblTimeRow")->y(), gap);
    Stats->SetShowTime(false);
    EXPECT_EQ(Stats->Label("lblProgressTitle")->y(), withRow - gap);
    // The time row and its title are left out because they are hidden now: lblProgressTitle must
    // follow lblTimeLimit directly, at the usual gap.
    const char *const stack[] = {"lblTimeLimit", "lblProgressTitle", "lblProgress", "lblQuestionTitle", "lblWorth"};
    for (int i = 1; i < 5; ++i)
        EXPECT_EQ(Stats->Label(stack[i])->y() - Stats->Label(stack[i - 1])->y(), gap) << stack[i];
}

TEST_F(TestStatusTest, ReviewRows)
{
    // The partial row appears for any one of three reasons: a partially correct answer, an essay,
    // or partial credit. The ungraded row depends on the essay alone.
    const struct
    {
        int Partially;
        bool Essay, Credit;
        bool PartialRow, UngradedRow;
    } table[] = {{0, false, false, false, false}, {1, false, false, true, false},
                 {0, true, false, true, true},    {0, false, true, true, false}};
    for (const auto &row : table) {
        // A fresh copy for each row, so no flag carries over from the one before.
        TQVKReviewSummary s = Summary();
        s.PartiallyCorrect = row.Partially;
        s.HasEssay = row.Essay;
        s.PartialCredit = row.Credit;
        Stats->ShowReview(s);
        EXPECT_EQ(Visible("lblPartial"), row.PartialRow);
        EXPECT_EQ(Visible("lblUngraded"), row.UngradedRow);
    }
    // 14 / 45 = 0.3111, shown with one decimal.
    EXPECT_EQ(Text("lblScore"), QStringLiteral("31.1%"));
    EXPECT_EQ(Text("lblDate"), QStringLiteral("12/12/2026 9:41 PM"));
    EXPECT_EQ(Text("lblSpent"), QStringLiteral("01:02:05"));
    // The question's own line.
    const struct
    {
        // Grades are rounded to two decimals without trailing zeros: 7.256 becomes 7.26 and 7.5
        // stays 7.5. Both -1 and -2 read as not graded, and that longer text gets two lines, 2 x
        // 17 = 34 pixels. The unit follows Points: 1 gives "pt" or "point".
        double Grade;
        int Points;
        const char *Text;
        int Height;
    } grades[] = {{7.5, 10, "7.5 of 10 pts", 17},
                  {7.256, 10, "7.26 of 10 pts", 17},
                  {1, 1, "1 of 1 pt", 17},
                  {-1, 10, "Not graded: 0 out of 10 points", 34},
                  {-2, 1, "Not graded: 0 out of 1 point", 34}};
    for (const auto &row : grades) {
        Stats->Grade = row.Grade;
        Stats->Points = row.Points;
        Stats->ShowReview(Summary());
        EXPECT_EQ(Text("lblThisQuestion"), QLatin1String(row.Text));
        EXPECT_EQ(Stats->Label("lblThisQuestion")->height(), row.Height);
    }
    // Nothing to write about on the summary page.
    Stats->HasQuestion = false;
    // Grade and Points still hold the last table row's values, which showed the line a moment ago,
    // so HasQuestion alone hides it.
    Stats->ShowReview(Summary());
    EXPECT_FALSE(Visible("lblThisQuestion"));
    EXPECT_FALSE(Visible("lblThisQuestionTitle"));
}

TEST_F(TestStatusTest, GradeEntryChecks)
{
    // The 10 points are the upper bound that the table's entries are checked against.
    ShowGradeEntry(10);
    EXPECT_TRUE(Stats->GradeField()->text().isEmpty());
    EXPECT_EQ(Text("lblOfPoints"), QStringLiteral("of 10 points"));
    // Both bounds are accepted, 0 and 10. Spaces around a number are ignored, and an entry that is
    // empty or all spaces submits -1, no grade. 1e400 is beyond the range of a double, so it
    // counts as not a number rather than as too large.
    const struct
    {
        const char *Typed;
        const char *Error; // null: submitted
        double Grade;
    } table[] = {
        {"0", nullptr, 0},
        {" 7.5 ", nullptr, 7.5},
        {"10", nullptr, 10},
        {"", nullptr, -1},
        {"   ", nullptr, -1},
        {"abc", "Value entered is not a valid number.", 0},
        {"1e400", "Value entered is not a valid number.", 0},
        {"-1", "Value entered must be greater than zero.", 0},
        {"12", "Value entered can not be greater than 10.", 0},
    };
    for (const auto &row : table) {
        SCOPED_TRACE(row.Typed);
        // Queued before the Enter, because the box opens and is answered while the key event is
        // still being handled.
        if (row.Error)
            Presenter.Expect(TfrmTestStats::GradeErrorKind, QMessageBox::Ok);
        const bool submitted = TypeGradeAndEnter(QString::fromLatin1(row.Typed));
        EXPECT_EQ(submitted, row.Error == nullptr);
        if (row.Error) {
            EXPECT_EQ(Presenter.Last(TfrmTestStats::GradeErrorKind).Text, QLatin1String(row.Error));
            EXPECT_EQ(Stats->GradeField()->text(), QLatin1String(row.Typed)); // kept
        } else {
            // Compared exactly: 0, 7.5, 10 and -1 all have exact binary values.
            EXPECT_EQ(Grades.back(), row.Grade);
        }
    }
    // Without a handler nothing is taken.
    Stats->OnSubmitGrade = nullptr;
    // 3 is within the 10 points, so the refusal below can only come from the missing handler.
    Stats->GradeField()->setText(QStringLiteral("3"));
    EXPECT_FALSE(Stats->SubmitGrade());
}

// Enter on the error box closes it, and the field that gets the keys back
// sees only that Enter's release: it submits nothing, so the box does not
// come back. An Enter pressed in the field still submits, once however
// long it is held.
TEST_F(TestStatusTest, AReleaseWhosePressClosedABoxSubmitsNothing)
{
    // With 2 points, 5 is refused and opens the box, while 1.5 is a valid grade for the second
    // half.
    ShowGradeEntry(2);
    // Sends a single event, where TypeGradeAndEnter sends a whole press and release, so a release
    // can come without its press. Repeat sets the event's auto-repeat flag.
    const auto send = [this](QEvent::Type Type, bool Repeat = false) {
        QKeyEvent e(Type, Qt::Key_Return, Qt::NoModifier, QString(), Repeat);
        QApplication::sendEvent(Stats->GradeField(), &e);
    };
    Presenter.Expect(TfrmTestStats::GradeErrorKind, QMessageBox::Ok);
    EXPECT_FALSE(TypeGradeAndEnter(QStringLiteral("5")));
    EXPECT_EQ(Presenter.Count(TfrmTestStats::GradeErrorKind), 1);
    EXPECT_EQ(Presenter.Last(TfrmTestStats::GradeErrorKind).Text,
              QStringLiteral("Value entered can not be greater than 2."));
    send(QEvent::KeyRelease); // the Enter that closed the box
    EXPECT_EQ(Presenter.Count(TfrmTestStats::GradeErrorKind), 1) << "the box came back";

    // Held down in the field: the key repeats, one grade goes.
    Stats->GradeField()->setText(QStringLiteral("1.5"));
    send(QEvent::KeyPress);
    // A held key arrives as pairs of release and press marked as repeats. These releases must not
    // submit; only the final unmarked one does.
    for (int i = 0; i < 3; ++i) {
        send(QEvent::KeyRelease, true);
        send(QEvent::KeyPress, true);
    }
    EXPECT_EQ(Submitted, 0);
    send(QEvent::KeyRelease);
    EXPECT_EQ(Submitted, 1);
    EXPECT_EQ(Grades.back(), 1.5);
}

// A grade typed and not submitted: asked again while Yes and the
// submission fails; No lets it go; nothing typed asks nothing.
TEST_F(TestStatusTest, PendingGradeAskedUntilSubmitted)
{
    Stats->OnSubmitGrade = [this](double Grade) {
        ++Submitted;
        Grades.push_back(Grade);
        return Accept;
    };
    Stats->GradeEntry = true;
    Stats->Points = 10;
    // The grade already on record is filled into the field. A grade is pending only when the text
    // has been changed from it, so 4 asks nothing and 6 does.
    Stats->Grade = 4;
    Stats->ShowReview(Summary());
    EXPECT_EQ(Stats->GradeField()->text(), QStringLiteral("4"));
    Stats->ConfirmPendingGrade(); // unchanged: no question
    EXPECT_EQ(Submitted, 0);

    Stats->GradeField()->setText(QStringLiteral("6"));
    // Each Yes calls the handler, which now refuses, so the question returns: two Yes answers make
    // Submitted 2, and No ends the asking without a third call.
    Accept = false;
    Presenter.Expect(TfrmTestStats::PendingGradeKind, QMessageBox::Yes);
    Presenter.Expect(TfrmTestStats::PendingGradeKind, QMessageBox::Yes);
    Presenter.Expect(TfrmTestStats::PendingGradeKind, QMessageBox::No);
    Stats->ConfirmPendingGrade();
    EXPECT_EQ(Submitted, 2);
    EXPECT_EQ(Presenter.Last(TfrmTestStats::PendingGradeKind).Text,
              QStringLiteral("The grade you entered has not been submitted.  Would you like to submit it now?"));
    // No left the 6 in the field still pending, so the next call asks again; this time the handler
    // accepts and the count goes from 2 to 3.
    Accept = true;
    Presenter.Expect(TfrmTestStats::PendingGradeKind, QMessageBox::Yes);
    Stats->ConfirmPendingGrade();
    EXPECT_EQ(Submitted, 3);
    // No answer is queued for this call.
    Stats->ConfirmPendingGrade(); // taken: no more question
    EXPECT_EQ(Submitted, 3);
}

TEST_F(TestStatusTest, ToolButtonAndSpacer)
{
    Stats->SetToolButtonVisible(true);
    QWidget *tool = Stats->findChild<QWidget *>(QStringLiteral("btnToolPalette"));
    ASSERT_TRUE(tool);
    EXPECT_TRUE(tool->isVisible());
    int asked = 0;
    Stats->OnToolPalette = [&] { ++asked; };
    // The click is called by name through Qt's meta-object, so the button's class need not be
    // known. On the same thread it runs at once, and asked is up to date on return.
    QMetaObject::invokeMethod(tool, "click");
    EXPECT_EQ(asked, 1);
    Stats->SetToolButtonVisible(false);
    EXPECT_FALSE(tool->isVisible());
}

TEST(TestSummaryPage, ScoreAndNotes)
{
    TfrmTestSummary page(nullptr);
    page.resize(700, 440);
    // Percentages have one decimal and points drop trailing zeros: 7.25 of 10 is 72.5%. A total of
    // 0 gives 0% instead of a division by zero.
    const struct
    {
        int Total;
        double Earned;
        const char *Score;
    } table[] = {{45, 14, "31.1% (14 of 45 pts)"},
                 {10, 7.25, "72.5% (7.25 of 10 pts)"},
                 {3, 1, "33.3% (1 of 3 pts)"},
                 {0, 0, "0% (0 of 0 pts)"}};
    for (const auto &row : table) {
        TQVKReviewSummary s;
        s.TotalPoints = row.Total;
        s.EarnedPoints = row.Earned;
        page.ShowSummary(s);
        EXPECT_EQ(page.Label("lblScore")->text(), QLatin1String(row.Score));
    }
    TQVKReviewSummary s;
    s.HasEssay = true;
    s.Ungraded = 1;
    page.ShowSummary(s);
    EXPECT_FALSE(page.Label("lblEssayNote")->isHidden());
    EXPECT_EQ(page.Label("lblEssayNote")->text(), QStringLiteral("Essay questions are not yet graded."));
    EXPECT_FALSE(page.Label("lblUngraded")->isHidden());
    EXPECT_FALSE(page.Label("lblPartial")->isHidden());
    // HasEssay stays true, so the note goes because of the count: it needs both an essay and
    // something ungraded.
    s.Ungraded = 0;
    page.ShowSummary(s);
    EXPECT_TRUE(page.Label("lblEssayNote")->isHidden());
    // With no essay, and no partial answers or partial credit set, nothing is left to call for
    // either row.
    s.HasEssay = false;
    page.ShowSummary(s);
    EXPECT_TRUE(page.Label("lblUngraded")->isHidden());
    EXPECT_TRUE(page.Label("lblPartial")->isHidden());

    page.ShowHandedInError();
    EXPECT_EQ(page.PageIndex(), 1);
    EXPECT_EQ(page.Label("lblHandedInTitle")->text(), QStringLiteral("This assignment has already been handed in.  "));
    EXPECT_EQ(page.Label("lblHandedInText")->text(),
              QStringLiteral("None of the work you have done on this version of the assignment has been saved.  "
                             "\r\n\r\nPlease close this browser window and log in again to continue working.\r\n \r\n"));
}

// The panel shows the handed-in notice instead of the results when the
// server already had the test.
TEST(TestSummaryPage, HandedInByTheServer)
{
    StartLedgerly();
    TQVKProblemPanel panel;
    panel.Form()->resize(882, 522);
    panel.Form()->show();
    for (int i = 0; i < 2; ++i) {
        // The panel takes ownership through the move below, so each pass makes a new item.
        auto item = std::make_unique<TQVKExerciseInfo>();
        item->Ordinal = i;
        item->Points = 5;
        panel.AddItem(std::move(item));
    }
    panel.StartTest(0); // the host has no files: empty pages
    // Set before the summary is asked for, since it decides which page opens.
    panel.ServerHandedIn = true;
    panel.ShowHandedInSummary();
    EXPECT_TRUE(panel.ReviewMode);
    // Stops the test here if there is no summary page, because the next line uses the pointer.
    ASSERT_TRUE(panel.TestSummary());
    // Page 1 is the notice that ShowHandedInError brings up in ScoreAndNotes.
    EXPECT_EQ(panel.TestSummary()->PageIndex(), 1);
    EXPECT_TRUE(panel.Button(TQVKProblemPanel::btnPrintSummary)->isHidden());
}

// Pictures to look at: the status panel taking a test and in review with
// the grade entry, and the summary page.
TEST_F(TestStatusTest, RenderedPanels)
{
    QPalette pal = Column.palette();
    pal.setColor(QPalette::Window, QColor(241, 241, 231));
    Column.setPalette(pal);
    Column.setAutoFillBackground(true);
    // Sets up a test under way: 2 of 5 questions done and 00:47:26 left of an hour.
    Stats->ItemCount = 5;
    Stats->AttemptedCount = 2;
    Stats->Points = 10;
    Stats->TimeLimit = 3600;
    Stats->TimeSpent = 754;
    Stats->SetShowTime(true);
    Stats->SetToolButtonVisible(true);
    Stats->ShowProgress();
    Stats->ShowTimeInfo();
    Column.grab().save(QStringLiteral(LEDGERLY_BUILD_DIR "/test-status-taking.png"));

    TQVKReviewSummary s = Summary();
    // An essay brings in the partial and ungraded rows as well, so the picture has the review's
    // optional rows.
    s.HasEssay = true;
    s.Ungraded = 1;
    Stats->GradeEntry = true;
    Stats->Grade = 6.5;
    Stats->ShowReview(s);
    Column.grab().save(QStringLiteral(LEDGERLY_BUILD_DIR "/test-status-review.png"));
    // The one check made here; the pictures themselves are not compared with anything.
    EXPECT_FALSE(Stats->GradeField()->isHidden());

    TfrmTestSummary page(nullptr);
    page.resize(700, 440);
    page.ShowSummary(s);
    page.grab().save(QStringLiteral(LEDGERLY_BUILD_DIR "/test-summary.png"));
}

} // namespace

// A hand-in date with seconds is wider than the column: it is shown whole
// on two lines, and the row under it moves down to make room.
TEST_F(TestStatusTest, ALongHandInDateWrapsInsteadOfLosingItsEnd)
{
    // The first date is a single word; the second has three, so it can break at its spaces.
    for (const char *date : {"12/12/2026", "12/13/2026 8:48:42 AM"}) {
        SCOPED_TRACE(date);
        TQVKReviewSummary s = Summary();
        s.HandedInText = QString::fromLatin1(date);
        Stats->ShowReview(s);
        QLabel *label = Stats->Label("lblDate");
        QLabel *spent = Stats->Label("lblSpent");
        ASSERT_TRUE(label && spent);
        // Measured with the label's own font, so the widths match what it draws.
        const QFontMetrics fm(label->font());
        // Every word of the date fits the label's width, and every line
        // the label needs fits its height.
        for (const QString &word : s.HandedInText.split(QLatin1Char(' ')))
            EXPECT_LE(fm.horizontalAdvance(word), label->width());
        // The rectangle is as wide as the label but far taller than needed, so the result is the
        // height the wrapped text really takes.
        const QRect needed = fm.boundingRect(QRect(0, 0, label->width(), 1000), Qt::TextWordWrap, s.HandedInText);
        EXPECT_LE(needed.height(), label->height());
        // Qt's bottom() is y + height - 1, so a row starting right under the label passes: at y
        // 100 and height 34 the bottom is 133 and the next row may start at 134.
        EXPECT_GE(spent->y(), label->geometry().bottom());
        EXPECT_LE(label->geometry().right(), Stats->width());
    }
}
