// The examples in a student's hands, through the panel: every example is
// played to its end with wrong and right answers (each right answer taken
// from the problem's own solution), the socratic example with its hints
// under the finance subject, and a link in a problem's text answers a click.
#include "answers/QVKFillIn.h"
#include "answers/QVKInputField.h"
#include "answers/QVKMultChoice.h"
#include "answers/controls/QVKAccountingGrid.h"
#include "answers/controls/QVKFillInControls.h"
#include "answers/controls/QVKInputFieldControls.h"
#include "answers/controls/QVKMultChoiceControls.h"
#include "graphs/QVKNumberLineCursor.h"
#include "page/QVKFramePanel.h"
#include "page/QVKPageSetup.h"
#include "platform/paint/QtPaint.h"
#include "problem/QVKLayoutManager.h"
#include "problem/QVKObjectManager.h"
#include "problem/QVKProblem.h"
#include "problem/QVKSocratic.h"
#include "problem/QVKStep.h"
#include "problem/QVKVariable.h"
#include "shell/LedgerlyStartup.h"
#include "shell/QVKProblemPanel.h"
#include "support/ImageProbe.h"
#include "support/ScriptedPresenter.h"
#include "utils/HostHooks.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace {

// The mouse at Pos of the view's page: moved there, or a left click there.
void Mouse(TRVView *View, QPoint Pos, bool Click)
{
    QWidget *page = View->viewport();
    const QPointF at(Pos);
    const QPointF global = page->mapToGlobal(at);
    if (!Click) {
        QMouseEvent move(QEvent::MouseMove, at, global, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(page, &move);
        return;
    }
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(page, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(page, &release);
}

QDir ExamplesDir() { return QDir(QStringLiteral(LEDGERLY_TEST_DATA "/../examples")); }

using B = TQVKProblemPanel::TButton;

// The subject the problems are read under, put back after the test.
struct TSubject
{
    TQVKSubject Saved = TQVKProblem::Subject;
    explicit TSubject(TQVKSubject S) { TQVKProblem::Subject = S; }
    ~TSubject() { TQVKProblem::Subject = Saved; }
};

class ExamplePlay : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        StartLedgerly();
    }
    void SetUp() override
    {
        Presenter.AnswerPopupsAsRead();
        NewPanel();
    }
    void TearDown() override { Panel.reset(); }
    void NewPanel()
    {
        Panel.reset();
        Panel = std::make_unique<TQVKProblemPanel>();
        Panel->Form()->resize(882, 522);
        Panel->Form()->show();
    }

    TQVKProblem &P() { return *Panel->Problem(); }
    TQVKStep *Current() { return dynamic_cast<TQVKStep *>(P().CurrentStep); }

    struct TPlaced
    {
        TQVKInputField *Field;
        TQVKEqEditorField *Editor;
    };
    // The answer fields on the page that still take an answer.
    std::vector<TPlaced> OpenFields()
    {
        std::vector<TPlaced> open;
        for (const auto &info : P().ObjectManager->ControlInfos) {
            auto *field = dynamic_cast<TQVKInputField *>(info->Object);
            auto *editor = dynamic_cast<TQVKEqEditorField *>(info->Control.data());
            if (field && editor && field->IsAnswerControl(info.get()) && !editor->ReadOnly())
                open.push_back({field, editor});
        }
        return open;
    }
    // The multiple choices and blanks on the page that still take an answer.
    std::vector<TQVKControlInfo *> OpenChoices()
    {
        std::vector<TQVKControlInfo *> open;
        for (const auto &info : P().ObjectManager->ControlInfos)
            if (info->Object && !info->Object->IsFinished() &&
                (dynamic_cast<TQVKMCControl *>(info->Control.data()) ||
                 dynamic_cast<TQVKFillInControl *>(info->Control.data())))
                open.push_back(info.get());
        return open;
    }
    // Picks a right or a wrong answer as a student does: a click on a
    // choice button, Down on a blank until it shows the entry.
    void Pick(TQVKControlInfo *Info, bool Right)
    {
        if (auto *control = dynamic_cast<TQVKMCControl *>(Info->Control.data())) {
            auto *m = static_cast<TQVKMultChoice *>(Info->Object);
            bool picked = false;
            for (int p = 0; p < control->PanelCount(); ++p) {
                const bool correct = m->GetAnswer(m->Order[size_t(p)])->Correct;
                TQVKMCButton *button = control->Panel(p)->Button;
                if (m->MultiAnswers) {
                    if (button->isChecked() != (correct == Right))
                        button->click();
                } else if (!picked && correct == Right) {
                    if (!button->isChecked())
                        button->click();
                    picked = true;
                }
            }
        } else if (auto *box = dynamic_cast<TQVKFillInControl *>(Info->Control.data())) {
            auto *f = static_cast<TQVKFillIn *>(Info->Object);
            box->setFocus();
            // From the top of the list down to the entry wanted.
            for (int press = 0; press < box->EntryCount(); ++press) {
                QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
                QCoreApplication::sendEvent(box, &up);
            }
            for (int press = 0; press < box->EntryCount(); ++press) {
                const int choice = box->SelectedIndex < 0 ? -1 : box->EntryChoice(box->SelectedIndex);
                if (choice >= 0 && (choice == f->CorrectIndex) == Right)
                    break;
                QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
                QCoreApplication::sendEvent(box, &down);
            }
        }
        AnsweredObjects.insert(Info->Object);
    }
    // The accounting tables on the page that still take an answer.
    std::vector<TQVKAccountingTable *> OpenTables()
    {
        std::vector<TQVKAccountingTable *> open;
        for (const auto &info : P().ObjectManager->ControlInfos) {
            auto *table = dynamic_cast<TQVKAccountingTable *>(info->Object);
            if (table && dynamic_cast<TQVKAccountingGrid *>(info->Control.data()) && table->IsAnswerControl(info.get()))
                open.push_back(table);
        }
        return open;
    }
    // Every input cell of Table answered: with Wrong in each number cell, or
    // right (the correct amount and the right item).
    static void FillTable(TQVKAccountingTable *Table, const QString &Wrong)
    {
        for (TQVKAccountingRow *row : Table->Rows)
            for (TQVKAccountingCell *cell : row->Cells) {
                if (!cell || !cell->IsInputCell())
                    continue;
                if (cell->CellType == actInputList) {
                    cell->Choice = Wrong.isEmpty() ? cell->ListItem : -1;
                } else if (!Wrong.isEmpty()) {
                    cell->Response = Wrong;
                } else {
                    QString right;
                    cell->GetCorrectText(right);
                    cell->Response = right;
                }
            }
    }
    // The number line cursors on the page that still take an answer.
    std::vector<TQVKNumberLineCursor *> OpenCursors()
    {
        std::vector<TQVKNumberLineCursor *> open;
        for (const auto &info : P().ObjectManager->ControlInfos) {
            auto *c = dynamic_cast<TQVKNumberLineCursor *>(info->Object);
            if (c && c->GetFocusControl() && c->IsAnswerControl(info.get()))
                open.push_back(c);
        }
        return open;
    }
    // Marks the correct value (or the next one along, for a wrong answer)
    // with the arrow keys on the line: all the way left, one step back onto
    // the line, then right to the value.
    static void Mark(TQVKNumberLineCursor *C, bool Right)
    {
        auto *line = qobject_cast<QWidget *>(C->GetFocusControl());
        ASSERT_TRUE(line);
        const auto key = [line](int K) {
            QKeyEvent press(QEvent::KeyPress, K, Qt::NoModifier);
            QCoreApplication::sendEvent(line, &press);
        };
        const double target = C->CorrectX() + (Right ? 0 : C->GetIncrement());
        for (int i = 0; i < 2000 && C->Value > -1e300; ++i)
            key(Qt::Key_Left);
        for (int i = 0; i < 2000 && !(std::fabs(C->Value - target) < 1e-9); ++i)
            key(Qt::Key_Right);
        ASSERT_NEAR(C->Value, target, 1e-9);
    }
    // The right answer as a student types it from the problem's own
    // solution: an amount's template pads it with blanks ("$ 572.66"),
    // which nobody types.
    static QString RightAnswer(TQVKInputField *Field)
    {
        QString text;
        Field->GetCorrectAnswerText(-1, text);
        return text.remove(QLatin1Char(' '));
    }
    // Types Answer into every open field (the right one when Answer is
    // empty) and presses Check Answer; a feedback popup left open is then
    // closed as the student would close it.
    void Answer(const QString &Answer = QString())
    {
        for (const TPlaced &p : OpenFields()) {
            p.Editor->Clear();
            p.Editor->TypeText(Answer.isEmpty() ? RightAnswer(p.Field) : Answer);
            Answered.insert(p.Field);
        }
        for (TQVKAccountingTable *t : OpenTables()) {
            FillTable(t, Answer);
            AnsweredObjects.insert(t);
        }
        for (TQVKNumberLineCursor *c : OpenCursors()) {
            ASSERT_NO_FATAL_FAILURE(Mark(c, Answer.isEmpty()));
            AnsweredObjects.insert(c);
        }
        P().AnswerChanged();
        ASSERT_TRUE(Panel->Button(B::btnCheckAnswer)->isEnabled()) << "Check Answer off with every answer typed";
        Panel->Button(B::btnCheckAnswer)->click();
        ClosePopup();
    }
    void ClosePopup()
    {
        if (auto *popup = qobject_cast<QWidget *>(P().PopupMessage.data()))
            popup->close();
        QCoreApplication::processEvents();
    }
    // Plays on to the end: each open field first wrong, then right;
    // Continue through every pause.
    void PlayToTheEnd(const QString &File)
    {
        std::set<TQVKNamedObject *> triedWrong;
        for (int move = 0; move < 60 && P().State != qvkComplete; ++move) {
            switch (P().State) {
            case qvkWaitingInput: {
                const std::vector<TPlaced> open = OpenFields();
                const std::vector<TQVKControlInfo *> choices = OpenChoices();
                const std::vector<TQVKAccountingTable *> tables = OpenTables();
                const std::vector<TQVKNumberLineCursor *> cursors = OpenCursors();
                ASSERT_FALSE(open.empty() && choices.empty() && tables.empty() && cursors.empty())
                    << File.toStdString() << ": waits for input with no answer on the page";
                TQVKNamedObject *first = !open.empty()      ? static_cast<TQVKNamedObject *>(open.front().Field)
                                         : !choices.empty() ? choices.front()->Object
                                         : !tables.empty()  ? static_cast<TQVKNamedObject *>(tables.front())
                                                            : cursors.front();
                const bool fresh = !triedWrong.count(first);
                for (const TPlaced &p : open)
                    triedWrong.insert(p.Field);
                for (TQVKControlInfo *info : choices) {
                    triedWrong.insert(info->Object);
                    Pick(info, !fresh);
                }
                for (TQVKAccountingTable *t : tables)
                    triedWrong.insert(t);
                for (TQVKNumberLineCursor *c : cursors)
                    triedWrong.insert(c);
                ASSERT_NO_FATAL_FAILURE(Answer(fresh ? QStringLiteral("987654321") : QString()));
                break;
            }
            case qvkPaused:
                ASSERT_TRUE(Panel->Button(B::btnContinue)->isVisible()) << File.toStdString();
                Panel->Button(B::btnContinue)->click();
                ClosePopup();
                break;
            default:
                FAIL() << File.toStdString() << ": stuck in state " << int(P().State);
            }
        }
        ASSERT_EQ(P().State, qvkComplete) << File.toStdString();
    }

    TScriptedPresenter Presenter;
    std::unique_ptr<TQVKProblemPanel> Panel;
    std::set<TQVKInputField *> Answered;
    std::set<TQVKNamedObject *> AnsweredObjects;
};

} // namespace

