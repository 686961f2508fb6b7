// The essay as a screen reader meets it, through the real panel: an essay
// that takes no input (a handed-in homework, a test item opened for review,
// the item just handed in and reviewed through Review Test) is a read-only
// text box whose text is what was written, drawn in the grey border; and the
// essay's characters are where they are drawn, so that a reader reviewing
// it by lines and words meets the lines the essay shows.
#include "answers/controls/QVKEssayControls.h"
#include "platform/richtext/RVView.h"
#include "problem/QVKProblem.h"
#include "shell/LedgerlyStartup.h"
#include "shell/QVKProblemPanel.h"
#include "support/KeyScript.h"
#include "support/ScriptedPresenter.h"

#include <QAccessible>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

// One essay, asked in the problem's one step.
const QByteArray EssayItem = QByteArrayLiteral(
    "<?xml version=\"1.0\"?>\n<qvk version=\"1.0\"><objects><essay name=\"why\"/></objects>"
    "<windows><window name=\"w\"><step name=\"ask\"><rvxml><document>"
    "<text>Explain why interest expense falls.</text><control>why</control></document></rvxml></step></window>"
    "</windows><layout type=\"full\"><frame window=\"w\"/></layout><controller><display step=\"ask\"/></controller>"
    "</qvk>");

const QString FirstLine = QStringLiteral("Less is owed.");
const QString SecondLine = QStringLiteral("Each payment repays principal.");

// A paragraph that the essay wraps in several lines.
QString LongParagraph()
{
    QString text;
    for (int i = 0; i < 6; ++i)
        text += QStringLiteral("Each payment debits Interest Expense and Notes Payable and credits Cash. ");
    return text.trimmed();
}

QAccessibleInterface *Reader(QObject *Object) { return QAccessible::queryAccessibleInterface(Object); }

// What a reader gets of a range: Qt's accessibility bridge gives a range's
// extents as the union of its characters' boxes.
QRect RangeExtents(QAccessibleTextInterface *Text, int Start, int End)
{
    QRect box;
    for (int i = Start; i < End; ++i)
        box |= Text->characterRect(i);
    return box;
}

// The essay's text read line by line, as a reader reviews it: each line's
// characters stand on that line, left to right, each where a point inside it
// finds it again; the lines stand one below the other. Returns the lines.
std::vector<QString> ExpectLinesWhereDrawn(QAccessibleInterface *Face)
{
    std::vector<QString> lines;
    QAccessibleTextInterface *text = Face ? Face->textInterface() : nullptr;
    EXPECT_TRUE(text);
    if (!text)
        return lines;
    const QRect box = Face->rect();
    const int size = text->characterCount();
    QRect previous;
    for (int at = 0; at < size;) {
        int start = -1;
        int end = -1;
        const QString line = text->textAtOffset(at, QAccessible::LineBoundary, &start, &end);
        if (end <= at) {
            ADD_FAILURE() << "no line at " << at;
            break;
        }
        lines.push_back(line);
        SCOPED_TRACE(line.toStdString());
        // A line's own characters, without the feed that ends it.
        int last = end;
        while (last > start && text->text(last - 1, last) == QStringLiteral("\n"))
            --last;
        const QRect extents = RangeExtents(text, start, last);
        EXPECT_FALSE(extents.isEmpty());
        EXPECT_TRUE(box.contains(extents)) << "the line lies outside the essay";
        if (!previous.isNull()) {
            EXPECT_GE(extents.top(), previous.bottom()) << "a line overlaps the one before";
            EXPECT_NE(extents, previous) << "two lines have the same extents";
        }
        // Each character, up to the first fault (named), so that a fault
        // reads as one message and not one for every character.
        int right = INT_MIN;
        for (int i = start; i < last && !::testing::Test::HasFailure(); ++i) {
            SCOPED_TRACE(QStringLiteral("character %1, \"%2\"").arg(i).arg(text->text(i, i + 1)).toStdString());
            const QRect c = text->characterRect(i);
            EXPECT_FALSE(c.isEmpty());
            EXPECT_TRUE(extents.contains(c));
            EXPECT_EQ(c.top(), extents.top());
            EXPECT_EQ(c.height(), extents.height());
            EXPECT_GE(c.left(), right) << "it stands left of the one before";
            right = c.right();
            if (text->text(i, i + 1) != QStringLiteral(" ")) {
                EXPECT_EQ(text->offsetAtPoint(c.center()), i) << "its middle finds another character";
            }
        }
        previous = extents;
        at = end;
    }
    return lines;
}

