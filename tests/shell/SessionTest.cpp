// The session against a course server on loopback: navigation lists of the
// three kinds, the addresses the server sees, the start and its failures,
// the item lookups, the temporary files and the machine settings.
#include "platform/net/URL_Loader.h"
#include "problem/QVKObjectManager.h"
#include "problem/QVKProblem.h"
#include "shell/FrmNavigation.h"
#include "shell/KVApplication.h"
#include "shell/LedgerlyStartup.h"
#include "shell/PlayerActiveForm.h"
#include "shell/QVKProblemPanel.h"
#include "support/CourseServer.h"
#include "support/KeyPresenter.h"
#include "support/ManualWaitClock.h"
#include "support/MessageOf.h"
#include "support/accessibility/ScreenReader.h"
#include "support/ScriptedPresenter.h"
#include "utils/FloatText.h"
#include "utils/KVStrUtils.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QToolTip>
#include <QMessageBox>
#include <QPointer>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <limits>

namespace {

using TFault = TCourseServer::TFault;
using namespace std::chrono_literals;

QString Example(const QString &Name) { return QStringLiteral(LEDGERLY_TEST_DATA "/../examples/") + Name; }

// Three items made of the examples; item 2 has a chapter, item 3 none.
const char *const ExerciseList = R"(<navigation>
  <ex id="7" sectionid="4" objectiveid="1" title="Depreciation" file="a.qvk"/>
  <ex id="8" sectionid="4" objectiveid="2" idalias="ex-8" file="b.qvk" chapterid="2"/>
  <ex id="8" sectionid="5" objectiveid="2" file="c.qvk"/>
</navigation>)";
const char *const TestList = R"(<testresults timelimit="600">
  <ex id="1" points="2" file="a.qvk"/>
  <ex id="2" points="2" file="b.qvk"/>
  <ex id="3" points="2" file="c.qvk"/>
</testresults>)";
const char *const HomeworkList = R"(<HomeworkResults>
  <ex id="11" file="a.qvk" answers="none.xml"/>
  <ex id="12" file="b.qvk"/>
  <ex id="13" file="c.qvk"/>
</HomeworkResults>)";

class SessionTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { StartLedgerly(); }

    void SetUp() override
    {
        ASSERT_TRUE(Root.isValid());
        ASSERT_TRUE(Tmp.isValid());
        // Every temporary file of the run goes to a folder of the test's
        // own, so that what is left behind can be counted.
        m_OldTmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", Tmp.path().toLocal8Bit());
        QFile::copy(Example(QStringLiteral("depreciation.qvk")), Root.filePath(QStringLiteral("a.qvk")));
        QFile::copy(Example(QStringLiteral("interest.qvk")), Root.filePath(QStringLiteral("b.qvk")));
        QFile::copy(Example(QStringLiteral("inventory.qvk")), Root.filePath(QStringLiteral("c.qvk")));
        Write(QStringLiteral("nav.xml"), ExerciseList);
        Write(QStringLiteral("test.xml"), TestList);
        Write(QStringLiteral("homework.xml"), HomeworkList);
        Server = std::make_unique<TCourseServer>(Root.path());
        Form = std::make_unique<TPlayerActiveForm>();
        Form->resize(900, 640);
        Form->show();
    }

    void TearDown() override
    {
        Form.reset();
        Server.reset();
        if (m_OldTmp.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", m_OldTmp);
    }

    void Write(const QString &Name, const QByteArray &Text)
    {
        QFile f(Root.filePath(Name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Text);
    }

    // The form set up for one of the lists above, items served by "item".
    void UseList(const QString &List)
    {
        Form->GetNavigationListURL = Server->Url(QStringLiteral("/") + List);
        Form->GetExerciseURL = Server->Url(QStringLiteral("/item?list=") + List);
        Form->GetResultsURL = Server->Url(QStringLiteral("/results?list=") + List);
    }

    QStringList TempFiles() const
    {
        return QDir(Tmp.path()).entryList({QStringLiteral("qvk*")}, QDir::Files);
    }

    QTemporaryDir Root;
    QTemporaryDir Tmp;
    std::unique_ptr<TCourseServer> Server;
    std::unique_ptr<TPlayerActiveForm> Form;

private:
    QByteArray m_OldTmp;
};

// ---- the navigation list ---------------------------------------------------------------

// One "ex" read under each root: the score reader differs by kind.
struct TScoreCase
{
    const char *Root;
    const char *LastCorrect;
    const char *Points;
    double Expected;
};

TEST_F(SessionTest, ScoresAreReadAsTheListKindReadsThem)
{
    const TScoreCase cases[] = {
        {"navigation", "0.5", "1", -1},       // whole numbers only
        {"testresults", "0.5", "1", 0.5},
        {"HomeworkResults", "0.5", "1", 0.5},
        {"navigation", "3", "2", 2},          // a score above 1 is the item's points
        {"testresults", "3", "2", 3},
        {"navigation", "", "2", -1},
        {"testresults", "abc", "2", -1},
        {"HomeworkResults", "1e400", "2", -1},
    };
    for (const TScoreCase &c : cases) {
        SCOPED_TRACE(std::string(c.Root) + " " + c.LastCorrect);
        Write(QStringLiteral("one.xml"), QStringLiteral("<%1><ex id=\"5\" lastcorrect=\"%2\" points=\"%3\"/></%1>")
                                             .arg(QLatin1String(c.Root), QLatin1String(c.LastCorrect), QLatin1String(c.Points))
                                             .toUtf8());
        Form->GetNavigationListURL = Server->Url(QStringLiteral("/one.xml"));
        Form->ReadNavigationList();
        ASSERT_EQ(Form->Panel()->GetItemCount(), 1);
        EXPECT_DOUBLE_EQ(Form->Panel()->Items[0]->LastCorrect, c.Expected);
    }
}

TEST_F(SessionTest, ExerciseListTakesAnyCaseOfItsRootAndCountsOnlyItems)
{
    Write(QStringLiteral("nav2.xml"), R"(<Navigation useordinals="yes">
      <heading/><ex id="7" title="T" fulltitle="Full"/>
      <!-- a comment --><EX id="abc" points="x" objectiveid="" sectionid="1.5"/>
      <other id="9"/><ex id="9"><ex id="10"/></ex></Navigation>)");
    Form->GetNavigationListURL = Server->Url(QStringLiteral("/nav2.xml"));
    Form->ReadNavigationList();
    EXPECT_FALSE(Form->TestList);
    EXPECT_FALSE(Form->HomeworkList);
    EXPECT_TRUE(Form->Panel()->UseOrdinals);
    const auto &items = Form->Panel()->Items;
    ASSERT_EQ(items.size(), 3u); // a nested "ex" is not a list item
    EXPECT_EQ(items[0]->Title, "T");
    EXPECT_EQ(items[0]->FullTitle, "Full");
    EXPECT_EQ(items[0]->Points, 1);
    // Unreadable numbers take the defaults.
    EXPECT_EQ(items[1]->Id, -1);
    EXPECT_EQ(items[1]->Points, 1);
    EXPECT_EQ(items[1]->ObjectiveId, -1);
    EXPECT_EQ(items[1]->SectionId, -1);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(items[std::size_t(i)]->Ordinal, i);
    EXPECT_EQ(items[2]->Id, 9);
    // The downloaded list is gone.
    EXPECT_TRUE(TempFiles().isEmpty()) << TempFiles().join(' ').toStdString();
}

TEST_F(SessionTest, TestListSetsThePanelsTimesAndReviewState)
{
    Write(QStringLiteral("t.xml"), R"(<testresults timespent="-30" timelimit="900" warninglimit="60"
        showtime="yes" useplaintext="1" handedin="Handed in 3/1/2026" partialcredit="true">
      <ex id="1" points="4" lastcorrect="4" exerciseid="41" chapterid="3" sectionid="2"/>
      <ex id="2" points="6" essay="yes" graded="yes" lastcorrect="3"/></testresults>)");
    Form->GetNavigationListURL = Server->Url(QStringLiteral("/t.xml"));
    Form->ReadNavigationList();
    TQVKProblemPanel &panel = *Form->Panel();
    EXPECT_TRUE(Form->TestList);
    EXPECT_EQ(panel.TimeSpent, 0);
    EXPECT_EQ(panel.TimeLimit, 900);
    EXPECT_EQ(Form->WarningLimit, 60);
    EXPECT_TRUE(panel.ShowTime);
    EXPECT_TRUE(Form->UsePlainText);
    EXPECT_TRUE(panel.PartialCredit);
    EXPECT_EQ(panel.Items[0]->ExerciseId, 41);
    EXPECT_EQ(panel.Items[0]->ChapterId, 3);
    EXPECT_TRUE(panel.Items[1]->Essay);
    // Handed in: review, with the summary counted from the list.
    EXPECT_TRUE(panel.ReviewMode);
    EXPECT_EQ(panel.HandedInText, "Handed in 3/1/2026");
    EXPECT_EQ(panel.ReviewSummary().TotalPoints, 10);
    EXPECT_DOUBLE_EQ(panel.ReviewSummary().EarnedPoints, 7);
}

TEST_F(SessionTest, GradingEssaysOpensAtTheFirstUngradedEssay)
{
    struct TCase
    {
        const char *Items;
        int Expected;
    } const cases[] = {
        {R"(<ex id="1"/><ex id="2" essay="1" graded="1"/>)", 0},
        {R"(<ex id="1"/><ex id="2" essay="1" graded="1"/><ex id="3" essay="1"/><ex id="4" essay="1"/>)", 2},
    };
    for (const TCase &c : cases) {
        Write(QStringLiteral("g.xml"), QByteArray("<testresults>") + c.Items + "</testresults>");
        Form->PendingItem = 99;
        Form->Panel()->GradeEssay = true;
        Form->GetNavigationListURL = Server->Url(QStringLiteral("/g.xml"));
        Form->ReadNavigationList();
        EXPECT_EQ(Form->PendingItem, c.Expected) << c.Items;
        EXPECT_FALSE(Form->Panel()->ReviewMode);
    }
}

TEST_F(SessionTest, HomeworkListReportsItemsByTheirIds)
{
    Write(QStringLiteral("h.xml"), R"(<homeworkresults noretries="yes"><ex id="12" inprogress="abc" chapterid="2"/>
        <ex id="13" inprogress="1" lastcorrect="0.25"/></homeworkresults>)");
    Form->GetNavigationListURL = Server->Url(QStringLiteral("/h.xml"));
    Form->ReadNavigationList();
    EXPECT_TRUE(Form->HomeworkList);
    EXPECT_TRUE(Form->Panel()->HomeworkMode);
    EXPECT_TRUE(Form->Panel()->NoRetries);
    const auto &items = Form->Panel()->Items;
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0]->ExerciseId, 12);
    EXPECT_EQ(items[0]->InProgress, 0);
    EXPECT_EQ(items[0]->ChapterId, 2);
    EXPECT_EQ(items[1]->InProgress, 1);
    EXPECT_DOUBLE_EQ(items[1]->LastCorrect, 0.25);
}

TEST_F(SessionTest, ListsThatAreNotNavigationListsRaise)
{
    struct TCase
    {
        QByteArray Body;
        QString Message; // empty: the parser's own message
    } const cases[] = {
        {"<assignment><ex id=\"1\"/></assignment>", "Navigation XML contains unknown root node <assignment>"},
        {"<nav:navigation xmlns:nav=\"urn:x\"/>", "Navigation XML contains unknown root node <nav:navigation>"},
        {"", "Navigation XML contains no root node"},
        {"  \n", "Navigation XML contains no root node"},
        {"<navigation><ex id=\"1\">", ""},
        {"Internal error", ""},
    };
    for (const auto &c : cases) {
        Write(QStringLiteral("bad.xml"), c.Body);
        Form->GetNavigationListURL = Server->Url(QStringLiteral("/bad.xml"));
        const QString message = MessageOf([&] { Form->ReadNavigationList(); });
        if (c.Message.isEmpty())
            EXPECT_NE(message, "<no exception>") << c.Body.toStdString();
        else
            EXPECT_EQ(message, c.Message) << c.Body.toStdString();
    }
    EXPECT_TRUE(TempFiles().isEmpty());
}

