// The document's math-server client, end to end against a server on
// loopback: the expression engine's MATH and MEVAL reach the server through
// the problem with the problem's address and source.

#include "figures/FigureKinds.h"
#include "problem/ProblemKinds.h"
#include "figures/MathImage.h"
#include "problem/QVKProblem.h"
#include "problem/QVKVariable.h"

#include "support/HttpTestServer.h"
#include "expr/QVKExpression.h"
#include "expr/QVKValue.h"

#include <gtest/gtest.h>

TEST(ProblemMathClient, RequestsCarryTheProblemsServerAndSource)
{
    RegisterFigureObjectKinds();
    std::mutex mutex;
    std::string reply = "1.5*^6";
    THttpTestServer server([&](const httplib::Request &, httplib::Response &Out) {
        std::lock_guard<std::mutex> lock(mutex);
        Out.set_content(reply, "text/plain");
    });
    TQVKProblem problem;
    problem.MathServer = server.Url(QStringLiteral("/mathserver/MathServ"));
    problem.BookRef = QStringLiteral("Book");
    problem.SourceId = QStringLiteral("ch 1");
    EXPECT_EQ(problem.MathClientSource(), "Book: ch 1");

    TQVKExpression meval(&problem, QStringLiteral("MEVAL('2+2')"));
    TQVKValue value;
    meval.Evaluate(value);
    EXPECT_EQ(value.ToText(), "1.5*10^6");
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests().back().Target,
              "/mathserver/MathServ?expr=2%2B2&evaluate=yes&form=input&srcid=Book%3A%20ch%201");

    // One client for the document: the same text asked again is answered
    // from its cache; MATH asks without the evaluate flag.
    EXPECT_EQ(problem.RequestMathText(QStringLiteral("2+2"), true), "1.5*10^6");
    EXPECT_EQ(server.Requests().size(), 1u);
    {
        std::lock_guard<std::mutex> lock(mutex);
        reply = "x^2";
    }
    problem.BookRef.clear();
    TQVKExpression math(&problem, QStringLiteral("MATH('x*x')"));
    math.Evaluate(value);
    EXPECT_EQ(value.ToText(), "x^2");
    EXPECT_EQ(server.Requests().back().Target, "/mathserver/MathServ?expr=x%2Ax&form=input&srcid=ch%201");
}

TEST(ProblemMathClient, AFailedRequestIsAnErrorText)
{
    RegisterFigureObjectKinds();
    TQVKProblem problem;
    problem.MathServer = QStringLiteral("http://127.0.0.1:%1/mathserver/MathServ").arg(THttpTestServer::ClosedPort());
    const QString text = problem.RequestMathText(QStringLiteral("1+1"), false);
    EXPECT_EQ(text, "Error: Math Server did not return text.");
}

TEST(ProblemMathClient, MathVariablesAskTheServerAndRememberFailures)
{
    const TQVKObjectFactory previous = SetObjectFactory(QStringLiteral("var"), {});
    RegisterProblemObjectKinds();
    RegisterFigureObjectKinds();
    THttpTestServer server([&](const httplib::Request &, httplib::Response &Out) { Out.set_content("x^2 + 1", "text/plain"); });
    {
        TQVKProblem problem;
        problem.LoadFromStream(QByteArray("<qvk><objects><var name=\"m\" type=\"math\" usemma=\"1\"><constraint><incl>"
                                          "<expr>\"Expand[x]\"</expr></incl></constraint></var></objects></qvk>"));
        problem.MathServer = server.Url(QStringLiteral("/mathserver/MathServ"));
        problem.ObjectManager->EvaluateAll();
        auto *m = dynamic_cast<TQVKVariable *>(problem.FindObject(QStringLiteral("m")));
        ASSERT_TRUE(m);
        EXPECT_EQ(m->Value.ToText(), "x^2 + 1");
        EXPECT_FALSE(m->MathError);
        ASSERT_EQ(server.Requests().size(), 1u);
        EXPECT_EQ(server.Requests().back().Target, "/mathserver/MathServ?expr=Expand%5Bx%5D&form=input");

        // A server that cannot be reached: the error text, and the saved
        // state says so, so that the value is asked for again later.
        problem.MathServer = QStringLiteral("http://127.0.0.1:%1/mathserver/MathServ").arg(THttpTestServer::ClosedPort());
        problem.ObjectManager->EvaluateAll();
        EXPECT_TRUE(m->MathError);
        EXPECT_TRUE(m->Value.ToText().startsWith("Error: ")) << m->Value.ToText().toStdString();
        TXmlDocument doc;
        doc.SetDocumentElement(doc.CreateElement(QStringLiteral("r")));
        TXmlNode data = m->SaveResponse(doc.DocumentElement());
        EXPECT_EQ(data.Attribute(QStringLiteral("mmaerror")), "1");
    }
    SetObjectFactory(QStringLiteral("var"), previous);
}
