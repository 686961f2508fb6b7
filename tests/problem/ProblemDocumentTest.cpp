/*
 * Feeds small XML texts to TQVKProblem and checks the three places a result can show: the fields
 * set by the load, the load messages, and the bytes written by a save. Many tests load several
 * texts into one problem, so the order of loads matters: some checks concern what a load resets
 * and others what it leaves standing. Saved output is searched as plain text, which ties the
 * expected strings to attribute order and escaping. Subject and DtdFolder are static members, so a
 * change made by one test reaches every problem until the old value is set back.
 */
#include "ProblemTestKinds.h"

#include "support/MessageOf.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>

namespace {

QByteArray Saved(TQVKProblem &Problem) { return Problem.SaveToBytes(); }

// The problem written and read back into a fresh document.
std::unique_ptr<TQVKProblem> RoundTrip(TQVKProblem &Problem)
{
    // The copy shares nothing with the source except the bytes, so a setting that matches
    // afterwards must have been written and read. It gets no style sheet here, which is why the
    // styles test builds its own copy.
    auto copy = std::make_unique<TQVKProblem>();
    copy->LoadFromStream(Saved(Problem));
    return copy;
}

// Sets the static Subject for one block and puts the old value back in the destructor, so it is
// restored even when a failed ASSERT returns early or an exception leaves the test.
class TSubjectScope
{
public:
    explicit TSubjectScope(TQVKSubject S) : m_Old(TQVKProblem::Subject) { TQVKProblem::Subject = S; }
    ~TSubjectScope() { TQVKProblem::Subject = m_Old; }

private:
    // Filled in the initializer list, before the constructor body overwrites Subject.
    TQVKSubject m_Old;
};

} // namespace

// The root name is matched without regard to case: QVK loads, while any other name, such as rvxml,
// ends the load with an exception.
TEST(ProblemDocument, RootMustBeQvk)
{
    TQVKProblem problem;
    LoadText(problem, QStringLiteral("<QVK version=\"2.5\"/>"));
    EXPECT_EQ(problem.DocVersion, "2.5");
    ASSERT_TRUE(problem.LoadMessages);
    EXPECT_TRUE(problem.LoadMessages->isEmpty());

    // Only the catch block can set this, so a load that does not throw fails the test, as does the
    // right exception with the wrong text.
    bool parseException = false;
    try {
        LoadText(problem, QStringLiteral("<rvxml/>"));
    } catch (const TQVKParseException &e) {
        parseException = e.Message == QLatin1String("QVK is not a valid format");
    }
    EXPECT_TRUE(parseException);
    // The message list outlives the failed load and holds the same text under an [Error] prefix.
    EXPECT_EQ(problem.LoadMessages->last(), "[Error] QVK is not a valid format");
}

TEST(ProblemDocument, LoadsFromFile)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("p.qvk");
    {
        // The inner block closes the file, and so flushes it, before the problem opens it by path.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<qvk><meta name=\"a\" value=\"1\"/></qvk>");
    }
    TQVKProblem problem;
    // Set by hand so that the load has something to clear.
    problem.ReviewDataLoaded = true;
    problem.LoadFromFile(path);
    EXPECT_EQ(problem.MetaValue("a"), "1");
    EXPECT_FALSE(problem.ReviewDataLoaded);

    // A file that cannot be opened changes nothing but the review flag.
    problem.ReviewDataLoaded = true;
    const QString missing = folder.filePath("missing.qvk");
    // Only the start is compared, because the reason that follows comes from outside the test.
    EXPECT_TRUE(MessageOf([&] { problem.LoadFromFile(missing); }).startsWith("Cannot open file \"" + missing + "\". "));
    EXPECT_EQ(problem.MetaValue("a"), "1");
    EXPECT_FALSE(problem.ReviewDataLoaded);
}