TEST_F(SessionTest, LargeAndDeepListsReadWithinTheLimits)
{
    QByteArray big = "<navigation>";
    for (int i = 0; i < 10000; ++i)
        big += "<ex id=\"" + QByteArray::number(i) + "\" points=\"" + (i % 2 ? "x" : "2") + "\"/>";
    big += "</navigation>";
    Write(QStringLiteral("big.xml"), big);
    Form->GetNavigationListURL = Server->Url(QStringLiteral("/big.xml"));
    Form->ReadNavigationList();
    ASSERT_EQ(Form->Panel()->GetItemCount(), 10000);
    EXPECT_EQ(Form->Panel()->Items[9999]->Ordinal, 9999);
    EXPECT_EQ(Form->Panel()->Items[9999]->Points, 1);
    EXPECT_EQ(Form->Panel()->Items[9998]->Points, 2);

    // Nested far beyond the XML layer's depth limit: an error, not a crash.
    QByteArray deep = "<navigation>";
    for (int i = 0; i < 20000; ++i)
        deep += "<g>";
    deep += "<ex id=\"1\"/>";
    for (int i = 0; i < 20000; ++i)
        deep += "</g>";
    deep += "</navigation>";
    Write(QStringLiteral("deep.xml"), deep);
    Form->GetNavigationListURL = Server->Url(QStringLiteral("/deep.xml"));
    const QString message = MessageOf([&] { Form->ReadNavigationList(); });
    if (message == "<no exception>") {
        EXPECT_EQ(Form->Panel()->GetItemCount(), 0); // the only "ex" is not a child of the root
    }
}

TEST_F(SessionTest, AListPastTheItemLimitIsCutWithAMessage)
{
    // Every kind of list keeps its first items, counted as "ex" elements,
    // and says that the rest is left out.
    Form->MaxNavigationItems = 3;
    for (const char *root : {"navigation", "testresults", "HomeworkResults"}) {
        QByteArray list = QByteArray("<") + root + "><other/>";
        for (int i = 1; i <= 5; ++i)
            list += "<ex id=\"" + QByteArray::number(i) + "\"/>";
        list += QByteArray("</") + root + ">";
        Write(QStringLiteral("cut.xml"), list);
        Form->GetNavigationListURL = Server->Url(QStringLiteral("/cut.xml"));
        TScriptedPresenter presenter;
        presenter.ExpectMessage();
        Form->ReadNavigationList();
        ASSERT_EQ(Form->Panel()->GetItemCount(), 3) << root;
        EXPECT_EQ(Form->Panel()->Items[2]->Id, 3) << root;
        EXPECT_EQ(presenter.Last(QStringLiteral("Message")).Text,
                  QStringLiteral("The navigation list keeps at most 3 items; the rest is left out."))
            << root;
    }
    // A list of exactly the limit is read whole, without a word.
    Write(QStringLiteral("full.xml"), "<navigation><ex id=\"1\"/><ex id=\"2\"/><ex id=\"3\"/></navigation>");
    Form->GetNavigationListURL = Server->Url(QStringLiteral("/full.xml"));
    TScriptedPresenter presenter;
    Form->ReadNavigationList();
    EXPECT_EQ(Form->Panel()->GetItemCount(), 3);
    EXPECT_EQ(presenter.Count(QStringLiteral("Message")), 0);
}

// ---- the addresses the server sees --------------------------------------------------

std::map<std::string, std::string> Params(const std::string &Target)
{
    std::map<std::string, std::string> found;
    const QUrlQuery query(QUrl(QString::fromStdString("http://h" + Target)));
    for (const auto &[name, value] : query.queryItems(QUrl::FullyDecoded))
        found[name.toStdString()] = value.toStdString();
    return found;
}

TEST_F(SessionTest, ServerParametersJoinEveryListAddress)
{
    struct TCase
    {
        const char *Path;
        const char *Params;
        const char *Expected; // path and query as sent
    } const cases[] = {
        {"/nav.xml", "", "/nav.xml"},
        {"/nav.xml", "sid=5&u=a", "/nav.xml?sid=5&u=a"},
        {"/nav.xml?c=1", "sid=5", "/nav.xml?c=1&sid=5"},
    };
    for (const auto &c : cases) {
        Form->ServerParams = QLatin1String(c.Params);
        Form->GetNavigationListURL = Server->Url(QLatin1String(c.Path));
        Form->ReadNavigationList();
        const std::string sent = c.Expected;
        EXPECT_EQ(Server->Requests().back().Path, sent.substr(0, sent.find('?')));
        std::map<std::string, std::string> expected = Params(c.Expected);
        EXPECT_EQ(Server->Requests().back().Params, expected) << c.Expected;
    }
}

TEST_F(SessionTest, ItemAddressesFollowTheListKind)
{
    Form->ServerParams = QStringLiteral("sid=5");
    Form->Cookies = QStringLiteral("session=abc");

    // A test asks for items by number, from 1.
    UseList(QStringLiteral("test.xml"));
    Form->ReadNavigationList();
    QString name;
    Form->GetItemFile(1, name);
    EXPECT_FALSE(name.isEmpty());
    QFile::remove(name);
    auto r = Server->Requests("/item").back();
    EXPECT_EQ(r.Params, (std::map<std::string, std::string>{{"list", "test.xml"}, {"sid", "5"}, {"item", "2"}}));

    // An exercise list by exercise id, with chapter and section only when
    // they are known.
    UseList(QStringLiteral("nav.xml"));
    Form->ReadNavigationList();
    // Exercise lists carry no chapter; a host may know it.
    Form->Panel()->Items[1]->ChapterId = 2;
    Form->GetItemFile(1, name);
    r = Server->Requests("/item").back();
    EXPECT_EQ(r.Param("exerciseId"), "8");
    EXPECT_EQ(r.Param("chapterId"), "2");
    EXPECT_EQ(r.Param("sId"), "4");
    EXPECT_EQ(Form->ItemExerciseId, 8);
    EXPECT_EQ(Form->ItemChapterId, 2);
    Form->GetItemFile(0, name);
    r = Server->Requests("/item").back();
    EXPECT_FALSE(r.Has("chapterId"));
    EXPECT_EQ(r.Param("sId"), "4");
    // Outside the list: no request.
    const std::size_t asked = Server->Requests("/item").size();
    QString none;
    Form->GetItemFile(3, none);
    Form->GetItemFile(-1, none);
    EXPECT_TRUE(none.isEmpty());
    EXPECT_EQ(Server->Requests("/item").size(), asked);

    // Saved answers: "item=" added as text after the server parameters.
    Form->GetReviewDataFile(2, name);
    r = Server->Requests("/results").back();
    EXPECT_EQ(r.Param("item"), "3");
    EXPECT_EQ(r.Param("sid"), "5");
    Form->GetResultsURL.clear();
    Form->GetReviewDataFile(2, name);
    EXPECT_TRUE(name.isEmpty());

    // No exercise address: nothing asked, the name stays.
    Form->GetExerciseURL.clear();
    name = QStringLiteral("kept");
    Form->GetItemFile(0, name);
    EXPECT_EQ(name, "kept");

    for (const auto &seen : Server->Requests())
        EXPECT_NE(seen.Cookie.find("session=abc"), std::string::npos) << seen.Path;
}

