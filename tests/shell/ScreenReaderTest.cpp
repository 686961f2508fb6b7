// What a screen reader meets on the page, read through Qt's accessibility
// interfaces of the real panel and the events it sends: labels say the text
// they show; answers are named by their question and expose their value,
// their kind and their choice; a field's text is what it shows and each key
// is heard; the focused graph says the cursor's point; the question's text
// and what sits in it (a formula's boxes, a link, the Detour button) read as
// drawn; a journal's cells are named by column and row and the focus moves
// once per cell; the popup step opens by keys and its window's commands are
// buttons; the focus lands where the result is said; the current item's
// button is selected.
#include "answers/controls/QVKAccountingGrid.h"
#include "answers/controls/QVKEssayControls.h"
#include "answers/controls/QVKFillInControls.h"
#include "answers/controls/QVKInputFieldControls.h"
#include "answers/controls/QVKMultChoiceControls.h"
#include "equation/EqDocument.h"
#include "equation/EqEditorWidget.h"
#include "graphkit/GraphPalette.h"
#include "graphkit/KVGraphAxis.h"
#include "graphkit/KVGraphWidget.h"
#include "graphkit/QVKXYGraphControl.h"
#include "graphs/QVKSDGrapher.h"
#include "graphs/QVKSDGrapherControls.h"
#include "graphs/QVKXYCursorControls.h"
#include "page/QVKPopupMsg.h"
#include "page/QVKPopupStepWindows.h"
#include "platform/richtext/RVView.h"
#include "problem/QVKObjectManager.h"
#include "problem/QVKProblem.h"
#include "shell/FrmLearningAides.h"
#include "shell/FrmNavigation.h"
#include "shell/FrmTestStats.h"
#include "shell/FrmTestSummary.h"
#include "shell/LedgerlyStartup.h"
#include "shell/QVKProblemPanel.h"
#include "support/KeyPresenter.h"
#include "support/KeyScript.h"
#include "support/PagePieces.h"
#include "support/accessibility/ScreenReader.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

QString Example(const char *Name) { return QStringLiteral(LEDGERLY_TEST_DATA "/../examples/") + QLatin1String(Name); }

// The events a screen reader would be sent, as Qt hands them out. A focus
// event also keeps the id of the face it was said on (a reader meets
// another id as another object, and the same id again as nothing new) and
// the name and description that face gave then; a text event where the
// text changed and what changed there, a caret event where the caret
// stands.
struct THeard
{
    QAccessible::Event Type;
    QPointer<QObject> Object;
    QAccessible::Id Id = 0;
    QString Description;
    QString Name;
    int Position = -1;
    QString Text;
};
std::vector<THeard> Heard;

void Hear(QAccessibleEvent *Event)
{
    THeard heard{Event->type(), Event->object(), 0, QString(), QString(), -1, QString()};
    if (Event->type() == QAccessible::Focus)
        if (QAccessibleInterface *face = Event->accessibleInterface()) {
            heard.Id = QAccessible::uniqueId(face);
            heard.Description = face->text(QAccessible::Description);
            heard.Name = face->text(QAccessible::Name);
        }
    if (Event->type() == QAccessible::TextInserted) {
        const auto *e = static_cast<QAccessibleTextInsertEvent *>(Event);
        heard.Position = e->changePosition();
        heard.Text = e->textInserted();
    } else if (Event->type() == QAccessible::TextRemoved) {
        const auto *e = static_cast<QAccessibleTextRemoveEvent *>(Event);
        heard.Position = e->changePosition();
        heard.Text = e->textRemoved();
    } else if (Event->type() == QAccessible::TextCaretMoved) {
        heard.Position = static_cast<QAccessibleTextCursorEvent *>(Event)->cursorPosition();
    }
    Heard.push_back(heard);
}

// The last event of Type heard on Object; Type -1 when there was none.
THeard LastHeard(QAccessible::Event Type, const QObject *Object)
{
    for (auto h = Heard.rbegin(); h != Heard.rend(); ++h)
        if (h->Type == Type && h->Object == Object)
            return *h;
    return THeard{QAccessible::Event(-1), nullptr, 0, QString(), QString(), -1, QString()};
}

// The focus events heard on Object since Heard was last cleared.
std::vector<THeard> FocusHeard(const QObject *Object)
{
    std::vector<THeard> said;
    for (const THeard &h : Heard)
        if (h.Type == QAccessible::Focus && h.Object == Object)
            said.push_back(h);
    return said;
}

int CountHeard(QAccessible::Event Type, const QObject *Object)
{
    int n = 0;
    for (const THeard &h : Heard)
        n += h.Type == Type && h.Object == Object;
    return n;
}

QAccessibleInterface *Reader(QObject *Object) { return QAccessible::queryAccessibleInterface(Object); }

QString Said(QObject *Object, QAccessible::Text Kind = QAccessible::Name)
{
    QAccessibleInterface *i = Reader(Object);
    return i ? i->text(Kind) : QStringLiteral("<no interface>");
}

QString Describe(QWidget *W)
{
    return W ? QString::fromLatin1(W->metaObject()->className()) + QLatin1Char(' ') + Said(W) : QStringLiteral("(none)");
}

// A page with one question of each kind the tests read.
QByteArray Page(const QString &Objects, const QString &Text)
{
    return QStringLiteral("<?xml version=\"1.0\"?>\n<qvk version=\"1.0\" currency=\"dollar\">"
                          "<meta name=\"problemtype\" value=\"exercise\"/><objects>%1</objects>"
                          "<windows><window name=\"w\"><step name=\"ask\"><rvxml><document>%2</document></rvxml></step>"
                          "<step name=\"why\"><rvxml><document><text>Because revenue exceeds cost.</text></document>"
                          "</rvxml></step><step name=\"end\" pause=\"1\"><rvxml><document><text>Done.</text></document>"
                          "</rvxml></step></window></windows><layout type=\"full\"><frame window=\"w\"/></layout>"
                          "<controller><display step=\"ask\"/><display step=\"end\"/></controller></qvk>")
        .arg(Objects, Text)
        .toUtf8();
}

const QString OneField = QStringLiteral(
    "<field name=\"x\" rule=\"numeric\" maxtries=\"3\"><solution><expr>6</expr></solution>"
    "<defmsgwrong><display step=\"why\"/></defmsgwrong></field>");

class ScreenReaderTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        StartLedgerly();
        // Events are handed out only while a reader listens; switched on
        // for these tests alone, so that the other tests of the program
        // run as they do without one.
        ListeningBefore = QAccessible::isActive();
        Listening = SetScreenReaderListening(true);
        QAccessible::installUpdateHandler(Hear);
    }
    static void TearDownTestSuite()
    {
        QAccessible::installUpdateHandler(nullptr);
        SetScreenReaderListening(ListeningBefore);
    }
    void SetUp() override
    {
        ASSERT_TRUE(Listening) << "the platform's accessibility could not be switched on";
        Panel = std::make_unique<TQVKProblemPanel>();
        Heard.clear();
    }
    void TearDown() override
    {
        Panel.reset();
        Settle();
        Heard.clear();
    }
    void Show()
    {
        ASSERT_TRUE(Panel->Problem());
        ShowAsThePlayerOpens(*Panel->Form());
    }
    void Open(const QByteArray &Document)
    {
        Panel->LoadStream(Document, false, -1, -1, false);
        Show();
    }
    void OpenFile(const QString &File)
    {
        Panel->LoadFile(File, false, false);
        Show();
    }
    TQVKProblem &P() { return *Panel->Problem(); }
    QWidget *ControlOf(const QString &Name) { return AnswerControl(P(), Name); }
    // The example journal with the keys in its first cell, an account's,
    // whose list (dropped as the keys arrived) is closed.
    TQVKAccountingGrid *OpenJournal()
    {
        OpenFile(Example("journal-entries.qvk"));
        auto *grid = dynamic_cast<TQVKAccountingGrid *>(ControlOf(QStringLiteral("journal")));
        if (!grid)
            return nullptr;
        grid->setFocus(Qt::TabFocusReason);
        Settle();
        if (grid->Editor())
            grid->Editor()->CloseUp(false);
        return grid;
    }
    QWidget *OpenPopup() { return qobject_cast<QWidget *>(P().PopupMessage.data()); }
    // The page's rich-text view of the first frame.
    TRVView *PageView()
    {
        for (TRVView *v : Panel->Form()->findChildren<TRVView *>())
            if (v->isVisible())
                return v;
        return nullptr;
    }

    static inline bool Listening = false;
    static inline bool ListeningBefore = false;
    TKeyPresenter Presenter;
    std::unique_ptr<TQVKProblemPanel> Panel;
    QTemporaryDir Dir;
};

// ---------------------------------------------------------------------------
// Labels