TEST(ProblemDocument, RootAttributesAndMeta)
{
    // Declared before the problem, so it is destroyed after it.
    TTestKinds kinds;
    TQVKProblem problem;
    // The line break in note is given as character references because an XML parser turns a
    // literal one inside an attribute into a space. The other entries cover a meta without a name,
    // an empty value, one name in two spellings and an unknown question type.
    LoadText(problem, QStringLiteral(
        "<qvk version=\"3\" currency=\"EURO\" unroll=\"yes\">"
        "<meta name=\"notest\" value=\"\"/><meta value=\"x\"/>"
        "<meta name=\"ProblemType\" value=\"guided\"/>"
        "<meta name=\"author\" value=\"A\"/><meta name=\"AUTHOR\" value=\"B\"/>"
        "<meta name=\"url.home\" value=\"http://x\"/>"
        "<meta name=\"atversion\" value=\"3.9\"/>"
        "<meta name=\"qtype\" value=\"essay, mc,bogus\"/>"
        "<meta name=\"useiv\" value=\"2\"/>"
        "<meta name=\"note\" value=\"one&#13;&#10;two\"/>"
        "<objects><var name=\"v\"/><essay name=\"e\"/></objects></qvk>"));
    EXPECT_EQ(problem.CurrencyType(), currEuro);
    EXPECT_TRUE(problem.Unroll);
    EXPECT_EQ(problem.ProblemType, qvkGuidedSolution);
    EXPECT_EQ(problem.MetaValue("author"), "B");
    EXPECT_EQ(problem.MetaValue("problemtype"), ""); // not kept
    EXPECT_FALSE(problem.VersionAtLeast4);
    // The text "essay, mc,bogus" is trimmed, matched without regard to case and stripped of the
    // unknown name. The result comes in a fixed order, not that of the input.
    EXPECT_EQ(problem.GetQuestionTypesText(), "MC,Essay");
    EXPECT_EQ(problem.StaticInitialValueIndex, 2);
    EXPECT_EQ(problem.UsingInitialValues, qvkCustomInitialValues);

    const QString xml = QString::fromUtf8(Saved(problem));
    // The version read was 3, yet 1.0 is written: the root version is not carried over from the
    // loaded text. EURO and yes come back in their normal forms, euro and 1.
    EXPECT_TRUE(xml.contains("<qvk version=\"1.0\" currency=\"euro\" unroll=\"1\">")) << xml.toStdString();
    EXPECT_FALSE(xml.contains("url.")) << xml.toStdString();
    // The later entry replaces the earlier one, under its own spelling.
    EXPECT_EQ(xml.count("name=\"author\"", Qt::CaseInsensitive), 1);
    EXPECT_TRUE(xml.contains("<meta name=\"AUTHOR\" value=\"B\"/>"));
    // The pair of carriage return and line feed is reduced to a single line feed, and that is
    // written as a reference so that it survives the next read.
    EXPECT_TRUE(xml.contains("<meta name=\"note\" value=\"one&#10;two\"/>")) << xml.toStdString();
    EXPECT_TRUE(xml.contains("<meta name=\"problemtype\" value=\"guided\"/>"));
    // Built from the objects in the problem; the input had no such meta. The kinds come out as
    // essay,var although var stood first.
    EXPECT_TRUE(xml.contains("<meta name=\"objects\" value=\"essay,var\"/>"));
    EXPECT_TRUE(xml.contains("<meta name=\"currency\" value=\"euro\"/>"));
    EXPECT_TRUE(xml.contains("<meta name=\"qtype\" value=\"MC,Essay\"/>"));
    // Children in their written order.
    const QStringList order = {"<meta", "<toolbuttons", "<styles", "<objects", "<windows", "<layout", "<controller"};
    // Each search starts where the last tag was found, so a tag that stands only before that point
    // gives -1 and fails the check. The leading < keeps the meta named "objects" from being taken
    // for the element.
    qsizetype at = 0;
    for (const QString &tag : order) {
        const qsizetype next = xml.indexOf(tag, at);
        EXPECT_GE(next, at) << tag.toStdString();
        at = next;
    }

    // Meta read back gives the same settings.
    auto copy = RoundTrip(problem);
    EXPECT_EQ(copy->CurrencyType(), currEuro);
    EXPECT_EQ(copy->ProblemType, qvkGuidedSolution);
    EXPECT_EQ(copy->MetaValue("note"), "one\ntwo");
    EXPECT_EQ(copy->GetQuestionTypesText(), "MC,Essay");

    // Dollar is not written on the root, and nothing empty as meta.
    TQVKProblem plain;
    // The bare root shows what a save adds by itself.
    LoadText(plain, QStringLiteral("<qvk/>"));
    const QString plainXml = QString::fromUtf8(Saved(plain));
    EXPECT_TRUE(plainXml.contains("<qvk version=\"1.0\">")) << plainXml.toStdString();
    EXPECT_FALSE(plainXml.contains("\"objects\""));
    EXPECT_FALSE(plainXml.contains("\"qtype\""));
}

