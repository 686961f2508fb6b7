// A course server that answers the request for an item's saved answers
// badly (a proxy's error page with status 200, an empty body, a reply cut
// short) must not cost the student the work it holds: the item either
// fails to load, or is shown without that work and posts nothing over it
// until the student works on it. The server here keeps what is posted for
// item 1 as item 1's saved answers, as a course server does.
#include "CourseSession.h"

#include "problem/QVKObjectManager.h"
#include "problem/QVKProblem.h"
#include "shell/QVKProblemPanel.h"
#include "support/KeyScript.h"
#include "support/ScriptedPresenter.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QWidget>

namespace {

// Two questions, a then b, and a closing step.
const QByteArray TwoSteps = QByteArrayLiteral(
    "<?xml version=\"1.0\"?>\n<qvk version=\"1.0\"><objects>"
    "<field name=\"a\" rule=\"numeric\"><solution><expr>6</expr></solution></field>"
    "<field name=\"b\" rule=\"numeric\"><solution><expr>20</expr></solution></field></objects>"
    "<windows><window name=\"w\">"
    "<step name=\"first\"><rvxml><document><text>Two times three: </text><control br=\"0\">a</control>"
    "</document></rvxml></step>"
    "<step name=\"second\"><rvxml><document><text>Four times five: </text><control br=\"0\">b</control>"
    "</document></rvxml></step>"
    "<step name=\"end\"><rvxml><document><text>Done.</text></document></rvxml></step>"
    "</window></windows><layout type=\"full\"><frame window=\"w\"/></layout><controller>"
    "<display step=\"first\"/><display step=\"second\"/><display step=\"end\"/></controller></qvk>");

// Item 1's work: on the second step, a = 11 and b = 5.
const QByteArray Saved = QByteArrayLiteral(
    "<kvxreviewdata version=\"1.0\" time=\"2026-12-01T10:00:00Z\" player=\"accounting_4.6.4.0\" "
    "state=\"waitinginput\" attempted=\"1\" step=\"second\" tries=\"0\">\n"
    "  <data name=\"a\" value=\"11\"/>\n  <data name=\"b\" value=\"5\"/>\n</kvxreviewdata>\n");

const char *const SavedHomework = R"(<HomeworkResults>
  <ex id="11" points="2" file="two.qvk" answers="saved.xml"/>
  <ex id="12" points="2" file="c.qvk"/>
</HomeworkResults>)";
const char *const SavedTest = R"(<testresults>
  <ex id="1" points="2" file="two.qvk" answers="saved.xml"/>
  <ex id="2" points="2" file="c.qvk"/>
</testresults>)";

const std::string ErrorPage = "<!DOCTYPE html>\n<html><head><title>Error</title></head>"
                              "<body><h1>Service Unavailable</h1><p>Please try again later.</p></body></html>";

class SavedAnswersGlitch : public CourseSession
{
protected:
    void SetUp() override
    {
        CourseSession::SetUp();
        Write(QStringLiteral("two.qvk"), TwoSteps);
        Write(QStringLiteral("saved.xml"), Saved);
        // What is posted for item 1 becomes its saved answers.
        const QString held = Root.filePath(QStringLiteral("saved.xml"));
        Server->OnRequest = [held](const TCourseServer::TRequest &R) {
            if (R.Path.size() >= 7 && R.Path.compare(R.Path.size() - 7, 7, "/submit") == 0 && R.Param("item") == "1") {
                QFile f(held);
                if (f.open(QIODevice::WriteOnly))
                    f.write(QByteArray::fromStdString(R.Param("data")));
            }
        };
    }

    // Item 1's work as the server holds it now.
    bool ServerHoldsItem1sWork() const
    {
        QFile f(Root.filePath(QStringLiteral("saved.xml")));
        const QByteArray held = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        return held.contains("value=\"11\"") && held.contains("value=\"5\"");
    }
    std::size_t PostsOfItem1() const
    {
        std::size_t n = 0;
        for (const auto &post : Posts())
            n += post.Param("item") == "1";
        return n;
    }
    QWidget *FieldA() const
    {
        for (const auto &info : Form->Panel()->Problem()->ObjectManager->ControlInfos)
            if (info->Object && info->Object->Name() == QLatin1String("a"))
                return qobject_cast<QWidget *>(info->Control.data());
        return nullptr;
    }
};