// ---- the start ------------------------------------------------------------------------------

TEST_F(SessionTest, TheListWinsOverASingleProblem)
{
    UseList(QStringLiteral("nav.xml"));
    Form->Source = Server->Url(QStringLiteral("/b.qvk"));
    Form->StartFromPropertyBag();
    EXPECT_TRUE(Form->Started);
    EXPECT_TRUE(Server->Requests("/b.qvk").empty());
    EXPECT_EQ(Server->Requests("/nav.xml").size(), 1u);
    ASSERT_NE(Form->Panel()->Problem(), nullptr);
    EXPECT_EQ(Form->Panel()->ItemIndex, 0);
    // Started: another property-bag load starts nothing.
    Form->StartFromPropertyBag();
    EXPECT_EQ(Server->Requests("/nav.xml").size(), 1u);
}

TEST_F(SessionTest, NothingToLoadStillStarts)
{
    Form->StartFromPropertyBag();
    EXPECT_TRUE(Form->Started);
    EXPECT_TRUE(Server->Requests().empty());
    EXPECT_FALSE(Form->Panel()->LoadErrorShown());
}

TEST_F(SessionTest, ASingleProblemLoadsWithItsSavedAnswers)
{
    Form->Source = Server->Url(QStringLiteral("/a.qvk"));
    Form->GetResultsURL = Server->Url(QStringLiteral("/results?list=homework.xml"));
    Form->Start();
    ASSERT_NE(Form->Panel()->Problem(), nullptr);
    EXPECT_FALSE(Form->Panel()->LoadErrorShown());
    EXPECT_EQ(Server->Requests("/results").size(), 1u);
    EXPECT_EQ(Server->Requests("/results")[0].Param("item"), "0");
    // The problem file stays while shown; nothing else does.
    EXPECT_EQ(TempFiles(), QStringList{QFileInfo(Form->ProblemFile).fileName()});
}

// Once the loaded page has put the keys on its first answer they stay
// there: the panel's activation after the load does not take them through
// the panel and back, which a screen reader would say twice. Nor does the
// page on its way to the answer, nor a journal between its first cell and
// the grid that holds it: the reader hears one focus, the answer's.
TEST_F(SessionTest, LoadPutsTheKeysOnTheFirstAnswerOnce)
{
    QFile::copy(Example(QStringLiteral("journal-entries.qvk")), Root.filePath(QStringLiteral("j.qvk")));
    const struct
    {
        const char *File;
        const char *Said; // the answer's name to a reader
    } cases[] = {{"/a.qvk", "Depreciation expense for each year"}, {"/j.qvk", "Account, Mar 1"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.File);
        Form = std::make_unique<TPlayerActiveForm>();
        Form->resize(900, 640);
        Form->show();
        Form->Source = Server->Url(QString::fromLatin1(c.File));
        // The window is up and active before the load, as the player opens it.
        Form->activateWindow();
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        TFocusHeard reader;
        ASSERT_TRUE(reader.Listening);
        std::vector<QPointer<QWidget>> took;
        const QMetaObject::Connection watch = QObject::connect(
            qApp, &QApplication::focusChanged, Form.get(), [&took](QWidget *, QWidget *Now) { took.emplace_back(Now); });
        Form->Start();
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        QObject::disconnect(watch);
        QWidget *answer = QApplication::focusWidget();
        ASSERT_TRUE(answer);
        EXPECT_TRUE(Form->Panel()->Form()->isAncestorOf(answer)) << answer->metaObject()->className();
        QAccessibleInterface *said = QAccessible::queryAccessibleInterface(answer);
        ASSERT_TRUE(said);
        EXPECT_EQ(said->text(QAccessible::Name), QString::fromLatin1(c.Said));
        const auto first = std::find(took.begin(), took.end(), answer);
        ASSERT_NE(first, took.end());
        EXPECT_EQ(std::count(took.begin(), took.end(), answer), 1);
        EXPECT_EQ(first + 1, took.end()) << "the keys left the answer after they reached it";
        for (const QPointer<QObject> &heard : reader.Objects)
            EXPECT_EQ(heard, answer) << "a focus was said on "
                                     << (heard ? heard->metaObject()->className() : "a deleted object") << " "
                                     << (heard ? heard->objectName().toStdString() : std::string());
        EXPECT_EQ(reader.Objects.size(), 1u);
    }
}

TEST_F(SessionTest, HostPropertiesSetBeforeTheStartPickTheFirstItem)
{
    UseList(QStringLiteral("test.xml"));
    Form->SetCurQuestion(3);
    EXPECT_EQ(Form->PendingItem, 2);
    Form->Start();
    EXPECT_EQ(Form->Panel()->ItemIndex, 2);
    EXPECT_EQ(Form->CurQuestion(), 3);
    EXPECT_EQ(Form->ExerciseId(), 3);
    EXPECT_EQ(Server->Requests("/item").back().Param("item"), "3");

    // An exercise list: the id, within the section.
    Form.reset();
    Form = std::make_unique<TPlayerActiveForm>();
    UseList(QStringLiteral("nav.xml"));
    Form->SetExerciseId(8);
    Form->SetSectionId(5);
    Form->Start();
    EXPECT_EQ(Form->Panel()->ItemIndex, 2);
    EXPECT_EQ(Form->ExerciseId(), 8);
    EXPECT_EQ(Form->SectionId(), 5);
    // After the start the id moves at once.
    Form->SetSectionId(-1);
    Form->SetExerciseId(7);
    EXPECT_EQ(Form->Panel()->ItemIndex, 0);
    EXPECT_EQ(Form->ExerciseDisplayName(), "Depreciation");
}