TEST(ProblemDocument, ProblemTypeSurvivesALoadWithoutIt)
{
    TQVKProblem problem;
    LoadText(problem, QStringLiteral("<qvk><meta name=\"problemtype\" value=\"socratic\"/></qvk>"));
    EXPECT_EQ(problem.ProblemType, qvkSocraticEx);
    // No notest was read here; the save adds it for the socratic type.
    EXPECT_TRUE(QString::fromUtf8(Saved(problem)).contains("<meta name=\"notest\" value=\"yes\"/>"));
    LoadText(problem, QStringLiteral("<qvk/>"));
    EXPECT_EQ(problem.ProblemType, qvkSocraticEx);
    // A missing type keeps the old one, but a type that is present and unknown falls back to
    // qvkExercise.
    LoadText(problem, QStringLiteral("<qvk><meta name=\"problemtype\" value=\"nonsense\"/></qvk>"));
    EXPECT_EQ(problem.ProblemType, qvkExercise);
}

TEST(ProblemDocument, UnreadableInitialValueIndexEndsTheLoad)
{
    TQVKProblem problem;
    // Other unknown values fall back quietly, but a useiv that is not a number throws out of the
    // load.
    EXPECT_EQ(MessageOf([&] { LoadText(problem, QStringLiteral("<qvk><meta name=\"useiv\" value=\"two\"/></qvk>")); }),
              "'two' is not a valid integer value");
}

TEST(ProblemDocument, ToolButtons)
{
    const QStringList defaults = {"over", "mnum", "super", "abs", "sqrt", "nroot", "sub", "pair"};
    TQVKProblem problem;
    EXPECT_EQ(problem.ToolButtonList, defaults);
    // An empty names attribute means no buttons, while a missing element, as in the next load,
    // brings the defaults back.
    LoadText(problem, QStringLiteral("<qvk><toolbuttons names=\"\"/></qvk>"));
    EXPECT_TRUE(problem.ToolButtonList.isEmpty());
    LoadText(problem, QStringLiteral("<qvk/>"));
    EXPECT_EQ(problem.ToolButtonList, defaults);

    // Commas and blanks both separate names, quotes protect a blank, and a doubled quote inside
    // quotes stands for one. The empty place between two commas counts as a name, so the text
    // gives six entries: over, sqrt, a b, say "hi", an empty one, and x.
    LoadText(problem, QStringLiteral("<qvk><toolbuttons names='over, sqrt \"a b\",\"say \"\"hi\"\"\",,x' show='yes'/></qvk>"));
    EXPECT_EQ(problem.ToolButtonList, QStringList({"over", "sqrt", "a b", "say \"hi\"", "", "x"}));
    EXPECT_TRUE(problem.ShowToolButtons); // the accounting subject reads "show"
    const QString xml = QString::fromUtf8(Saved(problem));
    // The save separates with commas alone and quotes just the names that need it: those with a
    // blank or a quote, and the empty one, which would otherwise be lost. The quotes are then
    // escaped for the attribute.
    EXPECT_TRUE(xml.contains("<toolbuttons names=\"over,sqrt,&quot;a b&quot;,&quot;say &quot;&quot;hi&quot;&quot;&quot;,&quot;&quot;,x\" show=\"1\"/>"))
        << xml.toStdString();
    EXPECT_EQ(RoundTrip(problem)->ToolButtonList, problem.ToolButtonList);

    // Holds to the end of the test. Under the math subject the show flag is neither read nor
    // written, and both directions are checked below.
    TSubjectScope math(qvkSubjectMath);
    // Set to the opposite of the text's show='yes', so that reading the attribute would be
    // noticed.
    problem.ShowToolButtons = false;
    LoadText(problem, QStringLiteral("<qvk><toolbuttons names='abs' show='yes'/></qvk>"));
    EXPECT_FALSE(problem.ShowToolButtons);
    problem.ShowToolButtons = true;
    EXPECT_TRUE(QString::fromUtf8(Saved(problem)).contains("<toolbuttons names=\"abs\"/>"));
}

