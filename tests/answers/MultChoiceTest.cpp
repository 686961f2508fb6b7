// The multiple choice: order and shuffling, labels, properties, tries,
// checking of one and several answers, the saved answer, and its controls
// (layout in columns, marks, hints, keys, printing).

#include "AnswerFixture.h"

#include "answers/QVKMultChoice.h"
#include "answers/controls/QVKMultChoiceControls.h"
#include "expr/QVKValue.h"
#include "platform/richtext/RVView.h"
#include "support/WrittenXml.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>

namespace {

// Four choices by default; Correct names the correct ones by document index.
QString Choices(int Count, const QList<int> &Correct, const QString &Attributes = QString(),
                const QList<int> &Fixed = {})
{
    QString xml = QStringLiteral("<multchoice name=\"m\"") + Attributes + QLatin1Char('>');
    for (int i = 0; i < Count; ++i) {
        xml += QStringLiteral("<answer");
        if (Correct.contains(i))
            xml += QStringLiteral(" correct=\"1\"");
        if (Fixed.contains(i))
            xml += QStringLiteral(" fixed=\"1\"");
        xml += QStringLiteral("><rvxml><document><text>Choice %1</text></document></rvxml></answer>").arg(i);
    }
    return xml + QStringLiteral("</multchoice>");
}

void Press(QWidget *W, int Key)
{
    QKeyEvent press(QEvent::KeyPress, Key, Qt::NoModifier);
    QApplication::sendEvent(W, &press);
    QKeyEvent release(QEvent::KeyRelease, Key, Qt::NoModifier);
    QApplication::sendEvent(W, &release);
}

} // namespace

class MultChoice : public AnswerObjects
{
protected:
    TQVKMultChoice *M() { return dynamic_cast<TQVKMultChoice *>(Problem.FindObject(QStringLiteral("m"))); }

    TQVKControlInfo *PlaceObject(TQVKNamedObject *Object, const QString &Property = QString())
    {
        QObject *control = Object->MakeControl(nullptr, QString(), Property);
        Problem.ObjectManager->ControlInfos.push_back(
            std::make_unique<TQVKControlInfo>(control, Object, nullptr, Property, 0, 0));
        int baseline = 0;
        Object->UpdateControl(nullptr, control, baseline);
        return Problem.ObjectManager->ControlInfos.back().get();
    }
    static TQVKMCControl *Choice(TQVKControlInfo *Info) { return dynamic_cast<TQVKMCControl *>(Info->Control.data()); }
    void SetOrder(std::vector<int> Order) { M()->Order = std::move(Order); }
};

TEST_F(MultChoice, ShufflingKeepsFixedChoicesInPlace)
{
    for (std::uint32_t seed = 1; seed <= 20; ++seed) {
        RandomSeed(seed);
        Load(Choices(4, {0}, QString(), {0, 3}));
        const std::vector<int> order = M()->Order;
        ASSERT_EQ(order.size(), 4u);
        EXPECT_EQ(order[0], 0);
        EXPECT_EQ(order[3], 3);
        EXPECT_TRUE((order[1] == 1 && order[2] == 2) || (order[1] == 2 && order[2] == 1)) << seed;
    }
    // A drawing without fixed choices still holds every choice once.
    Load(Choices(6, {0}));
    std::vector<int> sorted = M()->Order;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<int>{0, 1, 2, 3, 4, 5}));
}

TEST_F(MultChoice, TriesFollowChoicesTypeAndMaxTries)
{
    struct Case
    {
        int Choices;
        QString Attributes;
        TQVKProblemType Type;
        int Tries;
    } cases[] = {
        {2, {}, qvkExercise, 1},
        {5, {}, qvkExercise, 3},
        {5, QStringLiteral(" maxtries=\"5\""), qvkExercise, 5},
        {5, {}, qvkGuidedSolution, 2},
        {5, {}, qvkSocraticEx, 3},
        {1, {}, qvkExercise, 1},
    };
    for (const Case &c : cases) {
        Load(Choices(c.Choices, {0}, c.Attributes));
        Problem.ProblemType = c.Type;
        EXPECT_EQ(M()->GetMaxTries(), c.Tries) << c.Choices << c.Attributes.toStdString() << int(c.Type);
    }
}

