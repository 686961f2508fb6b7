// The labels variables and arrays show their values in where rich text
// places them: what each reference shows, how an empty value and a failure
// show, which font the label takes, and where it sits on the line.

#include "PageTestSupport.h"
#include "ValueObjectFixture.h"

#include "figures/MathImageControl.h"
#include "figures/QVKValueControls.h"
#include "platform/richtext/RVItem.h"
#include "platform/richtext/RVLayout.h"

#include <QFontMetrics>

namespace {

struct TShown
{
    QString Text;  // what the label's equation holds
    QString Hint;
    QSize Size;
    bool TextMode = false;
};

} // namespace

class ValueControls : public ValueObjects
{
protected:
    ValueControls() { View.resize(600, 300); }

    // Loads Objects, shows Items in the view as a step does, and answers the
    // labels of the control items in the order of the text.
    QList<TQVKEqLabel *> Show(const QString &Objects, const QString &Items, const QString &Styles = QString())
    {
        Problem.LoadFromStream((QStringLiteral("<qvk><objects>") + Objects + QStringLiteral("</objects><styles>")
                                + Styles + QStringLiteral("</styles></qvk>"))
                                   .toUtf8());
        EXPECT_TRUE(!Problem.LoadMessages || Problem.LoadMessages->isEmpty())
            << Problem.LoadMessages->join('\n').toStdString();
        Problem.UpdateViewStyle();
        View.SetStyle(&Problem.ViewStyle());
        Problem.AppendRichText(View.Document(), &View, pagetest::Rvxml(Items), true, qvkAddBlank);
        QList<TQVKEqLabel *> labels;
        RVForEachItem(View.Document().Items, [&](TRVItem &Item, TRVItemContainer &, int) {
            if (auto *c = dynamic_cast<TQVKRVControlItemInfo *>(&Item))
                labels << dynamic_cast<TQVKEqLabel *>(c->Control());
        });
        return labels;
    }
    static TShown Shown(TQVKEqLabel *Label)
    {
        if (!Label)
            return {QStringLiteral("<no label>"), {}, {}, false};
        return {Label->GetText(), Label->toolTip(), Label->size(), Label->TextMode()};
    }

    TRVView View;
};

TEST_F(ValueControls, EachKindOfVariableShowsItsValueAsTheAuthorFormattedIt)
{
    const QString objects =
        "<var name=\"cost\" type=\"int\" format=\"$#,###\"><constraint><incl><expr>90000</expr></incl></constraint></var>"
        "<var name=\"rate\" type=\"real\" format=\"#.#\"><constraint><incl><expr>7.5</expr></incl></constraint></var>"
        "<var name=\"loss\" type=\"int\" format=\"(#)\"><constraint><incl><expr>-40</expr></incl></constraint></var>"
        "<var name=\"firm\" type=\"text\"><constraint><incl><expr>\"Lakeside\"</expr></incl></constraint></var>"
        "<var name=\"poly\" type=\"symbolic\"><constraint><incl><expr>x^2/2</expr></incl></constraint></var>"
        "<var name=\"none\" type=\"int\" emptyexpr=\"0\"><constraint><incl><expr>0</expr></incl></constraint></var>"
        "<var name=\"bad\" type=\"real\"><constraint><limits><limit type=\"ge\">10</limit>"
        "<limit type=\"le\">5</limit></limits></constraint></var>";
    const QList<TQVKEqLabel *> labels =
        Show(objects, "<text>a</text><control br=\"0\">cost</control><control br=\"0\">rate</control>"
                      "<control br=\"0\">loss</control><control br=\"0\">firm</control><control br=\"0\">poly</control>"
                      "<control br=\"0\">none</control><control br=\"0\">bad</control><control br=\"0\">cost.eq</control>");
    ASSERT_EQ(labels.size(), 8);
    for (TQVKEqLabel *label : labels)
        ASSERT_TRUE(dynamic_cast<TMathImageControl *>(label)) << "every variable shows in the math image's control";

    struct Case
    {
        int Label;
        QString Text;
        bool Empty;
    };
    const Case cases[] = {
        {0, "$@CNUM{90000}", false}, // the separator goes into the markup, the label puts it back
        {1, "7.5", false},
        {2, "(40)", false},
        {3, "Lakeside", false},
        {4, "@DIV{x@Sup{2};2}", false}, // the "eq" text of the expression
        {5, "", true},                  // the empty value takes no room
        {7, "$@CNUM{90000}", false},    // "eq" of a number is its value
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Label);
        const TShown shown = Shown(labels[c.Label]);
        EXPECT_EQ(shown.Text, c.Text);
        EXPECT_TRUE(shown.Hint.isEmpty());
        if (c.Empty)
            EXPECT_EQ(shown.Size, QSize(0, 0));
        else
            EXPECT_TRUE(shown.Size.width() > 5 && shown.Size.height() > 5) << shown.Size.width();
    }
    // A value that cannot be chosen says so in the text and why in the hint.
    const TShown bad = Shown(labels[6]);
    EXPECT_EQ(bad.Text, "!ERROR");
    EXPECT_TRUE(bad.TextMode);
    EXPECT_TRUE(bad.Hint.contains("conflict for variable <bad>")) << bad.Hint.toStdString();
    EXPECT_GT(bad.Size.width(), 5);

    // New values reach the labels at the next refresh; an error gives way
    // to the value once it can be chosen.
    Var("cost")->SetValueText(QStringLiteral("1,250"));
    Var("bad")->SetValueText(QStringLiteral("3.5"));
    Problem.PlaceControls(View.Document(), &View, nullptr);
    EXPECT_EQ(Shown(labels[0]).Text, "@CNUM{1250}");
    EXPECT_EQ(Shown(labels[6]).Text, "3.5");
    EXPECT_FALSE(Shown(labels[6]).TextMode);
    EXPECT_TRUE(Shown(labels[6]).Hint.isEmpty());
}

