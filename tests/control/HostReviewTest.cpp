// Assignments opened for review against the course server on loopback: a
// handed-in test reviewed through the host program's own container (Review
// Test is the host's to answer), and a homework list an instructor opens
// for review with nowhere to post, whose items show their recorded results.
#include "ControlHost.h"
#include "ServedCourse.h"
#include "control/LedgerlyImpl.h"
#include "problem/QVKProblem.h"
#include "shell/QVKProblemPanel.h"
#include "support/KeyScript.h"
#include "support/ScriptedPresenter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QTextStream>

namespace {

using B = TQVKProblemPanel::TButton;

} // namespace

class HostReview : public ServedCourseFixture
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Root.isValid());
        Write(QStringLiteral("f.qvk"), OneFieldProblem());
        QFile::copy(QStringLiteral(LEDGERLY_TEST_DATA "/../examples/socratic-cogs.qvk"),
                    Root.filePath(QStringLiteral("s.qvk")));
        Server = std::make_unique<TCourseServer>(Root.path());
    }
    // The parameters of a page on the list List (written to "list.xml").
    QList<QPair<QString, QString>> Page(const QByteArray &List)
    {
        Write(QStringLiteral("list.xml"), List);
        return PageOn(QStringLiteral("list.xml"));
    }
};

// The summary of a handed-in test offers Review Test; the host program opens
// the first item in review once the event is over, and the student walks on.
TEST_F(HostReview, ReviewTestInTheHostProgramOpensTheFirstItemInReview)
{
    TScriptedPresenter presenter;
    QString printed, failures;
    QTextStream out(&printed), err(&failures);
    TControlHost host(out, err);
    ASSERT_TRUE(host.Create());
    auto *form = dynamic_cast<TLedgerlyX *>(host.Window());
    ASSERT_TRUE(form);
    TQVKProblemPanel *panel = form->Panel();
    int itemDuringEvent = -2;
    host.OnEvent = [&](const QString &Name, std::vector<TComVariant> &) {
        if (Name == QLatin1String("OnReviewTest"))
            itemDuringEvent = panel->ItemIndex;
    };
    auto page = Page(R"(<testresults><ex id="1" points="2" file="f.qvk"/><ex id="2" points="2" file="f.qvk"/>
</testresults>)");
    page.append({QStringLiteral("SubmitURL"), Server->Url(QStringLiteral("/submit"))});
    page.append({QStringLiteral("AllowReview"), QStringLiteral("true")});
    ASSERT_EQ(host.Load(page), S_OK) << failures.toStdString();
    ShowAsThePlayerOpens(*form);
    ASSERT_TRUE(panel->Problem());

    presenter.Expect(TQVKProblemPanelBase::SubmitKind, QMessageBox::Yes);
    panel->Button(B::btnSubmitTest)->click();
    Settle();
    ASSERT_TRUE(panel->ReviewMode);
    ASSERT_EQ(panel->ItemIndex, -1) << "the summary";
    ASSERT_TRUE(panel->Button(B::btnReviewTest)->isVisible());

    panel->Button(B::btnReviewTest)->click();
    EXPECT_EQ(itemDuringEvent, -1) << "the page under the button stays while the event runs";
    Settle();
    EXPECT_TRUE(printed.contains(QLatin1String("OnReviewTest\n")));
    EXPECT_EQ(panel->ItemIndex, 0);
    ASSERT_TRUE(panel->Problem());
    EXPECT_TRUE(panel->Problem()->ReviewMode);
    EXPECT_EQ(host.Get(QStringLiteral("CurQuestion")).AsLong(), 1);
    // The student walks the items in review.
    panel->Button(B::btnNextQuestion)->click();
    Settle();
    EXPECT_EQ(panel->ItemIndex, 1);
    ASSERT_TRUE(panel->Problem());
    EXPECT_TRUE(panel->Problem()->ReviewMode);
    EXPECT_TRUE(failures.isEmpty()) << failures.toStdString();
    host.Release();
}