TEST(ProblemDocument, UnknownNodesAreLoadMessages)
{
    TQVKProblem problem;
    LoadText(problem, QString::fromUtf8("<qvk>\n  <!-- note -->\n  <extra a=\"1\">\xC3\xA9<b/></extra>\n  <?tool run?>\n</qvk>"));
    ASSERT_TRUE(problem.LoadMessages);
    // An unknown element takes two entries, a heading and its full source text, while a processing
    // instruction takes one. The comment and the white space between the nodes leave no entry.
    EXPECT_EQ(*problem.LoadMessages,
              QStringList({"[Unknown Element]", QString::fromUtf8("<extra a=\"1\">\xC3\xA9<b/></extra>"),
                           "Unknown Node] <?tool run?>"}));

    // A complaint the parser goes on after: a message and its detail line.
    LoadText(problem, QStringLiteral("<qvk xmlns:p=\"urn:p\">\n<q:x/></qvk>"));
    // The prefix q is not declared, which the parser reports without stopping. That gives two
    // entries, and the element, still unknown to the loader, gives its usual two. Column 5 is the
    // place just after the four characters of <q:x.
    ASSERT_EQ(problem.LoadMessages->size(), 4);
    EXPECT_TRUE(problem.LoadMessages->at(0).startsWith("[Validate Error] ")) << problem.LoadMessages->at(0).toStdString();
    EXPECT_EQ(problem.LoadMessages->at(1), "line 2, column 5");
    EXPECT_EQ(problem.LoadMessages->at(2), "[Unknown Element]");
}

TEST(ProblemDocument, BadInputFailsAndTheDocumentStaysUsable)
{
    TTestKinds kinds;
    TQVKProblem problem;
    // A cut-off document, plain text, an empty string, and nested entities. In the last, a has 10
    // characters and each further entity repeats the one before ten times, so h would grow to
    // 100,000,000 characters, once in the attribute and once in the content.
    const QString bad[] = {
        QStringLiteral("<qvk><objects><var name=\"a\""),
        QStringLiteral("this is not XML"),
        QStringLiteral(""),
        QStringLiteral("<!DOCTYPE q [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
                       "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">"
                       "<!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\"><!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\">"
                       "<!ENTITY g \"&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;\"><!ENTITY h \"&g;&g;&g;&g;&g;&g;&g;&g;&g;&g;\">"
                       "]><qvk><meta name=\"x\" value=\"&h;\"/>&h;</qvk>"),
    };
    for (const QString &text : bad) {
        bool failed = false;
        // Either outcome is accepted for these texts, a failure or a load that goes on; what
        // counts is the state afterwards.
        try {
            LoadText(problem, text);
        } catch (const Exception &) {
            failed = true;
        }
        if (!failed) { // a load that survived must not have expanded anything
            EXPECT_LT(problem.MetaValue("x").size(), 100) << text.toStdString();
        }
    }
    // Uses the same problem as the failed loads, to show that nothing they left behind blocks a
    // good one.
    LoadText(problem, QStringLiteral("<qvk><objects><var name=\"a\" value=\"1\"/></objects></qvk>"));
    EXPECT_NE(problem.FindObject("a"), nullptr);

    // An external entity naming a local file is never read.
    if (QFile::exists("/etc/passwd")) {
        // The load may throw or finish. The checks stand after the catch so that they run in both
        // cases.
        try {
            LoadText(problem, QStringLiteral("<!DOCTYPE qvk [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
                                             "<qvk><meta name=\"m\" value=\"&x;\"/><extra>&x;</extra></qvk>"));
        } catch (const Exception &) {
        }
        // Entries in that file have the form root:..., so this text would show that its content
        // had come through.
        EXPECT_FALSE(problem.MetaValue("m").contains("root:"));
        if (problem.LoadMessages) {
            for (const QString &line : *problem.LoadMessages) {
                EXPECT_FALSE(line.contains("root:")) << line.toStdString();
            }
        }
    }
}