TEST_F(MultChoice, ResponseNamesTheDocumentChoiceOutputTheShownLabel)
{
    Load(Choices(4, {1}));
    SetOrder({2, 3, 1, 0}); // the correct choice (document 1) is shown third
    M()->Selected = 3;      // shown second
    TQVKValue v;
    M()->GetProperty(QStringLiteral("output"), v);
    EXPECT_EQ(v.ToText(), "C");
    M()->GetProperty(QStringLiteral("response"), v);
    EXPECT_EQ(v.ToText(), "D");
    QString text;
    M()->GetPropertyText(QString(), text);
    EXPECT_EQ(text, "C");
    M()->GetValueText(text);
    EXPECT_EQ(text, "\"D\"");
    M()->Selected = -1;
    M()->GetValueText(text);
    EXPECT_EQ(text, "\"\"");

    // Numbers count from 1, by the same rule.
    M()->Distractor = qvkdNumber;
    M()->Selected = 3;
    M()->GetProperty(QString(), v);
    EXPECT_EQ(v.ToText(), "4");
    M()->GetProperty(QStringLiteral("output"), v);
    EXPECT_EQ(v.ToText(), "3");
    EXPECT_TRUE(M()->HasProperty(QStringLiteral("Incorrect")));
    EXPECT_FALSE(M()->HasProperty(QStringLiteral("hint")));
    EXPECT_THROW(M()->GetProperty(QStringLiteral("value"), v), Exception);
}

TEST_F(MultChoice, LabelsWithoutDistractorUseTheStoredOrdinals)
{
    Load(Choices(12, {0}, QStringLiteral(" distractor=\"none\"")));
    std::vector<int> identity(12);
    for (int i = 0; i < 12; ++i)
        identity[size_t(i)] = i;
    SetOrder(identity);
    const std::pair<int, const char *> cases[] = {
        {0, "the first choice"}, {2, "the third choice"}, {7, "the eigth choice"}, {8, "the nineth choice"},
        {9, "the tenth choice"}, {10, "the 11th choice"}, {11, "the 12th choice"}};
    for (const auto &[p, label] : cases)
        EXPECT_EQ(M()->DistractorLabel(M()->GetAnswer(p)), QString::fromLatin1(label));
    // An unknown key reads as letters.
    Load(Choices(3, {0}, QStringLiteral(" distractor=\"roman\"")));
    EXPECT_EQ(M()->Distractor, qvkdLetter);
}

TEST_F(MultChoice, SeveralAnswersAreRightOnlyWhenEveryTickMatches)
{
    struct Case
    {
        QList<int> Ticks; // display positions, identity order
        std::uint8_t Code;
    } cases[] = {
        {{}, qvkAnswerNone},
        {{0, 2}, qvkAnswerCorrect},
        {{0, 1, 2}, qvkAnswerIncorrect}, // an extra tick
        {{2}, qvkAnswerIncorrect},       // a missing one
    };
    for (const Case &c : cases) {
        Load(Choices(4, {0, 2}, QStringLiteral(" multianswers=\"1\"")));
        SetOrder({0, 1, 2, 3});
        TQVKControlInfo *info = PlaceObject(M());
        TQVKMCControl *control = Choice(info);
        for (int p : c.Ticks)
            control->Panel(p)->Button->click();
        EXPECT_EQ(M()->IsEmpty(info), c.Ticks.isEmpty());
        EXPECT_EQ(M()->CheckAnswer(info), c.Code) << c.Ticks.size();
        EXPECT_EQ(M()->IsCorrect(), c.Code == qvkAnswerCorrect);
        EXPECT_EQ(M()->EarnedPoints, c.Code == qvkAnswerCorrect ? M()->GetPoints() : 0);
        Problem.ObjectManager->ControlInfos.clear();
    }
}

