// The figure object's two formats: its XML element (attributes, children,
// messages, the size cap, a full round trip of every kind) and the figure
// text format (keywords, colours, separators, errors that keep the lines
// before them).

#include "figures/FigureShapes.h"
#include "figures/QVKFigure.h"

#include "support/ScriptedPresenter.h"
#include "support/WrittenXml.h"
#include "utils/Exceptions.h"
#include "utils/ObjectArena.h"

#include <gtest/gtest.h>

namespace {

// Reads figures from XML and from the text format, then looks at the resulting children, names,
// sizes and messages, and at the XML written back. Both readers add elements to the figure as they
// go, so what an error leaves behind shows in Children and Components, which must agree. Bad input
// is not treated alike: an XML size out of range is adjusted and noted in LoadMessages, while a
// malformed text line raises. A round trip is judged by comparing the written text character by
// character.
void Load(TQVKFigure &Fig, const char *Xml) { Fig.LoadFromStream(QByteArray(Xml)); }

TEST(FigureXml, FigureAttributes)
{
    struct Case
    {
        const char *Attributes;
        int Width, Height;
        bool AAShapes, AAText;
    } cases[] = {
        {"", 100, 100, true, true},
        {R"(aashapes=" YES " aatext="no")", 100, 100, true, false},
        {R"(aashapes="0" aatext="")", 100, 100, false, true},
        {R"(width="120 " height=" 120")", 100, 120, true, true},
        {R"(width="abc" height="$20")", 100, 32, true, true},
    };
    // Flags are read without regard to case or surrounding blanks, and an empty flag counts as
    // absent, hence true. Sizes are stricter: a leading blank is accepted, but a trailing one
    // makes the text no number and the default 100 stays. A $ marks hexadecimal, so $20 is 32.
    for (const Case &c : cases) {
        TQVKFigure fig(nullptr);
        Load(fig, (std::string("<figure ") + c.Attributes + "/>").c_str());
        EXPECT_EQ(fig.Width, c.Width) << c.Attributes;
        EXPECT_EQ(fig.Height, c.Height) << c.Attributes;
        EXPECT_EQ(fig.AntialiasShapes, c.AAShapes) << c.Attributes;
        EXPECT_EQ(fig.AntialiasText, c.AAText) << c.Attributes;
    }
}

TEST(FigureXml, SizeIsCapped)
{
    struct Case
    {
        const char *Xml;
        int Width, Height;
        bool Refused;
    } cases[] = {
        {R"(<figure width="100000" height="100000"/>)", MaxFigureSize, MaxFigureSize, true},
        {R"(<figure width="-5" height="50"/>)", 0, 50, true},
        {R"(<figure width="4096" height="4096"/>)", 4096, 4096, false},
    };
    // A size out of range does not raise. It is brought to the nearest limit, as -5 becomes 0, and
    // the message is the sign that this happened; 4096 by 4096 passes unchanged and without one.
    for (const Case &c : cases) {
        TQVKFigure fig(nullptr);
        Load(fig, c.Xml);
        EXPECT_EQ(fig.Width, c.Width) << c.Xml;
        EXPECT_EQ(fig.Height, c.Height) << c.Xml;
        // Checked first because the next line dereferences it.
        ASSERT_TRUE(fig.LoadMessages());
        EXPECT_EQ(fig.LoadMessages()->join(QString()).contains(QStringLiteral("refused")), c.Refused) << c.Xml;
    }
}

TEST(FigureXml, MessagesAndChildren)
{
    TQVKFigure fig(nullptr);
    // Comments, blanks and unknown elements are passed over in silence, while a processing
    // instruction leaves a message. Element names are read without regard to case, so LINE makes a
    // line.
    Load(fig, R"(<figure version="1.7"><!-- a note --> <devsettings/><unknown/>
        <line name="axis"/><?pi here?><rectangle/><LINE/></figure>)");
    ASSERT_EQ(fig.Children.size(), 3u);
    EXPECT_EQ(fig.Children[0]->Name(), QStringLiteral("axis"));
    EXPECT_EQ(fig.Children[1]->Name(), QString()); // no "name": none
    EXPECT_EQ(fig.Children[2]->GetKindName(), QStringLiteral("Line"));
    EXPECT_EQ(*fig.LoadMessages(), QStringList{QStringLiteral("Unknown Node] pi")});
    EXPECT_EQ(fig.Version, QStringLiteral("1.7"));
    // Written back: version 0.9 whatever was read.
    EXPECT_TRUE(Written(&fig).startsWith(QStringLiteral(R"(<figure version="0.9" name="" width="100")")));

    TQVKFigure other(nullptr);
    try {
        other.LoadFromStream(QByteArray("<picture/>"));
        FAIL() << "no error";
    } catch (const TQVKParseException &e) {
        EXPECT_EQ(e.Message, QStringLiteral("Root element is not a figure"));
    }
    // The error is both raised and kept in the messages, there with a prefix.
    EXPECT_EQ(other.LoadMessages()->last(), QStringLiteral("[Error] Root element is not a figure"));
}

TEST(FigureXml, BadElementIsFreedAndPassesOn)
{
    TQVKFigure fig(nullptr);
    // The unknown name in the angle raises during the load. The first line stays; the second must
    // vanish from the children and from the name list, or a freed element would remain reachable.
    EXPECT_THROW(Load(fig, R"(<figure><line/><line angle="nosuchvar"/></figure>)"), Exception);
    EXPECT_EQ(fig.Children.size(), 1u);
    EXPECT_EQ(fig.Components.Components.size(), 1u);
}

const char *EveryKind = R"(<figure version="0.9" name="" width="200" height="150" aashapes="true" aatext="false">)"
    R"(<line name="Line1" shiftx="0" shifty="2*3" originx="10" originy="20.5" insertx="0" inserty="0" angle="45" length="50" color="clRed" style="Dashed" arrows="arBoth" thickness="3" arrowsize="9"/>)"
    R"(<rectangle name="Rect1" shiftx="0" shifty="0" originx="1" originy="2" insertx="0.5" inserty="0.5" angle="0.0" width="30" height="20" color="clBlack" backcolor="$00D6AD94" fill="fSolid" style="Dotted"/>)"
    R"(<arc name="Arc1" shiftx="0" shifty="0" originx="100" originy="100" insertx="0" inserty="0" angle="0.0" width="-20" height="20" color="clBlue"/>)"
    R"(<ellipse name="Ellipse1" shiftx="0" shifty="0" originx="150" originy="50" insertx="0.5" inserty="0.5" angle="30" width="40" height="20" color="clGreen" backcolor="clYellow" fill="fSolid"/>)"
    R"(<polygon name="Polygon1" shiftx="0" shifty="0" originx="10" originy="100" insertx="0" inserty="0" color="clBlack" backcolor="clLime" fill="fUnfilled" width="40" height="30" style="Solid"><point x="0" y="0"/><point x="1" y="0.5"/><point x="0.25" y="1"/></polygon>)"
    R"(<polyline name="Polyline1" shiftx="0" shifty="0" originx="120" originy="10" insertx="0" inserty="0" color="clNavy" width="60" height="40" style="Dashed"><point x="0" y="0"/><point x="0.5" y="1"/><point x="1" y="0"/></polyline>)"
    R"(</figure>)";

TEST(FigureXml, EveryKindRoundTrips)
{
    TQVKFigure fig(nullptr);
    Load(fig, EveryKind);
    ASSERT_EQ(fig.Children.size(), 6u);
    const QString once = Written(&fig);
    EXPECT_EQ(once, QString::fromLatin1(EveryKind));
    TQVKFigure again(nullptr);
    // Loads from the saved bytes, so the stream's encoding is covered as well as the element text.
    again.LoadFromStream(fig.SaveToStream());
    EXPECT_EQ(Written(&again), once);
    // Assign copies through the same writer.
    TQVKFigure copy(nullptr);
    copy.Assign(&fig);
    EXPECT_EQ(Written(&copy), once);
}

// A big figure's elements come from the figure's own arena, one after the
// other; Clear and the figure's end give every slab back, with elements
// added from the general heap among them.
TEST(FigureXml, ElementsLieTogetherAndGoWithTheFigure)
{
    QByteArray xml = "<figure>";
    for (int i = 0; i < 2000; ++i)
        xml += QStringLiteral(R"(<line name="l%1" originx="%2" length="5"/>)").arg(i).arg(i % 300).toLatin1();
    xml += "</figure>";
    // Counted before the figure exists. The inner block ends the figure's life, so the last check
    // also covers its destructor.
    const std::size_t before = TObjectArena::SlabsInUse();
    {
        TQVKFigure fig(nullptr);
        // The second round loads into a figure that has been cleared, to show that its arena can
        // be used again.
        for (int round = 0; round < 2; ++round) {
            fig.LoadFromStream(xml);
            fig.AddElement(std::make_unique<TRectangleElement>(&fig))->SetName(QStringLiteral("fromHeap"));
            fig.ImportText(QStringLiteral("LINE,0,0,10,10,SOLID,1\nRECT,1,1,5,5,FSOLID"));
            // 2000 lines from the XML, one rectangle from the heap and two elements from the text.
            ASSERT_EQ(fig.Children.size(), 2003u);
            EXPECT_EQ(fig.Components.FindComponent(QStringLiteral("L1999")), fig.Children[1999]);
            if (TObjectArena::UsesSlabs()) {
                // Each piece: its tag, then the element rounded up to the
                // alignment of any type.
                constexpr std::size_t piece = alignof(std::max_align_t);
                int next = 0;
                for (int i = 1; i < 2000; ++i) {
                    // The distance in bytes between neighbours. With 16-byte alignment, an element
                    // of 200 bytes would take 208 plus 16 for the tag, so 224. The elements
                    // compared are of one type, which makes the step uniform.
                    const auto step = reinterpret_cast<const char *>(fig.Children[i]) -
                                      reinterpret_cast<const char *>(fig.Children[i - 1]);
                    next += step == std::ptrdiff_t(
                                        (sizeof(TLineElement) + piece - 1) / piece * piece + piece);
                }
                // There are 1999 neighbouring pairs. A new slab breaks the run, so up to 98 misses
                // are allowed.
                EXPECT_GT(next, 1900) << "lines read one after the other lie one after the other";
                EXPECT_GT(TObjectArena::SlabsInUse(), before + 1);
            }
            fig.Clear();
            EXPECT_TRUE(fig.Children.empty());
            EXPECT_EQ(fig.Components.FindComponent(QStringLiteral("l0")), nullptr);
            // At most the emptied slab kept for the next load.
            EXPECT_LE(TObjectArena::SlabsInUse(), before + 1);
        }
    }
    EXPECT_EQ(TObjectArena::SlabsInUse(), before);
}

TEST(FigureText, KeywordsAndColours)
{
    TQVKFigure fig(nullptr);
    // Mixes line ends, blank lines, braces, padding and letter case. The ID and BOUNDS lines add
    // no element, and the colours set by one line apply to the rectangle after it.
    fig.ImportText(QStringLiteral("ID, sketch\r\nBOUNDS, 0, 0, 10, 10\n{\n\n  color, red, white  \n"
                                  "RECT, 10, 10, 50, 50, FSOLID\n}\nLINE,,0,0,100,0,SOLID,1\nline, 0,0,100,0 ,solid, 1"));
    ASSERT_EQ(fig.Children.size(), 3u);
    auto *rect = fig.Children[0];
    // Red sits in the lowest byte. The format's red is 128, not 255, and its white is 192 in each
    // channel.
    EXPECT_EQ(rect->ForeColor, TColor(128));
    EXPECT_EQ(rect->BackColor, TColor(192 | 192 << 8 | 192 << 16));
    EXPECT_EQ(rect->FillStyle, fSolid);
    EXPECT_EQ(rect->Name(), QStringLiteral("Rect1"));
    EXPECT_EQ(fig.Children[1]->Name(), QStringLiteral("Line1"));
    EXPECT_EQ(fig.Children[2]->Name(), QStringLiteral("Line2"));
    // Two commas read as one.
    EXPECT_EQ(Written(fig.Children[1]).mid(20), Written(fig.Children[2]).mid(20));
}

TEST(FigureText, ErrorsKeepTheLinesBefore)
{
    struct Case
    {
        const char *Line;
        const char *Message;
    } cases[] = {
        {"FOO, 1, 2", "Unexpected element in Figure TDL <FOO>"},
        {"TEXT, 1, 2, x", "Text field <x> of a figure text line is too short"},
        {"LINE, 0, 0, 10, 10, WAVY, 1", "Unexpected line style in Figure TDL <WAVY>"},
        {"ARC, 0, 0, 10, 10, 45", "Unexpected arc angle in Figure TDL <45>"},
        {"LINE, 0, 0, ten, 10, SOLID, 1", "'ten' is not a valid integer value"},
        {"LINE, 0, 0, 10", "'' is not a valid integer value"},
        {"POLY, 1000000000, 1, 2, FSOLID", "'' is not a valid floating point value"},
        {"POLY, -1, FSOLID", "'' is not a valid floating point value"},
        {"POLY, 2, 1, 2, x, 4, FSOLID", "'x' is not a valid floating point value"},
    };
    // The bad line stands between two good ones. One child at the end means that the line before
    // it was kept, the bad one left nothing and the one after was not read. Missing fields read as
    // empty texts, which gives the '' in the messages. A point count of a thousand million must
    // end in that same error instead of reserving room for so many points.
    for (const Case &c : cases) {
        TQVKFigure fig(nullptr);
        try {
            fig.ImportText(QStringLiteral("LINE, 0, 0, 5, 5, SOLID, 1\n") + QString::fromLatin1(c.Line) +
                           QStringLiteral("\nLINE, 0, 0, 5, 5, SOLID, 1"));
            ADD_FAILURE() << "no error: " << c.Line;
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message, QString::fromLatin1(c.Message)) << c.Line;
        }
        EXPECT_EQ(fig.Children.size(), 1u) << c.Line;
        EXPECT_EQ(fig.Components.Components.size(), 1u) << c.Line;
    }
}

TEST(FigureText, UnknownFillWordIsToldOnceAndFills)
{
    // Set up before the import so that it receives the message. Unlike an unknown line style, an
    // unknown fill word does not raise: the element is still added, filled solid.
    TScriptedPresenter presenter;
    presenter.ExpectMessage();
    TQVKFigure fig(nullptr);
    fig.ImportText(QStringLiteral("ELLIPSE, 50, 50, 10, 10, FHATCH"));
    ASSERT_EQ(presenter.Shown.size(), 1u);
    EXPECT_EQ(presenter.Shown[0].Text, QStringLiteral("Unsupported fill pattern: [FHATCH] found.  It will be set to "
                                                      "solid.  Please set a fill color instead."));
    EXPECT_EQ(fig.Children.at(0)->FillStyle, fSolid);
}

} // namespace
