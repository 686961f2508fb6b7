// The fill-in blank: its correct-index rule, tries, order and saved answer,
// checking and feedback, its labels, and its drop-down driven by keys and
// the mouse.

#include "AnswerFixture.h"

#include "answers/QVKFillIn.h"
#include "answers/controls/QVKFillInControls.h"
#include "expr/QVKValue.h"
#include "platform/paint/QtPaint.h"
#include "platform/richtext/RVItem.h"
#include "platform/richtext/RVView.h"
#include "support/WrittenXml.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

namespace {

QString FillIn(int Count, const QString &Attributes = QString(), const QString &Name = QStringLiteral("b"))
{
    QString xml = QStringLiteral("<fillin name=\"") + Name + QLatin1Char('"') + Attributes + QLatin1Char('>');
    for (int i = 0; i < Count; ++i)
        xml += QStringLiteral("<choice value=\"Word %1\"/>").arg(i);
    return xml + QStringLiteral("</fillin>");
}

void Press(QWidget *W, int Key, Qt::KeyboardModifiers Modifiers = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, Key, Modifiers);
    QApplication::sendEvent(W, &press);
}

} // namespace

class FillIns : public AnswerObjects
{
protected:
    TQVKFillIn *B(const QString &Name = QStringLiteral("b"))
    {
        return dynamic_cast<TQVKFillIn *>(Problem.FindObject(Name));
    }
    TQVKControlInfo *PlaceObject(TQVKNamedObject *Object, const QString &Property = QString())
    {
        QObject *control = Object->MakeControl(nullptr, QString(), Property);
        Problem.ObjectManager->ControlInfos.push_back(
            std::make_unique<TQVKControlInfo>(control, Object, nullptr, Property, 0, 0));
        int baseline = 0;
        Object->UpdateControl(nullptr, control, baseline);
        return Problem.ObjectManager->ControlInfos.back().get();
    }
    static TQVKFillInControl *Box(TQVKControlInfo *Info)
    {
        return dynamic_cast<TQVKFillInControl *>(Info->Control.data());
    }
    void Refresh(TQVKControlInfo *Info)
    {
        int baseline = 0;
        Info->Object->UpdateControl(nullptr, Info->Control, baseline);
    }
};

TEST_F(FillIns, CorrectIndexRule)
{
    struct Case
    {
        int Choices;
        const char *Correct; // null: no attribute
        int Index;
    } cases[] = {
        {3, nullptr, 0}, {3, "2", 2}, {3, "5", 0}, {3, "-4", 0}, {0, nullptr, -1}, {0, "3", 0},
    };
    for (const Case &c : cases) {
        Load(
            FillIn(c.Choices, c.Correct ? QStringLiteral(" correct=\"%1\"").arg(QLatin1String(c.Correct)) : QString()));
        EXPECT_EQ(B()->CorrectIndex, c.Index) << c.Choices << (c.Correct ? c.Correct : "-");
    }
}

TEST_F(FillIns, TriesFollowTheChoices)
{
    const std::pair<QString, int> cases[] = {{FillIn(2), 1},
                                             {FillIn(4), 3},
                                             {FillIn(6), 3},
                                             {FillIn(2, QStringLiteral(" maxtries=\"4\"")), 4},
                                             {FillIn(0), 1}};
    for (const auto &[xml, tries] : cases) {
        Load(xml);
        EXPECT_EQ(B()->GetMaxTries(), tries) << xml.toStdString();
    }
}

TEST_F(FillIns, ChecksThePickedEntryAndTheBlankOne)
{
    Load(FillIn(3, QStringLiteral(" correct=\"1\"")));
    TQVKControlInfo *info = PlaceObject(B());
    TQVKFillInControl *box = Box(info);
    ASSERT_EQ(box->EntryCount(), 4); // the blank entry first
    EXPECT_EQ(box->EntryText(2), "Word 1");
    EXPECT_TRUE(B()->IsAnswerControl(info));
    EXPECT_TRUE(B()->IsEmpty(info));
    EXPECT_EQ(B()->CheckAnswer(info), qvkAnswerNone);
    box->SetSelectedIndex(3);
    EXPECT_EQ(B()->CheckAnswer(info), qvkAnswerIncorrect);
    EXPECT_EQ(B()->ChosenIndex, 2);
    box->SetSelectedIndex(2);
    EXPECT_EQ(B()->CheckAnswer(info), qvkAnswerCorrect);
    EXPECT_EQ(B()->EarnedPoints, B()->GetPoints());
    // Picking the blank entry returns to no answer.
    box->SetSelectedIndex(0);
    box->SetSelectedIndex(-1);
    EXPECT_EQ(B()->CheckAnswer(info), qvkAnswerNone);

    // No choices at all: an empty answer matches the missing correct one.
    Load(FillIn(0));
    TQVKControlInfo *empty = PlaceObject(B());
    EXPECT_EQ(B()->CheckAnswer(empty), qvkAnswerCorrect);
}