TEST_F(MultChoice, SingleSelectionChecksThePressedChoice)
{
    Load(Choices(4, {2}));
    SetOrder({3, 2, 1, 0});
    TQVKControlInfo *info = PlaceObject(M());
    TQVKMCControl *control = Choice(info);
    EXPECT_TRUE(M()->IsEmpty(info));
    EXPECT_EQ(M()->CheckAnswer(info), qvkAnswerNone);
    control->Panel(0)->Button->click();
    EXPECT_EQ(control->PressedPosition, 0);
    EXPECT_EQ(M()->CheckAnswer(info), qvkAnswerIncorrect);
    EXPECT_EQ(M()->Selected, 3);
    // Pressing another releases the first; pressing it again releases it.
    control->Panel(1)->Button->click();
    EXPECT_FALSE(control->Panel(0)->Button->isChecked());
    EXPECT_EQ(M()->CheckAnswer(info), qvkAnswerCorrect);
    control->Panel(1)->Button->click();
    EXPECT_EQ(control->PressedPosition, -1);
    // A label of the same object is no answer control: the page does not
    // wait on it, and graded anyway it is no answer.
    TQVKControlInfo *label = PlaceObject(M(), QStringLiteral("output"));
    EXPECT_TRUE(M()->IsAnswerControl(info));
    EXPECT_FALSE(M()->IsAnswerControl(label));
    EXPECT_EQ(M()->CheckAnswer(label), qvkAnswerIncorrect);
}

TEST_F(MultChoice, SavedAnswersRoundTripAndDamagedOrdersAreDrawnAgain)
{
    Load(Choices(3, {1}));
    SetOrder({2, 0, 1});
    M()->Selected = 1;
    TXmlDocument doc;
    TXmlNode root = doc.CreateElement(QStringLiteral("review"));
    doc.SetDocumentElement(root);
    TXmlNode data = M()->SaveResponse(root);
    EXPECT_EQ(data.Attribute(QStringLiteral("order")), "2,0,1");
    EXPECT_EQ(data.Attribute(QStringLiteral("value")), "1");
    M()->ClearResponse();
    M()->Order.clear();
    M()->LoadResponse(data);
    EXPECT_EQ(M()->Order, (std::vector<int>{2, 0, 1}));
    EXPECT_EQ(M()->Selected, 1);
    // A held order survives a new drawing's reset.
    M()->ResetValue();
    M()->Evaluate();
    EXPECT_EQ(M()->Order, (std::vector<int>{2, 0, 1}));
    M()->ClearHeldValue();
    EXPECT_TRUE(M()->Order.empty());

    const char *damaged[] = {"0,1", "0,1,3", "0,0,1", "-1,0,1", "0,1,2,3"};
    for (const char *order : damaged) {
        data.SetAttribute(QStringLiteral("order"), QString::fromLatin1(order));
        M()->LoadResponse(data);
        M()->BuildOrder();
        std::vector<int> sorted = M()->Order;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted, (std::vector<int>{0, 1, 2})) << order;
    }
    data.SetAttribute(QStringLiteral("order"), QStringLiteral("0,x,1"));
    EXPECT_THROW(M()->LoadResponse(data), EConvertError);

    // Several answers: the ticked document indexes; a bad item is skipped.
    Load(Choices(4, {0}, QStringLiteral(" multianswers=\"1\"")));
    M()->GetAnswer(3)->Chosen = M()->GetAnswer(1)->Chosen = true;
    data = M()->SaveResponse(root);
    EXPECT_EQ(data.Attribute(QStringLiteral("multiresponses")), "1,3");
    EXPECT_FALSE(data.HasAttribute(QStringLiteral("value")));
    data.SetAttribute(QStringLiteral("multiresponses"), QStringLiteral("1,9,x,3"));
    M()->ClearResponse();
    M()->LoadResponse(data);
    EXPECT_EQ(M()->MultiResponsesText(), "1,3");
}

TEST_F(MultChoice, XmlRoundTripsAttributesChoicesAndMessages)
{
    const QString xml =
        QStringLiteral("<multchoice name=\"m\" columns=\"2\" distractor=\"number\" maxtries=\"4\" distpos=\"top\" "
                       "distalignment=\"centerleft\" multianswers=\"1\">"
                       "<defmsg><display step=\"w\"/></defmsg>"
                       "<answer correct=\"1\" fixed=\"1\"><rvxml><document><text>One</text></document></rvxml>"
                       "<msg><display step=\"r\"/></msg></answer>"
                       "<answer><rvxml><document><text>Two</text></document></rvxml></answer></multchoice>");
    Load(xml);
    TQVKMultChoice *m = M();
    EXPECT_EQ(m->GetAnswerCount(), 2);
    EXPECT_EQ(m->Columns, 2);
    EXPECT_TRUE(m->DistPosTop && m->DistAlignCenterLeft && m->MultiAnswers);
    const QString written = Written(m);
    for (const char *part :
         {"columns=\"2\"", "distractor=\"number\"", "maxtries=\"4\"", "distpos=\"top\"", "distalignment=\"centerleft\"",
          "multianswers=\"1\"", "<defmsg", "correct=\"1\"", "fixed=\"1\"", "<text>Two</text>", "step=\"r\""})
        EXPECT_TRUE(written.contains(QLatin1String(part))) << part << "\n" << written.toStdString();
    EXPECT_FALSE(written.contains(QLatin1String("msgright")));
    // A new object has four empty choices; a list of one is correct.
    TQVKMultChoice fresh(nullptr);
    EXPECT_EQ(fresh.GetAnswerCount(), 4);
    fresh.Clear();
    EXPECT_TRUE(fresh.AddAnswer()->Correct);
    EXPECT_EQ(fresh.AnswerContentMarkup(fresh.GetAnswer(0)), QString());
    EXPECT_EQ(m->AnswerContentMarkup(m->GetAnswer(1)).left(16), "<text br=\"0\">Two");
}