TEST_F(ExamplePlay, EveryExampleAsksSomethingAndPlaysToItsEnd)
{
    const QStringList files =
        ExamplesDir().entryList({QStringLiteral("*.qvk"), QStringLiteral("*.zip")}, QDir::Files, QDir::Name);
    ASSERT_GE(files.size(), 6);
    for (const QString &file : files) {
        SCOPED_TRACE(file.toStdString());
        // A socratic example is made for the finance subject, where its
        // hints and navigation are read; the others play as accounting.
        TSubject subject(qvkSubjectAccounting);
        NewPanel();
        Panel->LoadFile(ExamplesDir().filePath(file), false, false);
        ASSERT_TRUE(Panel->Problem());
        // An essay has no right answer to type: EssayPlayTest plays it.
        if (P().HasEssay())
            continue;
        // A drawing has no answer to type: the graphs tests draw it.
        if (file == QLatin1String("break-even-graph.qvk"))
            continue;
        // A point is plotted with the keys: XYCursorExamplePlayTest plots it.
        if (file == QLatin1String("plot-break-even.qvk"))
            continue;
        if (P().ProblemType == qvkSocraticEx) {
            TQVKProblem::Subject = qvkSubjectFinance;
            NewPanel();
            Panel->LoadFile(ExamplesDir().filePath(file), false, false);
            ASSERT_TRUE(Panel->Problem());
        }
        Answered.clear();
        AnsweredObjects.clear();
        ASSERT_NO_FATAL_FAILURE(PlayToTheEnd(file));
        EXPECT_FALSE(Answered.empty() && AnsweredObjects.empty()) << "an example that asks nothing";
        for (TQVKInputField *f : Answered)
            EXPECT_TRUE(f->IsCorrect()) << f->Name().toStdString() << " = " << f->Response.toStdString();
        for (TQVKNamedObject *o : AnsweredObjects)
            EXPECT_TRUE(o->IsCorrect()) << o->Name().toStdString();
        EXPECT_TRUE(P().Log.isEmpty()) << P().Log.join('\n').toStdString();
        EXPECT_TRUE(Panel->RowButtons().empty() || !Panel->Button(B::btnCheckAnswer)->isVisible());
    }
}