// Each label that shows a changing text is named by that text, and says so
// when it changes; none hides it behind a fixed name.
TEST_F(ScreenReaderTest, LabelsAreNamedByTheTextTheyShowAndAnnounceItsChange)
{
    std::unique_ptr<QWidget> window;
    struct Case
    {
        const char *Name;
        std::function<void()> Change;
        std::function<QLabel *()> Label;
    };
    const Case cases[] = {
        {"status line",
         [&] {
             Presenter.AnswerKey(QStringLiteral("Correct popup"), Qt::Key_Return);
             Open(Page(OneField, QStringLiteral("<text>Two times three: </text><control br=\"0\">x</control>")));
             Heard.clear();
             Type(QStringLiteral("6"));
             Key(Qt::Key_Return);
         },
         [&] { return Panel->Form()->findChild<QLabel *>(QStringLiteral("lblStatus")); }},
        {"load error",
         [&] {
             const QString bad = Dir.filePath(QStringLiteral("bad.qvk"));
             QFile file(bad);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             file.write("<qvk><objects>");
             file.close();
             Panel->LoadFile(bad, false, false);
         },
         [&] { return Panel->Form()->findChild<QLabel *>(QStringLiteral("lblLoadError")); }},
        {"homework score",
         [&] {
             const QString plain = Dir.filePath(QStringLiteral("plain.qvk"));
             QFile file(plain);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             file.write(Page(OneField, QStringLiteral("<text>Two times three: </text><control br=\"0\">x</control>")));
             file.close();
             Panel->Form()->show();
             Panel->LoadFile(plain, false, true);
             for (const auto &[points, last] : {std::pair{2, 0.0}, std::pair{6, 2.0}}) {
                 auto item = std::make_unique<TQVKExerciseInfo>();
                 item->Points = points;
                 item->LastCorrect = last;
                 Panel->AddItem(std::move(item));
             }
             Panel->ItemIndex = 0;
             Heard.clear();
             Panel->UpdateAll();
         },
         [&] { return Panel->LearningAides() ? Panel->LearningAides()->lblHomeworkScore : nullptr; }},
        {"exercise score", [] {}, [&] { return Panel->LearningAides() ? Panel->LearningAides()->lblExercisePoints : nullptr; }},
        {"graph window's cursor position",
         [&] {
             auto *w = new TfrmSDGrapher(nullptr);
             window.reset(w);
             ShowAsThePlayerOpens(*w);
             Heard.clear();
             w->GraphControl->Manager()->SetCursorPoint(2, 3); // the pointer over the graph

         },
         [&] { return static_cast<TfrmSDGrapher *>(window.get())->lblPos; }},
        {"palette's cursor position",
         [&] {
             auto *w = new QWidget;
             window.reset(w);
             auto *control = new TQVKXYGraphControl();
             auto *graph = new TKVGraphWidget(control, w);
             graph->setGeometry(0, 60, 300, 300);
             auto *palette = new TfrmGraphPalette(w);
             palette->SetManager(control->Manager());
             palette->ShowPalette();
             ShowAsThePlayerOpens(*w);
             Heard.clear();
             control->Manager()->SetCursorPoint(2, 3);
         },
         [&] { return window->findChild<TfrmGraphPalette *>()->lblCursor; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        c.Change();
        Settle();
        QLabel *label = c.Label();
        ASSERT_TRUE(label);
        EXPECT_FALSE(label->text().isEmpty());
        EXPECT_EQ(Said(label), label->text());
        EXPECT_GE(CountHeard(QAccessible::NameChanged, label), 1);
    }
}

// ---------------------------------------------------------------------------
// Answers

// A field is editable text whose value is what was typed, announced as it
// changes; the field is named by the words before it.
TEST_F(ScreenReaderTest, FieldIsEditableTextWithItsTypedValue)
{
    Open(Page(OneField, QStringLiteral("<text>Two times three: </text><control br=\"0\">x</control>")));
    QWidget *field = ControlOf(QStringLiteral("x"));
    ASSERT_EQ(QApplication::focusWidget(), field) << Describe(QApplication::focusWidget()).toStdString();
    Heard.clear();
    Type(QStringLiteral("42"));
    QAccessibleInterface *reader = Reader(field);
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->role(), QAccessible::EditableText);
    EXPECT_EQ(reader->text(QAccessible::Name), QStringLiteral("Two times three"));
    EXPECT_EQ(reader->text(QAccessible::Value), QStringLiteral("42"));
    EXPECT_TRUE(reader->state().editable);
    EXPECT_TRUE(reader->state().focused);
    EXPECT_EQ(CountHeard(QAccessible::ValueChanged, field), 2);
}

// A field's Text interface holds what it shows, with the caret in it, and
// each keystroke is a text or caret event on the field, so a reader echoes
// it; once the step has judged it the field reads the value it shows and
// says how it was judged.
TEST_F(ScreenReaderTest, FieldTextIsWhatItShowsAndEchoesEachKey)
{
    const QString amount = QStringLiteral(
        "<field name=\"x\" rule=\"numeric\" format=\"$#,###.##\" maxtries=\"1\"><solution><expr>6579.86</expr>"
        "</solution><defmsgwrong><display step=\"why\"/></defmsgwrong></field>");
    Open(Page(amount, QStringLiteral("<text>Interest earned: </text><control br=\"0\">x</control>")));
    QWidget *field = ControlOf(QStringLiteral("x"));
    ASSERT_EQ(QApplication::focusWidget(), field) << Describe(QApplication::focusWidget()).toStdString();
    QAccessibleInterface *reader = Reader(field);
    ASSERT_TRUE(reader);
    QAccessibleTextInterface *text = reader->textInterface();
    ASSERT_TRUE(text) << "the field has no Text interface";
    const struct
    {
        const char *Name;
        std::function<void()> Do;
        QString Shown;
        int Caret;
        QAccessible::Event Heard;
    } keys[] = {
        {"type 5", [] { Type(QStringLiteral("5")); }, QStringLiteral("5"), 1, QAccessible::TextInserted},
        {"type 0", [] { Type(QStringLiteral("0")); }, QStringLiteral("50"), 2, QAccessible::TextInserted},
        {"left", [] { Key(Qt::Key_Left); }, QStringLiteral("50"), 1, QAccessible::TextCaretMoved},
        {"type 1", [] { Type(QStringLiteral("1")); }, QStringLiteral("510"), 2, QAccessible::TextInserted},
        {"backspace", [] { Key(Qt::Key_Backspace); }, QStringLiteral("50"), 1, QAccessible::TextRemoved},
        {"home", [] { Key(Qt::Key_Home); }, QStringLiteral("50"), 0, QAccessible::TextCaretMoved},
    };
    for (const auto &k : keys) {
        SCOPED_TRACE(k.Name);
        Heard.clear();
        k.Do();
        EXPECT_EQ(text->text(0, text->characterCount()), k.Shown);
        EXPECT_EQ(text->cursorPosition(), k.Caret);
        EXPECT_EQ(CountHeard(k.Heard, field), 1);
        EXPECT_EQ(Said(field, QAccessible::Description), QString());
    }
    // Judged wrong on its only try: the field shows the value in its format
    // and bears the red mark.
    Presenter.AnswerKey(QStringLiteral("Popup message"), Qt::Key_Escape);
    Key(Qt::Key_Return);
    Settle();
    EXPECT_EQ(text->text(0, text->characterCount()), QStringLiteral("$6,579.86"));
    EXPECT_EQ(Said(field, QAccessible::Value), QStringLiteral("$6,579.86"));
    EXPECT_EQ(Said(field, QAccessible::Description), QStringLiteral("Wrong"));
}

// The essay reads as the fields do: an editable multi-line text named by
// its question, whose text is what was written, with the caret where it
// stands; each key is a text or caret event there, at offsets counted in
// characters (an emoji is one), and the keys coming back to it say it
// again.
TEST_F(ScreenReaderTest, EssayIsAnEditableTextWithItsCaretAndEchoesEachKey)
{
    OpenFile(Example("explain-interest.qvk"));
    auto *essay = dynamic_cast<TQVKEssayControl *>(ControlOf(QStringLiteral("explain")));
    ASSERT_TRUE(essay);
    // The page opens with the keys in the essay, its first answer: the
    // last object said as focused is its editor, which echoes the keys,
    // not the essay's frame that handed them on.
    QWidget *editor = essay->Editor();
    ASSERT_EQ(QApplication::focusWidget(), editor) << Describe(QApplication::focusWidget()).toStdString();
    const auto lastFocus = std::find_if(Heard.rbegin(), Heard.rend(),
                                        [](const THeard &h) { return h.Type == QAccessible::Focus; });
    ASSERT_NE(lastFocus, Heard.rend());
    EXPECT_EQ(lastFocus->Object, editor) << Describe(qobject_cast<QWidget *>(lastFocus->Object.data())).toStdString();
    ASSERT_TRUE(TabTo(editor)) << Describe(QApplication::focusWidget()).toStdString();
    QAccessibleInterface *reader = Reader(editor);
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->role(), QAccessible::EditableText);
    EXPECT_EQ(reader->text(QAccessible::Name),
              QStringLiteral("Explain why it falls, and how the company records each payment."));
    EXPECT_TRUE(reader->state().editable);
    EXPECT_TRUE(reader->state().multiLine);
    EXPECT_FALSE(reader->state().readOnly);
    EXPECT_TRUE(reader->editableTextInterface());
    QAccessibleTextInterface *text = reader->textInterface();
    ASSERT_TRUE(text);
    const QString smile = QStringLiteral("\U0001F600");
    const struct
    {
        const char *Name;
        std::function<void()> Do;
        QString Shown;
        int Caret;
        QAccessible::Event Heard;
        int At; // where the text changed or the caret went
        QString Changed;
    } keys[] = {
        {"type D", [] { Type(QStringLiteral("D")); }, QStringLiteral("D"), 1, QAccessible::TextInserted, 0,
         QStringLiteral("D")},
        {"type r", [] { Type(QStringLiteral("r")); }, QStringLiteral("Dr"), 2, QAccessible::TextInserted, 1,
         QStringLiteral("r")},
        {"return", [] { Key(Qt::Key_Return); }, QStringLiteral("Dr\n"), 3, QAccessible::TextInserted, 2,
         QStringLiteral("\n")},
        {"type an emoji", [&] { TypeText(smile); }, QStringLiteral("Dr\n") + smile, 4, QAccessible::TextInserted, 3,
         smile},
        {"type x", [] { Type(QStringLiteral("x")); }, QStringLiteral("Dr\n") + smile + QStringLiteral("x"), 5,
         QAccessible::TextInserted, 4, QStringLiteral("x")},
        {"left", [] { Key(Qt::Key_Left); }, QStringLiteral("Dr\n") + smile + QStringLiteral("x"), 4,
         QAccessible::TextCaretMoved, 4, QString()},
        {"backspace", [] { Key(Qt::Key_Backspace); }, QStringLiteral("Dr\nx"), 3, QAccessible::TextRemoved, 3, smile},
        {"up", [] { Key(Qt::Key_Up); }, QStringLiteral("Dr\nx"), 0, QAccessible::TextCaretMoved, 0, QString()},
        {"end", [] { Key(Qt::Key_End); }, QStringLiteral("Dr\nx"), 2, QAccessible::TextCaretMoved, 2, QString()},
        {"undo", [] { Key(Qt::Key_Z, Qt::ControlModifier); }, QStringLiteral("Dr\n") + smile + QStringLiteral("x"),
         4, QAccessible::TextInserted, 3, smile},
    };
    for (const auto &k : keys) {
        SCOPED_TRACE(k.Name);
        Heard.clear();
        k.Do();
        EXPECT_EQ(text->text(0, text->characterCount()), k.Shown);
        EXPECT_EQ(text->characterCount(), k.Shown.toUcs4().size());
        EXPECT_EQ(text->cursorPosition(), k.Caret);
        EXPECT_EQ(CountHeard(k.Heard, editor), 1);
        const THeard heard = LastHeard(k.Heard, editor);
        EXPECT_EQ(heard.Position, k.At);
        EXPECT_EQ(heard.Text, k.Changed);
        // A reader says the line the caret stands on.
        int start = -1;
        int end = -1;
        const QString line = text->textAtOffset(text->cursorPosition(), QAccessible::LineBoundary, &start, &end);
        EXPECT_EQ(line, k.Caret < 3 ? k.Shown.section(QLatin1Char('\n'), 0, 0, QString::SectionIncludeTrailingSep)
                                    : k.Shown.mid(3));
    }
    // Shift+Left selects the character before the caret, in characters.
    Heard.clear();
    Key(Qt::Key_Left, Qt::ShiftModifier);
    int start = -1;
    int end = -1;
    text->selection(0, &start, &end);
    EXPECT_EQ(text->selectionCount(), 1);
    EXPECT_EQ(start, 3);
    EXPECT_EQ(end, 4);
    EXPECT_EQ(CountHeard(QAccessible::TextSelectionChanged, editor), 1);
    // Away and back by the keys: the essay is said again, with its text.
    Key(Qt::Key_Tab);
    ASSERT_NE(QApplication::focusWidget(), editor);
    Heard.clear();
    Key(Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_EQ(QApplication::focusWidget(), editor) << Describe(QApplication::focusWidget()).toStdString();
    EXPECT_EQ(FocusHeard(editor).size(), 1u);
    EXPECT_EQ(text->text(0, -1), QStringLiteral("Dr\n") + smile + QStringLiteral("x"));
    // What the essay keeps is what was written.
    EXPECT_TRUE(essay->GetXml().contains(QStringLiteral("&#128512;x"))) << essay->GetXml().toStdString();
    // A paragraph wider than the essay reads by the lines it shows: Up
    // from its end lands on a line of it, and that line is said, not the
    // whole paragraph.
    Key(Qt::Key_End, Qt::ControlModifier);
    Key(Qt::Key_Return);
    const int paragraphStart = text->characterCount();
    QString paragraph;
    for (int i = 0; i < 8; ++i)
        paragraph += QStringLiteral("Each payment debits Interest Expense and Notes Payable and credits Cash. ");
    TypeText(paragraph.trimmed());
    const int size = text->characterCount();
    Heard.clear();
    Key(Qt::Key_Up);
    EXPECT_EQ(CountHeard(QAccessible::TextCaretMoved, editor), 1);
    const int caret = text->cursorPosition();
    const QString line = text->textAtOffset(caret, QAccessible::LineBoundary, &start, &end);
    EXPECT_GT(start, paragraphStart) << line.toStdString();
    EXPECT_LT(end, size) << line.toStdString();
    EXPECT_TRUE(start <= caret && caret < end) << start << " " << caret << " " << end;
}

// A reader's question that never comes back hangs the player; in a test
// it would hang the run. While this lives, a call that has not returned
// long after any real one would (a bound only for detecting the hang, far
// above what a loaded machine needs) ends the program with the call named.
class TReaderCallWatch
{
public:
    TReaderCallWatch()
        : m_Watch([this] {
              std::unique_lock<std::mutex> lock(m_Mutex);
              if (!m_Done.wait_for(lock, std::chrono::minutes(2), [this] { return m_Finished; })) {
                  std::fprintf(stderr, "FAILED: a reader's call never returned: %s\n", m_Call.c_str());
                  std::fflush(stderr);
                  std::_Exit(EXIT_FAILURE);
              }
          })
    {
    }
    ~TReaderCallWatch()
    {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Finished = true;
        }
        m_Done.notify_one();
        m_Watch.join();
    }
    void Calling(std::string Call)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Call = std::move(Call);
    }