TEST(ProblemDocument, EntitiesReadAsTheirTextAndLostOnesAreSaid)
{
    TQVKProblem problem;
    // The entity is declared inside the document, so it is expanded both as a whole value and in
    // the middle of one. The &amp; in its text becomes a plain & in memory and is escaped again on
    // saving.
    LoadText(problem, QStringLiteral("<!DOCTYPE qvk [<!ENTITY firm \"Smith &amp; Sons\">]>"
                                     "<qvk><meta name=\"firm\" value=\"&firm;\"/>"
                                     "<meta name=\"note\" value=\"for &firm;, 2024\"/></qvk>"));
    EXPECT_EQ(problem.MetaValue("firm"), "Smith & Sons");
    EXPECT_EQ(problem.MetaValue("note"), "for Smith & Sons, 2024");
    ASSERT_TRUE(problem.LoadMessages);
    EXPECT_TRUE(problem.LoadMessages->isEmpty()) << problem.LoadMessages->join('\n').toStdString();
    EXPECT_TRUE(Saved(problem).contains("<meta name=\"firm\" value=\"Smith &amp; Sons\"/>"));

    // An external entity is not read; the value it held is missing, and the
    // load messages say so.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath("firm.txt");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // A text that appears nowhere else, so finding it in a message would prove that the file
        // was read.
        file.write("from-the-file");
    }
    // Kept in a variable because the load message must quote the same URL that the document names.
    const QString url = QUrl::fromLocalFile(path).toString();
    LoadText(problem, QStringLiteral("<!DOCTYPE qvk [<!ENTITY firm SYSTEM \"%1\">]>"
                                     "<qvk><meta name=\"a\" value=\"b\"/><extra>&firm;</extra></qvk>").arg(url));
    EXPECT_EQ(problem.MetaValue("a"), "b");
    const QString messages = problem.LoadMessages->join('\n');
    EXPECT_TRUE(messages.contains("failed to load external entity \"" + url + "\"")) << messages.toStdString();
    EXPECT_FALSE(messages.contains("from-the-file")) << messages.toStdString();
}

TEST(ProblemDocument, DtdIsLookedUpByFileNameInTheProgramFolder)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    {
        QFile dtd(folder.filePath("qvk.dtd"));
        ASSERT_TRUE(dtd.open(QIODevice::WriteOnly));
        dtd.write("<!ELEMENT qvk ANY>\n<!ENTITY company \"Acme\">\n");
    }
    // DtdFolder is static and applies to every problem, not just the one below.
    const QString saved = TQVKProblem::DtdFolder;
    TQVKProblem::DtdFolder = folder.path();
    TQVKProblem problem;
    QStringList boxes;
    problem.OnErrorMessage = [&](const QString &M, TMessageKind) { boxes << M; };

    // Only the last part of the address, qvk.dtd, is used, and it is found in the folder written
    // above, so no message box appears.
    LoadText(problem, QStringLiteral("<!DOCTYPE qvk SYSTEM \"http://example.invalid/dtds/qvk.dtd\"><qvk/>"));
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();

    // A missing DTD: the message box, and the load goes on.
    LoadText(problem, QStringLiteral("<!DOCTYPE qvk SYSTEM \"other.dtd\"><qvk><meta name=\"a\" value=\"b\"/></qvk>"));
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].startsWith("Error opening DTD file: " + QDir(folder.path()).filePath("other.dtd") + "\r\n"))
        << boxes[0].toStdString();
    EXPECT_EQ(problem.MetaValue("a"), "b");

    // An identifier that names a local path is looked up by its last part.
    boxes.clear();
    LoadText(problem, QStringLiteral("<!DOCTYPE qvk SYSTEM \"/etc/passwd\"><qvk/>"));
    // The list was emptied first, so the count covers this load alone.
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].contains(QDir(folder.path()).filePath("passwd"))) << boxes[0].toStdString();
    TQVKProblem::DtdFolder = saved;
}