TEST_F(SessionTest, MovingBetweenItemsDownloadsEachItemsFiles)
{
    UseList(QStringLiteral("homework.xml"));
    Form->Start();
    ASSERT_TRUE(Form->HomeworkList);
    EXPECT_EQ(Form->Panel()->ItemIndex, 0);
    Form->SetCurQuestion(2);
    EXPECT_EQ(Form->Panel()->ItemIndex, 1);
    Form->NextExercise();
    EXPECT_EQ(Form->Panel()->ItemIndex, 2);
    Form->NextExercise(); // the last item: nowhere to go
    EXPECT_EQ(Form->Panel()->ItemIndex, 2);
    std::vector<std::string> items;
    for (const auto &r : Server->Requests("/item"))
        items.push_back(r.Param("item"));
    EXPECT_EQ(items, (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(Server->Requests("/results").size(), 3u);
}

// How a request fails, and how the test makes it fail.
struct TFailure
{
    const char *Name;
    std::function<void(TCourseServer &, QTemporaryDir &)> Arrange;
};

TEST_F(SessionTest, AListThatNeverComesEndsOnTheLoadErrorPage)
{
    const auto fail = [](TFault F) {
        return [F](TCourseServer &S, QTemporaryDir &) { S.Fail("/nav.xml", F, -1); };
    };
    const auto body = [](const char *Text) {
        return [Text](TCourseServer &, QTemporaryDir &R) {
            QFile f(R.filePath(QStringLiteral("nav.xml")));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(Text);
        };
    };
    const TFailure failures[] = {
        {"refused", [](TCourseServer &S, QTemporaryDir &) { S.Stop(); }},
        {"404", fail(TFault::NotFound)},
        {"500", fail(TFault::ServerError)},
        {"stall", fail(TFault::Stall)},
        {"truncated", fail(TFault::Truncated)},
        {"empty", fail(TFault::Empty)},
        {"not xml", body("<html><body>Sorry</body>")},
        {"other root", body("<list/>")},
    };
    for (const TFailure &f : failures) {
        SCOPED_TRACE(f.Name);
        Form = std::make_unique<TPlayerActiveForm>();
        Server = std::make_unique<TCourseServer>(Root.path());
        Write(QStringLiteral("nav.xml"), ExerciseList);
        f.Arrange(*Server, Root);
        UseList(QStringLiteral("nav.xml"));

        // A stalled reply is given up at the time-out, which the test's
        // clock reaches once the wait has begun.
        TManualWaitClock clock;
        QTimer pass;
        std::size_t advanced = 0;
        QObject::connect(&pass, &QTimer::timeout, [&] {
            // Only a request the server holds is waited out; any other ends
            // by itself.
            if (clock.PendingAlarms() > 0 && Server->Running() && Server->Stalled() > advanced) {
                ++advanced;
                clock.Advance(std::chrono::seconds(DownloadTimeout + 1));
            }
        });
        pass.start(1);

        TScriptedPresenter presenter;
        for (int i = 0; i < 3; ++i)
            presenter.Expect(TPlayerActiveForm::RetryKind, int(QMessageBox::Retry));
        presenter.Expect(TPlayerActiveForm::LoadFailedKind, int(QMessageBox::Ok));
        Form->StartFromPropertyBag();
        EXPECT_EQ(presenter.Last(TPlayerActiveForm::RetryKind).Text, TPlayerActiveForm::RetryText);
        EXPECT_EQ(presenter.Last(TPlayerActiveForm::LoadFailedKind).Text, TPlayerActiveForm::LoadFailedText);
        EXPECT_TRUE(Form->Started);
        EXPECT_TRUE(Form->LoadFailed);
        EXPECT_TRUE(Form->Panel()->LoadErrorShown());
        EXPECT_EQ(Form->Panel()->GetItemCount(), 0);
        if (Server->Running()) {
            EXPECT_EQ(Server->Requests("/nav.xml").size(), 3u);
        }
        Form.reset();
        EXPECT_TRUE(TempFiles().isEmpty()) << TempFiles().join(' ').toStdString();
    }
}

TEST_F(SessionTest, CancelOnTheFirstWarningShowsNoErrorBoxAndTryAgainStartsAgain)
{
    UseList(QStringLiteral("nav.xml"));
    Server->Fail("/nav.xml", TFault::ServerError);
    {
        TScriptedPresenter presenter;
        presenter.Expect(TPlayerActiveForm::RetryKind, int(QMessageBox::Cancel));
        Form->Start();
        EXPECT_EQ(presenter.Count(TPlayerActiveForm::LoadFailedKind), 0);
    }
    EXPECT_TRUE(Form->LoadFailed);
    EXPECT_TRUE(Form->Panel()->LoadErrorShown());
    EXPECT_EQ(Server->Requests("/nav.xml").size(), 1u);

    // Try Again: the list this time.
    Form->Reload();
    EXPECT_FALSE(Form->LoadFailed);
    EXPECT_EQ(Form->Panel()->GetItemCount(), 3);
    EXPECT_NE(Form->Panel()->Problem(), nullptr);
    EXPECT_FALSE(Form->Panel()->LoadErrorShown());
}

TEST_F(SessionTest, AnItemThatFailsIsShownAgainByTryAgain)
{
    for (const char *list : {"nav.xml", "test.xml", "homework.xml"}) {
        SCOPED_TRACE(list);
        Form = std::make_unique<TPlayerActiveForm>();
        UseList(QLatin1String(list));
        Server->Fail("/item", TFault::ServerError);
        Form->Start();
        EXPECT_FALSE(Form->LoadFailed);
        EXPECT_TRUE(Form->Panel()->LoadErrorShown());
        EXPECT_EQ(Form->Panel()->Problem(), nullptr);
        Form->Reload();
        EXPECT_FALSE(Form->Panel()->LoadErrorShown());
        EXPECT_NE(Form->Panel()->Problem(), nullptr);
        EXPECT_EQ(Form->Panel()->ItemIndex, 0);
        // The list was read once: Try Again shows the item, it does not start over.
        EXPECT_EQ(Server->Requests(std::string("/") + list).size(), 1u);
    }
}

TEST_F(SessionTest, SavedAnswersThatDoNotDownloadFailTheLoadUntilTryAgainFetchesThem)
{
    for (const char *list : {"test.xml", "homework.xml"}) {
        for (TFault fault : {TFault::ServerError, TFault::Truncated, TFault::NotFound}) {
            SCOPED_TRACE(std::string(list) + " fault " + std::to_string(int(fault)));
            Form = std::make_unique<TPlayerActiveForm>();
            const std::size_t itemsBefore = Server->Requests("/item").size();
            const std::size_t answersBefore = Server->Requests("/results").size();
            UseList(QLatin1String(list));
            Server->Fail("/results", fault);
            TScriptedPresenter presenter; // no message: the page says it
            Form->Start();
            EXPECT_TRUE(Form->Panel()->LoadErrorShown());
            EXPECT_EQ(Form->Panel()->Problem(), nullptr);
            EXPECT_EQ(Form->Panel()->ItemProblem(0), nullptr);
            Form->Reload();
            EXPECT_FALSE(Form->Panel()->LoadErrorShown());
            ASSERT_NE(Form->Panel()->Problem(), nullptr);
            EXPECT_EQ(Form->Panel()->ItemProblem(0), Form->Panel()->Problem());
            // Try Again fetched the item and its answers again.
            EXPECT_EQ(Server->Requests("/item").size() - itemsBefore, 2u);
            EXPECT_EQ(Server->Requests("/results").size() - answersBefore, 2u);
            EXPECT_TRUE(presenter.Shown.empty());
            Form.reset();
            EXPECT_TRUE(TempFiles().isEmpty()) << TempFiles().join(' ').toStdString();
        }
    }
}

TEST_F(SessionTest, SavedAnswersThatDoNotReadAreReportedAndDeleted)
{
    Write(QStringLiteral("broken.xml"), "<kvxreviewdata step=");
    Write(QStringLiteral("hw.xml"), R"(<HomeworkResults><ex id="1" file="a.qvk" answers="broken.xml"/></HomeworkResults>)");
    UseList(QStringLiteral("hw.xml"));
    TScriptedPresenter presenter;
    presenter.ExpectMessage();
    Form->Start();
    EXPECT_TRUE(presenter.Last(QStringLiteral("Message")).Text.startsWith(TQVKProblemPanelBase::ReviewDataErrorText));
    EXPECT_NE(Form->Panel()->Problem(), nullptr);
    // Only the homework item's package is kept.
    EXPECT_EQ(TempFiles().size(), 1);
}

// A negative time-out setting fails every download with a range error
// before a request leaves: the start reports it in its error box, and the
// file made for the problem does not stay behind. A time-out of 0 gives up
// at once (the wait's clock never moves), so nothing loads.
TEST_F(SessionTest, ABrokenTimeOutSettingFailsTheStartAndLeavesNoFile)
{
    const int saved = DownloadTimeout;
    for (const int timeout : {-1, 0}) {
        SCOPED_TRACE(timeout);
        DownloadTimeout = timeout;
        TManualWaitClock frozen;
        Form = std::make_unique<TPlayerActiveForm>();
        Form->Source = Server->Url(QStringLiteral("/a.qvk"));
        TScriptedPresenter presenter;
        if (timeout < 0)
            presenter.Expect(QStringLiteral("Exception"), int(QMessageBox::Ok));
        Form->StartFromPropertyBag();
        EXPECT_EQ(presenter.Count(QStringLiteral("Exception")), timeout < 0 ? 1 : 0);
        if (timeout < 0) {
            EXPECT_TRUE(Form->ProblemFile.isEmpty());
            EXPECT_TRUE(Server->Requests("/a.qvk").empty());
        } else {
            EXPECT_TRUE(Form->Panel()->LoadErrorShown());
        }
        Form.reset();
        EXPECT_TRUE(TempFiles().isEmpty()) << TempFiles().join(' ').toStdString();
    }
    DownloadTimeout = saved;
}

TEST_F(SessionTest, NoTemporaryFileOutlivesTheForm)
{
    UseList(QStringLiteral("nav.xml"));
    Form->Start();
    for (int i : {1, 2, 0, 2}) {
        Form->SelectItem(i);
        ASSERT_NE(Form->Panel()->Problem(), nullptr);
        // The item file shown replaces the one before it.
        EXPECT_EQ(TempFiles().size(), 1) << TempFiles().join(' ').toStdString();
    }
    Form->LoadGuidedSolution(Server->Url(QStringLiteral("/b.qvk")));
    Form.reset();
    EXPECT_TRUE(TempFiles().isEmpty()) << TempFiles().join(' ').toStdString();
}

// ---- lookups ----------------------------------------------------------------------------------

TEST_F(SessionTest, ItemLookups)
{
    UseList(QStringLiteral("nav.xml"));
    Form->ReadNavigationList();
    Form->Panel()->Items[1]->ChapterId = 2;
    struct TFind
    {
        int Id, Chapter, Section, Expected;
    } const finds[] = {
        {7, -1, -1, 0}, {8, -1, -1, 1}, {8, -1, 5, 2}, {8, 2, -1, 1}, {8, 3, -1, -1}, {8, 2, 5, -1},
        {8, -5, -7, 1}, {9, -1, -1, -1}, {7, 0, -1, -1},
    };
    for (const TFind &f : finds)
        EXPECT_EQ(Form->FindItem(f.Id, f.Chapter, f.Section), f.Expected) << f.Id << " " << f.Chapter << " " << f.Section;
    struct TObjective
    {
        int Id, Expected;
    } const objectives[] = {{-1, 0}, {1, 0}, {2, 1}, {3, 0}};
    for (const TObjective &o : objectives)
        EXPECT_EQ(Form->FindObjectiveItem(o.Id), o.Expected) << o.Id;
}

TEST_F(SessionTest, DisplayNameFallsBackFromTitleToAliasToId)
{
    UseList(QStringLiteral("nav.xml"));
    EXPECT_EQ(Form->ExerciseDisplayName(), "");
    Form->ReadNavigationList();
    const char *const expected[] = {"Depreciation", "ex-8", "8"};
    for (int i = 0; i < 3; ++i) {
        Form->Panel()->ItemIndex = i;
        EXPECT_EQ(Form->ExerciseDisplayName(), expected[i]);
    }
    Form->Panel()->ItemIndex = 3;
    EXPECT_EQ(Form->ExerciseDisplayName(), "");
    EXPECT_EQ(Form->SectionId(), -1);
    EXPECT_EQ(Form->ExerciseId(), -1);
}

// ---- the machine settings -----------------------------------------------------------------------

TEST(SessionSettings, DownloadTimeoutComesFromTheMachineSettings)
{
    struct TCase
    {
        const char *Name;
        const char *Ini; // null: no file
        int Expected;
    } const cases[] = {
        {"no file", nullptr, 60},
        {"no value", "[Software]\nCorvane\\Marlo\\players\\other=5\n", 60},
        {"not a number", "[Software]\nCorvane\\Marlo\\players\\timeout=abc\n", 60},
        {"a fraction", "[Software]\nCorvane\\Marlo\\players\\timeout=2.5\n", 60},
        {"thirty", "[Software]\nCorvane\\Marlo\\players\\timeout=30\n", 30},
        // Taken as written: the loader gives up at once on 0 and refuses a
        // negative value with a range error.
        {"zero", "[Software]\nCorvane\\Marlo\\players\\timeout=0\n", 0},
        {"negative", "[Software]\nCorvane\\Marlo\\players\\timeout=-5\n", -5},
    };
    for (const TCase &c : cases) {
        QTemporaryDir dir;
        QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, dir.path());
        if (c.Ini) {
            QDir(dir.path()).mkpath(QStringLiteral("LedgerlyX"));
            QFile f(dir.filePath(QStringLiteral("LedgerlyX/settings.ini")));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.Ini);
        }
        DownloadTimeout = 7;
        ReadDownloadTimeout();
        EXPECT_EQ(DownloadTimeout, c.Expected) << c.Name;
    }
    DownloadTimeout = DefaultDownloadTimeout;
}

} // namespace

