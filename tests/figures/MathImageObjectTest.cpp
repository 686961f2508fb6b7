// The math image object: its element, and its control updated against a
// math server on loopback: the text path (HoldForm stripped, shown as an
// equation), the GIF path when the text does not parse or a picture is
// asked for, and the error text with its two log lines when no GIF comes.

#include "figures/FigureKinds.h"
#include "figures/MathImage.h"
#include "figures/MathImageControl.h"

#include "expr/QVKValue.h"
#include "problem/QVKObjectManager.h"
#include "problem/QVKProblem.h"
#include "support/HttpTestServer.h"
#include "support/WrittenXml.h"

#include <gtest/gtest.h>

#include <climits>
#include <mutex>

namespace {

const std::string TwoPixelGif("GIF89a\x02\x00\x01\x00\x80\x00\x00"
                              "\xFF\xFF\xFF\x00\x00\x00"
                              "\x2C\x00\x00\x00\x00\x02\x00\x01\x00\x00"
                              "\x02\x02\x44\x0A\x00\x3B",
                              34);

// Answers text queries ("?expr=" without "fontsize") with TextReply and
// image queries with ImageReply as a GIF, or with an HTML page when empty.
class TMathServer
{
public:
    TMathServer()
        : Server([this](const httplib::Request &In, httplib::Response &Out) {
              std::lock_guard<std::mutex> lock(m_Mutex);
              if (In.target.find("fontsize=") == std::string::npos)
                  Out.set_content(TextReply, "text/plain");
              else if (!ImageReply.empty())
                  Out.set_content(ImageReply, "image/gif");
              else
                  Out.set_content("<html/>", "text/html");
          })
    {
    }
    QString Url() const { return Server.Url(QStringLiteral("/mathserver/MathServ")); }
    std::vector<std::string> Targets() const
    {
        std::vector<std::string> targets;
        for (const auto &r : Server.Requests())
            targets.push_back(r.Target);
        return targets;
    }
    void Set(const std::string &Text, const std::string &Image)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        TextReply = Text;
        ImageReply = Image;
    }

    THttpTestServer Server;

private:
    std::mutex m_Mutex;
    std::string TextReply;
    std::string ImageReply;
};

class MathImageObject : public ::testing::Test
{
protected:
    MathImageObject() { RegisterFigureObjectKinds(); }

    TQVKProblem Problem;
    TMathServer Math;

    TQVKMathImage *Load(const QString &Attributes)
    {
        Problem.LoadFromStream((QStringLiteral("<qvk><objects><mathimage name=\"m\" ") + Attributes +
                                QStringLiteral("/></objects></qvk>"))
                                   .toUtf8());
        Problem.MathServer = Math.Url();
        return dynamic_cast<TQVKMathImage *>(Problem.FindObject(QStringLiteral("m")));
    }
    TMathImageControl *Update(TQVKMathImage *M)
    {
        auto *control = dynamic_cast<TMathImageControl *>(M->MakeControl(nullptr, QString(), QString()));
        int baseline = 0;
        M->UpdateControl(nullptr, control, baseline);
        return control;
    }
};

} // namespace

TEST_F(MathImageObject, ElementReadAndWrittenInItsOrder)
{
    TQVKMathImage *m = Load(QStringLiteral("expr=\"x^2\" forceimage=\"yes\" plotheight=\"300\" plotwidth=\"0\""
                                           " offset=\"-4\" eval=\"1\" plot=\"true\" points=\"2\""));
    ASSERT_TRUE(m);
    EXPECT_TRUE(m->IsOutputObject());
    EXPECT_EQ(Written(m), "<mathimage points=\"2\" eval=\"1\" plot=\"1\" offset=\"-4\" plotheight=\"300\""
                          " forceimage=\"1\" expr=\"x^2\"/>");
    m = Load(QString());
    EXPECT_EQ(Written(m), "<mathimage expr=\"\"/>");
    // The empty property is the expression.
    m->Expr = QStringLiteral("a+b");
    TQVKValue v;
    m->GetProperty(QString(), v);
    EXPECT_EQ(v.ToText(), "a+b");
    EXPECT_THROW(m->GetProperty(QStringLiteral("x"), v), Exception);
}