class EssayReader : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { StartLedgerly(); }
    void TearDown() override
    {
        Panel.reset();
        Settle();
    }
    // A panel of two essay items; Saved, when not empty, is what the course
    // holds for each item.
    void Make()
    {
        Panel.reset();
        Settle();
        Panel = std::make_unique<TQVKProblemPanel>();
        Panel->OnGetItemFile = [this](int Index, QString &Name) {
            Name = Dir.filePath(QStringLiteral("item%1-%2.qvk").arg(Index).arg(++Asked));
            QFile out(Name);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(EssayItem);
        };
        Panel->OnGetReviewData = [this](int, QString &Name) {
            if (Saved.isEmpty())
                return;
            Name = Dir.filePath(QStringLiteral("review-%1.xml").arg(++Asked));
            QFile out(Name);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(Saved);
        };
        for (int i = 0; i < 2; ++i) {
            auto item = std::make_unique<TQVKExerciseInfo>();
            item->Ordinal = i;
            item->Id = 41 + i;
            item->Points = 10;
            Panel->AddItem(std::move(item));
        }
    }
    void Show()
    {
        ShowAsThePlayerOpens(*Panel->Form());
        ASSERT_TRUE(Panel->Problem());
    }
    TQVKEssayControl *Essay()
    {
        for (auto *control : Panel->Form()->findChildren<TQVKEssayControl *>())
            if (control->PropSuffix.isEmpty())
                return control;
        return nullptr;
    }
    // Writes the two lines into the essay by keys.
    void Write()
    {
        ASSERT_TRUE(Essay());
        Essay()->RichViewEdit->setFocus(Qt::TabFocusReason);
        TypeText(FirstLine);
        Key(Qt::Key_Return);
        TypeText(SecondLine);
        ASSERT_EQ(Reader(Essay()->Editor())->textInterface()->text(0, -1).toStdString(),
                  (FirstLine + QLatin1Char('\n') + SecondLine).toStdString());
    }
    // The answers of a homework item written in and not handed in, as the
    // course keeps them.
    void SaveWritten()
    {
        Saved.clear();
        Make();
        Panel->StartHomework(0);
        Show();
        Write();
        Panel->Problem()->StoreAnswers();
        Saved = Panel->Problem()->SaveReviewData();
        ASSERT_TRUE(Saved.contains("Less is owed.")) << Saved.toStdString();
    }

    QTemporaryDir Dir;
    int Asked = 0;
    QByteArray Saved;
    TScriptedPresenter Presenter;
    std::unique_ptr<TQVKProblemPanel> Panel;
};