private:
    std::mutex m_Mutex;
    std::condition_variable m_Done;
    bool m_Finished = false;
    std::string m_Call;
    std::thread m_Watch;
};

// Every text a student writes in answers a reader whole: the attribute run
// at each offset covers that offset (a reader joins the runs into the line
// it says, and empty runs cut the line's last character: "2000" said as
// "200"), and the piece by every boundary at every offset, the text's end
// included, comes back at once and lies within the text.
TEST_F(ScreenReaderTest, AnswerTextsAnswerAReaderWholeAtEveryOffset)
{
    QLineEdit dialogField; // as a dialog's file name field
    const struct
    {
        const char *Name;
        std::function<QObject *()> Write;
        QString Shown;
    } answers[] = {
        {"a field",
         [&]() -> QObject * {
             Open(Page(OneField, QStringLiteral("<text>Two times three: </text><control br=\"0\">x</control>")));
             Type(QStringLiteral("2000"));
             return ControlOf(QStringLiteral("x"));
         },
         QStringLiteral("2000")},
        {"a formula's box",
         [&]() -> QObject * {
             Open(Page(QStringLiteral("<field name=\"a\" rule=\"numeric\"><solution><expr>12</expr></solution></field>"
                                      "<formula name=\"f\"><expr>@INPUT{a}=5+7</expr></formula>"),
                       QStringLiteral("<text>Complete: </text><control br=\"0\">f</control>")));
             auto *formula = dynamic_cast<TKVEqEditor *>(ControlOf(QStringLiteral("f")));
             if (!formula || formula->EqDocument()->GetControlCount() != 1)
                 return nullptr;
             auto *box = qobject_cast<QWidget *>(formula->EqDocument()->GetControl(0));
             box->setFocus(Qt::TabFocusReason);
             Type(QStringLiteral("12"));
             return box;
         },
         QStringLiteral("12")},
        {"a journal's amount",
         [&]() -> QObject * {
             TQVKAccountingGrid *grid = OpenJournal();
             if (!grid)
                 return nullptr;
             Key(Qt::Key_Tab);
             Type(QStringLiteral("1483"));
             return grid->Editor();
         },
         QStringLiteral("1483")},
        {"a journal's account",
         [&]() -> QObject * {
             TQVKAccountingGrid *grid = OpenJournal();
             if (!grid)
                 return nullptr;
             Key(Qt::Key_Down, Qt::AltModifier);
             Key(Qt::Key_Down);
             Key(Qt::Key_Return);
             return grid->Editor();
         },
         QStringLiteral("Cash")},
        {"an essay",
         [&]() -> QObject * {
             OpenFile(Example("explain-interest.qvk"));
             auto *essay = dynamic_cast<TQVKEssayControl *>(ControlOf(QStringLiteral("explain")));
             if (!essay)
                 return nullptr;
             essay->Editor()->setFocus(Qt::TabFocusReason);
             TypeText(QStringLiteral("Less is owed. So less interest"));
             Settle();
             return essay->Editor();
         },
         QStringLiteral("Less is owed. So less interest")},
        {"an essay with an emoji and a line after it",
         [&]() -> QObject * {
             OpenFile(Example("explain-interest.qvk"));
             auto *essay = dynamic_cast<TQVKEssayControl *>(ControlOf(QStringLiteral("explain")));
             if (!essay)
                 return nullptr;
             essay->Editor()->setFocus(Qt::TabFocusReason);
             TypeText(QStringLiteral("Owed \U0001F600 less"));
             Key(Qt::Key_Return);
             TypeText(QStringLiteral("So less interest"));
             return essay->Editor();
         },
         QStringLiteral("Owed \U0001F600 less\nSo less interest")},
        {"a line edit of Qt's own",
         [&]() -> QObject * {
             dialogField.setText(QStringLiteral("entries.pdf"));
             return &dialogField;
         },
         QStringLiteral("entries.pdf")},
        {"a line edit holding an emoji",
         [&]() -> QObject * {
             dialogField.setText(QStringLiteral("\U0001F600 notes.pdf"));
             return &dialogField;
         },
         QStringLiteral("\U0001F600 notes.pdf")},
    };
    const struct
    {
        const char *Name;
        QAccessible::TextBoundaryType Type;
    } boundaries[] = {{"character", QAccessible::CharBoundary}, {"word", QAccessible::WordBoundary},
                      {"sentence", QAccessible::SentenceBoundary}, {"line", QAccessible::LineBoundary},
                      {"paragraph", QAccessible::ParagraphBoundary}, {"whole text", QAccessible::NoBoundary}};
    using TAsk = QString (QAccessibleTextInterface::*)(int, QAccessible::TextBoundaryType, int *, int *) const;
    const struct
    {
        const char *Name;
        TAsk Ask;
    } asks[] = {{"before", &QAccessibleTextInterface::textBeforeOffset},
                {"at", &QAccessibleTextInterface::textAtOffset},
                {"after", &QAccessibleTextInterface::textAfterOffset}};
    for (const auto &answer : answers) {
        SCOPED_TRACE(answer.Name);
        QObject *control = answer.Write();
        ASSERT_TRUE(control);
        QAccessibleInterface *reader = Reader(control);
        ASSERT_TRUE(reader);
        QAccessibleTextInterface *text = reader->textInterface();
        ASSERT_TRUE(text) << "no Text interface";
        const QString shown = text->text(0, text->characterCount());
        ASSERT_EQ(shown, answer.Shown);
        // Offsets count characters, an emoji one.
        const QList<uint> characters = shown.toUcs4();
        const int size = int(characters.size());
        ASSERT_EQ(text->characterCount(), size);
        const auto between = [&characters](int Start, int End) {
            return QString::fromUcs4(reinterpret_cast<const char32_t *>(characters.data()) + Start, End - Start);
        };
        TReaderCallWatch watch;
        for (int offset = 0; offset <= size; ++offset) {
            SCOPED_TRACE(offset);
            int start = -1;
            int end = -1;
            watch.Calling(std::string(answer.Name) + ": attributes at " + std::to_string(offset));
            text->attributes(offset, &start, &end);
            EXPECT_LE(start, offset);
            EXPECT_GE(end, std::min(offset + 1, size)) << "the run at " << offset << " ends at " << end;
            for (const auto &b : boundaries)
                for (const auto &a : asks) {
                    watch.Calling(std::string(answer.Name) + ": text " + a.Name + " offset " +
                                  std::to_string(offset) + " by " + b.Name);
                    const QString piece = (text->*a.Ask)(offset, b.Type, &start, &end);
                    if (start == -1 && end == -1) { // nothing there
                        EXPECT_EQ(piece, QString()) << a.Name << " " << b.Name;
                        continue;
                    }
                    ASSERT_TRUE(start >= 0 && start <= end && end <= size)
                        << a.Name << " " << b.Name << ": " << start << "-" << end;
                    EXPECT_EQ(piece, between(start, end)) << a.Name << " " << b.Name;
                }
        }
        // At the text's end: no character, the last word, the last line,
        // the whole text.
        const struct
        {
            QAccessible::TextBoundaryType Type;
            QString Piece;
        } atEnd[] = {{QAccessible::CharBoundary, QString()},
                     {QAccessible::WordBoundary, shown.section(QRegularExpression(QStringLiteral("\\W")), -1)},
                     {QAccessible::LineBoundary, shown.section(QLatin1Char('\n'), -1)},
                     {QAccessible::NoBoundary, shown}};
        for (const auto &e : atEnd) {
            int start = -1;
            int end = -1;
            EXPECT_EQ(text->textAtOffset(size, e.Type, &start, &end), e.Piece) << "boundary " << int(e.Type);
        }
        // The line after the first is the second, where it stands, however
        // many UTF-16 units the first line's characters take.
        if (const qsizetype feed = shown.indexOf(QLatin1Char('\n')); feed >= 0) {
            int start = -1;
            int end = -1;
            EXPECT_EQ(text->textAfterOffset(0, QAccessible::LineBoundary, &start, &end), shown.mid(feed + 1));
            EXPECT_EQ(start, shown.left(feed + 1).toUcs4().size());
            EXPECT_EQ(end, size);
        }
    }
}

