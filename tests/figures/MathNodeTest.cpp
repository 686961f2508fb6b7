// MATH and MEVAL expressions evaluated against a math server on loopback,
// through a problem that answers the expression engine's math requests with
// a math client, as the problem document does.

#include "support/FakeProblem.h"
#include "support/HttpTestServer.h"

#include "expr/QVKExpression.h"
#include "figures/MathClient.h"

#include <gtest/gtest.h>

#include <mutex>

namespace {

class TMathProblem : public FakeProblem
{
public:
    TMathClient Client;
    QString RequestMathText(const QString &Expr, bool Evaluate) override
    {
        Client.SetEvaluate(Evaluate);
        return Client.RequestText(Expr);
    }
};

// Answers by path: "/ok" the text the test sets, "/html" a page, "/down" a
// server error with a plain-text body.
class TMathNodeServer
{
public:
    TMathNodeServer()
        : Server([this](const httplib::Request &In, httplib::Response &Out) {
              if (In.path == "/html") {
                  Out.set_content("<p>4</p>", "text/html");
              } else if (In.path == "/down") {
                  Out.status = 500;
                  Out.set_content("kernel died", "text/plain");
              } else {
                  std::lock_guard<std::mutex> Lock(m_Mutex);
                  Out.set_content(m_Answer, "text/plain");
              }
          })
    {
    }
    void Answer(const std::string &Text)
    {
        std::lock_guard<std::mutex> Lock(m_Mutex);
        m_Answer = Text;
    }
    THttpTestServer Server;

private:
    std::mutex m_Mutex;
    std::string m_Answer = "0";
};

QString Evaluate(TQVKExpression &Expression)
{
    TQVKValue Value;
    Expression.Evaluate(Value);
    return Value.ToText();
}

} // namespace

TEST(MathNodeOnServer, MathAndMevalAskTheServer)
{
    TMathNodeServer Math;
    TMathProblem Problem;
    Problem.Client.SetServerUrl(Math.Server.Url(QStringLiteral("/ok")));
    Problem.Client.SourceId = QStringLiteral("ch2");
    Problem.Set(QStringLiteral("k"), TQVKValue::FromData(3, QStringLiteral("3")));

    Math.Answer("1.5*^6 + x");
    TQVKExpression Meval(&Problem, QStringLiteral("MEVAL('Expand[(x-~k)^2]')"));
    EXPECT_EQ(Evaluate(Meval), QStringLiteral("1.5*10^6 + x"));
    EXPECT_EQ(Math.Server.Requests().back().Target, "/ok?expr=Expand%5B%28x-3%29%5E2%5D&evaluate=yes&form=input&srcid=ch2");

    Math.Answer("x^2 - 6*x + 9");
    TQVKExpression Plain(&Problem, QStringLiteral("MATH('Expand[(x-~k)^2]')"));
    EXPECT_EQ(Evaluate(Plain), QStringLiteral("x^2 - 6*x + 9"));
    EXPECT_EQ(Math.Server.Requests().back().Target, "/ok?expr=Expand%5B%28x-3%29%5E2%5D&form=input&srcid=ch2");

    // The node remembers its answer: the same text asks the server no more.
    const std::size_t Before = Math.Server.Requests().size();
    EXPECT_EQ(Evaluate(Plain), QStringLiteral("x^2 - 6*x + 9"));
    EXPECT_EQ(Math.Server.Requests().size(), Before);
}

// The reply's type alone decides: a page is no text, and a plain text is
// the answer even when the server sends it with an error status.
TEST(MathNodeOnServer, TheRepliesTypeDecidesWhatTheNodeGives)
{
    TMathNodeServer Math;
    const struct {
        const char *Path;
        const char *Expected;
    } Cases[] = {
        {"/html", "Error: Math Server did not return text."},
        {"/down", "kernel died"},
    };
    for (const auto &Case : Cases) {
        SCOPED_TRACE(Case.Path);
        TMathProblem Problem;
        Problem.Client.SetServerUrl(Math.Server.Url(QString::fromLatin1(Case.Path)));
        TQVKExpression Expression(&Problem, QStringLiteral("MEVAL('2+2')"));
        QString Text;
        EXPECT_NO_THROW(Text = Evaluate(Expression));
        EXPECT_EQ(Text, QLatin1String(Case.Expected));
    }
}
