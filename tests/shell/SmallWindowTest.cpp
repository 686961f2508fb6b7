// The panel made small by a student: every example, resized through the
// window as a person drags its corner, keeps the buttons under the page
// apart, its status line whole (or shortened with an ellipsis) with the help
// button beside it, and nothing of the page drawn at the old size.
#include "problem/QVKProblem.h"
#include "shell/LedgerlyStartup.h"
#include "shell/QVKProblemPanel.h"
#include "support/ImageProbe.h"
#include "support/KeyPresenter.h"
#include "support/KeyScript.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QScreen>

#include <gtest/gtest.h>

namespace {

QDir ExamplesDir() { return QDir(QStringLiteral(LEDGERLY_TEST_DATA "/../examples")); }

using B = TQVKProblemPanel::TButton;

// The subject the problems are read under, put back after the test.
struct TSubject
{
    TQVKSubject Saved = TQVKProblem::Subject;
    explicit TSubject(TQVKSubject S) { TQVKProblem::Subject = S; }
    ~TSubject() { TQVKProblem::Subject = Saved; }
};

QString Describe(const QWidget *W)
{
    const auto *b = qobject_cast<const QAbstractButton *>(W);
    const QString name = b ? b->accessibleName() : W->objectName();
    const QRect g = W->geometry();
    return QStringLiteral("%1 (%2,%3 %4x%5)").arg(name).arg(g.x()).arg(g.y()).arg(g.width()).arg(g.height());
}

class SmallWindow : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { StartLedgerly(); }
    void SetUp() override { Presenter.AnswerPopupsAsRead(); }
    void TearDown() override
    {
        Panel.reset();
        Settle();
    }

    void Open(const QString &File)
    {
        Panel = std::make_unique<TQVKProblemPanel>();
        Panel->LoadFile(ExamplesDir().filePath(File), false, false);
        ASSERT_TRUE(Panel->Problem());
        ShowAsThePlayerOpens(*Panel->Form());
    }
    QWidget *Form() const { return Panel->Form(); }
    template <class T = QWidget>
    T *Part(const char *Name) const
    {
        return Form()->findChild<T *>(QLatin1String(Name));
    }

    // Under the page: whatever the bar shows lies inside it and clear of the
    // rest; the status text ends before the help button, which is whole.
    void ExpectBarsWhole()
    {
        QWidget *bar = Part("pnlBottom");
        ASSERT_TRUE(bar);
        std::vector<QWidget *> shown;
        for (QWidget *w : bar->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            if (!w->isHidden())
                shown.push_back(w);
        EXPECT_FALSE(shown.empty());
        for (std::size_t i = 0; i < shown.size(); ++i) {
            EXPECT_TRUE(bar->rect().contains(shown[i]->geometry())) << Describe(shown[i]).toStdString() << " outside "
                                                                    << bar->width();
            for (std::size_t j = i + 1; j < shown.size(); ++j)
                EXPECT_FALSE(shown[i]->geometry().intersects(shown[j]->geometry()))
                    << Describe(shown[i]).toStdString() << " over " << Describe(shown[j]).toStdString();
        }

        QWidget *strip = Part("pnlBottomWhite");
        ASSERT_TRUE(strip);
        auto *status = strip->findChild<QLabel *>(QStringLiteral("lblStatus"));
        QWidget *help = strip->findChild<QWidget *>(QStringLiteral("btnHelp"));
        ASSERT_TRUE(strip && status && help);
        EXPECT_TRUE(strip->rect().contains(help->geometry())) << "help " << Describe(help).toStdString();
        EXPECT_LE(status->geometry().right(), help->x()) << Describe(status).toStdString();
        EXPECT_GE(status->x(), 0);
        // Shortened only when it does not fit, and then read in full from
        // its tooltip.
        const bool fits = status->fontMetrics().horizontalAdvance(status->text()) <= status->contentsRect().width();
        EXPECT_EQ(status->toolTip(), fits ? QString() : status->text());
        QWidget *result = strip->findChild<QWidget *>(QStringLiteral("imgCorrect"));
        ASSERT_TRUE(result);
        if (!result->isHidden()) {
            EXPECT_TRUE(strip->rect().contains(result->geometry()));
            EXPECT_LE(help->geometry().right(), result->x());
        }
    }

    // What the window shows is what a fresh painting of the panel gives:
    // nothing drawn at an earlier size is left on screen.
    void ExpectNothingStale(const QString &Name)
    {
        if (QApplication::focusWidget())
            QApplication::focusWidget()->clearFocus();
        Settle();
        const QImage fresh = Form()->grab().toImage();
        const QImage onScreen = Form()->screen()->grabWindow(Form()->winId()).toImage();
        ASSERT_EQ(onScreen.size(), fresh.size());
        EXPECT_TRUE(imageprobe::SameImage(onScreen.convertToFormat(fresh.format()), fresh, 8, 0,
                                          QStringLiteral("small-%1-diff.png").arg(Name)));
    }

    TKeyPresenter Presenter;
    std::unique_ptr<TQVKProblemPanel> Panel;
};

} // namespace