// A pick-one list's buttons are radio buttons, a tick-every list's check
// boxes; both stay checkable and click as before.
TEST_F(ScreenReaderTest, PickOneChoicesAreRadioButtons)
{
    const QString choices = QStringLiteral(
        "<multchoice name=\"one\"><answer><rvxml><document><text>Cash</text></document></rvxml></answer>"
        "<answer correct=\"1\"><rvxml><document><text>Accounts Payable</text></document></rvxml></answer></multchoice>"
        "<multchoice name=\"every\" multianswers=\"1\"><answer correct=\"1\"><rvxml><document><text>Cash</text>"
        "</document></rvxml></answer><answer><rvxml><document><text>Land</text></document></rvxml></answer>"
        "</multchoice>");
    Open(Page(choices, QStringLiteral("<text>Which is a liability?</text><control>one</control>"
                                      "<text>Which are current assets?</text><control>every</control>")));
    const struct
    {
        const char *Name;
        QAccessible::Role Role;
    } table[] = {{"one", QAccessible::RadioButton}, {"every", QAccessible::CheckBox}};
    for (const auto &row : table) {
        SCOPED_TRACE(row.Name);
        QWidget *control = ControlOf(QString::fromLatin1(row.Name));
        ASSERT_TRUE(control);
        const QList<TQVKMCButton *> buttons = control->findChildren<TQVKMCButton *>();
        ASSERT_EQ(buttons.size(), 2);
        for (TQVKMCButton *b : buttons) {
            QAccessibleInterface *reader = Reader(b);
            ASSERT_TRUE(reader);
            EXPECT_EQ(reader->role(), row.Role);
            EXPECT_EQ(reader->text(QAccessible::Name), b->accessibleName());
            EXPECT_TRUE(reader->state().checkable);
        }
        // A reader's press picks the choice as a click does.
        QAccessibleInterface *first = Reader(buttons.front());
        first->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        Settle();
        EXPECT_TRUE(buttons.front()->isChecked());
        EXPECT_TRUE(first->state().checked);
    }
}

// Two blanks of one sentence are told apart by the words before each; the
// choice is the description, said as the blank that has the keys is met
// anew with it; the question's text reads each blank's choice where it
// stands.
TEST_F(ScreenReaderTest, BlanksAreNamedByTheWordsBeforeThemAndDescribedByTheirChoice)
{
    const QString blanks = QStringLiteral(
        "<fillin name=\"dr\" correct=\"0\"><choice value=\"Supplies\"/><choice value=\"Cash\"/></fillin>"
        "<fillin name=\"cr\" correct=\"1\"><choice value=\"Supplies\"/><choice value=\"Accounts Payable\"/></fillin>");
    Open(Page(blanks, QStringLiteral("<text>The purchase debits </text><control br=\"0\">dr</control>"
                                     "<text br=\"0\"> and credits </text><control br=\"0\">cr</control>"
                                     "<text br=\"0\">.</text>")));
    auto *dr = dynamic_cast<TQVKFillInControl *>(ControlOf(QStringLiteral("dr")));
    auto *cr = dynamic_cast<TQVKFillInControl *>(ControlOf(QStringLiteral("cr")));
    ASSERT_TRUE(dr && cr);
    EXPECT_EQ(Said(dr), QStringLiteral("The purchase debits"));
    EXPECT_EQ(Said(cr), QStringLiteral("and credits"));
    EXPECT_EQ(Said(cr, QAccessible::Description), QString());
    cr->setFocus(Qt::TabFocusReason);
    Settle();
    Heard.clear();
    const QAccessible::Id face = QAccessible::uniqueId(Reader(cr));
    Key(Qt::Key_Down); // the first entry of the list
    Key(Qt::Key_Return);
    const QString chosen = cr->ShownText().trimmed();
    ASSERT_FALSE(chosen.isEmpty());
    EXPECT_EQ(Said(cr, QAccessible::Description), chosen);
    EXPECT_EQ(Said(cr), QStringLiteral("and credits"));
    EXPECT_GE(CountHeard(QAccessible::DescriptionChanged, cr), 1);
    const std::vector<THeard> said = FocusHeard(cr);
    ASSERT_FALSE(said.empty());
    EXPECT_NE(said.back().Id, face);
    EXPECT_EQ(said.back().Description, chosen);
    ASSERT_TRUE(PageView());
    const QString read = Reader(PageView())->textInterface()->text(0, -1);
    EXPECT_TRUE(read.contains(QStringLiteral("and credits ") + chosen + QLatin1Char('.'))) << read.toStdString();
}

// The graph and its cursor's point are named by the question; only the
// graph, which has the keys, is focused; the point is the cursor's
// description and is announced as the cursor moves.
TEST_F(ScreenReaderTest, GraphCursorIsNamedByItsQuestionAndDescribedByItsPoint)
{
    OpenFile(Example("plot-break-even.qvk"));
    auto *point = dynamic_cast<TQVKXYEdit *>(ControlOf(QStringLiteral("be")));
    ASSERT_TRUE(point);
    QWidget *graph = ControlOf(QStringLiteral("cvp"));
    ASSERT_TRUE(graph);
    graph->setFocus(Qt::TabFocusReason);
    Settle();
    ASSERT_EQ(QApplication::focusWidget(), graph);
    EXPECT_EQ(Said(point), QStringLiteral("Your point"));
    EXPECT_EQ(Said(graph), QStringLiteral("Your point"));
    EXPECT_TRUE(Reader(graph)->state().focused);
    EXPECT_FALSE(Reader(point)->state().focused);
    Heard.clear();
    const QString before = Said(point, QAccessible::Description);
    Key(Qt::Key_Right);
    const QString after = Said(point, QAccessible::Description);
    EXPECT_NE(after, before);
    EXPECT_TRUE(after.startsWith(QLatin1Char('(')) && after.endsWith(QLatin1Char(')'))) << after.toStdString();
    EXPECT_FALSE(after.contains(QLatin1Char('@'))) << after.toStdString();
    EXPECT_GE(CountHeard(QAccessible::DescriptionChanged, point), 1);
}

// The graph that has the keys says the cursor's point as its description;
// as the point moves, the focus is said again on the graph met anew (a
// reader says nothing of a changed description), with the new point: the
// inline graph of a point answer moved by the arrows, and the Graph
// Window's graph.
TEST_F(ScreenReaderTest, FocusedGraphIsDescribedByTheCursorsPoint)
{
    std::unique_ptr<QWidget> window;
    const struct
    {
        const char *Name;
        std::function<QWidget *()> Graph;
        std::function<void()> Move;
        std::function<QString()> Shown;
    } table[] = {
        {"a point answer's graph",
         [&] {
             OpenFile(Example("plot-break-even.qvk"));
             QWidget *graph = ControlOf(QStringLiteral("cvp"));
             if (graph)
                 graph->setFocus(Qt::TabFocusReason);
             Settle();
             return graph;
         },
         [] { Key(Qt::Key_Right); },
         [&] { return Said(ControlOf(QStringLiteral("be")), QAccessible::Description); }},
        {"the Graph Window's graph",
         [&] {
             auto *w = new TfrmSDGrapher(nullptr);
             window.reset(w);
             ShowAsThePlayerOpens(*w);
             w->GraphWidget->setFocus(Qt::TabFocusReason);
             Settle();
             return w->GraphWidget;
         },
         [&] { static_cast<TfrmSDGrapher *>(window.get())->GraphControl->Manager()->SetCursorPoint(2, 3); },
         [&] { return static_cast<TfrmSDGrapher *>(window.get())->lblPos->text(); }},
    };
    for (const auto &row : table) {
        SCOPED_TRACE(row.Name);
        QWidget *graph = row.Graph();
        ASSERT_TRUE(graph);
        ASSERT_EQ(QApplication::focusWidget(), graph) << Describe(QApplication::focusWidget()).toStdString();
        Heard.clear();
        const QString before = Said(graph, QAccessible::Description);
        const QAccessible::Id face = QAccessible::uniqueId(Reader(graph));
        row.Move();
        Settle();
        const QString point = Said(graph, QAccessible::Description);
        EXPECT_NE(point, before);
        EXPECT_EQ(point, row.Shown());
        EXPECT_TRUE(point.startsWith(QLatin1Char('('))) << point.toStdString();
        EXPECT_GE(CountHeard(QAccessible::DescriptionChanged, graph), 1);
        const std::vector<THeard> said = FocusHeard(graph);
        ASSERT_EQ(said.size(), 1u);
        EXPECT_NE(said[0].Id, face);
        EXPECT_EQ(said[0].Description, point);
    }
}

// A drawing answer's graph is named by the question before it, whole: its
// last sentence alone ("Use the enlarge button for a larger window.") says
// how to work the graph, not what to draw; not by its object's name, which
// the question's text does not say either. The Graph Window's graph, the
// same drawing enlarged, is named alike.
TEST_F(ScreenReaderTest, DrawingAnswersGraphIsNamedByItsQuestion)
{
    OpenFile(Example("break-even-graph.qvk"));
    QWidget *graph = ControlOf(QStringLiteral("cvp"));
    ASSERT_TRUE(graph);
    const QString question = Said(graph);
    EXPECT_TRUE(question.startsWith(QStringLiteral("On the graph, draw the total revenue line"))) << question.toStdString();
    EXPECT_TRUE(question.endsWith(QStringLiteral("Use the enlarge button for a larger window.")))
        << question.toStdString();
    auto *drawing = dynamic_cast<TQVKSDGrapher *>(P().FindObject(QStringLiteral("draw")));
    ASSERT_TRUE(drawing);
    QString inWindow;
    Presenter.Expect(QStringLiteral("Graph Window"), [&](QObject *Dialog) {
        if (auto *w = qobject_cast<TfrmSDGrapher *>(Dialog))
            inWindow = Said(w->GraphWidget);
        TScriptedPresenter::Close(Dialog, 2);
        return 2;
    });
    drawing->OpenGraphWindow();
    EXPECT_EQ(inWindow, question);
    ASSERT_TRUE(PageView());
    const QString read = Reader(PageView())->textInterface()->text(0, -1);
    EXPECT_FALSE(read.contains(QStringLiteral("cvp"))) << read.toStdString();
}