// The socratic example under finance: the last wrong try waits for a hint;
// the formula hint costs its points and shows the formula with the question
// asked again, and a right answer ends the play; on another play the hint
// of the goods available for sale leads on to the end.
TEST_F(ExamplePlay, TheSocraticExamplePlaysWithItsHintsUnderFinance)
{
    TSubject finance(qvkSubjectFinance);
    auto openAndSpendTheTries = [&] {
        NewPanel();
        Panel->LoadFile(ExamplesDir().filePath(QStringLiteral("socratic-cogs.qvk")), false, false);
        ASSERT_TRUE(Panel->Problem());
        ASSERT_EQ(Current()->Name, "ask");
        ASSERT_TRUE(Current()->Socratic);
        for (int tries = 0; tries < 10 && P().State == qvkWaitingInput; ++tries)
            ASSERT_NO_FATAL_FAILURE(Answer(QStringLiteral("1")));
        EXPECT_EQ(P().State, qvkWaitingHint);
        EXPECT_TRUE(OpenFields().empty());
        EXPECT_EQ(Panel->StatusText(), TQVKProblemPanel::SelectHintText);
        EXPECT_FALSE(Panel->Button(B::btnCheckAnswer)->isVisible() && Panel->Button(B::btnCheckAnswer)->isEnabled());
    };
    auto playToTheEnd = [&] {
        for (int move = 0; move < 10 && P().State != qvkComplete; ++move) {
            if (P().State == qvkPaused)
                Panel->Button(B::btnContinue)->click();
            else
                ASSERT_NO_FATAL_FAILURE(Answer());
        }
        EXPECT_EQ(P().State, qvkComplete);
        EXPECT_EQ(Current()->Name, "well_done");
    };

    ASSERT_NO_FATAL_FAILURE(openAndSpendTheTries());
    TQVKSocraticHint *formula = Current()->Socratic->FindHint(QStringLiteral("formula"));
    ASSERT_TRUE(formula);
    int before = P().GetSocraticPointsLeft();
    formula->Select();
    EXPECT_EQ(Current()->Name, "formula");
    EXPECT_EQ(P().GetSocraticPointsLeft(), before - 10);
    EXPECT_EQ(P().State, qvkWaitingInput);
    EXPECT_EQ(OpenFields().size(), 1u);
    auto *frame = qobject_cast<TQVKFramePanel *>(P().LayoutManager->GetFrame(0)->PanelObject.data());
    ASSERT_TRUE(frame);
    QString shown;
    for (int i = 0; i < frame->View()->ItemCount(); ++i)
        shown += frame->View()->Document().Items.Item(i).ItemText;
    EXPECT_TRUE(shown.contains("The formula(10 points)")) << shown.toStdString();
    EXPECT_TRUE(shown.contains("Cost of goods sold = opening inventory + purchases - closing inventory."))
        << shown.toStdString();
    ASSERT_NO_FATAL_FAILURE(playToTheEnd());

    ASSERT_NO_FATAL_FAILURE(openAndSpendTheTries());
    TQVKSocraticHint *avail = Current()->Socratic->FindHint(QStringLiteral("avail_step"));
    ASSERT_TRUE(avail);
    before = P().GetSocraticPointsLeft();
    avail->Select();
    EXPECT_EQ(Current()->Name, "avail_step");
    EXPECT_EQ(P().GetSocraticPointsLeft(), before - 20);
    ASSERT_NO_FATAL_FAILURE(playToTheEnd());
    ASSERT_TRUE(P().SocraticHistory);
    EXPECT_TRUE(P().SocraticHistory->contains("avail_step")) << P().SocraticHistory->join(',').toStdString();
}