TEST_F(FillIns, SavedOrderAndChoiceComeBack)
{
    Load(FillIn(3, QStringLiteral(" shuffle=\"1\"")));
    TXmlDocument doc;
    TXmlNode root = doc.CreateElement(QStringLiteral("review"));
    doc.SetDocumentElement(root);
    TXmlNode data = doc.CreateElement(QStringLiteral("data"));
    data.SetAttribute(QStringLiteral("order"), QStringLiteral("2,0,1"));
    data.SetAttribute(QStringLiteral("value"), QStringLiteral("1"));
    B()->LoadResponse(data);
    B()->ResetValue(); // a new drawing keeps a loaded answer
    B()->Evaluate();
    TQVKControlInfo *info = PlaceObject(B());
    TQVKFillInControl *box = Box(info);
    EXPECT_EQ(box->EntryText(1), "Word 2");
    EXPECT_EQ(box->EntryText(2), "Word 0");
    EXPECT_EQ(box->EntryText(3), "Word 1");
    EXPECT_EQ(box->ShownText(), "Word 1");
    EXPECT_EQ(box->SelectedIndex, 3);
    TXmlNode saved = B()->SaveResponse(root);
    EXPECT_EQ(saved.Attribute(QStringLiteral("order")), "2,0,1");
    EXPECT_EQ(saved.Attribute(QStringLiteral("value")), "1");

    // Without a saved order the document order shows, even with "shuffle".
    Load(FillIn(5, QStringLiteral(" shuffle=\"1\"")));
    data.RemoveAttribute(QStringLiteral("order"));
    B()->LoadResponse(data);
    B()->Order.clear();
    B()->BuildOrder();
    EXPECT_EQ(B()->Order, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_FALSE(B()->Shuffle);

    // Orders that are no permutation are drawn again; a bad value is none.
    for (const char *order : {"0,1", "0,0,1", "0,1,7"}) {
        Load(FillIn(3));
        data.SetAttribute(QStringLiteral("order"), QString::fromLatin1(order));
        data.SetAttribute(QStringLiteral("value"), QStringLiteral("9"));
        B()->LoadResponse(data);
        B()->BuildOrder();
        EXPECT_EQ(B()->Order, (std::vector<int>{0, 1, 2})) << order;
        EXPECT_EQ(B()->ChosenIndex, -1);
    }
}

TEST_F(FillIns, WrongAnswerShowsTheChoiceMessageNotTheConditionalOnes)
{
    Load(QStringLiteral("<fillin name=\"b\" correct=\"0\"><choice value=\"Cash\"/>"
                        "<choice value=\"Revenue\"><msg><display step=\"why\"/></msg></choice>"
                        "<choice value=\"Rent\"/>"
                        "<msgwrong><display step=\"cond\"/></msgwrong>"
                        "<defmsgwrong><display step=\"def\"/></defmsgwrong></fillin>"));
    QStringList shown;
    SetAnswerMessageShower([&](TQVKMessage *M, bool) {
        shown << M->Steps.join(QLatin1Char(','));
        return 0;
    });
    TQVKControlInfo *info = PlaceObject(B());
    int result = 0;
    Box(info)->SetSelectedIndex(2);
    EXPECT_EQ(B()->CheckAnswer(info), qvkAnswerIncorrect);
    EXPECT_TRUE(B()->ShowWrongMessage(info, false, result));
    Box(info)->SetSelectedIndex(3);
    B()->CheckAnswer(info);
    EXPECT_TRUE(B()->ShowWrongMessage(info, false, result));
    EXPECT_EQ(shown, (QStringList{"why", "def"}));
    RegisterAnswerObjectKinds();
}

TEST_F(FillIns, LabelsOfOutputAndResponse)
{
    Load(FillIn(0) + FillIn(2, QStringLiteral(" correct=\"1\""), QStringLiteral("c")));
    EXPECT_EQ(Label(PlaceObject(B(), QStringLiteral("output")))->GetText(), "Correct answer not defined");
    TQVKFillIn *c = B(QStringLiteral("c"));
    EXPECT_EQ(Label(PlaceObject(c, QStringLiteral("output")))->GetText(), "Word 1");
    TQVKControlInfo *response = PlaceObject(c, QStringLiteral("response"));
    EXPECT_EQ(Label(response)->GetText(), "c.response");
    c->Finished = true;
    Refresh(response);
    EXPECT_EQ(Label(response)->GetText(), "nothing");
    c->ChosenIndex = 0;
    Refresh(response);
    EXPECT_EQ(Label(response)->GetText(), "Word 0");
    EXPECT_EQ(Label(PlaceObject(c, QStringLiteral("size")))->GetText(), "INVALID_INPUT_PROPERTY");
    TQVKValue v;
    c->GetProperty(QString(), v);
    EXPECT_EQ(v.ToText(), "Word 0");
}

TEST_F(FillIns, ChoiceSourceCopiesTextsNotMessages)
{
    Load(QStringLiteral("<fillin name=\"a\"><choice value=\"Debit\"><msg><display step=\"m\"/></msg></choice>"
                        "<choice value=\"Credit\"/></fillin>"
                        "<fillin name=\"b\" choicesource=\"a\" correct=\"2\"><choice value=\"Neither\"/></fillin>"
                        "<fillin name=\"c\" choicesource=\"nosuch\"><choice value=\"x\"/></fillin>"));
    ASSERT_EQ(B()->Choices.Count(), 3);
    EXPECT_EQ(B()->Choices[0]->Value, "Debit");
    EXPECT_EQ(B()->Choices[0]->Message->GetStepCount(), 0);
    EXPECT_EQ(B()->Choices[2]->Value, "Neither");
    EXPECT_EQ(B()->CorrectIndex, 2);
    EXPECT_EQ(B(QStringLiteral("c"))->Choices.Count(), 1);
    const QString written = Written(B());
    EXPECT_FALSE(written.contains(QLatin1String("choicesource")));
    EXPECT_TRUE(written.contains(QLatin1String("correct=\"2\"")));
}

TEST_F(FillIns, KeysOpenMoveTakeAndClose)
{
    Load(FillIn(3, QStringLiteral(" correct=\"2\"")) + QStringLiteral("<field name=\"f\"/>"));
    TQVKControlInfo *info = PlaceObject(B());
    TQVKControlInfo *field = PlaceObject(Field(QStringLiteral("f")));
    TQVKFillInControl *box = Box(info);
    QWidget window;
    box->setParent(&window);
    Editor(field)->setParent(&window);
    Editor(field)->move(0, 40);
    window.resize(300, 100);
    window.show();
    QApplication::setActiveWindow(&window);
    box->setFocus();
    int requests = 0;
    Problem.OnCheckAnswerRequest = [&](QObject *) { ++requests; };

    // Closed: Down and Up take the next and previous entry at once.
    Press(box, Qt::Key_Down);
    EXPECT_EQ(box->ShownText(), "Word 0");
    Press(box, Qt::Key_Down);
    EXPECT_EQ(box->ShownText(), "Word 1");
    Press(box, Qt::Key_Up);
    EXPECT_EQ(box->ShownText(), "Word 0");
    EXPECT_EQ(box->accessibleDescription(), "Word 0");

    // F4 opens; Down moves one entry per press; Escape closes unchanged.
    Press(box, Qt::Key_F4);
    ASSERT_TRUE(box->DroppedDown);
    EXPECT_TRUE(box->List->isVisible());
    EXPECT_EQ(box->List->currentRow(), 1);
    Press(box, Qt::Key_Down);
    EXPECT_EQ(box->List->currentRow(), 2);
    Press(box, Qt::Key_Escape);
    EXPECT_FALSE(box->DroppedDown);
    EXPECT_FALSE(box->List->isVisible());
    EXPECT_EQ(box->ShownText(), "Word 0");

    // Alt+Down opens; Enter takes the selected entry.
    Press(box, Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(box->DroppedDown);
    Press(box, Qt::Key_Down);
    Press(box, Qt::Key_Down);
    Press(box, Qt::Key_Return);
    EXPECT_FALSE(box->DroppedDown);
    EXPECT_EQ(box->ShownText(), "Word 2");
    EXPECT_EQ(requests, 0);

    // The blank entry is no answer.
    Press(box, Qt::Key_F4);
    box->List->setCurrentRow(0);
    Press(box, Qt::Key_Return);
    EXPECT_EQ(box->SelectedIndex, -1);
    EXPECT_TRUE(B()->IsEmpty(info));

    // Opened with nothing selected and taken at once: nothing changes.
    Press(box, Qt::Key_F4);
    box->List->setCurrentRow(-1);
    Press(box, Qt::Key_Return);
    EXPECT_EQ(box->SelectedIndex, -1);

    // Enter on the closed box: the empty field gets the focus; once every
    // answer is given, the check is asked for.
    Press(box, Qt::Key_Down);
    Press(box, Qt::Key_Return);
    EXPECT_EQ(requests, 0);
    EXPECT_EQ(window.focusWidget(), Editor(field));
    Editor(field)->SetText(QStringLiteral("1"));
    box->setFocus();
    Press(box, Qt::Key_Return);
    EXPECT_EQ(requests, 1);
    box->setParent(nullptr);
    Editor(field)->setParent(nullptr);
}

// An open list takes the keys the box does not: Home and End, and a typed
// letter that picks the entry starting with it. A key it has no use for
// (Page Down at its last entry) stops there too: the page under the list,
// which would scroll on it, never gets it.
TEST_F(FillIns, AnOpenListTakesTheOtherKeys)
{
    Load(QStringLiteral("<fillin name=\"b\"><choice value=\"Assets\"/><choice value=\"Liabilities\"/>"
                        "<choice value=\"Equity\"/></fillin>"));
    TQVKControlInfo *info = PlaceObject(B());
    TQVKFillInControl *box = Box(info);
    QWidget window;
    box->setParent(&window);
    window.resize(300, 100);
    window.show();
    box->setFocus();
    struct TKeysReaching : QObject
    {
        int Count = 0;
        bool eventFilter(QObject *, QEvent *Event) override
        {
            Count += Event->type() == QEvent::KeyPress;
            return false;
        }
    } page;
    window.installEventFilter(&page);
    Press(box, Qt::Key_F4);
    ASSERT_TRUE(box->DroppedDown);
    Press(box, Qt::Key_End);
    EXPECT_EQ(box->List->currentRow(), 3);
    for (const int key : {int(Qt::Key_PageDown), int(Qt::Key_Right)})
        Press(box, key);
    EXPECT_TRUE(box->DroppedDown);
    EXPECT_EQ(box->List->currentRow(), 3);
    EXPECT_EQ(page.Count, 0) << "keys of the open list reached the page";
    Press(box, Qt::Key_Home);
    EXPECT_EQ(box->List->currentRow(), 0);
    QKeyEvent letter(QEvent::KeyPress, Qt::Key_L, Qt::NoModifier, QStringLiteral("l"));
    QApplication::sendEvent(box, &letter);
    EXPECT_TRUE(box->DroppedDown);
    EXPECT_EQ(box->List->currentRow(), 2);
    Press(box, Qt::Key_Return);
    EXPECT_FALSE(box->DroppedDown);
    EXPECT_EQ(box->ShownText(), "Liabilities");
    box->setParent(nullptr);
}

TEST_F(FillIns, MouseOpensAndPicksAnEntry)
{
    Load(FillIn(3, QStringLiteral(" correct=\"2\"")));
    TQVKControlInfo *info = PlaceObject(B());
    TQVKFillInControl *box = Box(info);
    QWidget window;
    box->setParent(&window);
    window.resize(300, 100);
    window.show();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), box->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(box, &press);
    ASSERT_TRUE(box->DroppedDown);
    // Every entry shows at once, the blank one first and selected.
    EXPECT_FALSE(box->List->verticalScrollBar()->isVisible());
    EXPECT_GE(box->List->viewport()->height(), box->List->visualItemRect(box->List->item(3)).bottom());
    EXPECT_EQ(box->List->currentRow(), 0);
    // The list sits under the box, two pixels up.
    EXPECT_EQ(box->List->pos(), box->mapToGlobal(QPoint(0, box->height() - 2)));
    const QRect entry = box->List->visualItemRect(box->List->item(3));
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(entry.center()),
                        box->List->viewport()->mapToGlobal(QPointF(entry.center())), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(box->List->viewport(), &release);
    EXPECT_FALSE(box->DroppedDown);
    EXPECT_EQ(box->ShownText(), "Word 2");
    EXPECT_EQ(B()->CheckAnswer(info), qvkAnswerCorrect);

    // Locked, a press opens nothing and the box shows the answer.
    B()->LockAnswer(info);
    QApplication::sendEvent(box, &press);
    EXPECT_FALSE(box->DroppedDown);
    box->setParent(nullptr);
}

TEST_F(FillIns, FinishedWrongShowsTheCorrectValueAndHintsTheResponse)
{
    Load(QStringLiteral("<fillin name=\"b\" correct=\"0\"><choice value=\"Long-term\"/><choice value=\"Short-term\"/>"
                        "</fillin>"));
    TQVKControlInfo *info = PlaceObject(B());
    TQVKFillInControl *box = Box(info);
    box->SetSelectedIndex(2);
    EXPECT_EQ(B()->CheckAnswer(info), qvkAnswerIncorrect);
    B()->LockAnswer(info);
    EXPECT_EQ(box->ShownText(), "Long-term");
    EXPECT_EQ(box->Color, QColor(217, 226, 241));
    QWidget window;
    box->setParent(&window);
    window.show();
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), box->mapToGlobal(QPointF(2, 2)));
    QApplication::sendEvent(box, &enter);
    ASSERT_TRUE(ExistingResponseHint(*B()));
    EXPECT_TRUE(ExistingResponseHint(*B())->isVisible());
    EXPECT_EQ(ExistingResponseHint(*B())->Response(), "Short&hyphen;term");
    EXPECT_EQ(ExistingResponseHint(*B())->pos(), box->mapToGlobal(QPoint(5, box->height() + 5)));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(box, &leave);
    EXPECT_FALSE(ExistingResponseHint(*B())->isVisible());
    // A retry makes it white and editable again.
    B()->PrepareRetry(info);
    EXPECT_EQ(box->Color, QColor(255, 255, 255));
    box->setParent(nullptr);
}

