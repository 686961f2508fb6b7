#include "ProblemTestKinds.h"

#include "problem/QVKStep.h"
#include "platform/xml/XmlPrettyWriter.h"
#include "support/MessageOf.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

std::string Text(const QByteArray &Bytes) { return Bytes.toStdString(); }

std::unique_ptr<TXmlDocument> ParseXml(const char *Xml)
{
    TXmlParser parser;
    return parser.Parse(QByteArray(Xml));
}

// The written time is checked for its form and then fixed, so the rest
// compares byte for byte.
std::string FixTime(const QByteArray &Bytes)
{
    QString text = QString::fromUtf8(Bytes);
    static const QRegularExpression time(QStringLiteral(" time=\"\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ\""));
    EXPECT_TRUE(time.match(text).hasMatch()) << text.toStdString();
    text.replace(time, QStringLiteral(" time=\"T\""));
    return text.toStdString();
}

class TSubjectScope
{
public:
    explicit TSubjectScope(TQVKSubject S) : m_Old(TQVKProblem::Subject) { TQVKProblem::Subject = S; }
    ~TSubjectScope() { TQVKProblem::Subject = m_Old; }

private:
    TQVKSubject m_Old;
};

// A problem of two steps and two objects, in play on its second step.
class ReviewState : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Format = TXMLFormat::ReviewFormat();
        Load(Problem);
        Problem.ReviewFormatter = &Format;
        Problem.CurrentStep = Problem.FindStep("b");
        Problem.State = qvkWaitingInput;
        Problem.Tries = 2;
        Problem.Attempted = true;
        VarOf(Problem, "v1")->Value = "x<1 & \"y\"";
        VarOf(Problem, "v2")->Value = QString();
    }

    static void Load(TQVKProblem &P, const QString &RootAttributes = QString())
    {
        LoadText(P, QStringLiteral("<qvk%1><objects><var name=\"v1\"/><var name=\"v2\"/></objects>"
                                   "<windows><window name=\"w\"><step name=\"a\"/><step name=\"b\"/></window></windows>"
                                   "<controller><display step=\"a\"/><display step=\"b\"/></controller></qvk>")
                        .arg(RootAttributes));
    }

    TTestKinds Kinds;
    TXMLFormat Format;
    TQVKProblem Problem;
};

} // namespace

TEST(XmlPrettyWriter, GoldenNineLines)
{
    TXmlDocument doc;
    TXmlNode root = doc.CreateElement("kvxreviewdata");
    doc.SetDocumentElement(root);
    root.AppendElement("data").AppendElement("x");
    root.AppendElement("data").AppendElement("x");
    TXMLFormat format = TXMLFormat::ReviewFormat();
    EXPECT_EQ(Text(format.WriteDocument(doc)), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                                               "<kvxreviewdata>\r\n"
                                               "  <data>\r\n"
                                               "<x/>\r\n"
                                               "  </data>\r\n"
                                               "  <data>\r\n"
                                               "<x/>\r\n"
                                               "  </data>\r\n"
                                               "</kvxreviewdata>");
}

TEST(XmlPrettyWriter, TextCaseAttributesAndDeclaration)
{
    TXMLFormat format = TXMLFormat::ReviewFormat();
    // Text stands where it is and cancels pending breaks; rules ignore the
    // letter case; an element without a rule gets no breaks; line feeds in
    // text become CR LF; attributes are escaped by the DOM's rules.
    auto doc = ParseXml("<?xml version=\"1.0\" standalone=\"yes\"?>"
                        "<KvxReviewData a=\"1&lt;2 &amp; &quot;q&quot;\" b=\"&#10;\"><DATA>t</DATA><y>one\ntwo &amp; <z/></y>"
                        "<!--c--><data/></KvxReviewData>");
    EXPECT_EQ(Text(format.WriteDocument(*doc)),
              "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
              "<KvxReviewData a=\"1&lt;2 &amp; &quot;q&quot;\" b=\"&#10;\">\r\n"
              "  <DATA>\r\n"
              "t\r\n"
              "  </DATA>\r\n"
              "<y>one\r\ntwo &amp; <z/></y><!--c-->\r\n"
              "  <data/>\r\n"
              "</KvxReviewData>");

    const TXMLFormatRule *rule = format.FindRule("DaTa");
    ASSERT_TRUE(rule);
    EXPECT_EQ(rule->TagName, "data");
    EXPECT_EQ(format.FindRule("DaTa"), rule);
    EXPECT_EQ(format.FindRule("x"), nullptr);
    EXPECT_EQ(rule->DisplayName(), "data");
    EXPECT_EQ(TXMLFormatRule().DisplayName(), "TXMLFormatRule");
}