TEST_F(MultChoice, LockHintsAndLabelReferences)
{
    struct Case
    {
        bool Multi;
        QList<int> Chosen; // document indexes, identity order
        const char *Hint;
        const char *Response;
    } cases[] = {
        {false, {}, "You answered nothing.", "nothing"},
        {false, {2}, "You answered C.", "C"},
        {true, {}, "You answered nothing", "nothing"},
        {true, {0, 3}, "You answered A, D.", "A, D"},
    };
    for (const Case &c : cases) {
        Load(Choices(4, {1}, c.Multi ? QStringLiteral(" multianswers=\"1\"") : QString()));
        SetOrder({0, 1, 2, 3});
        for (int i : c.Chosen) {
            M()->Selected = i;
            M()->GetAnswer(i)->Chosen = true;
        }
        TQVKControlInfo *info = PlaceObject(M());
        M()->LockAnswer(info);
        EXPECT_EQ(Choice(info)->HintText, QString::fromLatin1(c.Hint));
        EXPECT_EQ(M()->LabelText(QStringLiteral("response")), QString::fromLatin1(c.Response));
        EXPECT_EQ(M()->LabelText(QStringLiteral("output")), "B");
        EXPECT_EQ(M()->LabelText(QStringLiteral("size")), "m.size");
        Problem.ObjectManager->ControlInfos.clear();
    }
    // Without a distractor a locked control carries no hint.
    Load(Choices(3, {1}, QStringLiteral(" distractor=\"none\"")));
    M()->Selected = 0;
    TQVKControlInfo *info = PlaceObject(M());
    M()->LockAnswer(info);
    EXPECT_EQ(Choice(info)->HintText, QString());
}

TEST_F(MultChoice, FiveChoicesInTwoColumnsMakeThreeRows)
{
    Load(Choices(5, {0}, QStringLiteral(" columns=\"2\"")));
    TQVKMCControl *control = Choice(PlaceObject(M()));
    for (int width : {300, 301}) {
        control->SetShareWidth(width);
        const int column = (width - 1) / 2;
        EXPECT_EQ(control->Panel(0)->geometry().left(), 0);
        EXPECT_EQ(control->Panel(1)->geometry().left(), column);
        EXPECT_EQ(control->Panel(0)->width(), column);
        EXPECT_EQ(control->Panel(1)->width(), width - 1 - column);
        // Rows: the first at 1, each 1 pixel below the last; the fifth alone.
        EXPECT_EQ(control->Panel(0)->y(), 1);
        EXPECT_EQ(control->Panel(2)->y(), control->Panel(0)->geometry().bottom() + 2);
        EXPECT_EQ(control->Panel(4)->y(), control->Panel(2)->geometry().bottom() + 2);
        EXPECT_EQ(control->height(), control->Panel(4)->geometry().bottom() + 2);
        EXPECT_EQ(control->width(), width);
    }
    // No columns counts as one.
    Load(Choices(3, {0}, QStringLiteral(" columns=\"0\"")));
    control = Choice(PlaceObject(M()));
    control->SetShareWidth(200);
    EXPECT_EQ(control->Panel(2)->x(), 0);
    EXPECT_EQ(control->Panel(2)->width(), 199);
}

