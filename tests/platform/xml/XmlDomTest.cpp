#include "platform/xml/XmlDom.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>

namespace {

std::unique_ptr<TXmlDocument> ParseOk(const QByteArray &Text, QStringList *Messages = nullptr)
{
    TXmlParser parser;
    parser.OnError = [Messages](const TXmlParseMessage &M, bool &) {
        if (Messages)
            *Messages << M.Message + QLatin1Char('|') + M.Detail;
    };
    return parser.Parse(Text);
}

} // namespace

TEST(XmlDom, WalksElementsAttributesAndText)
{
    auto doc = ParseOk("<?xml version=\"1.0\"?>\n<qvk version=\"1.0\" Currency=\"euro\">\n"
                       "  <!-- note -->\n  <meta name=\"a\" value=\"x &amp; y\"/>\n"
                       "  <?pi data?>\n  <windows>one<b>two</b><![CDATA[<three>]]></windows>\n</qvk>");
    TXmlNode root = doc->DocumentElement();
    ASSERT_TRUE(root.IsElement());
    EXPECT_EQ(root.Name(), "qvk");
    EXPECT_EQ(root.Attribute("version"), "1.0");
    EXPECT_EQ(root.Attribute("currency"), ""); // names are case-sensitive
    EXPECT_FALSE(root.HasAttribute("unroll"));
    EXPECT_EQ(root.AttributeNames(), QStringList({"version", "Currency"}));

    const QList<TXmlNode> elements = root.Children(TXmlNodeType::Element);
    ASSERT_EQ(elements.size(), 2);
    EXPECT_EQ(elements[0].Attribute("value"), "x & y");
    EXPECT_EQ(elements[1].TextContent(), "onetwo<three>");
    EXPECT_EQ(elements[1].Parent(), root);
    EXPECT_TRUE(root.Parent().IsNull());

    const QList<TXmlNode> comments = root.Children(TXmlNodeType::Comment);
    ASSERT_EQ(comments.size(), 1);
    EXPECT_EQ(comments[0].Value(), " note ");
    const QList<TXmlNode> pis = root.Children(TXmlNodeType::ProcessingInstruction);
    ASSERT_EQ(pis.size(), 1);
    EXPECT_EQ(pis[0].Name(), "pi");
    EXPECT_EQ(pis[0].ToXml(), "<?pi data?>");
    EXPECT_EQ(root.Children().size(), 9); // text between the children counts
}

