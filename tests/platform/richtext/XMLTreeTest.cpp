// The lax tag tree: the reading rules stored rich text depends on, and the
// exact lines it writes.

#include "platform/richtext/XMLTree.h"

#include <gtest/gtest.h>

namespace {

std::unique_ptr<TXMLTree> Parse(const QByteArray &Text)
{
    auto tree = std::make_unique<TXMLTree>();
    tree->UnicodeTags << QStringLiteral("utext");
    tree->Parse(Text);
    return tree;
}

// The text of the first child of the first top-level element.
QString FirstChildText(const QByteArray &Text)
{
    auto tree = Parse(Text);
    if (tree->Items.empty() || tree->Items[0]->Children.empty())
        return QStringLiteral("<missing>");
    return tree->Items[0]->Child(0).Text;
}

struct DecodeCase
{
    const char *Input;
    QString Expected;
};

TEST(XMLTreeTest, NumericReferencesAreCodePageBytesExceptInUnicodeText)
{
    const DecodeCase cases[] = {
        {"<r><text>caf&#233;</text></r>", QStringLiteral("caf\u00E9")},
        {"<r><text>&#128;</text></r>", QStringLiteral("\u20AC")},
        {"<r><utext>&#8364;</utext></r>", QStringLiteral("\u20AC")},
        // Only the low eight bits count outside Unicode text: 8364 = 0x20AC.
        {"<r><text>&#8364;</text></r>", QStringLiteral("\u00AC")},
        {"<r><UTEXT>&#55357;&#56832;</UTEXT></r>", QString::fromUtf8("\xF0\x9F\x98\x80")},
        // A half without its partner stands for no character.
        {"<r><utext>a&#55357;b</utext></r>", QStringLiteral("a\uFFFDb")},
        {"<r><utext>a&#56832;b</utext></r>", QStringLiteral("a\uFFFDb")},
        {"<r><utext>&#56832;&#55357;</utext></r>", QStringLiteral("\uFFFD\uFFFD")},
        {"<r><utext>a&#55357;</utext></r>", QStringLiteral("a\uFFFD")},
        // A byte above 127 in the text itself is a code-page character too.
        {"<r><utext>\x80</utext></r>", QStringLiteral("\u20AC")},
        {"<r><text>&#65</text></r>", QStringLiteral("&#65")},
        {"<r><text>&#;</text></r>", QStringLiteral("&#;")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FirstChildText(c.Input), c.Expected) << c.Input;
}

// Text that is characters already is read once: its own characters stand,
// and its references keep the rules above.
TEST(XMLTreeTest, TextOfCharactersIsReadAsItStands)
{
    TXMLTree tree;
    tree.UnicodeTags << QStringLiteral("utext");
    tree.ParseText(QStringLiteral("<r><text>Débiteurs “frais” – 1 282,50 € caf&#233; &#8364;</text>"
                                  "<utext>d’exploitation &#8364;</utext></r>"));
    ASSERT_EQ(tree.Items.size(), 1u);
    ASSERT_EQ(tree.Items[0]->ChildCount(), 2);
    EXPECT_EQ(tree.Items[0]->Child(0).Text, QStringLiteral("Débiteurs “frais” – 1 282,50 € café ¬"));
    EXPECT_EQ(tree.Items[0]->Child(1).Text, QStringLiteral("d’exploitation €"));
}

TEST(XMLTreeTest, EntitiesDecodeInOrderWithAmpersandLast)
{
    const DecodeCase cases[] = {
        {"<r><text>a &lt;b&gt; &apos;c&apos;</text></r>", QStringLiteral("a <b> 'c'")},
        {"<r><text>&amp;lt;</text></r>", QStringLiteral("&lt;")},
        // A reference that yields "&" is decoded again by the last pass.
        {"<r><text>&#38;amp;</text></r>", QStringLiteral("&")},
        {"<r><text>&quot;</text></r>", QStringLiteral("&quot;")},
        {"<r><text>line\r\none\nmore\tend</text></r>", QStringLiteral("line one more end")},
        {"<r><text><![CDATA[&lt; <b> \r\n]]></text></r>", QStringLiteral("&lt; <b> \r\n")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FirstChildText(c.Input), c.Expected) << c.Input;
}

TEST(XMLTreeTest, AttributesNeedDoubleQuotesAndNamesIgnoreCase)
{
    auto tree = Parse("<R><Text A=\"1\" b='2' c=3 d e = \"x&quot;y&#9;z\" hint=\"a\tb\">t</Text></R>");
    ASSERT_EQ(tree->Items.size(), 1u);
    TXMLTag *text = tree->Items[0]->FindChild(QStringLiteral("TEXT"));
    ASSERT_NE(text, nullptr);
    ASSERT_NE(text->FindAttribute(QStringLiteral("a")), nullptr);
    EXPECT_EQ(*text->FindAttribute(QStringLiteral("a")), QStringLiteral("1"));
    EXPECT_EQ(text->FindAttribute(QStringLiteral("b")), nullptr);
    EXPECT_EQ(text->FindAttribute(QStringLiteral("c")), nullptr);
    EXPECT_EQ(text->FindAttribute(QStringLiteral("d")), nullptr);
    EXPECT_EQ(*text->FindAttribute(QStringLiteral("E")), QStringLiteral("x\"y\tz"));
    EXPECT_EQ(*text->FindAttribute(QStringLiteral("hint")), QStringLiteral("a b"));
}

TEST(XMLTreeTest, StructureFollowsTheLaxRules)
{
    // A ">" inside a value ends the start tag; the rest is text.
    auto tree = Parse("<r><a v=\"1>2\">x</a></r>");
    EXPECT_EQ(tree->Items[0]->Child(0).Text, QStringLiteral("2\">x"));

    // A closing tag closes the innermost element whatever its name: "</a>"
    // closes b, so c is a's child.
    tree = Parse("<r><a><b>x</a><c/></r>");
    ASSERT_EQ(tree->Items.size(), 1u);
    ASSERT_EQ(tree->Items[0]->ChildCount(), 1);
    ASSERT_EQ(tree->Items[0]->Child(0).ChildCount(), 2);
    EXPECT_EQ(tree->Items[0]->Child(0).Child(0).Text, QStringLiteral("x"));
    EXPECT_EQ(tree->Items[0]->Child(0).Child(1).Name, QStringLiteral("c"));

    // The last run of text counts; runs of blanks between children do not.
    tree = Parse("<r>first<x/>second<y/>\r\n\t</r>");
    EXPECT_EQ(tree->Items[0]->Text, QStringLiteral("second"));
    tree = Parse("<r><text> </text></r>");
    EXPECT_EQ(tree->Items[0]->Child(0).Text, QStringLiteral(" "));

    // Declarations, processing instructions and comments are skipped; the
    // declared encoding is recorded.
    tree = Parse("<?xml version=\"1.0\" encoding=\"windows-1252\"?><!-- <x> --><?pi x?><r/>");
    ASSERT_EQ(tree->Items.size(), 1u);
    EXPECT_EQ(tree->Items[0]->Name, QStringLiteral("r"));
    EXPECT_EQ(tree->DeclaredEncoding, QStringLiteral("windows-1252"));

    // A document type declaration opens an element that never closes.
    tree = Parse("<!DOCTYPE rvxml><rvxml><document/></rvxml>");
    EXPECT_EQ(tree->FindRoot(QStringLiteral("rvxml")), nullptr);

    // Unterminated input ends quietly.
    tree = Parse("<r><a>text<b");
    EXPECT_EQ(tree->Items[0]->Child(0).Text, QStringLiteral("text"));
}

TEST(XMLTreeTest, NestingStopsAtTheDeepestLevel)
{
    QByteArray text;
    for (int i = 0; i < 100000; ++i)
        text += "<a>";
    auto tree = Parse(text + "x");
    int depth = 0;
    const TXMLTag *tag = tree->Items[0].get();
    while (tag->ChildCount() > 0) {
        ++depth;
        tag = &tag->Child(tag->ChildCount() - 1);
    }
    EXPECT_EQ(depth, TXMLTree::MaxDepth);
    // Below the last open level the start tags are empty siblings.
    EXPECT_EQ(tree->Items[0]->ChildCount(), 1);
}

TEST(XMLTreeTest, WritesOneLinePerElementAsPlainAscii)
{
    TXMLTree tree;
    tree.UnicodeTags << QStringLiteral("utext");
    TXMLTag &root = tree.AddRoot(QStringLiteral("rvxml"));
    TXMLTag &doc = root.AddChild(QStringLiteral("document"));
    doc.AddAttribute(QStringLiteral("stringtags"), QStringLiteral("0"));
    TXMLTag &text = doc.AddChild(QStringLiteral("text"));
    text.AddAttribute(QStringLiteral("hint"), QStringLiteral("a<b>\"&\u00E9"));
    text.Text = QStringLiteral("\u20AC & <x>\r\n\u0141");
    doc.AddChild(QStringLiteral("utext")).Text = QStringLiteral("\u20AC\u00E9");
    doc.AddChild(QStringLiteral("pagebreak"));

    const QByteArray expected = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                                "<rvxml>\r\n"
                                "\t<document stringtags=\"0\">\r\n"
                                "\t\t<text hint=\"a&lt;b&gt;&quot;&amp;&#233;\">&#128; &amp; &lt;x&gt;&#13;&#10;?</text>\r\n"
                                "\t\t<utext>&#8364;&#233;</utext>\r\n"
                                "\t\t<pagebreak />\r\n"
                                "\t</document>\r\n"
                                "</rvxml>\r\n";
    EXPECT_EQ(tree.Write(true), expected);
    QByteArray flat = expected;
    flat.replace("\t", "");
    EXPECT_EQ(tree.Write(false), flat);
}

TEST(XMLTreeTest, WrittenTextReadsBackUnchanged)
{
    TXMLTree tree;
    tree.UnicodeTags << QStringLiteral("utext");
    TXMLTag &root = tree.AddRoot(QStringLiteral("rvxml"));
    const QString texts[] = {QStringLiteral("plain"), QStringLiteral("  two  spaces "),
                             QStringLiteral("tab\tand\r\nline"), QStringLiteral("&amp; &#38; <>"),
                             QStringLiteral("\u00E9\u20AC\u00FF")};
    for (const QString &t : texts) {
        TXMLTag &e = root.AddChild(QStringLiteral("text"));
        e.Text = t;
        e.AddAttribute(QStringLiteral("hint"), t);
    }
    root.AddChild(QStringLiteral("utext")).Text = QString::fromUtf8("\xE2\x82\xAC \xF0\x9F\x98\x80 \xC5\x81");

    TXMLTree back;
    back.UnicodeTags << QStringLiteral("utext");
    back.Parse(tree.Write(true));
    const TXMLTag *r = back.FindRoot(QStringLiteral("RVXML"));
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->ChildCount(), 6);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(r->Child(i).Text, texts[i]);
        EXPECT_EQ(*r->Child(i).FindAttribute(QStringLiteral("hint")), texts[i]);
    }
    EXPECT_EQ(r->Child(5).Text, root.Child(5).Text);
}

// Unicode text is written so that any XML reader takes it: a character beyond
// the basic plane as one reference to the character (never two to its
// surrogate halves, which no XML reader accepts), a half without its partner
// as the replacement character; the lax reader reads the reference back to
// the same text.
TEST(XMLTreeTest, CharactersBeyondTheBasicPlaneAreOneReference)
{
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    const struct
    {
        const char *Name;
        QString Text;
        QByteArray Written;
        QString ReadBack;
    } cases[] = {
        {"emoji", QStringLiteral("a") + emoji, "a&#128512;", QStringLiteral("a") + emoji},
        {"last plane", QString::fromUtf8("\xF4\x8F\xBF\xBD"), "&#1114109;", QString::fromUtf8("\xF4\x8F\xBF\xBD")},
        {"high half alone", QStringLiteral("x") + QChar(0xD83D), "x&#65533;", QStringLiteral("x\uFFFD")},
        {"low half alone", QChar(0xDE00) + QStringLiteral("x"), "&#65533;x", QStringLiteral("\uFFFDx")},
        {"basic plane", QStringLiteral("\u20AC"), "&#8364;", QStringLiteral("\u20AC")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        TXMLTree tree;
        tree.UnicodeTags << QStringLiteral("utext");
        tree.AddRoot(QStringLiteral("rvxml")).AddChild(QStringLiteral("utext")).Text = c.Text;
        const QByteArray written = tree.Write(false);
        EXPECT_TRUE(written.contains("<utext>" + c.Written + "</utext>")) << written.toStdString();

        EXPECT_EQ(FirstChildText(written), c.ReadBack);
    }
    // A number past the last character keeps the old rule: its low sixteen
    // bits are the code unit.
    EXPECT_EQ(FirstChildText("<r><utext>&#1114177;</utext></r>"), QString(QChar(char16_t(1114177 & 0xFFFF))));
}

} // namespace