TEST(XmlPrettyWriter, IndentationStopsAt255AndNeedsARuleAtEveryLevel)
{
    TXMLFormat format;
    format.Indent = 100;
    TXMLFormatRule &rule = format.AddRule();
    rule.TagName = "e";
    rule.IndentContents = true;
    rule.LineBreakBeforeStart = 1;
    auto doc = ParseXml("<e><e><e><e/></e><f><e/></f></e></e>");
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    format.WriteDocument(buffer, *doc);
    const std::string spaces200(200, ' '), spaces255(255, ' ');
    // The declaration's line feed does not count: the root's break before
    // it makes an empty line.
    EXPECT_EQ(Text(buffer.data()), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                                   "\r\n<e>\r\n" +
                                       std::string(100, ' ') + "<e>\r\n" + spaces200 + "<e>\r\n" + spaces255 +
                                       "<e/></e><f>\r\n<e/></f></e></e>");
}

TEST_F(ReviewState, WrittenByteForByte)
{
    Problem.PlayerVersion = "5.2";
    Problem.SourceId = "src 1";
    Problem.SetSICommaFormatting(true);
    EXPECT_EQ(FixTime(Problem.SaveReviewData()),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
              "<kvxreviewdata version=\"1.0\" time=\"T\" player=\"accounting_5.2\" usesi=\"1\" state=\"waitinginput\" "
              "attempted=\"1\" step=\"b\" tries=\"2\" srcid=\"src 1\">\r\n"
              "<response v=\"x&lt;1 &amp; &quot;y&quot;\" name=\"v1\"/><response v=\"\" name=\"v2\"/>\r\n"
              "</kvxreviewdata>");

    // Complete: the step is "$$$" and no tries; not attempted: no flag.
    Problem.SetSICommaFormatting(false);
    Problem.PlayerVersion.clear();
    Problem.SourceId.clear();
    Problem.State = qvkComplete;
    Problem.Attempted = false;
    EXPECT_EQ(FixTime(Problem.SaveReviewData()),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
              "<kvxreviewdata version=\"1.0\" time=\"T\" state=\"complete\" step=\"$$$\">\r\n"
              "<response v=\"x&lt;1 &amp; &quot;y&quot;\" name=\"v1\"/><response v=\"\" name=\"v2\"/>\r\n"
              "</kvxreviewdata>");

    // Test mode keeps the play state to itself; without a step none is named.
    Problem.TestMode = true;
    const std::string test = FixTime(Problem.SaveReviewData());
    EXPECT_NE(test.find("<kvxreviewdata version=\"1.0\" time=\"T\">\r\n"), std::string::npos) << test;
    Problem.TestMode = false;
    Problem.CurrentStep = nullptr;
    Problem.State = qvkPaused;
    const std::string paused = FixTime(Problem.SaveReviewData());
    EXPECT_NE(paused.find("<kvxreviewdata version=\"1.0\" time=\"T\" state=\"paused\">\r\n"), std::string::npos) << paused;

    // Without a formatter the DOM writes it.
    Problem.ReviewFormatter = nullptr;
    QString text;
    Problem.SaveReviewDataToString(text);
    EXPECT_TRUE(text.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<kvxreviewdata version=\"1.0\" time=\""))
        << text.toStdString();
    EXPECT_TRUE(text.contains("state=\"paused\"><response")) << text.toStdString();
}

TEST_F(ReviewState, ReadBackIntoTheSameState)
{
    const QByteArray waiting = Problem.SaveReviewData();
    Problem.State = qvkComplete;
    const QByteArray complete = Problem.SaveReviewData();

    TQVKProblem copy;
    Load(copy);
    copy.LoadReviewDataFromStream(waiting);
    EXPECT_TRUE(copy.ReviewDataLoaded);
    EXPECT_EQ(copy.SavedStep, "b");
    EXPECT_EQ(copy.SavedState, qvkWaitingInput);
    EXPECT_EQ(copy.SavedTries, 2);
    EXPECT_TRUE(copy.Attempted);
    EXPECT_EQ(VarOf(copy, "v1")->Value, "x<1 & \"y\"");
    EXPECT_EQ(VarOf(copy, "v2")->Value, "");
    // Written again, the state reads the same.
    copy.CurrentStep = copy.FindStep(copy.SavedStep);
    copy.State = copy.SavedState;
    copy.Tries = copy.SavedTries;
    copy.ReviewFormatter = &Format;
    EXPECT_EQ(FixTime(copy.SaveReviewData()), FixTime(waiting));

    copy.LoadReviewDataFromStream(complete);
    EXPECT_EQ(copy.SavedStep, "$$$");
    EXPECT_EQ(copy.SavedState, qvkComplete);
    EXPECT_EQ(copy.SavedTries, 0);

    // Unreadable values fall back to their defaults.
    copy.LoadReviewDataFromStream("<KVXREVIEWDATA state=\"done\" tries=\"many\" attempted=\"maybe\"/>");
    EXPECT_TRUE(copy.ReviewDataLoaded);
    EXPECT_EQ(copy.SavedState, qvkNotStarted);
    EXPECT_EQ(copy.SavedTries, 0);
    EXPECT_FALSE(copy.Attempted);
    EXPECT_EQ(copy.SavedStep, "");
}