TEST(ProblemDocument, StylesRoundTrip)
{
    // Stands for a program's own sheet: two text styles and one paragraph style, all marked
    // standard. Loaded styles are added behind them, so the document's three fonts take indexes 2
    // to 4 and its paragraph style takes index 1.
    TQVKStyleSheet shell;
    TQVKTextStyle normal;
    normal.Name = "Normal";
    normal.Standard = true;
    TQVKTextStyle symbol = normal;
    symbol.Name = "Symbol";
    symbol.FontName = "Symbol";
    shell.TextStyles = {normal, symbol};
    TQVKParaStyle para;
    para.Name = "Normal";
    para.Standard = true;
    shell.ParaStyles = {para};

    TQVKProblem problem;
    // Must come before the load, since the fonts and paragraphs in the document name these styles
    // as their bases.
    problem.AssignStyleSheet(shell);
    LoadText(problem, QStringLiteral(
        "<qvk><styles>"
        "<font name=\"Big\" base=\"normal\" size=\"14\" bold=\"yes\" color=\"clRed\" charset=\"greek_charset\" "
        "nextstyleno=\"1\" charspacing=\"2\" backcolor=\"$00F1E2D9\"/>"
        "<font name=\"Early\" base=\"Later\" size=\"9\"/>"
        "<font name=\"Later\" base=\"Normal\" fontname=\"Symbol\"/>"
        "<para name=\"Indented\" base=\"Normal\" firstindent=\"20\" nowrap=\"1\" align=\"CENTER\" keepwithnext=\"1\">"
        "<tab position=\"10\"/><tab position=\"20\" align=\"right\" leader=\".\"/><tab position=\"30\" align=\"middle\"/>"
        "</para><unknown/></styles></qvk>"));
    const TQVKStyleSheet &s = problem.StyleSheet;
    ASSERT_EQ(s.TextStyles.size(), 5);
    EXPECT_EQ(s.TextStyles[2].Size, 14);
    EXPECT_TRUE(s.TextStyles[2].Bold);
    EXPECT_FALSE(s.TextStyles[2].Standard);
    EXPECT_EQ(s.TextStyles[2].Charset, 161);
    EXPECT_EQ(s.TextStyles[3].FontName, "Arial"); // its base comes later: defaults
    ASSERT_EQ(s.ParaStyles.size(), 2);
    EXPECT_EQ(s.ParaStyles[1].Tabs.size(), 3);
    // Alignment right is stored as 1. The unknown word middle on the next tab gives 0 and does not
    // end the load.
    EXPECT_EQ(s.ParaStyles[1].Tabs[1], (TQVKTabStop{20, 1, "."}));
    EXPECT_EQ(s.ParaStyles[1].Tabs[2].Align, 0);
    EXPECT_EQ(s.ParaStyles[1].Alignment, 2);
    EXPECT_TRUE(s.ParaStyles[1].NoWrap);
    EXPECT_TRUE(s.ParaStyles[1].KeepWithNext);

    // Written under their bases' names, read back with the same properties.
    const QString xml = QString::fromUtf8(Saved(problem));
    // The loaded name Big is not kept: the style is saved as its base's name with a number.
    // Attribute values also come out in a normal form, such as GREEK_CHARSET for greek_charset.
    EXPECT_TRUE(xml.contains("<font name=\"Normal.1\" base=\"Normal\" backcolor=\"$00F1E2D9\" charspacing=\"2\" "
                             "charset=\"GREEK_CHARSET\" color=\"clRed\" nextstyleno=\"1\" size=\"14\" bold=\"1\"/>"))
        << xml.toStdString();
    // Later was read as Normal with the font Symbol, which is just what the standard Symbol style
    // holds. It is therefore written under that base with no further attributes.
    EXPECT_TRUE(xml.contains("<font name=\"Symbol.1\" base=\"Symbol\"/>")) << xml.toStdString();
    TQVKProblem copy;
    // The copy needs the same standard styles, because the saved styles refer to them by name and
    // leave out what they share with them.
    copy.AssignStyleSheet(shell);
    copy.LoadFromStream(Saved(problem));
    ASSERT_EQ(copy.StyleSheet.TextStyles.size(), 5);
    ASSERT_EQ(copy.StyleSheet.ParaStyles.size(), 2);
    for (int i = 2; i < 5; ++i)
        EXPECT_EQ(copy.StyleSheet.TextStyles[i], problem.StyleSheet.TextStyles[i]) << i;
    EXPECT_EQ(copy.StyleSheet.ParaStyles[1], problem.StyleSheet.ParaStyles[1]);

    // A standard name taken by an added style is renamed.
    TQVKStyleSheet clash = shell;
    TQVKTextStyle added = normal;
    added.Standard = false;
    clash.TextStyles.append(added);
    clash.NormalizeStyleNames();
    EXPECT_EQ(clash.TextStyles[2].Name, "Normal.1");

    // A tab without a readable position ends the load.
    EXPECT_EQ(MessageOf([&] {
                  // A position has no default to fall back on, unlike align above.
                  LoadText(problem, QStringLiteral("<qvk><styles><para base=\"Normal\"><tab position=\"x\"/></para></styles></qvk>"));
              }),
              "'x' is not a valid integer value");
}