// A link hint brings the answer back with a hot link after the step's text,
// which answers a click with its text.
TEST_F(ExamplePlay, ALinkHintAddsAHotLinkThatAnswersAClick)
{
    TSubject finance(qvkSubjectFinance);
    NewPanel();
    std::vector<std::pair<QString, QString>> links;
    Panel->OnLinkClicked = [&](const QString &Name, const QString &Text) { links.push_back({Name, Text}); };
    Panel->LoadStream("<?xml version=\"1.0\"?>\n<qvk version=\"1.0\"><meta name=\"problemtype\" value=\"socratic\"/>"
                      "<objects><field name=\"f\" rule=\"numeric\"><solution><expr>7</expr></solution></field>"
                      "</objects><windows><window name=\"w\"><step name=\"ask\"><rvxml><document>"
                      "<text>How much? </text><control br=\"0\">f</control></document></rvxml>"
                      "<socratic navto=\"done\"><hint text=\"Show me the formula\" summary=\"The formula\" "
                      "nav=\"formula\" points=\"10\" link=\"1\"/></socratic></step>"
                      "<step name=\"formula\"><rvxml><document><text>Seven.</text></document></rvxml></step>"
                      "<step name=\"done\"><rvxml><document><text>Done.</text></document></rvxml></step>"
                      "</window></windows><layout type=\"full\"><frame window=\"w\"/></layout>"
                      "<controller><display step=\"ask\"/></controller></qvk>",
                      false, -1, -1, false);
    ASSERT_TRUE(Panel->Problem());
    ASSERT_TRUE(Current()->Socratic);
    TQVKSocraticHint *formula = Current()->Socratic->FindHint(QStringLiteral("formula"));
    ASSERT_TRUE(formula);
    formula->Select();
    EXPECT_EQ(Current()->Name, "ask");
    EXPECT_EQ(P().State, qvkWaitingInput);
    EXPECT_EQ(OpenFields().size(), 1u);

    auto *frame = qobject_cast<TQVKFramePanel *>(P().LayoutManager->GetFrame(0)->PanelObject.data());
    ASSERT_TRUE(frame);
    TRVView *view = frame->View();
    int linkItem = -1;
    for (int i = 0; i < view->ItemCount(); ++i)
        if (view->Document().Items.Item(i).IsText() && view->Document().Items.Item(i).ItemText == "The formula")
            linkItem = i;
    ASSERT_GE(linkItem, 0);
    const TFontInfo &style = view->Style()->TextStyles[view->Document().Items.Item(linkItem).StyleNo];
    EXPECT_TRUE(style.Jump);
    EXPECT_EQ(style.HoverColor, RGBColor(0, 0, 255));
    const QPoint at = view->GetItemRect(linkItem).center() - QPoint(0, view->VScrollPos());
    Mouse(view, at, false);
    EXPECT_EQ(view->viewport()->cursor().shape(), Qt::PointingHandCursor);
    Mouse(view, at, true);
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0].second, "The formula");
}