struct TGlitch
{
    const char *Name;
    std::string Reply;
    bool LoadFails; // else the item is shown without its work, with the message
};

const TGlitch Glitches[] = {
    {"an error page", ErrorPage, true},
    {"an empty body", "", false},
    {"a reply cut short", Saved.left(150).toStdString(), false},
    {"a broken page", "<html><body><h1>Service Unavailable<br></body></html>", false},
};

} // namespace

// Opened and left for the other item, or with the window closed on it, an
// item whose saved answers did not arrive posts nothing: the server still
// holds the student's work.
TEST_F(SavedAnswersGlitch, AnItemWithoutItsSavedAnswersPostsNothingOverThemWhenLeftOrClosed)
{
    for (const char *list : {SavedHomework, SavedTest}) {
        for (const TGlitch &g : Glitches) {
            for (const bool close : {false, true}) {
                SCOPED_TRACE(std::string(list).substr(0, 16) + g.Name + (close ? ", closed" : ", left"));
                const std::size_t before = PostsOfItem1();
                Write(QStringLiteral("saved.xml"), Saved);
                Server->Reply("/results", g.Reply);
                {
                    TScriptedPresenter presenter;
                    if (!g.LoadFails)
                        presenter.ExpectMessage();
                    Open(list, QStringLiteral("course=demo"), !g.LoadFails);
                    if (g.LoadFails) {
                        EXPECT_TRUE(Form->Panel()->LoadErrorShown());
                        EXPECT_EQ(Form->Panel()->Problem(), nullptr);
                    } else {
                        ASSERT_NE(Form->Panel()->Problem(), nullptr);
                        EXPECT_TRUE(presenter.Last(QStringLiteral("Message"))
                                        .Text.startsWith(TQVKProblemPanelBase::ReviewDataErrorText));
                        EXPECT_TRUE(Form->Panel()->Problem()->Log.join('\n').contains(
                            QStringLiteral("The saved answers could not be read: ")))
                            << Form->Panel()->Problem()->Log.join('\n').toStdString();
                    }
                    if (!close) {
                        Form->SelectItem(1);
                        ASSERT_EQ(Form->Panel()->ItemIndex, 1);
                    }
                    Form.reset();
                }
                EXPECT_EQ(PostsOfItem1() - before, 0u);
                EXPECT_TRUE(ServerHoldsItem1sWork());
            }
        }
    }
}

// Try Again after an error page fetches the answers anew; an item shown
// without its answers posts as ever once the student has typed in it; and
// with a good reply, or the server's document saying there are none,
// leaving posts as ever.
TEST_F(SavedAnswersGlitch, PostsGoOnceTheAnswersAreReadOrTheStudentWorks)
{
    for (const char *list : {SavedHomework, SavedTest}) {
        SCOPED_TRACE(std::string(list).substr(0, 16));
        const std::size_t before = PostsOfItem1();
        Write(QStringLiteral("saved.xml"), Saved);
        Server->Reply("/results", ErrorPage);
        Open(list, QStringLiteral("course=demo"), false);
        ASSERT_TRUE(Form->Panel()->LoadErrorShown());
        Form->Reload();
        ASSERT_NE(Form->Panel()->Problem(), nullptr);
        EXPECT_TRUE(Form->Panel()->Problem()->ReviewDataLoaded);
        Form->SelectItem(1);
        EXPECT_EQ(PostsOfItem1() - before, 1u);
        EXPECT_TRUE(ServerHoldsItem1sWork());
        Form.reset();

        Server->Reply("/results", Saved.left(150).toStdString());
        {
            TScriptedPresenter presenter;
            presenter.ExpectMessage();
            Open(list);
        }
        QWidget *a = FieldA();
        ASSERT_TRUE(a);
        a->setFocus();
        Type(QStringLiteral("7"));
        Form->SelectItem(1);
        EXPECT_EQ(PostsOfItem1() - before, 2u);
        EXPECT_FALSE(ServerHoldsItem1sWork());
        Form.reset();

        Write(QStringLiteral("saved.xml"), "<none/>");
        Open(list);
        EXPECT_FALSE(Form->Panel()->LoadErrorShown());
        Form->SelectItem(1);
        EXPECT_EQ(PostsOfItem1() - before, 3u);
        Form.reset();
    }
}