TEST_F(FillIns, EveryKeyIsSwallowedWhileACheckRuns)
{
    Load(FillIn(3) + QStringLiteral("<field name=\"f\"/>"));
    TQVKControlInfo *info = PlaceObject(B());
    TQVKControlInfo *field = PlaceObject(Field(QStringLiteral("f")));
    TQVKFillInControl *box = Box(info);
    QWidget window;
    box->setParent(&window);
    Editor(field)->setParent(&window);
    Editor(field)->move(0, 40);
    window.resize(300, 100);
    window.show();
    QApplication::setActiveWindow(&window);
    int requests = 0;
    Problem.OnCheckAnswerRequest = [&](QObject *) { ++requests; };
    Editor(field)->SetText(QStringLiteral("1"));
    box->setFocus();
    Press(box, Qt::Key_Down);
    ASSERT_EQ(box->ShownText(), "Word 0");

    Problem.Busy = true;
    struct Case
    {
        int Key;
        Qt::KeyboardModifiers Modifiers;
    } cases[] = {{Qt::Key_Down, Qt::NoModifier},
                 {Qt::Key_Up, Qt::NoModifier},
                 {Qt::Key_F4, Qt::NoModifier},
                 {Qt::Key_Down, Qt::AltModifier},
                 {Qt::Key_Return, Qt::NoModifier}};
    for (const Case &c : cases) {
        Press(box, c.Key, c.Modifiers);
        EXPECT_EQ(box->ShownText(), "Word 0") << c.Key;
        EXPECT_FALSE(box->DroppedDown) << c.Key;
    }
    // The input field's editor takes no typing and no Enter either.
    Press(Editor(field), Qt::Key_2);
    QKeyEvent typed(QEvent::KeyPress, Qt::Key_2, Qt::NoModifier, QStringLiteral("2"));
    QApplication::sendEvent(Editor(field), &typed);
    Press(Editor(field), Qt::Key_Return);
    EXPECT_EQ(Editor(field)->GetText(), "1");
    EXPECT_EQ(requests, 0);

    Problem.Busy = false;
    Press(box, Qt::Key_Down);
    EXPECT_EQ(box->ShownText(), "Word 1");
    Press(box, Qt::Key_Return);
    EXPECT_EQ(requests, 1);
    box->setParent(nullptr);
    Editor(field)->setParent(nullptr);
}