TEST(XmlDom, NodeTextKeepsNonAsciiLiteral)
{
    auto doc = ParseOk("<a t=\"\xE2\x82\xAC 5 &lt; 6\">caf\xC3\xA9 &amp; \xC2\xA3<b x=\"1\"/></a>");
    EXPECT_EQ(doc->DocumentElement().ToXml(),
              QString::fromUtf8("<a t=\"\xE2\x82\xAC 5 &lt; 6\">caf\xC3\xA9 &amp; \xC2\xA3<b x=\"1\"/></a>"));

    // A created document writes the same way, and its declaration names UTF-8.
    TXmlDocument made;
    TXmlNode root = made.CreateElement("r");
    made.SetDocumentElement(root);
    root.SetAttribute("v", QString::fromUtf8("\xC2\xA5 \"q\" & <"));
    root.AppendText(QString::fromUtf8("\xE2\x82\xAC"));
    EXPECT_EQ(root.ToXml(), QString::fromUtf8("<r v=\"\xC2\xA5 &quot;q&quot; &amp; &lt;\">\xE2\x82\xAC</r>"));
    const QByteArray saved = made.Save();
    EXPECT_TRUE(saved.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")) << saved.constData();
    EXPECT_EQ(ParseOk(saved)->DocumentElement().Attribute("v"), QString::fromUtf8("\xC2\xA5 \"q\" & <"));
}

TEST(XmlDom, CreatedAndImportedNodes)
{
    TXmlDocument doc;
    EXPECT_TRUE(doc.DocumentElement().IsNull());
    TXmlNode root = doc.CreateElement("qvk");
    doc.SetDocumentElement(root);
    TXmlNode meta = root.AppendElement("meta");
    EXPECT_EQ(meta.OwnerDocument(), &doc); // it can make further nodes
    meta.SetAttribute("name", "n");
    meta.SetAttribute("name", "m"); // replaces
    TXmlNode imported = doc.ImportXml(QStringLiteral("<objects><var name=\"x\">1</var></objects>"));
    EXPECT_TRUE(imported.Parent().IsNull());
    root.AppendChild(imported);
    EXPECT_EQ(root.ToXml(), "<qvk><meta name=\"m\"/><objects><var name=\"x\">1</var></objects></qvk>");
    meta.RemoveAttribute("name");
    EXPECT_FALSE(meta.HasAttribute("name"));

    // Nodes never attached, and a replaced document element, are freed with
    // the document (the leak checker watches).
    doc.CreateElement("loose").AppendElement("child");
    doc.ImportXml(QStringLiteral("<also/>"));
    TXmlNode other = doc.CreateElement("other");
    doc.SetDocumentElement(other);
    EXPECT_EQ(doc.DocumentElement().Name(), "other");
    EXPECT_EQ(doc.Save(true), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<other/>\n");

    EXPECT_THROW(doc.ImportXml(QStringLiteral("<a><b></a>")), EXmlParseError);
}

TEST(XmlDom, RecoverableErrorsReachTheHandlerAndTheParseGoesOn)
{
    QStringList messages;
    auto doc = ParseOk("<a xmlns:p=\"urn:p\">\n<q:c/>\n</a>", &messages);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains("q")) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].endsWith("|line 2, column 5")) << messages[0].toStdString();
    EXPECT_EQ(doc->DocumentElement().Children(TXmlNodeType::Element).size(), 1);

    // A handler that says stop ends the parse.
    TXmlParser parser;
    parser.OnError = [](const TXmlParseMessage &, bool &GoOn) { GoOn = false; };
    EXPECT_THROW(parser.Parse("<a xmlns:p=\"urn:p\"><q:c/></a>"), EXmlParseError);
}

TEST(XmlDom, MalformedInputRaisesWithTheParsersMessage)
{
    for (const QByteArray &bad : {QByteArray(""), QByteArray("<qvk><meta name=\"a\""), QByteArray("not xml at all"),
                                  QByteArray("<a></b>"), QByteArray("<a/><b/>")}) {
        TXmlParser parser;
        bool fatalSeen = false;
        parser.OnError = [&](const TXmlParseMessage &M, bool &) { fatalSeen |= M.Fatal; };
        try {
            parser.Parse(bad);
            ADD_FAILURE() << "parsed: " << bad.constData();
        } catch (const EXmlParseError &e) {
            EXPECT_TRUE(e.Message.contains("line")) << e.Message.toStdString();
        }
        EXPECT_TRUE(fatalSeen) << bad.constData();
    }
}

TEST(XmlDom, DtdComesOnlyFromTheHookByItsSystemIdentifier)
{
    const QByteArray text = "<!DOCTYPE qvk SYSTEM \"http://example.invalid/dtd/qvk.dtd\">\n<qvk a=\"1\"/>";
    QStringList asked;
    TXmlParser parser;
    parser.ResolveDtd = [&](const QString &SystemId, QByteArray &Dtd) {
        asked << SystemId;
        Dtd = "<!ELEMENT qvk EMPTY>\n<!ATTLIST qvk a CDATA #IMPLIED>\n";
        return true;
    };
    auto doc = parser.Parse(text);
    EXPECT_EQ(asked, QStringList({"http://example.invalid/dtd/qvk.dtd"}));
    EXPECT_EQ(doc->DocumentElement().Attribute("a"), "1");

    // A hook without a DTD: the parse goes on without one.
    parser.ResolveDtd = [&](const QString &, QByteArray &) { return false; };
    EXPECT_EQ(parser.Parse(text)->DocumentElement().Name(), "qvk");
    // No hook: the external subset is not even asked for.
    EXPECT_EQ(ParseOk(text)->DocumentElement().Name(), "qvk");
}