// The text the shell posts is plain ASCII: every other character of a value
// is a character reference (an emoji one reference to its code point), so
// a byte-wise URL encoding keeps it, and it reads back as what was saved.
TEST_F(ReviewState, ThePostedTextIsAsciiAndReadsBackWhole)
{
    const QString value = QString::fromUtf8("5 \xE2\x82\xAC \xF0\x9F\x98\x80 caf\xC3\xA9 <&>");
    VarOf(Problem, "v1")->Value = value;
    for (TXMLFormat *formatter : {&Format, static_cast<TXMLFormat *>(nullptr)}) {
        SCOPED_TRACE(formatter ? "formatted" : "the DOM's writer");
        Problem.ReviewFormatter = formatter;
        QString text;
        Problem.SaveReviewDataToString(text);
        for (QChar c : text)
            ASSERT_LT(c.unicode(), 0x80) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("5 &#8364; &#128512; caf&#233; &lt;&amp;&gt;"))) << text.toStdString();
        TQVKProblem copy;
        Load(copy);
        copy.LoadReviewDataFromStream(text.toLatin1());
        ASSERT_TRUE(copy.ReviewDataLoaded);
        EXPECT_EQ(VarOf(copy, "v1")->Value, value);
    }
}

TEST_F(ReviewState, BadStateAppliesNothing)
{
    Problem.SavedStep = "a";
    VarOf(Problem, "v1")->Value = "kept";
    const QString message = MessageOf(
        [&] { Problem.LoadReviewDataFromStream("<kvxreviewdata step=\"b\"><response name=\"v1\" v=\"new\"/>"); });
    EXPECT_FALSE(message.isEmpty());
    EXPECT_NE(message, "<no exception>");
    EXPECT_FALSE(Problem.ReviewDataLoaded);
    EXPECT_EQ(Problem.SavedStep, "a");
    EXPECT_EQ(VarOf(Problem, "v1")->Value, "kept");

    // Another document element is not a saved state: nothing is read.
    Problem.LoadReviewDataFromStream("<reviewdata step=\"b\"><response name=\"v1\" v=\"new\"/></reviewdata>");
    EXPECT_FALSE(Problem.ReviewDataLoaded);
    EXPECT_EQ(Problem.SavedStep, "a");
    EXPECT_EQ(VarOf(Problem, "v1")->Value, "kept");

    QTemporaryDir folder;
    const QString missing = folder.filePath("missing.xml");
    EXPECT_TRUE(MessageOf([&] { Problem.LoadReviewDataFromFile(missing); }).startsWith("Cannot open file \"" + missing + "\". "));
}

// Saved answers of more elements in one element than any answer holds (a
// drawing of 700,000 points, say) keep the first ones, parsed no further,
// with one warning; the rest of the state still loads.
TEST_F(ReviewState, AnElementOfTooManyChildrenKeepsTheCapAndSaysSo)
{
    const QString warning = QStringLiteral(
        "[Warning] The saved answers keep at most 100000 elements in one element; the rest is left out.");
    for (int extra : {0, 1}) {
        QByteArray many;
        for (int i = 0; i < TQVKProblem::MaxSavedChildElements - 1 + extra; ++i)
            many += "<i/>";
        Problem.LoadMessages.reset();
        Problem.LoadReviewDataFromStream("<kvxreviewdata state=\"paused\" step=\"a\"><response name=\"v1\" v=\"new\"/>"
                                         + many + "</kvxreviewdata>");
        EXPECT_TRUE(Problem.ReviewDataLoaded);
        EXPECT_EQ(VarOf(Problem, "v1")->Value, "new");
        const QStringList messages = Problem.LoadMessages ? *Problem.LoadMessages : QStringList();
        EXPECT_EQ(messages.count(warning), extra) << messages.join('\n').toStdString();
    }
}