// ---- the window around the session ------------------------------------------------------------

TEST_F(SessionTest, EnterGoesToThePanelOnlyWhenItsPageIsDoneOrFocused)
{
    // The host's page around the form, with a field of its own.
    QWidget page;
    auto *host = new QLineEdit(&page);
    host->setAccessibleName(QStringLiteral("Host field"));
    Form = std::make_unique<TPlayerActiveForm>(&page);
    Form->move(0, 40);
    Form->resize(900, 600);
    page.resize(900, 640);
    page.show();
    page.activateWindow();
    Form->Source = Server->Url(QStringLiteral("/a.qvk"));
    Form->StartFromPropertyBag();
    ASSERT_NE(Form->Panel()->Problem(), nullptr);
    QCoreApplication::processEvents(); // the posted activation

    ASSERT_FALSE(Form->Panel()->AllAnswered());
    host->setFocus();
    ASSERT_TRUE(host->hasFocus());
    EXPECT_FALSE(Form->DialogKey(Qt::Key_Return));
    EXPECT_FALSE(Form->DialogKey(Qt::Key_Escape));

    TScriptedPresenter presenter;
    Form->Panel()->Form()->setFocus();
    EXPECT_TRUE(Form->DialogKey(Qt::Key_Return));
    EXPECT_TRUE(Form->DialogKey(Qt::Key_Enter));
    EXPECT_FALSE(Form->DialogKey(Qt::Key_Tab));
    Form.reset();
}