TEST(XmlDom, NoLocalFileIsEverRead)
{
    if (!QFile::exists("/etc/passwd"))
        GTEST_SKIP() << "no /etc/passwd to guard";
    const QByteArray cases[] = {
        "<!DOCTYPE a [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><a>&x;</a>",
        "<!DOCTYPE a [<!ENTITY x SYSTEM \"/etc/passwd\">]><a t=\"&x;\">&x;</a>",
        "<!DOCTYPE a [<!ENTITY % p SYSTEM \"file:///etc/passwd\"> %p;]><a/>",
        "<!DOCTYPE a SYSTEM \"/etc/passwd\"><a/>",
        "<?xml version=\"1.0\"?><!DOCTYPE a SYSTEM \"http://127.0.0.1:1/x.dtd\"><a/>",
    };
    for (const QByteArray &text : cases) {
        QStringList asked;
        TXmlParser parser;
        parser.ResolveDtd = [&](const QString &SystemId, QByteArray &) {
            asked << SystemId;
            return false;
        };
        parser.OnError = [](const TXmlParseMessage &, bool &) {};
        QString content;
        try {
            auto doc = parser.Parse(text);
            content = doc->DocumentElement().ToXml() + doc->DocumentElement().TextContent() +
                      doc->DocumentElement().Attribute("t");
        } catch (const EXmlParseError &) {
        }
        EXPECT_FALSE(content.contains("root:")) << text.constData();
        for (const QString &id : asked) // only the external subset is asked for
            EXPECT_TRUE(text.contains(("SYSTEM \"" + id + "\"><a").toUtf8())) << id.toStdString();
    }
}

TEST(XmlDom, EntityBombIsStopped)
{
    QByteArray bomb = "<?xml version=\"1.0\"?>\n<!DOCTYPE lolz [\n<!ENTITY lol \"lol\">\n";
    bomb += "<!ENTITY lol1 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">\n";
    for (int i = 2; i <= 9; ++i) {
        QByteArray refs;
        for (int k = 0; k < 10; ++k)
            refs += "&lol" + QByteArray::number(i - 1) + ";";
        bomb += "<!ENTITY lol" + QByteArray::number(i) + " \"" + refs + "\">\n";
    }
    bomb += "]>\n";
    // Whether the expansion is in content or in an attribute value, it is
    // refused, and the refusal is said (a parse error or a message).
    for (const QByteArray &use : {QByteArray("<lolz>&lol9;</lolz>"), QByteArray("<lolz t=\"&lol9;\"/>")}) {
        QString content = QStringLiteral("<failed>");
        QStringList messages;
        bool raised = false;
        try {
            TXmlParser parser;
            parser.OnError = [&](const TXmlParseMessage &M, bool &) { messages << M.Message; };
            auto doc = parser.Parse(bomb + use);
            content = doc->DocumentElement().TextContent() + doc->DocumentElement().ToXml() +
                      doc->DocumentElement().Attribute("t");
        } catch (const EXmlParseError &) {
            raised = true;
        }
        EXPECT_LT(content.size(), 1000) << use.constData(); // never the billion laughs
        EXPECT_TRUE(raised || !messages.isEmpty()) << use.constData();
    }
}