TEST_F(FillIns, FormulaEntriesAreMeasuredAndDrawnAsEquations)
{
    Load(QStringLiteral("<fillin name=\"b\" useformulas=\"1\"><choice value=\"@DIV{1;2}\"/>"
                        "<choice value=\"x\"/><choice value=\"@DIV{1;\"/></fillin>"));
    TQVKFillInControl *box = Box(PlaceObject(B()));
    ASSERT_EQ(box->EntryCount(), 4);
    // Plain entries are written in the font of the text they stand in.
    EXPECT_EQ(box->List->font(), EqQtFont(Problem.StyleSheet.FirstStyleFont()));
    const QFontMetrics fm(box->List->font());
    // The fraction stands on two rows and is narrower than its markup.
    const QSize fraction = box->EntrySize(1);
    EXPECT_GT(fraction.height(), fm.height());
    EXPECT_LT(fraction.width(), fm.horizontalAdvance(QStringLiteral("@DIV{1;2}")));
    EXPECT_EQ(box->List->sizeHintForRow(1), fraction.height());
    // Markup that does not parse measures as the label's error text; the
    // blank entry keeps a text line.
    EXPECT_EQ(box->EntrySize(3).width(), fm.horizontalAdvance(QStringLiteral("!!ERROR")));
    EXPECT_EQ(box->EntrySize(0).height(), fm.height());
    // The box is wide enough for the widest entry, not for the markup.
    EXPECT_GE(box->width(), box->EntrySize(3).width());

    // Drawn by the open list: the fraction's ink stands far taller than
    // that of the single letter.
    box->DropDown();
    const auto inkHeight = [box](int Row) {
        const QRect r = box->List->visualItemRect(box->List->item(Row));
        const QImage image = box->List->viewport()->grab(r).toImage();
        int top = image.height(), bottom = -1;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qGray(image.pixel(x, y)) < 128) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        return bottom - top + 1;
    };
    const int letter = inkHeight(2);
    ASSERT_GT(letter, 0) << "nothing drawn";
    EXPECT_GT(inkHeight(1), letter * 3 / 2);
    box->CloseUp(false);

    // Without formulas the same texts are plain words.
    B()->UseFormulas = false;
    Refresh(Problem.ObjectManager->ControlInfos.back().get());
    EXPECT_EQ(box->EntrySize(1), QSize(fm.horizontalAdvance(QStringLiteral("@DIV{1;2}")), fm.height()));
}

