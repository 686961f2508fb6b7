// The collection: which object it shows by an enumeration value or by
// conditions, the reasons it shows "!ERROR" for, the panel that hosts the
// chosen control (kept while the choice stays, enabled only for an XY
// graph, following a width share), its value and its XML.

#include "AnswerFixture.h"

#include "answers/QVKCollection.h"
#include "answers/controls/QVKCollectionControls.h"
#include "figures/QVKEqControls.h"
#include "platform/richtext/RVItem.h"
#include "support/WrittenXml.h"

#include <memory>

namespace {

// An XY graph as the collection knows one: by its tag. It may ask for the
// whole text width, as a wide control does.
class FakeXYGraph : public TQVKNamedObject
{
public:
    explicit FakeXYGraph(TQVKObjectHolder *AOwner) : TQVKNamedObject(AOwner) { ElementName = QStringLiteral("xygraph"); }
    static inline int Percent = 0;
    bool IsOutputObject() override { return true; }
    QObject *CreateControl(QObject *, const QString &, const QString &) override
    {
        auto *w = new QWidget;
        w->resize(120, 80);
        return w;
    }
    void UpdateControlItem(QObject *, TQVKRVControlItemInfo *Item) override
    {
        Item->PercentWidth = Percent;
        Item->VShift = 7;
    }
};

QString Formula(const QString &Name, const QString &Expr)
{
    return QStringLiteral("<formula name=\"%1\"><expr>%2</expr></formula>").arg(Name, Expr);
}

QString IntVar(const QString &Name, int Value)
{
    return QStringLiteral("<var name=\"%1\" type=\"int\"><constraint><limits><limit type=\"ge\">%2</limit>"
                          "<limit type=\"le\">%2</limit></limits></constraint></var>")
        .arg(Name)
        .arg(Value);
}

} // namespace

class Collections : public AnswerObjects
{
protected:
    Collections() { m_Previous = SetObjectFactory(QStringLiteral("xygraph"), ObjectConstructor<FakeXYGraph>); }
    ~Collections() override
    {
        SetObjectFactory(QStringLiteral("xygraph"), m_Previous);
        FakeXYGraph::Percent = 0;
    }

    // Three formulas, an input field, an XY graph, another collection, and
    // the collection "c" with the given attributes and items.
    void LoadCollection(const QString &Attributes, const QString &Items, const QString &More = QString())
    {
        Load(Formula("f1", "a") + Formula("f2", "b") + Formula("fd", "d") +
             QStringLiteral("<field name=\"fld\"><solution><expr>1</expr></solution></field>"
                            "<xygraph name=\"g\"/><collection name=\"other\" defobj=\"f1\" enumvar=\"\"/>") +
             More + QStringLiteral("<collection name=\"c\" %1>%2</collection>").arg(Attributes, Items));
    }
    TQVKCollection *C() { return dynamic_cast<TQVKCollection *>(Problem.FindObject(QStringLiteral("c"))); }

    // The collection placed in text: the item holds its panel, refreshed as
    // the view refreshes it.
    void Place()
    {
        m_Item = std::make_unique<TQVKRVControlItemInfo>(C()->MakeControl(nullptr, QString(), QString()),
                                                         TRVVAlign::Baseline, 0, nullptr);
        Refresh();
    }
    void Refresh() { C()->UpdateControlItem(nullptr, m_Item.get()); }
    TQVKCollectionControl *Panel() { return dynamic_cast<TQVKCollectionControl *>(m_Item->Control()); }
    // What the panel shows: the formula's text, or "!ERROR" and its hint.
    QString Shown()
    {
        auto *label = dynamic_cast<TQVKEqLabel *>(Panel()->HostedControl());
        if (!label)
            return QStringLiteral("<no label>");
        return label->toolTip().isEmpty() && label->GetText() != "!ERROR"
                   ? label->GetText()
                   : label->GetText() + QStringLiteral(" / ") + label->toolTip();
    }

    std::unique_ptr<TQVKRVControlItemInfo> m_Item;

private:
    TQVKObjectFactory m_Previous;
};

TEST_F(Collections, EnumerationValuePicksAnItemOutOfRangeTheDefault)
{
    const QString items = QStringLiteral("<object name=\"f1\"/><object name=\"f2\"/>");
    const std::pair<int, const char *> cases[] = {{0, "d"}, {-3, "d"}, {3, "d"}, {1, "a"}, {2, "b"}};
    for (const auto &[k, shown] : cases) {
        SCOPED_TRACE(k);
        LoadCollection(QStringLiteral("defobj=\"fd\" enumvar=\"k\""), items, IntVar("k", k));
        Place();
        EXPECT_EQ(Shown(), shown);
        EXPECT_FALSE(Panel()->isEnabled());
        EXPECT_EQ(m_Item->Control(), Panel()) << "the item holds the panel again";
        EXPECT_EQ(Panel()->size(), Panel()->HostedControl()->size());
        EXPECT_EQ(Panel()->HostedControl()->pos(), QPoint(0, 0));
        // The text's baseline is the hosted equation's.
        int descent = -1, own = -2;
        EXPECT_TRUE(Panel()->GetBaselineDescent(descent));
        EXPECT_TRUE(dynamic_cast<TQVKEqLabel *>(Panel()->HostedControl())->GetBaselineDescent(own));
        EXPECT_EQ(descent, own);
    }
}