TEST_F(ValueControls, ArrayReferencesShowItemsLengthOrTheWholeList)
{
    const QString objects =
        "<var name=\"k\" type=\"int\"><constraint><incl><expr>2</expr></incl></constraint></var>"
        "<array name=\"flows\" format=\"$#,###\"><data expr=\"25000\"/><data expr=\"28000\"/><data expr=\"1500\"/></array>"
        "<array name=\"words\"><data expr=\"&quot;sin&quot;\"/></array>";
    const QList<TQVKEqLabel *> labels =
        Show(objects, "<control>flows.1</control><control>flows.2</control><control>flows.3</control>"
                      "<control>flows.length</control><control>flows</control><control>flows.~k</control>"
                      "<control>flows.4</control><control>flows.0</control><control>flows.x</control>"
                      "<control>words.1</control>");
    ASSERT_EQ(labels.size(), 10);
    struct Case
    {
        int Label;
        QString Text;
        QString Hint;
    };
    const Case cases[] = {
        {0, "$@CNUM{25000}", ""}, // the equation reads the item as a number with separators
        {1, "$@CNUM{28000}", ""},
        {2, "$@CNUM{1500}", ""},
        {3, "3", ""},
        {4, "$@CNUM{25000},$@CNUM{28000},$@CNUM{1500}", ""},
        {5, "$@CNUM{28000}", ""}, // a position given by a variable
        {6, "!ERROR", "Array index is out of bounds"},
        {7, "!ERROR", "Array index is out of bounds"},
        {8, "!ERROR", "Array index is not an integer"},
        {9, "sin", ""}, // a word, not a function waiting for its argument
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Label);
        ASSERT_TRUE(dynamic_cast<TQVKArrayLabel *>(labels[c.Label]));
        const TShown shown = Shown(labels[c.Label]);
        EXPECT_EQ(shown.Text, c.Text);
        EXPECT_EQ(shown.Hint, c.Hint);
        EXPECT_GT(shown.Size.width(), 5);
        EXPECT_FALSE(labels[c.Label]->isEnabled());
        EXPECT_TRUE(labels[c.Label]->Transparent());
    }
    // Items follow the variables' new values at the next refresh.
    EXPECT_EQ(Shown(labels[1]).Size, Shown(labels[5]).Size);
    Var("k")->SetValueText(QStringLiteral("3"));
    Problem.ObjectManager->ResetArrays();
    Problem.PlaceControls(View.Document(), &View, nullptr);
    EXPECT_EQ(Shown(labels[5]).Text, "$@CNUM{1500}");
}