// A typed answer stands in its sentence as a word does: its digits on the
// line's baseline, in the font of the words around it.
TEST_F(ExamplePlay, AnAnswerFieldsTextStandsOnTheBaselineOfItsSentence)
{
    Panel->LoadFile(ExamplesDir().filePath(QStringLiteral("loan-schedule.qvk")), false, false);
    ASSERT_TRUE(Panel->Problem());
    QCoreApplication::processEvents();
    const std::vector<TPlaced> fields = OpenFields();
    ASSERT_EQ(fields.size(), 1u);
    TQVKEqEditorField *editor = fields[0].Editor;
    editor->setFocus();
    for (const QChar c : QStringLiteral("1600")) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_0 + c.digitValue(), Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(editor, &press);
    }
    Panel->Form()->setFocus(); // no caret or focus ring in the picture
    QCoreApplication::processEvents();
    QWidget *page = editor->parentWidget();
    ASSERT_TRUE(page);
    const QImage image = page->grab().toImage();
    const QRect field = editor->geometry();
    const QColor paper = image.pixelColor(field.left() - 2, field.top() - 2);
    // Inside the field's frame; and "rest: " just before it.
    const QRect digits = field.adjusted(4, 3, -4, -3);
    const QRect words(field.left() - 40, field.top() - 10, 36, field.height() + 20);
    const int digitRow = imageprobe::BaselineRow(image, digits, 2);
    const int wordRow = imageprobe::BaselineRow(image, words, 2, paper);
    ASSERT_GE(digitRow, 0);
    ASSERT_GE(wordRow, 0);
    EXPECT_EQ(digitRow, wordRow);
    // In the font of the words around it.
    auto *frame = qobject_cast<TQVKFramePanel *>(P().LayoutManager->GetFrame(1)->PanelObject.data());
    ASSERT_TRUE(frame);
    QFont wordsFont;
    frame->View()->Layout().ForEachPiece([&](const TRVPlacedPiece &p) {
        if (p.Piece->Kind == TRVPiece::pkText && p.Para->Runs[size_t(p.Piece->Run)].Text.endsWith("Interest: "))
            wordsFont = p.Para->Runs[size_t(p.Piece->Run)].Font;
        return true;
    });
    const QFont fieldFont = EqQtFont(editor->EqFont());
    EXPECT_EQ(fieldFont.family(), wordsFont.family());
    EXPECT_EQ(fieldFont.pixelSize(), wordsFont.pixelSize());
    EXPECT_EQ(fieldFont.bold(), wordsFont.bold());
}