// A graph that has the keys says its question as the keys come to it, and
// then the point alone on each arrow: the question said again on every
// arrow buried the point under thirty words. The keys gone and back, the
// question is said again. The point answer's graph and the Graph Window's.
TEST_F(ScreenReaderTest, GraphSaysItsQuestionAsTheKeysComeAndThenThePointAlone)
{
    // What each focus event on Graph was said with, name and description,
    // in order.
    const auto namesSaid = [](const QObject *Graph) {
        QStringList names;
        for (const THeard &h : FocusHeard(Graph))
            names << h.Name;
        return names;
    };
    const auto descriptionsSaid = [](const QObject *Graph) {
        QStringList descriptions;
        for (const THeard &h : FocusHeard(Graph))
            descriptions << h.Description;
        return descriptions;
    };
    // From the graph to the next widget and back, as Tab and Shift+Tab do.
    const auto leaveAndComeBack = [](QWidget *Graph) {
        QWidget *next = Graph->nextInFocusChain();
        while (next != Graph && !(next->focusPolicy() & Qt::TabFocus && next->isVisible() && next->isEnabled()))
            next = next->nextInFocusChain();
        next->setFocus(Qt::TabFocusReason);
        Settle();
        Graph->setFocus(Qt::BacktabFocusReason);
        Settle();
    };
    const auto expectQuestionThenPoint = [&](QWidget *Graph, const QString &Question, const std::function<QString()> &Shown) {
        ASSERT_EQ(QApplication::focusWidget(), Graph) << Describe(QApplication::focusWidget()).toStdString();
        Heard.clear();
        Key(Qt::Key_Right);
        Key(Qt::Key_Up);
        // Named by nothing, the face is said by its description alone.
        EXPECT_EQ(namesSaid(Graph), QStringList({QString(), QString()}));
        const QStringList moved = descriptionsSaid(Graph);
        ASSERT_EQ(moved.size(), 2);
        EXPECT_TRUE(moved[0].startsWith(QLatin1Char('('))) << moved[0].toStdString();
        EXPECT_EQ(moved[1], Shown());
        Heard.clear();
        leaveAndComeBack(Graph);
        EXPECT_EQ(namesSaid(Graph), QStringList{Question});
        EXPECT_EQ(Said(Graph, QAccessible::Description), Shown());
    };

    OpenFile(Example("plot-break-even.qvk"));
    QWidget *pointGraph = ControlOf(QStringLiteral("cvp"));
    ASSERT_TRUE(pointGraph);
    const QString pointQuestion = Said(pointGraph);
    ASSERT_FALSE(pointQuestion.isEmpty());
    ASSERT_EQ(QApplication::focusWidget(), pointGraph);
    Heard.clear();
    leaveAndComeBack(pointGraph);
    EXPECT_EQ(namesSaid(pointGraph), QStringList{pointQuestion});
    {
        SCOPED_TRACE("a point answer's graph");
        expectQuestionThenPoint(pointGraph, pointQuestion,
                                [&] { return Said(ControlOf(QStringLiteral("be")), QAccessible::Description); });
    }

    OpenFile(Example("break-even-graph.qvk"));
    auto *drawing = dynamic_cast<TQVKSDGrapher *>(P().FindObject(QStringLiteral("draw")));
    ASSERT_TRUE(drawing);
    const QString question = Said(ControlOf(QStringLiteral("cvp")));
    Presenter.Expect(QStringLiteral("Graph Window"), [&](QObject *Dialog) {
        auto *w = qobject_cast<TfrmSDGrapher *>(Dialog);
        if (!w)
            return 2;
        Heard.clear();
        w->show();
        Settle();
        SCOPED_TRACE("the Graph Window's graph");
        EXPECT_EQ(namesSaid(w->GraphWidget).value(0), question);
        // The point tool, picked by keys in the palette beside the graph.
        Key(Qt::Key_Tab);
        Key(Qt::Key_Tab);
        Key(Qt::Key_Space);
        Key(Qt::Key_Tab, Qt::ShiftModifier);
        Key(Qt::Key_Tab, Qt::ShiftModifier);
        expectQuestionThenPoint(w->GraphWidget, question, [w] { return w->lblPos->text(); });
        // Space plots a point where the cursor is: what it did shows only in
        // the prompt, which is said with the point.
        Heard.clear();
        Key(Qt::Key_Space);
        const QString prompt = w->lblPrompt->text();
        EXPECT_TRUE(prompt.startsWith(QStringLiteral("An object is selected."))) << prompt.toStdString();
        const QStringList said = namesSaid(w->GraphWidget);
        EXPECT_TRUE(!said.isEmpty() && said.back() == prompt) << said.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(descriptionsSaid(w->GraphWidget).value(said.size() - 1), w->lblPos->text());
        TScriptedPresenter::Close(Dialog, 2);
        return 2;
    });
    drawing->OpenGraphWindow();
}

// The check's popup is named by the verdict it shows and described by its
// message; the praise popup by its praise.
TEST_F(ScreenReaderTest, CheckPopupIsNamedByItsVerdict)
{
    Presenter.Answer(QStringLiteral("Correct popup"), [](QObject *Dialog) {
        auto *w = qobject_cast<QWidget *>(Dialog);
        EXPECT_TRUE(w);
        if (w) {
            const QLabel *praise = w->findChild<QLabel *>();
            EXPECT_TRUE(praise);
            if (praise) {
                EXPECT_EQ(Said(w), praise->text());
            }
            EXPECT_FALSE(Said(w).isEmpty());
        }
        return 1;
    });
    Open(Page(OneField, QStringLiteral("<text>Two times three: </text><control br=\"0\">x</control>")));
    Type(QStringLiteral("5"));
    Key(Qt::Key_Return);
    QWidget *popup = OpenPopup();
    ASSERT_TRUE(popup);
    EXPECT_EQ(Said(popup), QStringLiteral("Sorry, that's not correct."));
    EXPECT_EQ(Said(popup, QAccessible::Description), QStringLiteral("Because revenue exceeds cost."));
    Key(Qt::Key_Escape);
    ASSERT_FALSE(OpenPopup());
    Key(Qt::Key_Backspace);
    Type(QStringLiteral("6"));
    Key(Qt::Key_Return);
    EXPECT_EQ(Presenter.Count(QStringLiteral("Correct popup")), 1);
}

// ---------------------------------------------------------------------------
// The question's text

// The view's text is what it draws: an amount formatted, a field named by
// its label said once, a popup's message; the view itself has no name.
TEST_F(ScreenReaderTest, QuestionTextReadsAsItIsDrawn)
{
    const QString amount = QStringLiteral(
        "<var name=\"cost\" type=\"int\" format=\"$#,###\"><constraint><incl><expr>42579</expr></incl></constraint></var>");
    const struct
    {
        const char *Name;
        QString Objects, Text, Read;
        bool Popup;
    } table[] = {
        {"an amount", amount, QStringLiteral("<text>The machine cost </text><control br=\"0\">cost</control><text br=\"0\">.</text>"),
         QStringLiteral("The machine cost $42,579."), false},
        {"a field after its label", OneField,
         QStringLiteral("<text>Depreciation expense for each year: </text><control br=\"0\">x</control>"),
         QStringLiteral("Depreciation expense for each year: "), false},
        {"a popup's message", OneField, QStringLiteral("<text>Two times three: </text><control br=\"0\">x</control>"),
         QStringLiteral("Because revenue exceeds cost."), true},
    };
    for (const auto &row : table) {
        SCOPED_TRACE(row.Name);
        SetUp();
        Open(Page(row.Objects, row.Text));
        TRVView *view = PageView();
        if (row.Popup) {
            Type(QStringLiteral("5"));
            Key(Qt::Key_Return);
            ASSERT_TRUE(OpenPopup());
            view = OpenPopup()->findChild<TRVView *>();
        }
        ASSERT_TRUE(view);
        QAccessibleInterface *reader = Reader(view);
        ASSERT_TRUE(reader && reader->textInterface());
        const QString read = reader->textInterface()->text(0, -1);
        EXPECT_TRUE(read.startsWith(row.Read)) << read.toStdString();
        EXPECT_EQ(read.count(QStringLiteral("Depreciation")), row.Read.count(QStringLiteral("Depreciation")))
            << read.toStdString();
        EXPECT_EQ(reader->text(QAccessible::Name), QString());
        TearDown();
    }
}

// What sits in the question's text reads as it is drawn: a formula with
// boxes reads its boxes and its given amount, each box is named by its
// place, and the Detour button by the word it shows.
TEST_F(ScreenReaderTest, ControlsInTheTextReadAsDrawn)
{
    const QString objects = QStringLiteral(
        "<var name=\"equity\" type=\"int\" format=\"$#,###\"><constraint><incl><expr>43021</expr></incl></constraint></var>"
        "<field name=\"assets\" rule=\"numeric\"><solution><expr>90000</expr></solution></field>"
        "<field name=\"liabilities\" rule=\"numeric\"><solution><expr>46979</expr></solution></field>"
        "<formula name=\"equation\"><expr>@INPUT{assets}=@INPUT{liabilities}+~equity</expr></formula>"
        "<detourlink name=\"walkthrough\"/>");
    Open(Page(objects, QStringLiteral("<text>Complete the accounting equation:</text><control>equation</control>"
                                      "<text>Stuck? </text><control br=\"0\">walkthrough</control>")));
    auto *formula = dynamic_cast<TKVEqEditor *>(ControlOf(QStringLiteral("equation")));
    ASSERT_TRUE(formula);
    ASSERT_EQ(formula->EqDocument()->GetControlCount(), 2);
    const struct
    {
        const char *Name;
        QObject *Control;
        QString Said;
    } table[] = {
        {"the formula", formula, QStringLiteral("box = box + $43,021")},
        {"its first box", formula->EqDocument()->GetControl(0), QStringLiteral("first box, left of =")},
        {"its second box", formula->EqDocument()->GetControl(1), QStringLiteral("second box, right of =")},
        {"the detour", ControlOf(QStringLiteral("walkthrough")), QStringLiteral("Detour")},
    };
    for (const auto &row : table) {
        SCOPED_TRACE(row.Name);
        ASSERT_TRUE(row.Control);
        EXPECT_EQ(Said(row.Control), row.Said);
    }
    // Said by its name alone on the way to a box: with a text as well, a
    // reader reads the text's line after the name, the formula twice.
    EXPECT_EQ(Reader(formula)->textInterface(), nullptr);
}

// A blank is a combo box: its value is its choice, its list holds the
// choices, and Show Menu drops the list down.
TEST_F(ScreenReaderTest, BlankIsAComboBoxWithItsChoicesAsItsList)
{
    Open(Page(QStringLiteral("<fillin name=\"dr\" correct=\"0\"><choice value=\"Supplies\"/><choice value=\"Cash\"/></fillin>"),
              QStringLiteral("<text>The purchase debits </text><control br=\"0\">dr</control>")));
    auto *blank = dynamic_cast<TQVKFillInControl *>(ControlOf(QStringLiteral("dr")));
    ASSERT_TRUE(blank);
    QAccessibleInterface *reader = Reader(blank);
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->role(), QAccessible::ComboBox);
    ASSERT_EQ(reader->childCount(), 1);
    QAccessibleInterface *list = reader->child(0);
    ASSERT_TRUE(list);
    QStringList choices;
    for (int i = 0; i < blank->EntryCount(); ++i)
        choices << blank->EntryText(i).trimmed();
    EXPECT_TRUE(choices.contains(QStringLiteral("Supplies")) && choices.contains(QStringLiteral("Cash")))
        << choices.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(list->object(), blank->List);
    ASSERT_TRUE(reader->actionInterface());
    reader->actionInterface()->doAction(QAccessibleActionInterface::showMenuAction());
    EXPECT_TRUE(blank->DroppedDown);
    EXPECT_TRUE(reader->state().expanded);
    blank->CloseUp(false);
    blank->SetSelectedIndex(1);
    EXPECT_FALSE(blank->ShownText().trimmed().isEmpty());
    // The blank that has the keys is met anew with its choice: asked again.
    EXPECT_EQ(Reader(blank)->text(QAccessible::Value), blank->ShownText().trimmed());
}