// An essay that takes no input reads as a read-only text box (no editable
// state, nothing a reader could edit it by) with what was written, line by
// line where the lines are drawn, and shows the grey border of a locked
// essay.
TEST_F(EssayReader, AnEssayThatTakesNoInputReadsAsReadOnlyTextInTheGreyBorder)
{
    const struct
    {
        const char *Case;
        std::function<void()> Open;
    } table[] = {
        {"a homework opened after hand-in",
         [this] {
             SaveWritten();
             Make();
             Panel->ReviewMode = true;
             Panel->StartHomework(0);
             Show();
             ASSERT_TRUE(Panel->Problem()->HandedInCopy);
         }},
        {"a test item opened for review",
         [this] {
             SaveWritten();
             Make();
             Panel->AllowReview = true;
             Panel->StartTest(0);
             Show();
             Panel->SubmitTest(false);
             Settle();
             ASSERT_TRUE(Panel->ReviewMode);
             Panel->ReviewTest();
             Settle();
             Panel->GoToTestItem(1);
             Settle();
             ASSERT_EQ(Panel->ItemIndex, 1);
             ASSERT_TRUE(Panel->Problem()->ReviewMode);
         }},
        {"the test item just handed in, through Review Test",
         [this] {
             Saved.clear();
             Make();
             Panel->AllowReview = true;
             Panel->StartTest(0);
             Show();
             Write();
             Panel->SubmitTest(false);
             Settle();
             ASSERT_TRUE(Panel->ReviewMode);
             Panel->ReviewTest();
             Settle();
             ASSERT_EQ(Panel->ItemIndex, 0);
             ASSERT_TRUE(Panel->Problem()->ReviewMode);
         }},
    };
    for (const auto &row : table) {
        SCOPED_TRACE(row.Case);
        row.Open();
        if (HasFatalFailure())
            return;
        TQVKEssayControl *essay = Essay();
        ASSERT_TRUE(essay);
        EXPECT_TRUE(essay->Locked());
        TRVView *editor = essay->Editor();
        EXPECT_TRUE(editor->ReadOnly());
        QAccessibleInterface *face = Reader(editor);
        ASSERT_TRUE(face);
        EXPECT_EQ(face->role(), QAccessible::EditableText);
        EXPECT_TRUE(face->state().readOnly);
        EXPECT_FALSE(face->state().editable);
        EXPECT_FALSE(face->editableTextInterface());
        ASSERT_TRUE(face->textInterface());
        const std::string written = (FirstLine + QLatin1Char('\n') + SecondLine).toStdString();
        EXPECT_EQ(face->textInterface()->text(0, -1).toStdString(), written);
        EXPECT_EQ(face->text(QAccessible::Value).toStdString(), written);
        EXPECT_EQ(ExpectLinesWhereDrawn(face), (std::vector<QString>{FirstLine + QLatin1Char('\n'), SecondLine}));
        // The border, drawn round the essay.
        EXPECT_EQ(essay->BorderColor().name().toStdString(), "#808080");
        const QImage look = essay->grab().toImage();
        for (const QPoint at : {QPoint(0, look.height() / 2), QPoint(look.width() / 2, 0),
                                QPoint(look.width() - 1, look.height() / 2), QPoint(look.width() / 2, look.height() - 1)})
            EXPECT_EQ(look.pixelColor(at).name().toStdString(), "#808080") << at.x() << "," << at.y();
    }
}

// While the student writes, the essay's characters are where they are drawn:
// each line the essay shows, a paragraph wrapped in several included, has
// its own extents, and the extents of its characters lie inside them.
TEST_F(EssayReader, EachShownLineHasTheExtentsOfItsCharacters)
{
    Make();
    Panel->StartHomework(0);
    Show();
    Write();
    Key(Qt::Key_Return);
    TypeText(LongParagraph());
    QAccessibleInterface *face = Reader(Essay()->Editor());
    ASSERT_TRUE(face);
    EXPECT_TRUE(face->state().editable);
    const std::vector<QString> lines = ExpectLinesWhereDrawn(face);
    ASSERT_GE(lines.size(), 4u) << "the paragraph was not wrapped";
    EXPECT_EQ(lines[0], FirstLine + QLatin1Char('\n'));
    EXPECT_EQ(lines[1], SecondLine + QLatin1Char('\n'));
    QString joined;
    for (std::size_t i = 2; i < lines.size(); ++i)
        joined += lines[i];
    EXPECT_EQ(joined, LongParagraph());
    // The caret's line is the line a reader's current-line review reads.
    QAccessibleTextInterface *text = face->textInterface();
    const QRect caret = Essay()->Editor()->CaretRect().translated(Essay()->Editor()->viewport()->mapToGlobal(QPoint()));
    const QRect last = text->characterRect(text->characterCount() - 1);
    EXPECT_EQ(last.top(), caret.top());
}

} // namespace
