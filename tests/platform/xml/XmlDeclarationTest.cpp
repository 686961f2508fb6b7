/*
 * Parses short documents and checks how the DOM reports the XML declaration, the nodes around the
 * root, and attributes in escaped form.
 */
#include "platform/xml/XmlDom.h"

#include <gtest/gtest.h>

TEST(XmlDeclaration, VersionStandaloneAndTopLevelNodes)
{
    TXmlParser parser;
    auto doc = parser.Parse("<?xml version=\"1.0\" standalone=\"no\"?><!DOCTYPE r><!--c--><r/>");
    EXPECT_EQ(doc->XmlVersion(), "1.0");
    EXPECT_EQ(doc->Standalone(), 0);
    QStringList nodes;
    for (TXmlNode n = doc->FirstNode(); n; n = n.NextSibling())
        nodes << n.ToXml();
    // The declaration is not a node here; the doctype and comment are, in document order.
    EXPECT_EQ(nodes, QStringList({"<!DOCTYPE r>", "<!--c-->", "<r/>"}));

    EXPECT_EQ(parser.Parse("<?xml version=\"1.0\" standalone=\"yes\"?><r/>")->Standalone(), 1);
    // Without a declaration the answer is -1, distinct from 0 for "no".
    EXPECT_EQ(parser.Parse("<r/>")->Standalone(), -1);
    TXmlDocument fresh;
    EXPECT_EQ(fresh.XmlVersion(), "1.0");
    EXPECT_FALSE(fresh.FirstNode());
}

TEST(XmlDeclaration, AttributesAsWritten)
{
    TXmlParser parser;
    auto doc = parser.Parse("<r b=\"1 &lt; 2 &amp; &quot;x&quot;\" a=\"caf\xc3\xa9&#10;&#9;\" c=\"\"/>");
    EXPECT_EQ(doc->DocumentElement().AttributesXml(),
              QStringList({"b=\"1 &lt; 2 &amp; &quot;x&quot;\"", "a=\"caf\xc3\xa9&#10;&#9;\"", "c=\"\""}));
    // The root is empty, so this asks a null node, which must give an empty list.
    EXPECT_TRUE(doc->DocumentElement().FirstChild().AttributesXml().isEmpty());
}
