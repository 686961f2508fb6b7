// Finding the root element a document must have: the one place the problem,
// a saved object and the saved answers read their documents through.
#include "problem/QVKProblem.h"
#include "problem/QVKXmlRoot.h"

#include "support/MessageOf.h"

#include <gtest/gtest.h>

TEST(XmlRoot, TheRootIsFoundByItsTagInAnyCase)
{
    struct TCase
    {
        const char *Xml;
        bool Found;
    };
    const TCase cases[] = {
        {"<qvk/>", true},
        {"<QVK version=\"2.5\"><objects/></QVK>", true},
        {"<?xml version=\"1.0\"?><!-- before --><Qvk/>", true},
        {"<rvxml/>", false},
        {"<qvkx/>", false},
        {"<kvxreviewdata><qvk/></kvxreviewdata>", false}, // only the root counts
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Xml);
        TXmlParser parser;
        const TQVKXmlRoot doc = ParseXmlRoot(parser, QByteArray(c.Xml), QStringLiteral("qvk"));
        ASSERT_TRUE(doc.Document);
        EXPECT_EQ(bool(doc.Root), c.Found);
        if (c.Found) {
            EXPECT_EQ(doc.Root.Name().toLower(), "qvk");
        }
    }
}

// A document that does not parse raises the player's own exception with the
// parser's message, never the XML layer's, and the parser's handler is the
// caller's.
TEST(XmlRoot, ADocumentThatDoesNotParseRaisesWithTheParsersMessage)
{
    int reported = 0;
    TXmlParser parser;
    parser.OnError = [&reported](const TXmlParseMessage &, bool &) { ++reported; };
    for (const char *xml : {"", "<qvk>", "<qvk></QVK>", "not xml"}) {
        SCOPED_TRACE(xml);
        const QString message = MessageOf([&] { ParseXmlRoot(parser, QByteArray(xml), QStringLiteral("qvk")); });
        EXPECT_NE(message, "<no exception>");
        EXPECT_FALSE(message.isEmpty());
    }
    EXPECT_GE(reported, 4);
}

// Saved answers under another root are not applied and raise nothing: the
// problem plays from its start.
TEST(XmlRoot, SavedAnswersUnderAnotherRootAreLeftOut)
{
    TQVKProblem problem;
    problem.LoadFromStream("<qvk><objects/></qvk>");
    for (const char *xml : {"<reviewdata state=\"complete\"/>", "<qvk state=\"complete\"/>"}) {
        SCOPED_TRACE(xml);
        EXPECT_NO_THROW(problem.LoadReviewDataFromStream(QByteArray(xml)));
        EXPECT_FALSE(problem.ReviewDataLoaded);
    }
    problem.LoadReviewDataFromStream("<KVXReviewData state=\"complete\"/>");
    EXPECT_TRUE(problem.ReviewDataLoaded);
}