// A drop-down list that has closed, or that a closed blank's arrow moved
// in, holds no entry a reader would take as focused (a list's current entry
// reads as focused, hidden or not), and the keys are heard back on the
// blank or the cell, showing what was taken. (Offscreen a shown list takes
// the activation and closes at once: Escape in the blank's list is heard
// under a real window system only.)
TEST_F(ScreenReaderTest, ClosedListsLeaveNoEntryFocused)
{
    const struct
    {
        const char *Name;
        std::function<QWidget *()> Open;
        std::function<QWidget *(QWidget *)> List;
        std::vector<int> Keys;
        QString Shown;
    } lists[] = {
        {"a blank whose Down takes the next entry",
         [&]() -> QWidget * {
             Open(Page(QStringLiteral("<fillin name=\"dr\" correct=\"0\"><choice value=\"Supplies\"/><choice value=\"Cash\"/></fillin>"),
                       QStringLiteral("<text>The purchase debits </text><control br=\"0\">dr</control>")));
             return ControlOf(QStringLiteral("dr"));
         },
         [](QWidget *W) -> QWidget * { return static_cast<TQVKFillInControl *>(W)->List; }, {Qt::Key_Down}, QString()},
        {"a journal's account taken from its list",
         [&]() -> QWidget * {
             TQVKAccountingGrid *grid = OpenJournal();
             return grid ? grid->Editor() : nullptr;
         },
         [](QWidget *W) -> QWidget * { return static_cast<TKVInplaceEditList *>(W)->PickList(); },
         {Qt::Key_Down, Qt::Key_Down, Qt::Key_Return}, QStringLiteral("Cash")},
    };
    for (const auto &row : lists) {
        SCOPED_TRACE(row.Name);
        QWidget *control = row.Open();
        ASSERT_TRUE(control);
        control->setFocus(Qt::TabFocusReason);
        Settle();
        QWidget *list = row.List(control);
        for (int key : row.Keys) {
            Heard.clear();
            Key(key);
        }
        ASSERT_FALSE(list->isVisible());
        ASSERT_EQ(QApplication::focusWidget(), control) << Describe(QApplication::focusWidget()).toStdString();
        QAccessibleInterface *entries = Reader(list);
        ASSERT_TRUE(entries);
        for (int i = 0; i < entries->childCount(); ++i) {
            EXPECT_FALSE(entries->child(i)->state().focused)
                << "entry " << i << " " << entries->child(i)->text(QAccessible::Name).toStdString();
        }
        // The last key is heard on the control, with what it shows.
        EXPECT_FALSE(FocusHeard(control).empty());
        if (!row.Shown.isEmpty()) {
            EXPECT_EQ(Said(control, QAccessible::Value), row.Shown);
        }
    }
}

// A blank's list is the blank's own: a reader meets its entries under the
// blank, inside the page, and hears the blank once again, with its choice,
// as any key closes the list; nothing is said on the page around it (a list
// that took the reader out of the page had the whole page said again on
// the way back).
TEST_F(ScreenReaderTest, ClosingABlanksListSaysTheBlankAlone)
{
    Open(Page(QStringLiteral("<fillin name=\"dr\" correct=\"0\"><choice value=\"Supplies\"/><choice value=\"Cash\"/></fillin>"),
              QStringLiteral("<text>The purchase debits </text><control br=\"0\">dr</control>")));
    auto *blank = dynamic_cast<TQVKFillInControl *>(ControlOf(QStringLiteral("dr")));
    ASSERT_TRUE(blank);
    blank->setFocus(Qt::TabFocusReason);
    Settle();
    const struct
    {
        const char *Name;
        int Move; // a key that moves in the open list first, if any
        int Key;  // the key that closes it
        Qt::KeyboardModifiers Modifiers;
        int Choice; // the entry the blank shows afterwards
    } closes[] = {
        {"Enter takes the highlighted entry", Qt::Key_Down, Qt::Key_Return, Qt::NoModifier, 1},
        {"Escape", Qt::Key_Down, Qt::Key_Escape, Qt::NoModifier, 1},
        {"Alt+Down again", 0, Qt::Key_Down, Qt::AltModifier, 1},
        {"Enter takes the blank entry", Qt::Key_Home, Qt::Key_Return, Qt::NoModifier, -1},
    };
    for (const auto &close : closes) {
        SCOPED_TRACE(close.Name);
        Key(Qt::Key_Down, Qt::AltModifier);
        Settle();
        ASSERT_TRUE(blank->DroppedDown && blank->List->isVisible());
        // The entry said as the list opens lies under the blank.
        bool underBlank = false;
        for (QAccessibleInterface *up = Reader(blank->List); up && !underBlank; up = up->parent())
            underBlank = up->object() == blank;
        EXPECT_TRUE(underBlank) << "the list is not the blank's";
        if (close.Move)
            Key(close.Move);
        Heard.clear();
        Key(close.Key, close.Modifiers);
        Settle();
        ASSERT_FALSE(blank->List->isVisible());
        ASSERT_EQ(QApplication::focusWidget(), blank) << Describe(QApplication::focusWidget()).toStdString();
        // Said once, on the blank, and nothing on the page around it.
        int focus = 0;
        for (const THeard &h : Heard) {
            focus += h.Type == QAccessible::Focus;
            const auto *widget = qobject_cast<const QWidget *>(h.Object.data());
            if (h.Type == QAccessible::Focus || (h.Type == QAccessible::NameChanged && widget && widget->isAncestorOf(blank))) {
                EXPECT_EQ(h.Object, blank) << "said on " << (h.Object ? h.Object->metaObject()->className() : "(gone)");
            }
        }
        EXPECT_EQ(focus, 1);
        EXPECT_EQ(blank->SelectedIndex, close.Choice);
        EXPECT_EQ(Said(blank, QAccessible::Value), close.Choice < 0 ? QString() : blank->EntryText(close.Choice).trimmed());
    }
}

// ---------------------------------------------------------------------------
// The journal

// Each cell's editor is named by its column's heading and its row's date
// (else "row N"); a move between cells is one focus event, on the cell,
// and none on Check Answer or the account list.
TEST_F(ScreenReaderTest, JournalCellsAreNamedByColumnAndRowAndFocusMovesOnce)
{
    OpenFile(Example("journal-entries.qvk"));
    auto *grid = dynamic_cast<TQVKAccountingGrid *>(ControlOf(QStringLiteral("journal")));
    ASSERT_TRUE(grid);
    grid->setFocus(Qt::TabFocusReason);
    Settle();
    QWidget *editor = grid->Editor();
    ASSERT_TRUE(editor && editor->hasFocus()) << Describe(QApplication::focusWidget()).toStdString();
    EXPECT_EQ(Said(editor), QStringLiteral("Account, Mar 1"));
    EXPECT_EQ(Reader(editor)->role(), QAccessible::ComboBox);
    QWidget *check = Panel->Button(TQVKProblemPanel::TButton::btnCheckAnswer);
    // Where the keys went on the way: each widget that took them is a
    // focus a reader hears.
    std::vector<QWidget *> took;
    const QMetaObject::Connection watch = QObject::connect(
        qApp, &QApplication::focusChanged, grid, [&took](QWidget *, QWidget *Now) { took.push_back(Now); });
    const struct
    {
        int Key;
        const char *Name;
    } moves[] = {{Qt::Key_Tab, "Debit, Mar 1"}, {Qt::Key_Tab, "Credit, Mar 1"}, {Qt::Key_Down, "Credit, row 3"},
                 {Qt::Key_Tab, "Account, Mar 5"}};
    // A reader says a focus that reaches the object it already has as
    // focused as nothing: each cell is met as an object of its own.
    std::vector<QAccessible::Id> cells{QAccessible::uniqueId(Reader(editor))};
    for (const auto &m : moves) {
        SCOPED_TRACE(m.Name);
        Heard.clear();
        took.clear();
        Key(m.Key);
        EXPECT_EQ(QApplication::focusWidget(), editor) << Describe(QApplication::focusWidget()).toStdString();
        EXPECT_EQ(Said(editor), QString::fromLatin1(m.Name));
        for (QWidget *w : took)
            EXPECT_EQ(w, editor) << "the keys passed through " << Describe(w).toStdString();
        int focusEvents = 0;
        for (const THeard &h : Heard)
            if (h.Type == QAccessible::Focus) {
                ++focusEvents;
                EXPECT_EQ(h.Object, editor) << Describe(qobject_cast<QWidget *>(h.Object.data())).toStdString();
            }
        EXPECT_EQ(focusEvents, 1);
        EXPECT_EQ(CountHeard(QAccessible::Focus, check), 0);
        const std::vector<THeard> said = FocusHeard(editor);
        if (!said.empty()) {
            EXPECT_EQ(std::count(cells.begin(), cells.end(), said.back().Id), 0) << "said on a cell's face met before";
            cells.push_back(said.back().Id);
            EXPECT_EQ(said.back().Id, QAccessible::uniqueId(Reader(editor)));
            // An account is picked from a list, an amount typed: neither
            // reads as read-only text.
            EXPECT_FALSE(Reader(editor)->state().readOnly);
            EXPECT_EQ(Reader(editor)->role(), QString::fromLatin1(m.Name).startsWith(QLatin1String("Account"))
                                                  ? QAccessible::ComboBox
                                                  : QAccessible::EditableText);
        }
    }
    QObject::disconnect(watch);
}