TEST(ProblemDocument, LogLines)
{
    TQVKProblem problem;
    problem.LogMessage(QStringLiteral("first"), false);
    problem.LogMessage(QString(), false);
    problem.LogMessage(QStringLiteral("second"), true);
    // Three calls give four lines: first, the empty text, and then a blank line before second,
    // because its flag is true. Empty lines carry no time.
    ASSERT_EQ(problem.Log.size(), 4);
    // A twelve-hour time without a leading zero, a tab, and then the message as group 2; group 1
    // is the hour.
    const QRegularExpression timed("^([1-9]|1[0-2]):[0-5]\\d:[0-5]\\d [AP]M\\t(.*)$");
    EXPECT_EQ(timed.match(problem.Log[0]).captured(2), "first") << problem.Log[0].toStdString();
    EXPECT_EQ(problem.Log[1], "");
    EXPECT_EQ(problem.Log[2], "");
    EXPECT_EQ(timed.match(problem.Log[3]).captured(2), "second");

    problem.LogWarning(QStringLiteral("w"));
    EXPECT_EQ(problem.LoadMessages->last(), "[Warning] w");
    // The message is recorded before the exception leaves, as the next line shows.
    EXPECT_THROW(problem.ParseError(QStringLiteral("p")), TQVKParseException);
    EXPECT_EQ(problem.LoadMessages->last(), "[Error] p");

    // Both lists start again at the next load.
    LoadText(problem, QStringLiteral("<qvk/>"));
    EXPECT_TRUE(problem.Log.isEmpty());
    EXPECT_TRUE(problem.LoadMessages->isEmpty());
}

namespace {

// The base class asks for these two overrides; they stay empty because the elements here are named
// in code and not through XML.
class TTestElement : public TQVKElement
{
public:
    using TQVKElement::TQVKElement;
    QStringList Renamed;
    void ReadFromXML(TXmlNode) override {}
    void WriteToXML(TXmlNode) override {}
};

// Records each rename the problem reports as "old->new", so a test can check both that it was told
// and that it was not.
class TRenameWatcher : public TQVKProblem
{
public:
    QStringList Renamed;
    void ElementRenamed(const QString &Old, const QString &New) override { Renamed << Old + "->" + New; }
};

} // namespace