TEST_F(MultChoice, MarksAfterCheckingFollowTheVerdicts)
{
    struct Case
    {
        bool Multi;
        bool Socratic;
        QList<int> Chosen;
        std::vector<int> Faces; // painted, per position
        std::vector<bool> Pressed;
    } cases[] = {
        // One answer: 3 chosen and right, 6 the right one missed, 0 chosen
        // and wrong, 2 the disabled face of the rest.
        {false, false, {1}, {2, 3, 2}, {false, true, false}},
        {false, false, {2}, {2, 6, 0}, {false, true, true}},
        {false, true, {2}, {2, 2, 0}, {false, false, true}},
        // Several answers: 12 ticked and right, 13 right and missed, 11
        // ticked and wrong; a choice neither right nor ticked shows the
        // disabled empty box (8), never a tick.
        {true, false, {0, 1}, {11, 12, 8}, {true, true, false}},
        {true, false, {1}, {8, 12, 8}, {false, true, false}},
        {true, false, {}, {8, 13, 8}, {false, false, false}},
        {true, true, {}, {8, 8, 8}, {false, false, false}},
    };
    const QColor greyed = QApplication::palette().color(QPalette::Disabled, QPalette::ButtonText);
    for (const Case &c : cases) {
        Load(Choices(3, {1}, c.Multi ? QStringLiteral(" multianswers=\"1\"") : QString()));
        Problem.ProblemType = c.Socratic ? qvkSocraticEx : qvkExercise;
        SetOrder({0, 1, 2});
        for (int i : c.Chosen) {
            M()->Selected = i;
            M()->GetAnswer(i)->Chosen = true;
        }
        TQVKControlInfo *info = PlaceObject(M());
        M()->LockAnswer(info);
        for (int p = 0; p < 3; ++p) {
            TQVKMCButton *b = Choice(info)->Panel(p)->Button;
            EXPECT_FALSE(b->isEnabled());
            EXPECT_EQ(b->Face(), c.Faces[size_t(p)]) << p;
            EXPECT_EQ(b->isChecked(), c.Pressed[size_t(p)]) << p;
            // The right answer's caption is blue where its face marks it (or
            // it was chosen); in a socratic problem a missed right answer
            // keeps the greyed caption like every other choice.
            const bool blue = p == 1 && !c.Socratic;
            EXPECT_EQ(b->CaptionInk(), blue ? QColor(71, 116, 207) : greyed) << p;
        }
        // A retry enables and unmarks the buttons.
        M()->PrepareRetry(info);
        EXPECT_TRUE(Choice(info)->Panel(1)->Button->isEnabled());
        EXPECT_EQ(Choice(info)->Panel(1)->Button->MarkImage, -1);
        Problem.ObjectManager->ControlInfos.clear();
    }
}

TEST_F(MultChoice, SummaryShowsNothingUntilFinishedThenTheChosenChoices)
{
    Load(Choices(3, {1}));
    SetOrder({2, 0, 1});
    M()->Selected = 0;
    TQVKControlInfo *hint = PlaceObject(M(), QStringLiteral("Hint"));
    auto *panel = dynamic_cast<TQVKRichViewPanel *>(hint->Control.data());
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->View->PlainText().trimmed(), "nothing");
    EXPECT_FALSE(panel->isEnabled());
    M()->Finished = true;
    const QString xml = M()->GetSummaryXml();
    EXPECT_TRUE(xml.contains(QLatin1String("<table rows=\"1\" cols=\"2\" color=\"$00BBFFFF\">")));
    EXPECT_TRUE(xml.contains(QLatin1String("<text>B.</text>"))); // document 0 is shown second
    EXPECT_TRUE(xml.contains(QLatin1String("Choice 0")));
    M()->Selected = -1;
    EXPECT_TRUE(M()->GetSummaryXml().contains(QLatin1String("<text>nothing</text>")));
}