TEST(XmlDom, InternalEntitiesReadAsTheirText)
{
    struct Case
    {
        const char *name;
        QByteArray text;
        QString attribute, content;
    };
    const Case cases[] = {
        {"plain", "<!DOCTYPE qvk [<!ENTITY firm \"Acme\">]><qvk v=\"&firm;\">&firm;</qvk>", "Acme", "Acme"},
        {"among text", "<!DOCTYPE qvk [<!ENTITY firm \"Acme\">]><qvk v=\"(&firm;) &amp; co\">[&firm;]</qvk>",
         "(Acme) & co", "[Acme]"},
        {"escaped in its declaration", "<!DOCTYPE qvk [<!ENTITY firm \"Smith &amp; Sons\">]><qvk v=\"&firm;\">&firm;</qvk>",
         "Smith & Sons", "Smith & Sons"},
        {"nested, declared later",
         "<!DOCTYPE qvk [<!ENTITY a \"x&b;y\"><!ENTITY b \"Q\">]><qvk v=\"&a;&a;\">&a;</qvk>", "xQyxQy", "xQy"},
        {"character references", "<!DOCTYPE qvk [<!ENTITY e \"&#233;t&#233;\">]><qvk v=\"&e;\">&e;</qvk>",
         QString::fromUtf8("\xC3\xA9t\xC3\xA9"), QString::fromUtf8("\xC3\xA9t\xC3\xA9")},
        {"empty entity", "<!DOCTYPE qvk [<!ENTITY z \"\">]><qvk v=\"a&z;b\">a&z;b</qvk>", "ab", "ab"},
    };
    for (const Case &c : cases) {
        QStringList messages;
        auto doc = ParseOk(c.text, &messages);
        const TXmlNode root = doc->DocumentElement();
        EXPECT_EQ(root.Attribute("v"), c.attribute) << c.name;
        EXPECT_EQ(root.TextContent(), c.content) << c.name;
        EXPECT_TRUE(root.Children(TXmlNodeType::EntityReference).isEmpty()) << c.name;
        EXPECT_TRUE(messages.isEmpty()) << c.name << ": " << messages.join('\n').toStdString();
    }

    // Markup in an entity becomes elements of the content.
    auto doc = ParseOk("<!DOCTYPE qvk [<!ENTITY m \"<b>bold</b> text\">]><qvk>&m;</qvk>");
    const QList<TXmlNode> elements = doc->DocumentElement().Children(TXmlNodeType::Element);
    ASSERT_EQ(elements.size(), 1);
    EXPECT_EQ(elements[0].Name(), "b");
    EXPECT_EQ(doc->DocumentElement().TextContent(), "bold text");
    EXPECT_EQ(doc->DocumentElement().ToXml(), "<qvk><b>bold</b> text</qvk>");
}

// Entities and DTDs that name files by file: URL or path are refused, with a
// message wherever a value depended on them; the file's text never shows.
TEST(XmlDom, ExternalEntitiesAndDtdsAreNeverRead)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QByteArray marker = "never-read-marker";
    const QString textPath = folder.filePath("secret.txt");
    const QString dtdPath = folder.filePath("secret.dtd");
    {
        QFile text(textPath);
        ASSERT_TRUE(text.open(QIODevice::WriteOnly));
        text.write(marker);
        QFile dtd(dtdPath);
        ASSERT_TRUE(dtd.open(QIODevice::WriteOnly));
        dtd.write("<!ENTITY y \"" + marker + "\">\n");
    }
    const QByteArray textUrl = QUrl::fromLocalFile(textPath).toEncoded();
    const QByteArray dtdUrl = QUrl::fromLocalFile(dtdPath).toEncoded();
    const QByteArray cases[] = {
        "<!DOCTYPE a [<!ENTITY x SYSTEM \"" + textUrl + "\">]><a>&x;</a>",
        "<!DOCTYPE a [<!ENTITY x SYSTEM \"" + textPath.toUtf8() + "\">]><a>&x;</a>",
        "<!DOCTYPE a [<!ENTITY x SYSTEM \"" + textUrl + "\">]><a v=\"&x;\"/>",
        "<!DOCTYPE a SYSTEM \"" + dtdUrl + "\"><a v=\"&y;\">&y;</a>",
        "<!DOCTYPE a [<!ENTITY % p SYSTEM \"" + dtdUrl + "\"> %p;]><a v=\"&y;\">&y;</a>",
    };
    for (const bool hook : {false, true}) {
        for (const QByteArray &text : cases) {
            QStringList messages, asked;
            TXmlParser parser;
            parser.OnError = [&](const TXmlParseMessage &M, bool &) { messages << M.Message; };
            if (hook) {
                // A hook that has no DTD by that name: nothing else is tried.
                parser.ResolveDtd = [&](const QString &SystemId, QByteArray &) {
                    asked << SystemId;
                    return false;
                };
            }
            QString content;
            bool raised = false;
            try {
                auto doc = parser.Parse(text);
                const TXmlNode root = doc->DocumentElement();
                content = root.ToXml() + root.TextContent() + root.Attribute("v");
            } catch (const EXmlParseError &) {
                raised = true;
            }
            EXPECT_FALSE(content.contains(QString::fromUtf8(marker))) << text.constData();
            EXPECT_TRUE(raised || !messages.isEmpty()) << "silent: " << text.constData();
            for (const QString &id : asked) // only the external subset is asked for
                EXPECT_EQ(id.toUtf8(), dtdUrl) << text.constData();
        }
    }
}