TEST_F(ValueControls, LabelsTakeTheTextStyleOfTheirPlace)
{
    const QList<TQVKEqLabel *> labels = Show(
        "<var name=\"n\" type=\"int\"><constraint><incl><expr>12</expr></incl></constraint></var>"
        "<array name=\"a\"><data expr=\"3\"/></array>",
        "<text>x</text><control br=\"0\" textstyle=\"Big\">n</control><control br=\"0\" textstyle=\"Big\">a.1</control>"
        "<control br=\"0\">n</control>",
        "<font name=\"Plain\" fontname=\"Arial\" size=\"10\"/>"
        "<font name=\"Big\" fontname=\"Courier New\" size=\"16\" bold=\"1\" color=\"clRed\"/>");
    ASSERT_EQ(labels.size(), 3);
    for (int i : {0, 1}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(labels[i]->EqFont().Name, "Courier New");
        EXPECT_EQ(labels[i]->EqFont().Size, 16);
        EXPECT_TRUE(labels[i]->EqFont().Bold);
        EXPECT_EQ(labels[i]->EqFont().Color, QColor(255, 0, 0));
    }
    EXPECT_EQ(labels[2]->EqFont().Name, Problem.StyleSheet.TextStyles.first().FontName);
    EXPECT_EQ(labels[2]->EqFont().Size, Problem.StyleSheet.TextStyles.first().Size);
    EXPECT_FALSE(labels[2]->EqFont().Bold);
    // The bigger font makes the bigger label.
    EXPECT_GT(labels[0]->height(), labels[2]->height());
}

TEST_F(ValueControls, ValuesSitOnTheBaselineWithNoGapBeforeTheText)
{
    const QList<TQVKEqLabel *> labels =
        Show("<var name=\"cost\" type=\"int\" format=\"$#,###\"><constraint><incl><expr>90000</expr></incl></constraint></var>"
             "<array name=\"flows\" format=\"$#,###\"><data expr=\"1200\"/></array>",
             "<text>It costs </text><control br=\"0\">cost</control><text br=\"0\">.</text>"
             "<text>The first is </text><control br=\"0\">flows.1</control><text br=\"0\">, then none.</text>");
    ASSERT_EQ(labels.size(), 2);
    for (TQVKEqLabel *label : labels) {
        SCOPED_TRACE(label->GetText().toStdString());
        // The label is exactly as wide as the text it shows.
        const QFont font(label->EqFont().Name, label->EqFont().Size);
        const QString shown = label == labels[0] ? QStringLiteral("$90,000") : QStringLiteral("$1,200");
        EXPECT_NEAR(label->width(), QFontMetrics(font).horizontalAdvance(shown), 2);
        EXPECT_EQ(label->width(), label->GetContentSize().width());
    }

    // Each control's piece: the text after it starts where its box ends, and
    // the label's own baseline is the line's.
    struct TPiece
    {
        QRect Rect;
        int Baseline;
        TRVItem *Item;
    };
    std::vector<TPiece> pieces;
    View.Layout().ForEachPiece([&](const TRVPlacedPiece &P) {
        pieces.push_back({P.Rect, P.Baseline, P.Item});
        return true;
    });
    int controls = 0;
    for (size_t i = 0; i + 1 < pieces.size(); ++i) {
        auto *item = dynamic_cast<TQVKRVControlItemInfo *>(pieces[i].Item);
        if (!item)
            continue;
        ++controls;
        auto *label = dynamic_cast<TQVKEqLabel *>(item->Control());
        ASSERT_TRUE(label);
        SCOPED_TRACE(label->GetText().toStdString());
        const int spacing = item->Spacing;
        EXPECT_EQ(pieces[i].Rect.width(), label->width() + 2 * spacing);
        EXPECT_EQ(pieces[i + 1].Rect.left(), pieces[i].Rect.right() + 1); // the punctuation follows at once
        EXPECT_EQ(pieces[i + 1].Baseline, pieces[i].Baseline);
        // Where the view puts the label, its text baseline is the line's.
        const int top = pieces[i].Rect.top() + spacing;
        EXPECT_EQ(top + label->Ascent(), pieces[i].Baseline);
    }
    EXPECT_EQ(controls, 2);
}