TEST(ProblemDocument, ElementsAreKeyedByName)
{
    TRenameWatcher problem;
    // Declared after the problem they belong to, so they are destroyed before it.
    TTestElement step(&problem), other(&problem);
    EXPECT_EQ(step.GetProblem(), &problem);
    step.SetName("Step1");
    other.SetName("Step2");
    EXPECT_EQ(problem.FindElement("STEP1"), &step);
    EXPECT_TRUE(problem.Renamed.isEmpty()); // from no name: nothing to follow

    // A change of case alone is no rename: the first spelling stays.
    step.SetName("STEP1");
    EXPECT_EQ(step.Name, "Step1");
    // Names must be unique within the problem without regard to case, so step2 collides with
    // Step2. The element keeps its old name after the exception.
    EXPECT_EQ(MessageOf([&] { step.SetName("step2"); }), "Element with name step2 already exists.");
    EXPECT_EQ(step.Name, "Step1");
    step.SetName("Intro");
    // A single entry shows that the first naming, the change of case and the refused name were not
    // reported.
    EXPECT_EQ(problem.Renamed, QStringList({"Step1->Intro"}));
    EXPECT_EQ(problem.FindElement("step1"), nullptr);
    EXPECT_EQ(problem.FindElement("intro"), &step);
    step.NameFixed = true;
    // With NameFixed set, the call is ignored without an exception.
    step.SetName("Fixed");
    EXPECT_EQ(step.Name, "Intro");

    TTestElement loose(nullptr);
    EXPECT_EQ(loose.GetProblem(), nullptr);
}

TEST(ProblemDocument, StateOfPlay)
{
    TTestKinds kinds;
    TQVKProblem problem;
    // The first call draws an index and the second returns the same one, since a drawn index is
    // kept. The next load resets it to -1.
    EXPECT_EQ(problem.ChooseInitialValueIndex(5), problem.ChooseInitialValueIndex(5));
    EXPECT_LT(problem.InitialValueIndex, 5);
    LoadText(problem, QStringLiteral("<qvk/>"));
    EXPECT_EQ(problem.InitialValueIndex, -1);

    // One call keeps three things in step: the useiv meta, the mode, and the index that is chosen.
    // Passing -1 undoes them, removing the meta value and returning to random values.
    problem.SetStaticInitialValueIndex(3);
    EXPECT_EQ(problem.MetaValue("useiv"), "3");
    EXPECT_EQ(problem.UsingInitialValues, qvkCustomInitialValues);
    EXPECT_EQ(problem.ChooseInitialValueIndex(5), 3);
    problem.SetStaticInitialValueIndex(-1);
    EXPECT_EQ(problem.MetaValue("useiv"), "");
    EXPECT_EQ(problem.UsingInitialValues, qvkRandomValues);

    // Display draws the values; a problem not meant for tests is refused in
    // test mode and stays not started.
    int changes = 0;
    // Set before the load, so the single change counted below covers both the load and the
    // display.
    problem.OnChange = [&](TQVKProblem *) { ++changes; };
    LoadText(problem, QStringLiteral("<qvk><meta name=\"notest\" value=\"yes\"/><objects><var name=\"a\" value=\"1\"/></objects></qvk>"));
    problem.TestMode = true;
    // Starts from another state so that the move to qvkNotStarted can be seen.
    problem.State = qvkPaused;
    problem.Display(nullptr);
    EXPECT_EQ(problem.State, qvkNotStarted);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(VarOf(problem, "a")->Value, "1");
    EXPECT_FALSE(problem.Initting);

    EXPECT_EQ(problem.GetThousandsSeparator(), ",");
    problem.SetSICommaFormatting(true);
    EXPECT_EQ(problem.GetThousandsSeparator(), " ");
    // The two decimal places are filled up, so 12345.5 ends in .50, and the group separator
    // follows the SI setting.
    EXPECT_EQ(problem.FormatNumber("#,###.##", 12345.5), "12 345.50");
    // Parsing still accepts a currency sign and commas while the SI separator is in force.
    EXPECT_DOUBLE_EQ(double(problem.ParseNumber("$1,234.5")), 1234.5);
}