// The child cap keeps each element's first children whole and leaves out
// the later ones with everything inside them (text, comments, their own
// children), while the text between and the elements' parents go on.
TEST(XmlDom, ChildCapLeavesOutLaterSiblingsWithAllTheyHold)
{
    const QByteArray xml = "<r><a>1<x/><x/><x/></a> t <b><!--c--></b><c>3<d><e/></d></c>"
                           "<d>4<![CDATA[5]]><?pi?></d> u <e/></r>";
    TXmlParser parser;
    parser.MaxChildElements = 2;
    auto doc = parser.Parse(xml);
    EXPECT_EQ(doc->DocumentElement().ToXml(), "<r><a>1<x/><x/></a> t <b><!--c--></b> u </r>");
    // c, d and e under r; one x under a.
    EXPECT_EQ(parser.SkippedElements(), 4);

    // The count starts again with each parse; no cap keeps everything.
    parser.MaxChildElements = 0;
    doc = parser.Parse(xml);
    EXPECT_EQ(doc->DocumentElement().Children(TXmlNodeType::Element).size(), 5);
    EXPECT_EQ(parser.SkippedElements(), 0);

    // A document the cap cut short is still checked whole: a fault inside
    // what is left out fails the parse.
    parser.MaxChildElements = 1;
    EXPECT_THROW(parser.Parse("<r><a/><b><c></b></r>"), EXmlParseError);
}