TEST_F(MathImageObject, TextReplyIsShownAsAnEquationWithoutHoldForm)
{
    Math.Set("HoldForm[a]*HoldForm[b]", TwoPixelGif);
    TMathImageControl *control = Update(Load(QStringLiteral("expr=\"a*b\"")));
    ASSERT_TRUE(control);
    EXPECT_EQ(control->Image(), nullptr);
    EXPECT_FALSE(control->EqError());
    EXPECT_EQ(control->GetText(), Problem.MathTextToExprText(QStringLiteral("(a)*(b)")));
    // As wide and tall as its text, though no page holds it yet (a control
    // of a later step is filled before it is placed).
    EXPECT_EQ(control->size(), control->GetContentSize());
    ASSERT_EQ(Math.Targets().size(), 1u);
    EXPECT_EQ(Math.Targets()[0], "/mathserver/MathServ?expr=HoldForm%5Ba%2Ab%5D&form=input");
    EXPECT_FALSE(control->isEnabled());

    // A wrapper the reply never closes is cut off with the rest of the text.
    Math.Set("a*HoldForm[b]HoldForm[c", TwoPixelGif);
    control = Update(Load(QStringLiteral("expr=\"a*b*c\"")));
    EXPECT_EQ(control->Image(), nullptr);
    EXPECT_EQ(control->GetText(), Problem.MathTextToExprText(QStringLiteral("a*(b)")));

    // With "eval" the expression goes as it is, with the evaluate flag.
    Math.Set("x^2", TwoPixelGif);
    control = Update(Load(QStringLiteral("expr=\"x*x\" eval=\"1\"")));
    EXPECT_EQ(Problem.MathTextToExprText(QStringLiteral("x^2")), "x@SUP{2}");
    EXPECT_EQ(control->GetText(), "x@Sup{2}"); // as the equation writes it back
    EXPECT_EQ(Math.Targets().back(), "/mathserver/MathServ?expr=x%2Ax&evaluate=yes&form=input");
}

TEST_F(MathImageObject, ThePictureIsAskedForWhenTheTextDoesNotParseOrAPictureIsWanted)
{
    Math.Set("@DIV{", TwoPixelGif);
    TMathImageControl *control = Update(Load(QStringLiteral("expr=\"q\" offset=\"5\"")));
    ASSERT_NE(control->Image(), nullptr);
    EXPECT_EQ(control->size(), QSize(2, 1));
    int descent = 0;
    EXPECT_TRUE(control->GetBaselineDescent(descent));
    EXPECT_EQ(descent, -5);
    control->Offset = INT_MIN;
    EXPECT_FALSE(control->GetBaselineDescent(descent));

    // "plot" and "forceimage" never ask for text.
    for (const char *attributes : {"plot=\"1\" plotwidth=\"300\"", "forceimage=\"1\""}) {
        const std::size_t before = Math.Targets().size();
        control = Update(Load(QStringLiteral("expr=\"q\" ") + QLatin1String(attributes)));
        EXPECT_NE(control->Image(), nullptr) << attributes;
        ASSERT_EQ(Math.Targets().size(), before + 1) << attributes;
        EXPECT_NE(Math.Targets().back().find("fontsize=14"), std::string::npos) << Math.Targets().back();
    }
    EXPECT_EQ(Math.Targets().back(), "/mathserver/MathServ?expr=q&fontsize=14&ivar=no");
}

TEST_F(MathImageObject, NoPictureShowsTheErrorAndLogsTheExpression)
{
    Math.Set("@DIV{", std::string());
    TQVKMathImage *m = Load(QStringLiteral("expr=\"q+1\""));
    Problem.Log.clear();
    TMathImageControl *control = Update(m);
    EXPECT_EQ(control->Image(), nullptr);
    EXPECT_EQ(control->GetText(), "!!Error getting image from MathServer");
    EXPECT_EQ(control->size(), control->GetContentSize());
    EXPECT_FALSE(control->EqDocument()->InterpretFunctions());
    ASSERT_EQ(Problem.Log.size(), 2);
    EXPECT_TRUE(Problem.Log[0].endsWith("\tMathImage m received an error sending the following syntax:"))
        << Problem.Log[0].toStdString();
    EXPECT_TRUE(Problem.Log[1].endsWith("\tq+1")) << Problem.Log[1].toStdString();
}