TEST_F(FillIns, ATallerPickFlowsTheTextAgainAndCoversTheArrow)
{
    Load(QStringLiteral("<fillin name=\"b\" useformulas=\"1\"><choice value=\"x\"/>"
                        "<choice value=\"@DIV{1;2}\"/><choice value=\"@DIV{1;\"/></fillin>"));
    TQVKControlInfo *info = PlaceObject(B());
    TQVKFillInControl *box = Box(info);
    TRVView view;
    view.resize(600, 300);
    view.Document().Items.Add(std::make_unique<TQVKRVControlItemInfo>(box, TRVVAlign::Baseline, 0, nullptr));
    auto after = std::make_unique<TRVItem>(0);
    after->ItemText = QStringLiteral("after");
    view.Document().Items.Add(std::move(after)); // a paragraph of its own
    view.show();
    view.Format();
    QApplication::setActiveWindow(&view);
    box->setFocus();
    EXPECT_TRUE(box->ArrowButton->isVisibleTo(box)) << "nothing chosen";

    // Down takes "x", then the fraction: the box grows, and the paragraph
    // below moves down with it without anyone formatting the view.
    Press(box, Qt::Key_Down);
    ASSERT_EQ(box->SelectedIndex, 1);
    EXPECT_FALSE(box->ArrowButton->isVisibleTo(box)) << "an entry covers the arrow";
    const int lineBefore = view.GetItemRect(1).top(), heightBefore = box->height();
    Press(box, Qt::Key_Down);
    ASSERT_EQ(box->SelectedIndex, 2);
    ASSERT_GT(box->height(), heightBefore);
    EXPECT_EQ(view.GetItemRect(1).top() - lineBefore, box->height() - heightBefore);

    // Markup that does not parse shows the error text, and the arrow stays
    // covered as for any chosen entry.
    Press(box, Qt::Key_Down);
    ASSERT_EQ(box->SelectedIndex, 3);
    EXPECT_TRUE(box->Label->EqError());
    EXPECT_FALSE(box->ArrowButton->isVisibleTo(box));
    // Back to the blank entry: the arrow shows again.
    box->SetSelectedIndex(-1);
    EXPECT_TRUE(box->ArrowButton->isVisibleTo(box));
}