TEST_F(Collections, ConditionsAreVisitedInOrderAndALaterTrueOneBeatsTheDefault)
{
    struct Case
    {
        const char *Name;
        const char *DefObj;
        QStringList Conditions; // of f1, f2 in that order
        QString Shown;
    };
    const Case cases[] = {
        {"first false, second true", "fd", {"1>2", "2>1"}, "b"},
        {"the first true ends the visit", "fd", {"2>1", "2>1"}, "a"},
        {"all false", "fd", {"1>2", "1>2"}, "d"},
        {"a blank condition is false", "fd", {"", ""}, "d"},
        {"a missing default does not stop a later true", "nodef", {"1>2", "2>1"}, "b"},
        {"a missing default and nothing true", "nodef", {"1>2", ""}, "!ERROR / No default object named nodef."},
        {"conditions use the drawn values", "fd", {"~k = 5", "~k = 6"}, "b"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        QString items;
        for (int i = 0; i < c.Conditions.size(); ++i)
            items += QStringLiteral("<Object name=\"f%1\" cond=\"%2\"/>").arg(i + 1).arg(c.Conditions[i]);
        LoadCollection(QStringLiteral("defobj=\"%1\" conditional=\"yes\"").arg(c.DefObj), items, IntVar("k", 6));
        Place();
        EXPECT_EQ(Shown(), c.Shown);
    }
}

TEST_F(Collections, WhatCannotBeShownShowsErrorWithItsReason)
{
    struct Case
    {
        const char *Name;
        QString Attributes;
        QString Items;
        QString Hint;
    };
    const QString k1 = QStringLiteral("enumvar=\"k\" defobj=\"fd\"");
    const Case cases[] = {
        {"no enumeration variable", QStringLiteral("enumvar=\"nosuch\" defobj=\"fd\""),
         QStringLiteral("<object name=\"f1\"/>"), "Error obtaining integer value of enumeration variable."},
        {"an input field", k1, QStringLiteral("<object name=\"fld\"/>"), "Reference can only be an output object."},
        {"another collection", k1, QStringLiteral("<object name=\"other\"/>"), "Reference can not be another collection."},
        {"itself", k1, QStringLiteral("<object name=\"c\"/>"), "Reference can not be another collection."},
        {"a missing object", k1, QStringLiteral("<object name=\"zz\"/>"), "No object named zz."},
        {"a missing default", QStringLiteral("enumvar=\"k\" defobj=\"zz\""), QString(), "No default object named zz."},
        {"a conditional collection without items", QStringLiteral("conditional=\"1\" defobj=\"fd\""), QString(), ""},
        {"a true condition naming nothing", QStringLiteral("conditional=\"1\" defobj=\"fd\""),
         QStringLiteral("<object name=\"zz\" cond=\"1=1\"/>"), "No object named zz."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        LoadCollection(c.Attributes, c.Items, IntVar("k", 1));
        QString message = QStringLiteral("stale");
        EXPECT_EQ(C()->ChooseObject(message), nullptr);
        EXPECT_EQ(message, c.Hint);
        Place();
        auto *label = dynamic_cast<TQVKEqLabel *>(Panel()->HostedControl());
        ASSERT_TRUE(label);
        EXPECT_EQ(label->GetText(), "!ERROR");
        EXPECT_EQ(label->toolTip(), c.Hint);
        EXPECT_FALSE(Panel()->isEnabled());
        EXPECT_EQ(Panel()->HostedObject(), nullptr);
        // Every refresh makes a new error label.
        QPointer<QWidget> before = Panel()->HostedControl();
        Refresh();
        EXPECT_TRUE(before.isNull());
        EXPECT_TRUE(Panel()->HostedControl());
    }
}

TEST_F(Collections, HostedControlIsKeptWhileTheChoiceStaysAndReplacedWhenItChanges)
{
    LoadCollection(QStringLiteral("enumvar=\"k\" defobj=\"fd\""), QStringLiteral("<object name=\"f1\"/><object name=\"f2\"/>"),
                   QStringLiteral("<var name=\"k\" type=\"int\"><constraint><incl><expr>1</expr><expr>2</expr></incl>"
                                  "</constraint></var>"));
    Place();
    QPointer<QWidget> first = Panel()->HostedControl();
    TQVKNamedObject *object = Panel()->HostedObject();
    Refresh();
    EXPECT_EQ(Panel()->HostedControl(), first.data());
    // Draw until the other item is chosen: its control replaces the first.
    for (int i = 0; i < 50 && Panel()->HostedObject() == object; ++i) {
        Problem.RegenerateValues();
        Refresh();
    }
    ASSERT_NE(Panel()->HostedObject(), object);
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(Shown(), Panel()->HostedObject()->Name() == "f1" ? "a" : "b");
}

TEST_F(Collections, OnlyAnXYGraphStaysEnabledAndAWidthShareAlignsItToTheTop)
{
    LoadCollection(QStringLiteral("enumvar=\"k\" defobj=\"fd\""), QStringLiteral("<object name=\"g\"/>"), IntVar("k", 1));
    Place();
    EXPECT_TRUE(Panel()->isEnabled());
    EXPECT_FALSE(Panel()->AlignTop());
    EXPECT_EQ(Panel()->size(), QSize(120, 80));
    EXPECT_EQ(m_Item->VShift, 7) << "the object's own shift stays on the item";

    FakeXYGraph::Percent = 100;
    Refresh();
    EXPECT_EQ(m_Item->PercentWidth, 100);
    EXPECT_TRUE(Panel()->AlignTop());
    // The view hands the panel its share of the text width: the graph is
    // stretched across it, and the panel follows only the graph's height.
    Panel()->SetShareWidth(300);
    EXPECT_EQ(Panel()->size(), QSize(300, 80));
    EXPECT_EQ(Panel()->HostedControl()->geometry(), QRect(0, 0, 300, 80));
    // A hosted control that grows on the page takes the panel with it.
    Panel()->show();
    Panel()->HostedControl()->resize(300, 95);
    EXPECT_EQ(Panel()->size(), QSize(300, 95));

    // The share goes with the graph: a formula shown next is sized by itself.
    C()->Items[0]->Name = QStringLiteral("f1");
    Refresh();
    EXPECT_EQ(m_Item->PercentWidth, 0);
    EXPECT_FALSE(Panel()->AlignTop());
    EXPECT_FALSE(Panel()->isEnabled());
    EXPECT_EQ(Panel()->size(), Panel()->HostedControl()->size());
}

TEST_F(Collections, ValueComesFromTheChosenObject)
{
    LoadCollection(QStringLiteral("enumvar=\"k\" defobj=\"fd\""), QStringLiteral("<object name=\"f2\"/>"), IntVar("k", 1));
    TQVKValue v;
    C()->GetProperty(QString(), v);
    EXPECT_EQ(v.ToText(), "b");
    LoadCollection(QStringLiteral("enumvar=\"k\" defobj=\"zz\""), QString(), IntVar("k", 1));
    v = TQVKValue::FromString(QStringLiteral("kept"));
    C()->GetProperty(QString(), v);
    EXPECT_EQ(v.ToText(), "kept");
}

TEST_F(Collections, ConditionsThatReachTheCollectionItselfStopAtTheReferenceLimit)
{
    LoadCollection(QStringLiteral("conditional=\"1\" defobj=\"fd\""), QStringLiteral("<object name=\"f1\" cond=\"~c = 1\"/>"));
    QString message;
    EXPECT_THROW(C()->ChooseObject(message), Exception);
    // A refresh fails the same way (the page keeps what the panel showed).
    EXPECT_THROW(Place(), Exception);
    EXPECT_TRUE(Panel());
}

TEST_F(Collections, WritesEveryAttributeAndItsItemsInOrder)
{
    LoadCollection(QStringLiteral("conditional=\"yes\""),
                   QStringLiteral("<object name=\"f1\" cond=\"~k &gt; 1\"/><OBJECT name=\"f2\"/>"), IntVar("k", 1));
    EXPECT_EQ(Written(C()), "<collection defobj=\"\" enumvar=\"\" conditional=\"yes\">"
                            "<object name=\"f1\" cond=\"~k &gt; 1\"/><object name=\"f2\" cond=\"\"/></collection>");
    LoadCollection(QStringLiteral("defobj=\"fd\" enumvar=\"k\" conditional=\"0\""), QString());
    EXPECT_EQ(Written(C()), "<collection defobj=\"fd\" enumvar=\"k\"/>");
    EXPECT_FALSE(C()->IsOutputObject());
    // Items added by position.
    C()->AddItem()->Name = QStringLiteral("b");
    C()->AddItem(0)->Name = QStringLiteral("a");
    C()->AddItem(7)->Name = QStringLiteral("c");
    ASSERT_EQ(C()->Items.size(), 3u);
    EXPECT_EQ(C()->Items[0]->Name, "a");
    EXPECT_EQ(C()->Items[2]->Name, "c");
}