// A run in the standard hyperlink style (number 7) of a loaded problem's
// own text is hot: the hand cursor over it, and a click reaches the panel's
// link handler with the run's tag and text.
TEST_F(ExamplePlay, AHyperlinkStyleRunInAProblemAnswersAClick)
{
    std::vector<std::pair<QString, QString>> links;
    Panel->OnLinkClicked = [&](const QString &Name, const QString &Text) { links.push_back({Name, Text}); };
    Panel->LoadStream("<?xml version=\"1.0\"?>\n<qvk version=\"1.0\"><objects/><windows><window name=\"w\">"
                      "<step name=\"s\"><rvxml><document stringtags=\"1\"><text>Read </text>"
                      "<text textstyleno=\"7\" tag=\"https://example.org/notes\" br=\"0\">the notes</text>"
                      "<text br=\"0\"> first.</text></document></rvxml></step></window></windows>"
                      "<layout type=\"full\"><frame window=\"w\"/></layout><controller><display step=\"s\"/>"
                      "</controller></qvk>",
                      false, -1, -1, false);
    ASSERT_TRUE(Panel->Problem());
    auto *frame = qobject_cast<TQVKFramePanel *>(P().LayoutManager->GetFrame(0)->PanelObject.data());
    ASSERT_TRUE(frame);
    TRVView *view = frame->View();
    ASSERT_GE(view->ItemCount(), 2);
    ASSERT_EQ(view->Document().Items.Item(1).ItemText, "the notes");
    EXPECT_EQ(view->Style()->TextStyles[7].StyleName, "_Hyperlink");

    const QPoint at = view->GetItemRect(1).center() - QPoint(0, view->VScrollPos());
    Mouse(view, at, false);
    EXPECT_EQ(view->viewport()->cursor().shape(), Qt::PointingHandCursor);
    Mouse(view, at, true);
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0].first, "https://example.org/notes");
    EXPECT_EQ(links[0].second, "the notes");
    // Plain text beside it is not a link.
    Mouse(view, view->GetItemRect(0).center() - QPoint(0, view->VScrollPos()), true);
    EXPECT_EQ(links.size(), 1u);
}