TEST_F(MultChoice, HintFormOnlyForAFinishedWrongAnswerOutsideSocraticProblems)
{
    struct Case
    {
        TQVKProblemType Type;
        bool Finished;
        bool Correct;
        bool Shown;
    } cases[] = {
        {qvkExercise, true, false, true},
        {qvkExercise, true, true, false},
        {qvkExercise, false, false, false},
        {qvkSocraticEx, true, false, false},
    };
    for (const Case &c : cases) {
        Load(Choices(3, {1}));
        Problem.ProblemType = c.Type;
        M()->Selected = 0;
        TQVKMCControl *control = Choice(PlaceObject(M()));
        control->SetShareWidth(300);
        M()->Finished = c.Finished;
        M()->Correct = c.Correct;
        EXPECT_EQ(control->ShowHintForm(), c.Shown);
        if (c.Shown) {
            ASSERT_TRUE(control->HintForm());
            EXPECT_TRUE(control->HintForm()->testAttribute(Qt::WA_ShowWithoutActivating));
            EXPECT_TRUE(control->HintForm()->testAttribute(Qt::WA_TransparentForMouseEvents));
            // The pointer inside the control keeps it; outside, it goes.
            control->CheckHintPointer(control->Panel(0)->View);
            EXPECT_TRUE(control->HintForm());
            control->CheckHintPointer(nullptr);
            EXPECT_FALSE(control->HintForm());
        }
        Problem.ObjectManager->ControlInfos.clear();
    }
}

TEST_F(MultChoice, HintFormStaysOnTheScreen)
{
    Load(Choices(2, {1}));
    TfrmMultChoiceHint form(nullptr, 200, M());
    form.resize(150, 40);
    const QRect screen(0, 0, 800, 600);
    EXPECT_EQ(form.Placement(QPoint(100, 100), 50, screen), QPoint(105, 155));
    // At the bottom edge it goes above the control.
    EXPECT_EQ(form.Placement(QPoint(100, 530), 50, screen), QPoint(105, 530 + 55 - 40 - 50 - 5));
    // At the right edge it moves left.
    EXPECT_EQ(form.Placement(QPoint(700, 100), 50, screen).x(), 800 - 150);
}

TEST_F(MultChoice, KeysMoveBetweenButtonsPressAndAskForTheCheck)
{
    Load(Choices(3, {1}) + QStringLiteral("<field name=\"f\"/>"));
    SetOrder({0, 1, 2});
    TQVKMCControl *control = Choice(PlaceObject(M()));
    TQVKControlInfo *field = PlaceObject(Field(QStringLiteral("f")));
    QWidget host;
    control->setParent(&host);
    control->SetShareWidth(300);
    host.resize(320, control->height() + 10);
    host.show();
    QApplication::setActiveWindow(&host);
    int requests = 0;
    Problem.OnCheckAnswerRequest = [&](QObject *) { ++requests; };

    TQVKMCButton *a = control->Panel(0)->Button, *b = control->Panel(1)->Button, *c = control->Panel(2)->Button;
    EXPECT_EQ(a->accessibleName(), "A. Choice 0");
    a->setFocus();
    Press(a, Qt::Key_Down);
    EXPECT_EQ(host.focusWidget(), b);
    Press(b, Qt::Key_Right);
    EXPECT_EQ(host.focusWidget(), c);
    Press(c, Qt::Key_Down); // wraps to the first
    EXPECT_EQ(host.focusWidget(), a);
    Press(a, Qt::Key_Up);
    EXPECT_EQ(host.focusWidget(), c);
    Press(c, Qt::Key_Space);
    EXPECT_EQ(control->PressedPosition, 2);
    // Tab goes to the next button in display order.
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    a->setFocus();
    QApplication::sendEvent(a, &tab);
    EXPECT_EQ(host.focusWidget(), b);

    // The field is empty: Enter starts no check.
    Press(b, Qt::Key_Return);
    EXPECT_EQ(requests, 0);
    Editor(field)->SetText(QStringLiteral("5"));
    Press(b, Qt::Key_Return);
    EXPECT_EQ(requests, 1);
    control->setParent(nullptr);
}

// On paper the choices show as on screen, buttons and texts, drawn into the
// item's box and nowhere else (no red placeholder box).
TEST_F(MultChoice, PrintingDrawsTheChoicesIntoTheItemsBox)
{
    Load(Choices(2, {0}));
    TQVKMCControl *control = Choice(PlaceObject(M()));
    control->SetShareWidth(200);
    ASSERT_TRUE(control->CanPrint());
    const QRect box(10, 5, control->width(), control->height());
    QImage page(box.right() + 20, box.bottom() + 20, QImage::Format_ARGB32);
    page.fill(Qt::white);
    {
        QPainter p(&page);
        control->PrintTo(p, box);
    }
    int inside = 0, outside = 0, red = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            const QColor c = page.pixelColor(x, y);
            if (c == QColor(Qt::red))
                ++red;
            if (c.lightness() < 128)
                ++(box.contains(x, y) ? inside : outside);
        }
    EXPECT_GT(inside, 20) << "the choices' letters and texts";
    EXPECT_EQ(outside, 0);
    EXPECT_EQ(red, 0);
}