// An account cell reads its account as its text and value; the list that
// the student opens is heard on the entry it highlights, and when the list
// closes the keys are heard back on the cell with the account it now holds.
TEST_F(ScreenReaderTest, JournalAccountCellIsHeardWithItsAccountAndItsList)
{
    TQVKAccountingGrid *grid = OpenJournal();
    ASSERT_TRUE(grid);
    TQVKAccountingInPlaceEdit *editor = grid->Editor();
    ASSERT_TRUE(editor && editor->hasFocus()) << Describe(QApplication::focusWidget()).toStdString();
    TPopupListbox *list = editor->PickList();
    auto account = [&] {
        QAccessibleInterface *cell = Reader(editor);
        QAccessibleTextInterface *text = cell ? cell->textInterface() : nullptr;
        return text ? text->text(0, text->characterCount()) : QStringLiteral("<no text>");
    };
    const struct
    {
        const char *Name;
        std::function<void()> Keys;
        bool ListOpen;
        QObject *HeardOn; // where the one focus event is said
        QString Account;
        QString Entry; // the highlighted entry, said as the list opens
    } steps[] = {
        {"the list opened on no account", [] { Key(Qt::Key_Down); }, true, list, QString(), QStringLiteral("blank")},
        {"an account picked", [] { Key(Qt::Key_Down); Key(Qt::Key_Return); }, false, editor, QStringLiteral("Cash"),
         QString()},
        {"the list opened on the account", [] { Key(Qt::Key_Down); }, true, list, QStringLiteral("Cash"),
         QStringLiteral("Cash")},
        {"the list closed by Escape", [] { Key(Qt::Key_Escape); }, false, editor, QStringLiteral("Cash"), QString()},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.Name);
        Heard.clear();
        step.Keys();
        ASSERT_EQ(QApplication::focusWidget(), editor) << Describe(QApplication::focusWidget()).toStdString();
        EXPECT_EQ(editor->ListVisible(), step.ListOpen);
        EXPECT_EQ(account(), step.Account);
        EXPECT_EQ(Said(editor, QAccessible::Value), step.Account);
        EXPECT_EQ(Reader(editor)->state().expanded, step.ListOpen);
        ASSERT_FALSE(Heard.empty());
        const THeard &last = Heard.back();
        EXPECT_EQ(last.Type, QAccessible::Focus);
        EXPECT_EQ(last.Object, step.HeardOn);
        if (step.ListOpen) {
            // Said on the highlighted entry: the account the cell shows.
            QAccessibleInterface *entry = Reader(list)->child(list->currentRow());
            ASSERT_TRUE(entry);
            EXPECT_EQ(entry->text(QAccessible::Name), step.Entry);
        }
    }
}

// ---------------------------------------------------------------------------
// Where the focus lands

// A question done: the focus lands once on the button the status line
// names, which says the status line as its description.
TEST_F(ScreenReaderTest, CompleteQuestionIsSaidWhereTheFocusLands)
{
    const QString done = QStringLiteral(
        "<?xml version=\"1.0\"?>\n<qvk version=\"1.0\"><meta name=\"problemtype\" value=\"exercise\"/><objects>%1"
        "</objects><windows><window name=\"w\"><step name=\"ask\"><rvxml><document><text>Two times three: </text>"
        "<control br=\"0\">x</control></document></rvxml></step><step name=\"why\"><rvxml><document><text>Because."
        "</text></document></rvxml></step></window></windows><layout type=\"full\"><frame window=\"w\"/></layout>"
        "<controller><display step=\"ask\"/></controller></qvk>");
    Presenter.AnswerKey(QStringLiteral("Correct popup"), Qt::Key_Return);
    Open(done.arg(OneField).toUtf8());
    Type(QStringLiteral("6"));
    Heard.clear();
    Key(Qt::Key_Return);
    Settle();
    auto *status = Panel->Form()->findChild<QLabel *>(QStringLiteral("lblStatus"));
    ASSERT_TRUE(status);
    EXPECT_TRUE(status->text().contains(QStringLiteral("complete"))) << status->text().toStdString();
    QWidget *focus = QApplication::focusWidget();
    ASSERT_TRUE(focus);
    EXPECT_TRUE(qobject_cast<QAbstractButton *>(focus)) << Describe(focus).toStdString();
    EXPECT_EQ(Said(focus, QAccessible::Description), status->text());
    int focusEvents = 0;
    for (const THeard &h : Heard)
        if (h.Type == QAccessible::Focus && qobject_cast<QAbstractButton *>(h.Object.data()))
            ++focusEvents;
    EXPECT_EQ(focusEvents, 1);
}

// A popup that praises a right answer (the praise popup, or the step's own
// message) run by its own modal loop, as the player runs it: once it holds
// the keys, Return presses its button. The page places the keys only after
// the step has moved on; the popup stays up until then, so that the keys
// go straight from the popup to where the page puts them: the button of a
// question done, or the next question's field, and never through the field
// just answered.
TEST_F(ScreenReaderTest, PraiseSendsTheFocusStraightOn)
{
    const QString doc = QStringLiteral(
        "<?xml version=\"1.0\"?>\n<qvk version=\"1.0\"><meta name=\"problemtype\" value=\"exercise\"/><objects>%1"
        "</objects><windows><window name=\"w\"><step name=\"ask\"><rvxml><document><text>Two times three: </text>"
        "<control br=\"0\">x</control></document></rvxml>%2</step><step name=\"ok\"><rvxml><document><text>Right."
        "</text></document></rvxml></step>%3</window></windows><layout type=\"full\"><frame window=\"w\"/></layout>"
        "<controller><display step=\"ask\"/>%4</controller></qvk>");
    const QString second = OneField
                           + QStringLiteral("<field name=\"y\" rule=\"numeric\" maxtries=\"3\"><solution><expr>8</expr>"
                                            "</solution></field>");
    const QString secondStep = QStringLiteral("<step name=\"ask2\"><rvxml><document><text>Two times four: </text>"
                                              "<control br=\"0\">y</control></document></rvxml></step>");
    const QString own = QStringLiteral("<msgcorrect><display step=\"ok\"/></msgcorrect>");
    const QString showSecond = QStringLiteral("<display step=\"ask2\"/>");
    struct Case
    {
        const char *Name;
        const char *Popup;
        QString Document;
        bool NextIsField;
    };
    const Case cases[] = {
        {"praise popup, question done", "Correct popup", doc.arg(OneField, QString(), QString(), QString()), false},
        {"praise popup, next question", "Correct popup", doc.arg(second, QString(), secondStep, showSecond), true},
        {"step's message, question done", "Popup message", doc.arg(OneField, own, QString(), QString()), false},
        {"step's message, next question", "Popup message", doc.arg(second, own, secondStep, showSecond), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        const QString kind = QString::fromLatin1(c.Popup);
        Panel = std::make_unique<TQVKProblemPanel>();
        QPointer<QWidget> pressed;
        Presenter.Expect(kind, [&pressed](QObject *Dialog) {
            auto *popup = qobject_cast<QDialog *>(Dialog);
            QTimer::singleShot(0, popup, [popup, &pressed] {
                Settle();
                EXPECT_EQ(QApplication::activeWindow(), popup);
                pressed = QApplication::focusWidget();
                Key(Qt::Key_Return);
            });
            int result = 0;
            QMetaObject::invokeMethod(Dialog, "exec", Qt::DirectConnection, Q_RETURN_ARG(int, result));
            return result;
        });
        const int shownBefore = Presenter.Count(kind);
        Open(c.Document.toUtf8());
        QWidget *answered = QApplication::focusWidget();
        ASSERT_TRUE(answered);
        Type(QStringLiteral("6"));
        Heard.clear();
        Key(Qt::Key_Return);
        Settle();
        EXPECT_EQ(Presenter.Count(kind), shownBefore + 1);
        QWidget *focus = QApplication::focusWidget();
        ASSERT_TRUE(focus);
        EXPECT_EQ(focus->window(), Panel->Form()->window());
        EXPECT_NE(focus, answered);
        if (c.NextIsField) {
            QWidget *next = ControlOf(QStringLiteral("y"));
            EXPECT_TRUE(next && (next == focus || next->isAncestorOf(focus))) << Describe(focus).toStdString();
        } else {
            EXPECT_TRUE(qobject_cast<QAbstractButton *>(focus)) << Describe(focus).toStdString();
        }
        // What a reader was told had the keys, in order, after the popup's
        // button: where the page put them, once.
        QStringList told;
        for (const THeard &h : Heard)
            if (h.Type == QAccessible::Focus && h.Object && h.Object != pressed)
                told << Describe(qobject_cast<QWidget *>(h.Object.data()));
        EXPECT_EQ(told.join(QStringLiteral(" | ")).toStdString(), Describe(focus).toStdString());
    }
}

// Continue pressed on a paused step that then completes the question: the
// button goes away under the keys, and the focus lands once, where the page
// puts it, not first on whatever follows the button.
TEST_F(ScreenReaderTest, ContinueThatGoesAwayHandsTheFocusOnOnce)
{
    // The right answer shows a step and waits (Continue); Continue shows
    // the last step on the page, which completes the question.
    const QByteArray doc = QStringLiteral(
        "<?xml version=\"1.0\"?>\n<qvk version=\"1.0\"><meta name=\"problemtype\" value=\"exercise\"/><objects>%1"
        "</objects><windows><window name=\"w\"><step name=\"ask\"><rvxml><document><text>Two times three: </text>"
        "<control br=\"0\">x</control></document></rvxml></step><step name=\"more\" pause=\"1\"><rvxml><document>"
        "<text>Six it is.</text></document></rvxml></step><step name=\"end\"><rvxml><document><text>Done.</text>"
        "</document></rvxml></step></window></windows><layout type=\"full\"><frame window=\"w\"/></layout>"
        "<controller><display step=\"ask\"/><display step=\"more\"/><display step=\"end\"/></controller></qvk>")
                              .arg(OneField)
                              .toUtf8();
    Presenter.AnswerKey(QStringLiteral("Correct popup"), Qt::Key_Return);
    Open(doc);
    Type(QStringLiteral("6"));
    Key(Qt::Key_Return);
    Settle();
    QWidget *before = QApplication::focusWidget();
    ASSERT_TRUE(qobject_cast<QAbstractButton *>(before)) << Describe(before).toStdString();
    ASSERT_EQ(Said(before), QStringLiteral("Continue"));
    Heard.clear();
    Key(Qt::Key_Return);
    Settle();
    QWidget *focus = QApplication::focusWidget();
    ASSERT_TRUE(focus);
    EXPECT_NE(focus, before);
    QStringList told;
    for (const THeard &h : Heard)
        if (h.Type == QAccessible::Focus && h.Object)
            told << Describe(qobject_cast<QWidget *>(h.Object.data()));
    EXPECT_EQ(told.join(QStringLiteral(" | ")).toStdString(), Describe(focus).toStdString());
}

// ---------------------------------------------------------------------------
// The item buttons

// The homework's and the test's item buttons are push buttons, the current
// item's selected, as its face and the header show; a reader hears the
// selection move to the item gone to.
TEST_F(ScreenReaderTest, CurrentItemsButtonIsSelected)
{
    for (const bool test : {false, true}) {
        SCOPED_TRACE(test ? "test" : "homework");
        QWidget host;
        host.resize(700, 33);
        auto *bar = new TFrmNavigation(&host);
        bar->TestMode = test;
        bar->setGeometry(0, 2, 700, 29);
        std::vector<std::unique_ptr<TQVKExerciseInfo>> items;
        for (int i = 0; i < 3; ++i) {
            items.push_back(std::make_unique<TQVKExerciseInfo>());
            items.back()->Ordinal = i;
            bar->AddItem(items.back().get());
        }
        bar->SetCurrent(0);
        host.show();
        Settle();
        Heard.clear();
        bar->SetCurrent(1);
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            QAccessibleInterface *reader = Reader(bar->Button(i));
            ASSERT_TRUE(reader);
            EXPECT_EQ(reader->role(), QAccessible::PushButton);
            EXPECT_EQ(reader->state().selected, i == 1);
            EXPECT_EQ(reader->text(QAccessible::Description), i == 1 ? QStringLiteral("current item") : QString());
            EXPECT_EQ(CountHeard(QAccessible::StateChanged, bar->Button(i)), i == 2 ? 0 : 1);
        }
    }
}