TEST_F(ReviewState, UnknownObjectIsSkippedQuietly)
{
    const QStringList messages = *Problem.LoadMessages;
    const QStringList log = Problem.Log;
    QTemporaryDir folder;
    const QString path = folder.filePath("state.xml");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<kvxreviewdata state=\"paused\" step=\"a\"><response name=\"ghost\" v=\"1\"/><response v=\"nameless\"/>"
                "<response name=\"V1\" v=\"new\"/></kvxreviewdata>");
    }
    Problem.LoadReviewDataFromFile(path);
    EXPECT_TRUE(Problem.ReviewDataLoaded);
    EXPECT_EQ(VarOf(Problem, "v1")->Value, "new");
    EXPECT_EQ(Problem.SavedState, qvkPaused);
    EXPECT_EQ(Problem.SavedStep, "a");
    EXPECT_EQ(*Problem.LoadMessages, messages);
    EXPECT_EQ(Problem.Log, log);
}

TEST_F(ReviewState, UnrolledHomeworkResumesAtTheLastStep)
{
    const char *state = "<kvxreviewdata state=\"waitinginput\" step=\"a\"/>";
    TQVKProblem unrolled;
    Load(unrolled, " unroll=\"1\"");
    unrolled.HomeworkMode = true;
    unrolled.LoadReviewDataFromStream(state);
    EXPECT_EQ(unrolled.SavedStep, "b");
    unrolled.LoadReviewDataFromStream("<kvxreviewdata state=\"complete\" step=\"$$$\"/>");
    EXPECT_EQ(unrolled.SavedStep, "$$$");
    unrolled.HomeworkMode = false;
    unrolled.LoadReviewDataFromStream(state);
    EXPECT_EQ(unrolled.SavedStep, "a");
}

TEST_F(ReviewState, SocraticAndFinanceFields)
{
    TQVKProblem socratic;
    LoadText(socratic, "<qvk><meta name=\"problemtype\" value=\"socratic\"/></qvk>");
    socratic.ReviewFormatter = &Format;
    socratic.PointMultiplier = 0.5;
    socratic.SocMaxPoints = 12;
    socratic.SocLastSolStep = "s9";
    EXPECT_EQ(FixTime(socratic.SaveReviewData()),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
              "<kvxreviewdata version=\"1.0\" time=\"T\" state=\"notstarted\" socmaxpoints=\"12\" "
              "soclastsolstep=\"s9\" socpointmult=\"0.5\"/>\r\n");
    socratic.PointMultiplier = 1;
    socratic.LoadReviewDataFromStream("<kvxreviewdata socpointmult=\"0.5\"/>");
    EXPECT_EQ(socratic.PointMultiplier, 0.5);
    socratic.LoadReviewDataFromStream("<kvxreviewdata/>");
    EXPECT_EQ(socratic.PointMultiplier, 1.0);

    // A socratic homework problem without a saved state starts from initial
    // values.
    socratic.HomeworkMode = true;
    socratic.LoadReviewDataFromStream("<other/>");
    EXPECT_EQ(socratic.UsingInitialValues, qvkRandomInitialValues);
    socratic.RandomInitialValues = false;
    socratic.LoadReviewDataFromStream("<other/>");
    EXPECT_EQ(socratic.UsingInitialValues, qvkDefaultInitialValues);

    TSubjectScope finance(qvkSubjectFinance);
    TQVKProblem problem;
    Load(problem);
    problem.ReviewFormatter = &Format;
    problem.InitialValueIndex = 3;
    problem.UsingInitialValues = qvkRandomInitialValues;
    problem.PlayerVersion = "1";
    const std::string written = FixTime(problem.SaveReviewData());
    EXPECT_NE(written.find("time=\"T\" player=\"finance_1\" state=\"notstarted\" ivindex=\"3\" ic=\"randomic\">"),
              std::string::npos)
        << written;
    QByteArray saved = problem.SaveReviewData();
    problem.InitialValueIndex = -1;
    problem.UsingInitialValues = qvkRandomValues;
    problem.LoadReviewDataFromStream(saved.replace("ivindex=\"3\"", "ivindex=\"2\""));
    EXPECT_EQ(problem.InitialValueIndex, 2);
    EXPECT_EQ(problem.UsingInitialValues, qvkRandomInitialValues);
}
