#pragma once
// A course session for the posting and time-keeping tests: a course server
// on loopback serving three items made of the examples, a session clock the
// test moves, and the form set up for one of the three list kinds with its
// records posted to "/submit".

#include "shell/LedgerlyStartup.h"
#include "shell/PlayerActiveForm.h"
#include "support/CourseServer.h"
#include "support/ManualSessionClock.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

class CourseSession : public ::testing::Test
{
protected:
    using TFault = TCourseServer::TFault;

    static void SetUpTestSuite() { StartLedgerly(); }

    void SetUp() override
    {
        ASSERT_TRUE(Root.isValid());
        const QString examples = QStringLiteral(LEDGERLY_TEST_DATA "/../examples/");
        QFile::copy(examples + QStringLiteral("depreciation.qvk"), Root.filePath(QStringLiteral("a.qvk")));
        QFile::copy(examples + QStringLiteral("interest.qvk"), Root.filePath(QStringLiteral("b.qvk")));
        QFile::copy(examples + QStringLiteral("inventory.qvk"), Root.filePath(QStringLiteral("c.qvk")));
        QFile::copy(examples + QStringLiteral("socratic-cogs.qvk"), Root.filePath(QStringLiteral("s.qvk")));
        Server = std::make_unique<TCourseServer>(Root.path());
    }

    void TearDown() override
    {
        Form.reset();
        Server.reset();
    }

    void Write(const QString &Name, const QByteArray &Text)
    {
        QFile f(Root.filePath(Name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Text);
    }

    // A new form on the list List (written to "list.xml"), started; the
    // host's results are collected in Posted. Its first item is shown
    // unless Shown is false (a load that fails).
    void Open(const QByteArray &List, const QString &ServerParams = QStringLiteral("course=demo"), bool Shown = true)
    {
        Write(QStringLiteral("list.xml"), List);
        Form = std::make_unique<TPlayerActiveForm>();
        Form->resize(900, 640);
        Form->show();
        Form->GetNavigationListURL = Server->Url(QStringLiteral("/list.xml"));
        Form->GetExerciseURL = Server->Url(QStringLiteral("/item?list=list.xml"));
        Form->GetResultsURL = Server->Url(QStringLiteral("/results?list=list.xml"));
        Form->SubmitURL = Server->Url(QStringLiteral("/submit"));
        Form->ServerParams = ServerParams;
        Form->Cookies = QStringLiteral("student=demo");
        if (!MathServer.isEmpty())
            Form->Panel()->SetMathServer(MathServer);
        Form->OnResultsPosted = [this](const QString &Time, const QString &Result) {
            Posted.emplace_back(Time, Result);
        };
        Form->Start();
        if (Shown) {
            ASSERT_NE(Form->Panel()->Problem(), nullptr);
        }
    }

    std::vector<TCourseServer::TRequest> Posts() const { return Server->Requests("/submit"); }

    // Declared first: the form's ticker goes before the clock.
    TManualSessionClock Clock;
    QTemporaryDir Root;
    std::unique_ptr<TCourseServer> Server;
    std::unique_ptr<TPlayerActiveForm> Form;
    std::vector<std::pair<QString, QString>> Posted;
    // The math server's address the next Open gives the page (the course
    // page's "MathServer"); empty: the built-in one.
    QString MathServer;
};

// An item of two numeric fields, x and y (a point each), whose right
// answers are X and Y, asked in one step.
inline QByteArray TwoFieldItem(int X, int Y)
{
    return QStringLiteral("<?xml version=\"1.0\"?>\n<qvk version=\"1.0\"><objects>"
                          "<field name=\"x\" rule=\"numeric\"><solution><expr>%1</expr></solution></field>"
                          "<field name=\"y\" rule=\"numeric\"><solution><expr>%2</expr></solution></field>"
                          "</objects><windows><window name=\"w\"><step name=\"ask\"><rvxml><document>"
                          "<text>First: </text><control br=\"0\">x</control>"
                          "<text>Second: </text><control br=\"0\">y</control>"
                          "</document></rvxml></step></window></windows>"
                          "<layout type=\"full\"><frame window=\"w\"/></layout>"
                          "<controller><display step=\"ask\"/></controller></qvk>")
        .arg(X)
        .arg(Y)
        .toUtf8();
}

inline const char *const TestList = R"(<testresults>
  <ex id="1" points="2" file="a.qvk"/>
  <ex id="2" points="4" file="b.qvk"/>
  <ex id="3" points="2" file="c.qvk"/>
</testresults>)";
inline const char *const HomeworkList = R"(<HomeworkResults>
  <ex id="11" points="3" file="a.qvk"/>
  <ex id="12" file="b.qvk"/>
</HomeworkResults>)";
inline const char *const ExerciseList = R"(<navigation>
  <ex id="7" sectionid="4" file="a.qvk"/>
  <ex id="9" file="s.qvk"/>
</navigation>)";