TEST_F(MultChoice, RenamedObjectsAreFollowedInTheChoicesTexts)
{
    Load(QStringLiteral("<multchoice name=\"m\"><answer correct=\"1\"><rvxml><document><text>Pay </text>"
                        "<control br=\"0\">Price</control><control br=\"0\">price.output</control>"
                        "<control br=\"0\">priceless</control></document></rvxml></answer></multchoice>"));
    M()->ObjectRenamed(QStringLiteral("price"), QStringLiteral("cost"));
    const QString content = M()->GetAnswer(0)->Content;
    EXPECT_TRUE(content.contains(QLatin1String(">cost</control>"))) << content.toStdString();
    EXPECT_TRUE(content.contains(QLatin1String(">cost.output</control>"))) << content.toStdString();
    EXPECT_TRUE(content.contains(QLatin1String(">priceless</control>"))) << content.toStdString();
}

TEST_F(MultChoice, EveryKeyIsSwallowedWhileACheckRuns)
{
    Load(Choices(3, {1}));
    SetOrder({0, 1, 2});
    TQVKMCControl *control = Choice(PlaceObject(M()));
    QWidget host;
    control->setParent(&host);
    control->SetShareWidth(300);
    host.resize(320, control->height() + 10);
    host.show();
    QApplication::setActiveWindow(&host);
    int requests = 0;
    Problem.OnCheckAnswerRequest = [&](QObject *) { ++requests; };
    TQVKMCButton *a = control->Panel(0)->Button, *b = control->Panel(1)->Button;
    a->setFocus();
    Press(a, Qt::Key_Space);
    ASSERT_EQ(control->PressedPosition, 0);

    Problem.Busy = true;
    for (int key : {Qt::Key_Space, Qt::Key_Down, Qt::Key_Return}) {
        Press(a, key);
        EXPECT_EQ(control->PressedPosition, 0) << key;
        EXPECT_EQ(host.focusWidget(), a) << key;
        Press(control, key);
    }
    EXPECT_EQ(requests, 0);

    // Once the check is over the same keys work again.
    Problem.Busy = false;
    Press(a, Qt::Key_Down);
    EXPECT_EQ(host.focusWidget(), b);
    Press(b, Qt::Key_Return);
    EXPECT_EQ(requests, 1);
    control->setParent(nullptr);
}

TEST_F(MultChoice, MoreColumnsThanChoicesShareOneRow)
{
    // Columns past the count (up to the largest integer, where the row count
    // once overflowed) lay the choices out side by side in one row.
    for (const char *columns : {"3", "4", "2147483647"}) {
        Load(Choices(3, {0}, QStringLiteral(" columns=\"%1\"").arg(QLatin1String(columns))));
        TQVKMCControl *control = Choice(PlaceObject(M()));
        control->SetShareWidth(301);
        for (int p = 0; p < 3; ++p) {
            EXPECT_EQ(control->Panel(p)->y(), 1) << columns;
            EXPECT_EQ(control->Panel(p)->x(), 100 * p) << columns;
            EXPECT_GE(control->Panel(p)->width(), 100) << columns;
        }
    }
}

TEST_F(MultChoice, AnswersPastTheCapAreLeftOutWithOneWarning)
{
    Load(Choices(MaxChoiceAnswers + 40, {0}));
    EXPECT_EQ(M()->GetAnswerCount(), MaxChoiceAnswers);
    ASSERT_TRUE(Problem.LoadMessages);
    EXPECT_EQ(Problem.LoadMessages->filter(QStringLiteral("keeps at most")),
              QStringList{QStringLiteral("[Warning] Multiple choice m keeps at most %1 answers; the rest is left out.")
                              .arg(MaxChoiceAnswers)});
    // Up to the cap nothing is said.
    Load(Choices(MaxChoiceAnswers, {0}));
    EXPECT_EQ(M()->GetAnswerCount(), MaxChoiceAnswers);
    EXPECT_TRUE(Problem.LoadMessages->filter(QStringLiteral("keeps at most")).isEmpty());
}