// Each example opened at the player's size and made small: first to a
// small window, then to the smallest the panel allows (dragging further in
// changes nothing), then wide again.
TEST_F(SmallWindow, EveryExampleStaysWholeAtAnySize)
{
    const QStringList files =
        ExamplesDir().entryList({QStringLiteral("*.qvk"), QStringLiteral("*.zip")}, QDir::Files, QDir::Name);
    ASSERT_GE(files.size(), 6);
    for (const QString &file : files) {
        SCOPED_TRACE(file.toStdString());
        // The socratic example's hints are read under finance.
        TSubject subject(file.startsWith(QLatin1String("socratic")) ? qvkSubjectFinance : qvkSubjectAccounting);
        ASSERT_NO_FATAL_FAILURE(Open(file));
        const QSize smallest = Form()->minimumSize();
        EXPECT_LE(smallest.width(), 882);
        for (const QSize size : {QSize(600, 400), QSize(1, 1), QSize(1280, 900)}) {
            SCOPED_TRACE(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()).toStdString());
            Form()->resize(size);
            Settle();
            EXPECT_EQ(Form()->size(), size.expandedTo(Form()->minimumSize()));
            ExpectBarsWhole();
        }
        Form()->resize(600, 400);
        Settle();
        ExpectNothingStale(QFileInfo(file).baseName());
        TearDown();
    }
}

// The status line is fitted whenever its text changes, not only when the
// window is resized: a question finished wrong in a small window ends with
// the long roll-over text shortened before the help button.
TEST_F(SmallWindow, TheStatusLineFitsWhenItsTextChanges)
{
    Panel = std::make_unique<TQVKProblemPanel>();
    Panel->LoadStream(
        QByteArrayLiteral(
            "<?xml version=\"1.0\"?>\n<qvk version=\"1.0\"><objects>"
            "<field name=\"x\" rule=\"numeric\" maxtries=\"1\"><solution><expr>6</expr></solution></field>"
            "</objects><windows><window name=\"w\"><step name=\"ask\"><rvxml><document>"
            "<text>Two times three: </text><control br=\"0\">x</control></document></rvxml></step>"
            "</window></windows><layout type=\"full\"><frame window=\"w\"/></layout>"
            "<controller><display step=\"ask\"/></controller></qvk>"),
        false, -1, -1, false);
    ASSERT_TRUE(Panel->Problem());
    ShowAsThePlayerOpens(*Form());
    Form()->resize(600, 400);
    Settle();
    ExpectBarsWhole();
    Type(QStringLiteral("7"));
    Key(Qt::Key_Return);
    Settle();
    ASSERT_EQ(Panel->Problem()->State, qvkComplete);
    ASSERT_TRUE(Panel->StatusText().startsWith(QLatin1String("The question is complete. Roll your mouse")))
        << Panel->StatusText().toStdString();
    ExpectBarsWhole();
}

// The rows that reach farthest right: a socratic step's Check Answer, Start
// Over and Hints beside the question's progress, and the row after a wrong
// check; in a window too narrow for the longest, its buttons that find no
// room go on in a second line, and the window keeps the width it was given.
TEST_F(SmallWindow, TheRowAndTheProgressNeverMeetInASocraticStep)
{
    TSubject finance(qvkSubjectFinance);
    ASSERT_NO_FATAL_FAILURE(Open(QStringLiteral("socratic-cogs.qvk")));
    const std::vector<B> row = Panel->RowButtons();
    ASSERT_NE(std::find(row.begin(), row.end(), B::btnHints), row.end());
    Form()->resize(600, 400);
    Settle();
    ASSERT_TRUE(Part("mtrProgress")->isVisible());
    ExpectBarsWhole();
    // A wrong answer typed and checked by Enter, in the small window.
    Type(QStringLiteral("1"));
    Key(Qt::Key_Return);
    Settle();
    ExpectBarsWhole();
    EXPECT_EQ(Form()->width(), 600) << "the row took its room from the window rather than a second line";
    EXPECT_GT(Part("pnlBottom")->height(), 34) << "the row did not go on in a second line";
}