// The classification example by mouse and keys: a click on a tempting wrong
// choice brings its own message; the right one picked with the arrows, Space
// and Enter; ticks that stay wrong to the last try show the marks and the
// hover summary.
// Every current asset ticked and checked right: once the next step shows,
// on screen and on paper only the ticked choices carry a tick (green); the
// others show the empty box of a button that no longer takes a click.
TEST_F(ExamplePlay, ARightCheckTicksOnlyTheChosenChoices)
{
    TSubject subject(qvkSubjectAccounting);
    NewPanel();
    Panel->LoadFile(ExamplesDir().filePath(QStringLiteral("account-classification.qvk")), false, false);
    ASSERT_TRUE(Panel->Problem());
    for (const char *name : {"liability", "current"}) {
        const std::vector<TQVKControlInfo *> open = OpenChoices();
        ASSERT_EQ(open.size(), 1u) << name;
        ASSERT_EQ(open.front()->Object->Name(), QLatin1String(name));
        TQVKNamedObject *object = open.front()->Object;
        Pick(open.front(), true);
        Panel->Button(B::btnCheckAnswer)->click();
        ClosePopup();
        ASSERT_TRUE(object->IsCorrect()) << name;
    }
    ASSERT_EQ(Current()->Name, "fill_debit");
    // The earlier step's choices stay on the page as they were marked.
    TQVKMCControl *control = nullptr;
    for (QWidget *w : Panel->Form()->findChildren<QWidget *>())
        if (auto *c = dynamic_cast<TQVKMCControl *>(w); c && c->MultChoice && c->MultChoice->Name() == QLatin1String("current"))
            control = c;
    ASSERT_TRUE(control);
    TQVKMultChoice *m = control->MultChoice;

    // Inside a face's frame: how many pixels carry a green tick, how many a
    // dark one.
    struct TInk
    {
        int Green = 0, Dark = 0;
    };
    auto inkOf = [](const QImage &Image, QPoint FaceAt) {
        TInk ink;
        for (int y = 3; y < 13; ++y)
            for (int x = 3; x < 13; ++x) {
                const QColor c = Image.pixelColor(FaceAt + QPoint(x, y));
                if (c.green() > c.red() + 60 && c.green() > c.blue() + 60)
                    ++ink.Green;
                else if (c.lightness() < 150)
                    ++ink.Dark;
            }
        return ink;
    };
    const QImage screen = Panel->Form()->grab().toImage();
    QImage paper(control->size() + QSize(20, 20), QImage::Format_ARGB32);
    paper.fill(Qt::white);
    {
        QPainter painter(&paper);
        control->PrintTo(painter, QRect(QPoint(10, 10), control->size()));
    }
    for (int p = 0; p < control->PanelCount(); ++p) {
        TQVKMCButton *b = control->Panel(p)->Button;
        const bool right = m->GetAnswer(m->Order[size_t(p)])->Correct;
        EXPECT_FALSE(b->isEnabled());
        EXPECT_EQ(b->isChecked(), right) << p;
        const std::pair<const QImage *, QPoint> faces[] = {
            {&screen, b->mapTo(Panel->Form(), QPoint())}, {&paper, b->mapTo(control, QPoint()) + QPoint(10, 10)}};
        for (const auto &[image, at] : faces) {
            const TInk ink = inkOf(*image, at);
            EXPECT_EQ(ink.Green > 5, right) << p << (image == &screen ? " on screen" : " on paper");
            EXPECT_EQ(ink.Dark, 0) << p << (image == &screen ? " on screen" : " on paper");
        }
    }
}