// References to the two UTF-16 halves of a character beyond the basic plane
// read as the character, in text and in attribute values, decimal or
// hexadecimal; a half alone reads as U+FFFD and is told with its line. What
// holds no references (a comment, CDATA, a processing instruction) keeps
// them as written.
TEST(XmlDom, ReferencesToUtf16HalvesReadAsTheirCharacter)
{
    const QString smile = QString::fromUtf8("\xF0\x9F\x98\x80");
    const QString bad(QChar::ReplacementCharacter);
    const struct
    {
        const char *Name;
        QByteArray Xml;
        QString Text;
        QString Attribute;
        QList<int> LoneLines;
    } cases[] = {
        {"a pair", "<a v=\"&#55357;&#56832;\">x&#55357;&#56832;y</a>", "x" + smile + "y", smile, {}},
        {"in hexadecimal", "<a v=\"&#xd83d;&#xDE00;\">&#xD83D;&#xDE00;</a>", smile, smile, {}},
        {"a lone high half", "<a v=\"&#55357;b\">\n&#55357;y</a>", "\n" + bad + "y", bad + "b", {1, 2}},
        {"a lone low half", "<a v=\"\">\n\n&#56832;</a>", "\n\n" + bad, "", {3}},
        {"a low half before a high one", "<a v=\"\">&#56832;&#55357;</a>", bad + bad, "", {1, 1}},
        {"a high half at the end", "<a v=\"&#xD83D;\">&#55357;</a>", bad, bad, {1, 1}},
        {"halves apart", "<a v=\"\">&#55357; &#56832;</a>", bad + " " + bad, "", {1, 1}},
        {"the character itself", "<a v=\"&#128512;\">\xF0\x9F\x98\x80</a>", smile, smile, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        TXmlParser parser;
        std::unique_ptr<TXmlDocument> doc;
        ASSERT_NO_THROW(doc = parser.Parse(c.Xml));
        EXPECT_EQ(doc->DocumentElement().TextContent(), c.Text);
        EXPECT_EQ(doc->DocumentElement().Attribute("v"), c.Attribute);
        QList<int> lines;
        for (const TXmlParseMessage &m : parser.LoneHalves()) {
            lines << m.Line;
            EXPECT_TRUE(m.Message.contains(QLatin1String("U+FFFD"))) << m.Message.toStdString();
        }
        EXPECT_EQ(lines, c.LoneLines);
    }

    // Halves past the twentieth are counted, not told one by one.
    TXmlParser parser;
    const QByteArray many = "<a>" + QByteArray("&#55357;\n").repeated(25) + "</a>";
    ASSERT_EQ(parser.Parse(many)->DocumentElement().TextContent(), QString(bad + "\n").repeated(25));
    ASSERT_EQ(parser.LoneHalves().size(), 21u);
    EXPECT_EQ(parser.LoneHalves()[19].Line, 20);
    EXPECT_TRUE(parser.LoneHalves()[20].Message.startsWith(QLatin1String("5 more references")))
        << parser.LoneHalves()[20].Message.toStdString();

    auto doc = ParseOk("<a><!-- &#55357; --><![CDATA[&#55357;]]><?pi &#55357;?></a>");
    const TXmlNode a = doc->DocumentElement();
    EXPECT_EQ(a.Children(TXmlNodeType::Comment).value(0).Value(), " &#55357; ");
    EXPECT_EQ(a.TextContent(), "&#55357;");
    EXPECT_EQ(a.Children(TXmlNodeType::ProcessingInstruction).value(0).ToXml(), "<?pi &#55357;?>");
}

// An error is placed where the document has it, however many references to
// halves before it on its line were read as one character: each case's
// error stands where its twin's does, the twin holding plain letters of the
// same length in place of every reference.
TEST(XmlDom, AnErrorAfterReferencesToHalvesHasTheDocumentsColumn)
{
    const struct
    {
        const char *Name;
        QByteArray Xml;
    } cases[] = {
        {"after two pairs", "<a>\n<b>&#55357;&#56832;&#xD83D;&#xDE00; & </b></a>"},
        {"pairs in attributes", "<a v=\"&#55357;&#56832;\" w=\"&#55357;&#56832;\"><b>&</b></a>"},
        {"a lone half written long", "<a>&#0055357; &</a>"},
        {"letters of two bytes around a pair", "<a>\xC3\xA9&#55357;&#56832;\xC3\xBC &</a>"},
        {"a pair on the line before", "<a>&#55357;&#56832;\n  &</a>"},
        {"a missing end tag after pairs", "<a>\n<b>&#55357;&#56832;&#55357;&#56832;&#55357;&#56832;</c></a>"},
    };
    // Line and column of the first error, as "line L, column C".
    const auto firstError = [](const QByteArray &Xml) {
        TXmlParser parser;
        QString where;
        parser.OnError = [&where](const TXmlParseMessage &m, bool &) {
            if (where.isEmpty())
                where = m.Detail;
        };
        EXPECT_THROW(parser.Parse(Xml), EXmlParseError);
        return where.toStdString();
    };
    static const QRegularExpression Reference(QStringLiteral("&#[0-9xXa-fA-F]+;"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        QString twin = QString::fromUtf8(c.Xml);
        for (QRegularExpressionMatch m = Reference.match(twin); m.hasMatch(); m = Reference.match(twin))
            twin.replace(m.capturedStart(), m.capturedLength(), QString(m.capturedLength(), QLatin1Char('x')));
        const std::string expected = firstError(twin.toUtf8());
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(firstError(c.Xml), expected);
    }
}