// A handed-in test of three items reviewed by Enter alone: the keys stay on
// the arrow last pressed, so Enter walks on to the last item, and from
// there, on Previous Question, back to the first.
TEST_F(HostReview, EnterAloneWalksAReviewForwardAndBack)
{
    TScriptedPresenter presenter;
    QString printed, failures;
    QTextStream out(&printed), err(&failures);
    TControlHost host(out, err);
    ASSERT_TRUE(host.Create());
    auto *form = dynamic_cast<TLedgerlyX *>(host.Window());
    ASSERT_TRUE(form);
    TQVKProblemPanel *panel = form->Panel();
    auto page = Page(R"(<testresults><ex id="1" points="2" file="f.qvk"/><ex id="2" points="2" file="f.qvk"/>
<ex id="3" points="2" file="f.qvk"/></testresults>)");
    page.append({QStringLiteral("SubmitURL"), Server->Url(QStringLiteral("/submit"))});
    page.append({QStringLiteral("AllowReview"), QStringLiteral("true")});
    ASSERT_EQ(host.Load(page), S_OK) << failures.toStdString();
    ShowAsThePlayerOpens(*form);
    presenter.Expect(TQVKProblemPanelBase::SubmitKind, QMessageBox::Yes);
    panel->Button(B::btnSubmitTest)->click();
    Settle();
    ASSERT_TRUE(panel->Button(B::btnReviewTest)->isVisible());
    panel->Button(B::btnReviewTest)->click();
    Settle();
    ASSERT_EQ(panel->ItemIndex, 0);

    QAbstractButton *next = panel->Button(B::btnNextQuestion), *prev = panel->Button(B::btnPrevQuestion);
    const struct
    {
        int Item;
        QAbstractButton *Keys;
    } walk[] = {{0, next}, {1, next}, {2, prev}, {1, prev}, {0, next}, {1, next}};
    for (std::size_t i = 0; i < std::size(walk); ++i) {
        SCOPED_TRACE(i);
        if (i > 0)
            Key(Qt::Key_Return);
        EXPECT_EQ(panel->ItemIndex, walk[i].Item);
        ASSERT_TRUE(panel->Problem());
        EXPECT_TRUE(panel->Problem()->ReviewMode);
        EXPECT_EQ(QApplication::focusWidget(), walk[i].Keys);
    }
    EXPECT_TRUE(failures.isEmpty()) << failures.toStdString();
    host.Release();
}

// A homework list opened for review without a posting address (an
// instructor's view) shows each item's recorded result beside its status,
// which stays as it was; with a posting address, or on a socratic problem,
// no picture is shown.
TEST_F(HostReview, AHomeworkReviewWithNowhereToPostShowsEachItemsResult)
{
    // Status pictures: 0 incorrect, 1 correct, 3 in progress, 4 partly
    // correct; -1 none.
    struct TRow
    {
        const char *Case;
        const char *Item;
        int Image;
    };
    const TRow table[] = {
        {"partial score", R"(points="2" lastcorrect="1" file="f.qvk")", 4},
        {"full score", R"(points="2" lastcorrect="2" file="f.qvk")", 1},
        {"in progress", R"(points="2" inprogress="1" file="f.qvk")", 3},
        {"zero score", R"(points="2" lastcorrect="0" file="f.qvk")", 0},
        {"socratic", R"(points="2" lastcorrect="2" file="s.qvk")", -1},
    };
    QByteArray list = "<HomeworkResults partialcredit=\"yes\">";
    for (std::size_t i = 0; i < std::size(table); ++i)
        list += QStringLiteral("<ex id=\"%1\" %2/>").arg(i + 1).arg(QLatin1String(table[i].Item)).toUtf8();
    list += "</HomeworkResults>";

    for (bool posting : {false, true}) {
        SCOPED_TRACE(posting ? "with a posting address" : "without a posting address");
        TScriptedPresenter presenter;
        Create();
        auto page = Page(list);
        page.append({QStringLiteral("ReviewMode"), QStringLiteral("1")});
        if (posting)
            page.append({QStringLiteral("SubmitURL"), Server->Url(QStringLiteral("/submit"))});
        ASSERT_EQ(Load(page), S_OK);
        auto *form = dynamic_cast<TLedgerlyX *>(Window());
        ASSERT_TRUE(form);
        ShowAsThePlayerOpens(*form);
        TQVKProblemPanel *panel = form->Panel();
        for (std::size_t i = 0; i < std::size(table); ++i) {
            SCOPED_TRACE(table[i].Case);
            ASSERT_EQ(Put(QStringLiteral("CurQuestion"), TComVariant::Long(long(i) + 1)), S_OK);
            Settle();
            ASSERT_EQ(panel->ItemIndex, int(i));
            ASSERT_TRUE(panel->Problem());
            EXPECT_EQ(panel->StatusImageIndex(), posting ? -1 : table[i].Image);
            if (i != std::size(table) - 1) {
                EXPECT_EQ(panel->StatusText(), TQVKProblemPanel::NotCompletedText);
            }
        }
        EXPECT_TRUE(Server->Requests("/submit").empty());
        Control.Reset();
    }
}
