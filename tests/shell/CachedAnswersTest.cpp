// The player behind a caching proxy: what the student's work changes on the
// course server (the saved answers, the navigation list) is asked of the
// server itself every time, so that an item never opens with answers older
// than the student's last post, which its next post would write over the
// newer work.
#include "CourseSession.h"

#include "answers/controls/QVKInputFieldControls.h"
#include "support/CachingProxy.h"
#include "support/PagePieces.h"

#include <QFile>

#include <memory>
#include <mutex>
#include <string>

namespace {

class CachedAnswers : public CourseSession
{
protected:
    // A new form on the homework list, every request through Proxy, started.
    void OpenThrough(TCachingProxy &Proxy)
    {
        Form = std::make_unique<TPlayerActiveForm>();
        Form->resize(900, 640);
        Form->show();
        Form->GetNavigationListURL = Proxy.Url(QStringLiteral("/hw.xml"));
        Form->GetExerciseURL = Proxy.Url(QStringLiteral("/item?list=hw.xml"));
        Form->GetResultsURL = Proxy.Url(QStringLiteral("/results?list=hw.xml"));
        Form->SubmitURL = Proxy.Url(QStringLiteral("/submit"));
        Form->ServerParams = QStringLiteral("course=demo");
        Form->Start();
        ASSERT_NE(Form->Panel()->Problem(), nullptr);
    }
    TQVKEqEditorField *Field(const char *Name)
    {
        return dynamic_cast<TQVKEqEditorField *>(AnswerControl(*Form->Panel()->Problem(), QLatin1String(Name)));
    }
};

} // namespace

TEST_F(CachedAnswers, ASecondSessionOpensWithTheAnswersTheFirstPosted)
{
    Write(QStringLiteral("two.qvk"), TwoFieldItem(11, 22));
    Write(QStringLiteral("hw.xml"), R"(<HomeworkResults><ex id="1" points="2" file="two.qvk" answers="saved.xml"/></HomeworkResults>)");
    // The course server keeps each post's saved answers as the item's.
    const QString saved = Root.filePath(QStringLiteral("saved.xml"));
    std::mutex keeping;
    Server->OnRequest = [&](const TCourseServer::TRequest &Request) {
        if (Request.Method != "POST" || !Request.Has("data"))
            return;
        std::lock_guard<std::mutex> lock(keeping);
        QFile file(saved);
        if (file.open(QIODevice::WriteOnly))
            file.write(QByteArray::fromStdString(Request.Param("data")));
    };
    TCachingProxy proxy(Server->Port);

    // Session 1: the item opens empty, the student answers 11 and leaves.
    ASSERT_NO_FATAL_FAILURE(OpenThrough(proxy));
    ASSERT_TRUE(Field("x"));
    EXPECT_TRUE(Field("x")->GetText().isEmpty());
    Field("x")->TypeText(QStringLiteral("11"));
    Form.reset();
    ASSERT_TRUE(QFile::exists(saved));

    // Session 2, through the same proxy: the answer is there, and nothing
    // the proxy kept stood in for the server's saved answers.
    ASSERT_NO_FATAL_FAILURE(OpenThrough(proxy));
    ASSERT_TRUE(Field("x"));
    EXPECT_EQ(Field("x")->GetText(), QStringLiteral("11"));
    EXPECT_EQ(Server->Requests("/results").size(), 2u);
    EXPECT_EQ(Server->Requests("/hw.xml").size(), 2u);
    Form.reset();
    // Nor did leaving the item again post it as untouched.
    ASSERT_FALSE(Posts().empty());
    EXPECT_EQ(Posts().back().Param("state"), "1");
    EXPECT_NE(Posts().back().Param("data").find("11"), std::string::npos);
}