// ---------------------------------------------------------------------------
// Actions

// A popup step's link and icon are Tab stops where they stand in the text
// (after the field before them, before the field after them); Enter or
// Space opens the popup step; a reader meets a link or a button named as
// drawn, with Press, and no second name from the panel round it, and the
// question's text reads it where it stands.
TEST_F(ScreenReaderTest, PopupStepIsReachedByTabAndOpenedByKeys)
{
    const QString link = QStringLiteral("<popupstep name=\"p\" ishyperlink=\"1\" hyperlinktext=\"outstanding checks\">"
                                        "<message><display step=\"why\"/></message></popupstep>");
    const QString icon = QStringLiteral("<popupstep name=\"p\" iconindex=\"0\" tooltiptext=\"Reconciling items\">"
                                        "<message><display step=\"why\"/></message></popupstep>");
    const struct
    {
        const char *Name;
        QString Object;
        int Key;
        QAccessible::Role Role;
        QString Said;
        bool Before;
    } table[] = {
        {"link, Enter", link, Qt::Key_Return, QAccessible::Link, QStringLiteral("outstanding checks"), false},
        {"link, Space", link, Qt::Key_Space, QAccessible::Link, QStringLiteral("outstanding checks"), false},
        {"icon, Enter", icon, Qt::Key_Return, QAccessible::Button, QStringLiteral("Reconciling items"), false},
        {"icon, Space", icon, Qt::Key_Space, QAccessible::Button, QStringLiteral("Reconciling items"), false},
        {"link before the field", link, Qt::Key_Return, QAccessible::Link, QStringLiteral("outstanding checks"), true},
        {"icon before the field", icon, Qt::Key_Space, QAccessible::Button, QStringLiteral("Reconciling items"), true},
    };
    for (const auto &row : table) {
        SCOPED_TRACE(row.Name);
        SetUp();
        const QString field = QStringLiteral("<text>Two times three: </text><control br=\"0\">x</control>");
        const QString note = QStringLiteral("<text>Read about the </text><control br=\"0\">p</control>");
        Open(Page(OneField + row.Object, row.Before ? note + field : field + note));
        auto *panel = dynamic_cast<TQVKPopupStepPanel *>(ControlOf(QStringLiteral("p")));
        ASSERT_TRUE(panel);
        QWidget *inner = panel->Label() ? static_cast<QWidget *>(panel->Label()) : panel->Button();
        ASSERT_EQ(QApplication::focusWidget(), ControlOf(QStringLiteral("x")));
        Key(Qt::Key_Tab, row.Before ? Qt::ShiftModifier : Qt::NoModifier);
        ASSERT_EQ(QApplication::focusWidget(), inner) << Describe(QApplication::focusWidget()).toStdString();
        QAccessibleInterface *reader = Reader(inner);
        ASSERT_TRUE(reader);
        EXPECT_EQ(reader->role(), row.Role);
        EXPECT_EQ(reader->text(QAccessible::Name), row.Said);
        EXPECT_TRUE(reader->state().focusable);
        ASSERT_TRUE(reader->actionInterface());
        EXPECT_TRUE(reader->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
        EXPECT_EQ(Said(panel), QString());
        // The question's text reads the link or the icon where it stands.
        ASSERT_TRUE(PageView());
        const QString read = Reader(PageView())->textInterface()->text(0, -1);
        EXPECT_TRUE(read.contains(QStringLiteral("Read about the ") + row.Said)) << read.toStdString();
        const int opened = Presenter.Count(QStringLiteral("Popup step"));
        Key(row.Key);
        EXPECT_EQ(Presenter.Count(QStringLiteral("Popup step")), opened + 1);
        EXPECT_TRUE(panel->PopupStepWindow);
        TearDown();
    }
}

// In the popup step window Next Step and Close Window stay labels on the
// screen but are Tab stops and push buttons with Press; Space or Enter on
// them does what their click does. The next step's text is said on Next
// Step, where the student is, as a focus on it met anew; the last step
// also says that none is left, and a finished Next Step says so whenever
// the keys come back to it, where Enter closes the window.
TEST_F(ScreenReaderTest, PopupStepWindowCommandsArePushButtonsReachedByTab)
{
    const QString steps = QStringLiteral("<popupstep name=\"p\" ishyperlink=\"1\" hyperlinktext=\"outstanding checks\">"
                                         "<message><display step=\"why\"/><display step=\"end\"/></message></popupstep>");
    Open(Page(OneField + steps, QStringLiteral("<text>Two times three: </text><control br=\"0\">x</control>"
                                               "<text>Read about the </text><control br=\"0\">p</control>")));
    auto *panel = dynamic_cast<TQVKPopupStepPanel *>(ControlOf(QStringLiteral("p")));
    ASSERT_TRUE(panel && panel->Label());
    panel->Label()->setFocus(Qt::TabFocusReason);
    Key(Qt::Key_Return);
    QPointer<TfrmPopupStep> window = panel->PopupStepWindow;
    ASSERT_TRUE(window);
    window->activateWindow();
    Settle();
    for (QLabel *label : std::initializer_list<QLabel *>{window->lblNextStep, window->lblClose}) {
        SCOPED_TRACE(label->text().toStdString());
        QAccessibleInterface *reader = Reader(label);
        ASSERT_TRUE(reader && reader->actionInterface());
        EXPECT_EQ(reader->role(), QAccessible::PushButton);
        EXPECT_EQ(reader->text(QAccessible::Name), label->text());
        EXPECT_TRUE(reader->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    }
    // Tab reaches Next Step (the window's text may come first).
    for (int i = 0; i < 3 && QApplication::focusWidget() != window->lblNextStep; ++i)
        Key(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), window->lblNextStep) << Describe(QApplication::focusWidget()).toStdString();
    Heard.clear();
    const QAccessible::Id face = QAccessible::uniqueId(Reader(window->lblNextStep));
    Key(Qt::Key_Space);
    EXPECT_EQ(window->PlainText(), QStringLiteral("Because revenue exceeds cost.\nDone."));
    const QString last = QStringLiteral("Done.\n") + TfrmPopupStep::FinishedText();
    EXPECT_EQ(Said(window->lblNextStep, QAccessible::Description), last);
    EXPECT_GE(CountHeard(QAccessible::DescriptionChanged, window->lblNextStep), 1);
    const std::vector<THeard> said = FocusHeard(window->lblNextStep);
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said[0].Id, face);
    EXPECT_EQ(said[0].Description, last);
    Key(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), window->lblClose) << Describe(QApplication::focusWidget()).toStdString();
    Key(Qt::Key_Tab, Qt::ShiftModifier);
    ASSERT_EQ(QApplication::focusWidget(), window->lblNextStep) << Describe(QApplication::focusWidget()).toStdString();
    EXPECT_EQ(Said(window->lblNextStep, QAccessible::Description), TfrmPopupStep::FinishedText());
    Key(Qt::Key_Return);
    Settle();
    EXPECT_FALSE(window && window->isVisible());

    // Close Window closes it too.
    panel->Label()->setFocus(Qt::TabFocusReason);
    Key(Qt::Key_Return);
    window = panel->PopupStepWindow;
    ASSERT_TRUE(window);
    window->activateWindow();
    Settle();
    window->lblClose->setFocus(Qt::TabFocusReason);
    Key(Qt::Key_Return);
    Settle();
    EXPECT_FALSE(window && window->isVisible());
}

// The popup step's icon offers Press, and Press opens the popup step as a
// click does.
TEST_F(ScreenReaderTest, PopupStepIconPressOpensThePopupStep)
{
    const QString note = QStringLiteral("<popupstep name=\"terms\" iconindex=\"0\" tooltiptext=\"Reconciling items\">"
                                        "<message><display step=\"why\"/></message></popupstep>");
    Open(Page(note, QStringLiteral("<text>Read the note </text><control br=\"0\">terms</control>")));
    auto *panel = dynamic_cast<TQVKPopupStepPanel *>(ControlOf(QStringLiteral("terms")));
    ASSERT_TRUE(panel && panel->Button());
    QAccessibleInterface *reader = Reader(panel->Button());
    ASSERT_TRUE(reader && reader->actionInterface());
    ASSERT_TRUE(reader->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    // Qt's Press is an animated click: it lands when the button's short
    // press has shown, however long a loaded machine takes to get there
    // (the test run's own time limit ends a Press that never lands).
    bool clicked = false;
    QObject::connect(panel->Button(), &QAbstractButton::clicked, panel, [&clicked] { clicked = true; });
    reader->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    while (!clicked)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    ASSERT_TRUE(clicked);
    Settle();
    EXPECT_EQ(Presenter.Count(QStringLiteral("Popup step")), 1);
    EXPECT_TRUE(panel->PopupStepWindow);
}

} // namespace

// On the way to what has the keys a reader says each container it meets
// that is more than a grouping: the test's summary page and its status
// panel, which show one page of two at a time, had it say "layered pane"
// before the score and before the grade.
TEST_F(ScreenReaderTest, TestPagesSayNoLayeredPaneOnTheWayToWhatHasTheKeys)
{
    TfrmTestSummary summary(nullptr);
    TfrmTestStats stats(nullptr);
    const struct
    {
        const char *Name;
        QWidget *Focus;
    } table[] = {{"the summary's score", summary.Result()},
                 {"the summary's handed-in notice", summary.Label("lblHandedInTitle")},
                 {"the status panel's grade", stats.GradeField()}};
    for (const auto &row : table) {
        SCOPED_TRACE(row.Name);
        ASSERT_TRUE(row.Focus);
        QStringList roles;
        for (QAccessibleInterface *face = Reader(row.Focus)->parent(); face && face->object();
             face = face->parent())
            if (face->role() == QAccessible::LayeredPane)
                roles << QString::fromLatin1(face->object()->metaObject()->className());
        EXPECT_TRUE(roles.isEmpty()) << roles.join(QLatin1Char(' ')).toStdString();
    }
}