TEST_F(SessionTest, TheServersHandInMessageShowsTheSummary)
{
    UseList(QStringLiteral("test.xml"));
    Form->Start();
    ASSERT_TRUE(Form->TestList);
    int submitted = 0;
    Form->Panel()->OnSubmitTest = [&submitted] { ++submitted; };
    QCoreApplication::postEvent(Form.get(), new QEvent(WM_QVK_HANDEDIN));
    EXPECT_EQ(submitted, 0); // posted, not sent
    QCoreApplication::processEvents();
    EXPECT_EQ(submitted, 1);
    EXPECT_TRUE(Form->Panel()->ReviewMode);
    EXPECT_NE(Form->Panel()->TestSummary(), nullptr);
}

TEST(SessionModule, FormatsStayUnitedStatesWhateverTheLocale)
{
    QTemporaryDir settings;
    QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, settings.path());
    const QLocale german(QLocale::German, QLocale::Germany);
    const auto check = [] {
        EXPECT_EQ(QLocale().toString(1234.5, 'f', 1), "1,234.5");
        EXPECT_EQ(FloatToStr(1234.5), "1234.5");
        EXPECT_EQ(ShortDateText(QDate(2026, 3, 7)), "3/7/2026");
    };
    // German at the start.
    QLocale::setDefault(german);
    StartSessionModule();
    check();
    EXPECT_EQ(DownloadTimeout, DefaultDownloadTimeout);
    // Changed to German while running, as the desktop announces it.
    QLocale::setDefault(german);
    QEvent change(QEvent::LocaleChange);
    QCoreApplication::sendEvent(qApp, &change);
    check();
}

TEST(SessionModule, HintsStayUpUntilTheMouseLeaves)
{
    StartSessionModule();
    ASSERT_NE(KVApplication(), nullptr);
    QWidget window;
    auto *button = new QPushButton(QStringLiteral("Check"), &window);
    button->setToolTip(QStringLiteral("Checks the answers"));
    window.resize(200, 100);
    window.show();
    QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), button->mapToGlobal(QPoint(5, 5)));
    QCoreApplication::sendEvent(button, &help);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), "Checks the answers");
    QToolTip::hideText();
}

// The student picks items on the panel's navigation bar by keys; the form
// downloads each one as the bar asks.
TEST_F(SessionTest, TheNavigationBarMovesThroughTheForm)
{
    for (const char *list : {"nav.xml", "homework.xml"}) {
        SCOPED_TRACE(list);
        Form = std::make_unique<TPlayerActiveForm>();
        Form->resize(900, 640);
        Form->show();
        UseList(QLatin1String(list));
        Form->StartFromPropertyBag();
        TFrmNavigation *bar = Form->Panel()->Navigation();
        ASSERT_NE(bar, nullptr);
        ASSERT_TRUE(bar->isVisible());
        ASSERT_EQ(bar->GetCount(), 3);
        // Leaving an unfinished homework item is confirmed.
        TScriptedPresenter presenter;
        presenter.Answer(TQVKProblemPanelBase::LeaveKind, QMessageBox::Yes);
        bar->Button(2)->setFocus();
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(bar->Button(2), &enter);
        EXPECT_EQ(Form->Panel()->ItemIndex, 2);
        EXPECT_EQ(Form->CurQuestion(), 3);
        ASSERT_NE(Form->Panel()->Problem(), nullptr);
        const auto asked = Server->Requests("/item").back();
        if (std::string(list) == "nav.xml") {
            EXPECT_EQ(asked.Param("exerciseId"), "8");
            EXPECT_EQ(asked.Param("sId"), "5");
        } else {
            EXPECT_EQ(asked.Param("item"), "3");
        }
        // Tab leaves the bar; a resize keeps the item.
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QApplication::sendEvent(bar->Button(2), &tab);
        Form->resize(700, 500);
        QCoreApplication::processEvents();
        EXPECT_EQ(Form->Panel()->ItemIndex, 2);
        Form.reset();
    }
    EXPECT_EQ(TempFiles(), QStringList());
}