TEST_F(ExamplePlay, ChoicesAnswerTheMouseAndTheKeys)
{
    TSubject subject(qvkSubjectAccounting);
    NewPanel();
    Panel->LoadFile(ExamplesDir().filePath(QStringLiteral("account-classification.qvk")), false, false);
    ASSERT_TRUE(Panel->Problem());
    QApplication::setActiveWindow(Panel->Form());
    auto infoOf = [&](const char *Name) -> TQVKControlInfo * {
        for (const auto &info : P().ObjectManager->ControlInfos)
            if (info->Object && info->Object->Name() == QLatin1String(Name) && info->Control)
                return info.get();
        return nullptr;
    };
    auto key = [](QWidget *W, int Key) {
        QKeyEvent press(QEvent::KeyPress, Key, Qt::NoModifier);
        QCoreApplication::sendEvent(W, &press);
        QKeyEvent release(QEvent::KeyRelease, Key, Qt::NoModifier);
        QCoreApplication::sendEvent(W, &release);
    };

    TQVKControlInfo *info = infoOf("liability");
    ASSERT_TRUE(info);
    auto *control = dynamic_cast<TQVKMCControl *>(info->Control.data());
    ASSERT_TRUE(control);
    auto *m = static_cast<TQVKMultChoice *>(info->Object);
    EXPECT_EQ(m->Order.back(), 3) << "the fixed choice stays last";
    auto positionOf = [&](int Choice) {
        for (int p = 0; p < int(m->Order.size()); ++p)
            if (m->Order[size_t(p)] == Choice)
                return p;
        return -1;
    };
    // A click on Accounts Receivable, then Check Answer: its own message.
    TQVKMCButton *wrong = control->Panel(positionOf(0))->Button;
    const QPointF at(wrong->rect().center());
    QMouseEvent press(QEvent::MouseButtonPress, at, wrong->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(wrong, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, wrong->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(wrong, &release);
    EXPECT_EQ(control->PressedPosition, positionOf(0));
    // Rendered: the pressed button's face has its dot, the others are empty.
    const QImage page = Panel->Form()->grab().toImage();
    auto faceCentre = [&](TQVKMCButton *Button) {
        return page.pixelColor(Button->mapTo(Panel->Form(), QPoint(7, 7)));
    };
    EXPECT_LT(faceCentre(wrong).lightness(), 100);
    EXPECT_EQ(faceCentre(control->Panel(positionOf(1))->Button), QColor(Qt::white));
    Presenter.Shown.clear();
    Panel->Button(B::btnCheckAnswer)->click();
    ClosePopup();
    EXPECT_TRUE(Presenter.Transcript().contains("money customers owe")) << Presenter.Transcript().toStdString();
    EXPECT_FALSE(m->IsFinished());

    // The right one by keys: Down from the wrong button to it, Space, Enter.
    wrong->setFocus();
    QWidget *focus = wrong;
    for (int step = 0; step < 4 && focus != control->Panel(positionOf(1))->Button; ++step) {
        key(focus, Qt::Key_Down);
        focus = QApplication::focusWidget();
    }
    ASSERT_EQ(focus, control->Panel(positionOf(1))->Button);
    key(focus, Qt::Key_Space);
    EXPECT_EQ(control->PressedPosition, positionOf(1));
    key(focus, Qt::Key_Return);
    ClosePopup();
    EXPECT_TRUE(m->IsCorrect());
    EXPECT_EQ(Current()->Name, "tick_current");

    // Ticks that stay wrong: after the last try the marks and the summary.
    TQVKControlInfo *ticks = infoOf("current");
    ASSERT_TRUE(ticks);
    auto *tickControl = dynamic_cast<TQVKMCControl *>(ticks->Control.data());
    auto *multi = static_cast<TQVKMultChoice *>(ticks->Object);
    ASSERT_EQ(multi->GetMaxTries(), 3);
    for (int attempt = 0; attempt < 3 && !multi->IsFinished(); ++attempt) {
        Pick(ticks, false);
        Panel->Button(B::btnCheckAnswer)->click();
        ClosePopup();
    }
    ASSERT_TRUE(multi->IsFinished());
    EXPECT_FALSE(multi->IsCorrect());
    for (int p = 0; p < tickControl->PanelCount(); ++p) {
        TQVKMCButton *b = tickControl->Panel(p)->Button;
        EXPECT_FALSE(b->isEnabled());
        const bool correct = multi->GetAnswer(multi->Order[size_t(p)])->Correct;
        EXPECT_EQ(b->MarkImage, correct ? 13 : 11) << p;
    }
    QEnterEvent enter(QPointF(3, 3), QPointF(3, 3), tickControl->mapToGlobal(QPointF(3, 3)));
    QCoreApplication::sendEvent(tickControl, &enter);
    ASSERT_TRUE(tickControl->HintForm());
    EXPECT_TRUE(tickControl->HintForm()->isVisible());
    // The summary lists the ticked choices with their labels.
    const QString summary = tickControl->HintForm()->Panel->Content;
    EXPECT_TRUE(summary.contains("Equipment")) << summary.toStdString();
    EXPECT_FALSE(summary.contains("Cash")) << summary.toStdString();
}