namespace {

// Two fields (6 and 1), then a pause: the item the keys below leave
// unfinished.
const char *const PausingItem = R"(<?xml version="1.0"?>
<qvk version="1.0"><meta name="problemtype" value="exercise"/><objects>
<field name="x" rule="numeric" maxtries="3"><solution><expr>6</expr></solution></field>
<field name="y" rule="numeric" maxtries="3"><solution><expr>1</expr></solution></field></objects>
<windows><window name="w">
<step name="ask"><rvxml><document><text>Two times three: </text><control br="0">x</control>
<text>Now one: </text><control br="0">y</control></document></rvxml></step>
<step name="why" pause="1"><rvxml><document><text>Because.</text></document></rvxml></step>
<step name="end"><rvxml><document><text>Done.</text></document></rvxml></step>
</window></windows><layout type="full"><frame window="w"/></layout><controller>
<display step="ask"/><display step="why"/><display step="end"/></controller></qvk>)";

// The widget that takes the keys for the answer named Name, or null.
QWidget *AnswerWidget(TQVKProblem *Problem, const QString &Name)
{
    for (const auto &info : Problem->ObjectManager->ControlInfos)
        if (info->Object && info->Object->Name() == Name)
            return qobject_cast<QWidget *>(info->Control.data());
    return nullptr;
}

bool HasKeys(QWidget *W)
{
    QWidget *focus = QApplication::focusWidget();
    return W && focus && (focus == W || W->isAncestorOf(focus));
}

} // namespace

// A student who asks to leave an unfinished item and then stays (Yes, "Do
// you want to complete this exercise now?") is back on the item with the
// keys where it waits, not on the button that asked: an Enter there would
// ask again and again. Homework: the item is paused after a right answer,
// so Continue takes the keys; a test: an answer waits.
TEST_F(SessionTest, StayingOnAnUnfinishedItemGivesTheKeysBackToIt)
{
    using B = TQVKProblemPanel::TButton;
    Write(QStringLiteral("x.qvk"), PausingItem);
    Write(QStringLiteral("keys-homework.xml"), R"(<HomeworkResults>
  <ex id="1" file="x.qvk"/>
  <ex id="2" file="b.qvk"/>
</HomeworkResults>)");
    Write(QStringLiteral("keys-test.xml"), R"(<testresults>
  <ex id="1" points="2" file="x.qvk"/>
  <ex id="2" points="2" file="b.qvk"/>
</testresults>)");
    for (const bool test : {false, true}) {
        SCOPED_TRACE(test ? "test" : "homework");
        TKeyPresenter presenter;
        Form = std::make_unique<TPlayerActiveForm>();
        Form->resize(900, 640);
        Form->show();
        Form->activateWindow();
        UseList(test ? QStringLiteral("keys-test.xml") : QStringLiteral("keys-homework.xml"));
        Form->StartFromPropertyBag();
        Settle();
        TQVKProblemPanel *panel = Form->Panel();
        TQVKProblem *problem = panel->Problem();
        ASSERT_NE(problem, nullptr);
        QWidget *x = AnswerWidget(problem, QStringLiteral("x"));
        ASSERT_TRUE(HasKeys(x));
        Type(QStringLiteral("6"));
        QAbstractButton *leave = nullptr;
        QAbstractButton *waiting = nullptr;
        QString kind;
        if (test) {
            // One of two answers given: Next Question warns.
            leave = panel->Button(B::btnNextQuestion);
            kind = TQVKProblemPanelBase::LeaveTestKind;
        } else {
            Key(Qt::Key_Return); // on to the second field
            Type(QStringLiteral("1"));
            presenter.ExpectKey(QStringLiteral("Correct popup"), Qt::Key_Return);
            Key(Qt::Key_Return);
            ASSERT_EQ(problem->State, qvkPaused);
            waiting = panel->Button(B::btnContinue);
            ASSERT_TRUE(HasKeys(waiting));
            leave = panel->Navigation()->Button(1);
            kind = TQVKProblemPanelBase::LeaveKind;
        }
        ASSERT_TRUE(leave && leave->isVisible());
        // The student goes for the other item with the keys (a click gives
        // the button the focus as well); Yes is the default and stays.
        leave->setFocus();
        presenter.ExpectKey(kind, Qt::Key_Return);
        Key(leave == panel->Navigation()->Button(1) ? Qt::Key_Return : Qt::Key_Space);
        Settle();
        EXPECT_EQ(panel->ItemIndex, 0);
        ASSERT_EQ(panel->Problem(), problem);
        EXPECT_EQ(QApplication::activeWindow(), Form->window());
        if (test) {
            EXPECT_TRUE(HasKeys(x)) << "the keys stayed on the button that asked";
        } else {
            EXPECT_TRUE(HasKeys(waiting)) << "the keys stayed on the button that asked";
            // The next Enter does what the status line asks, and no warning
            // comes again (the presenter fails on one it was not told of).
            Key(Qt::Key_Return);
            EXPECT_EQ(problem->State, qvkComplete);
            EXPECT_EQ(panel->ItemIndex, 0);
        }
        Form.reset();
        Settle();
    }
}

TEST_F(SessionTest, AQuestionNumberBelowOneNamesTheFirstItem)
{
    // The page counts from 1; the smallest integer once overflowed.
    UseList(QStringLiteral("test.xml"));
    for (int value : {0, -1, std::numeric_limits<int>::min()}) {
        Form->SetCurQuestion(value);
        EXPECT_EQ(Form->PendingItem, 0) << value;
    }
    Form->Start();
    EXPECT_EQ(Form->Panel()->ItemIndex, 0);
    Form->SetCurQuestion(std::numeric_limits<int>::min());
    EXPECT_EQ(Form->Panel()->ItemIndex, 0);
}
