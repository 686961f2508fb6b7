// The editor and label windows offscreen: real key and mouse events reach
// the editor's commands, focus behaves as in any Qt form, the label shows
// "!!ERROR" for text that does not parse, and both size themselves to the
// equation.

#include "EqTestSupport.h"

#include "equation/EqEditorWidget.h"
#include "equation/EqLabelWidget.h"

#include "support/WidgetApp.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPicture>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// Delivers a key as the window system would: the shortcut check first,
// then the press and the release.
void Press(QWidget *W, int Key, Qt::KeyboardModifiers Mods = {}, const QString &Text = QString())
{
    QKeyEvent override(QEvent::ShortcutOverride, Key, Mods, Text);
    // sendEvent delivers before it returns and does not take ownership, so the event can live on
    // the stack and its effect can be checked on the next line.
    QApplication::sendEvent(W, &override);
    QKeyEvent press(QEvent::KeyPress, Key, Mods, Text);
    QApplication::sendEvent(W, &press);
    QKeyEvent release(QEvent::KeyRelease, Key, Mods, Text);
    QApplication::sendEvent(W, &release);
}

// Sends one Press for each character. Qt's key codes for letters and digits equal the upper-case
// character code, so "x" goes out as key 0x58 with the text "x". Only upper-case letters carry
// Shift; a "+" is sent without it.
void Type(QWidget *W, const QString &Text)
{
    for (QChar c : Text) {
        int key = c.toUpper().unicode();
        Press(W, key, c.isUpper() ? Qt::ShiftModifier : Qt::NoModifier, QString(c));
    }
}

void Click(QWidget *W, QPoint At)
{
    QMouseEvent press(QEvent::MouseButtonPress, At, W->mapToGlobal(At), Qt::LeftButton, Qt::LeftButton, {});
    QApplication::sendEvent(W, &press);
    // The last button argument is the set still held after the event: the left button for a press,
    // none for a release.
    QMouseEvent release(QEvent::MouseButtonRelease, At, W->mapToGlobal(At), Qt::LeftButton, Qt::NoButton, {});
    QApplication::sendEvent(W, &release);
}

int InkPixels(const QImage &Image)
{
    int ink = 0;
    for (int y = 0; y < Image.height(); ++y)
        for (int x = 0; x < Image.width(); ++x) {
            const QColor c = Image.pixelColor(x, y);
            // A fully transparent pixel can be stored as black with lightness 0, so the alpha test
            // keeps unpainted areas from counting as ink.
            if (c.alpha() > 0 && c.lightness() < 128)
                ++ink;
        }
    return ink;
}

// A window with two editors, the first focused.
struct Form
{
    // First, so that the window is made after the application object.
    QApplication *app = TestWidgetApp();
    QWidget window;
    TKVEqEditor *first;
    TKVEqEditor *second;
    Form()
    {
        // The layout is installed on the window, so addWidget makes the window the parent of both
        // editors and deletes them with it. The two pointers only refer to them.
        auto *layout = new QVBoxLayout(&window);
        first = new TKVEqEditor;
        second = new TKVEqEditor;
        layout->addWidget(first);
        layout->addWidget(second);
        window.show();
        window.activateWindow();
        // hasFocus is true only in the active window, so the activation has to be processed before
        // the focus is set.
        QApplication::processEvents();
        first->setFocus();
        QApplication::processEvents();
    }
};

} // namespace

TEST(EquationEditorWidget, KeyEventsReachTheCommands)
{
    Form f;
    ASSERT_TRUE(f.first->hasFocus());
    EXPECT_FALSE(f.first->accessibleName().isEmpty());
    Type(f.first, "x+1");
    EXPECT_EQ(f.first->GetText(), "x+1");
    EXPECT_FALSE(f.first->CaretRect().isEmpty()); // the caret shows while focused
    // Three undos for the three characters typed: "x+1" must be empty again afterwards.
    for (int i = 0; i < 3; ++i)
        Press(f.first, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(f.first->GetText(), "");
    // With Ctrl held the window system still sends a text, here the control character 1. The
    // editor must act on the key and insert the command's symbol, not that character.
    Press(f.first, Qt::Key_A, Qt::ControlModifier, QStringLiteral("\x01"));
    EXPECT_EQ(f.first->GetText(), "&alpha;");
    // Ctrl+M carries a carriage return as its text, which must not end up in the equation either.
    Press(f.first, Qt::Key_M, Qt::ControlModifier, QStringLiteral("\x0d"));
    EXPECT_EQ(f.first->GetText(), "&alpha;");
    // Shift+Up starts a superscript; "^" typed does the same.
    Press(f.first, Qt::Key_Up, Qt::ShiftModifier);
    Type(f.first, "2");
    // Right leaves the first superscript, so that the one started by "^" stands beside it and not
    // inside it.
    Press(f.first, Qt::Key_Right);
    Press(f.first, Qt::Key_AsciiCircum, Qt::ShiftModifier, QStringLiteral("^"));
    EXPECT_EQ(f.first->GetText(), "&alpha;@Sup{2}@Sup{}");
    // Backspace and Delete.
    Press(f.first, Qt::Key_Backspace, {}, QStringLiteral("\b"));
    Press(f.first, Qt::Key_Backspace, {}, QStringLiteral("\b"));
    EXPECT_EQ(f.first->GetText(), "&alpha;@Sup{2}");
    Press(f.first, Qt::Key_Home);
    // The caret is before the alpha, and one Delete removes the whole "&alpha;": a symbol counts
    // as one character however long its text is.
    Press(f.first, Qt::Key_Delete, {}, QStringLiteral("\x7f"));
    EXPECT_EQ(f.first->GetText(), "@Sup{2}");
    // Shift+Right selects: the caret hides, typing replaces the selection.
    Press(f.first, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_TRUE(f.first->CaretRect().isEmpty());
    // The one step of Shift+Right took in the superscript with its content, so "y" replaces all of
    // "@Sup{2}".
    Type(f.first, "y");
    EXPECT_EQ(f.first->GetText(), "y");
}

TEST(EquationEditorWidget, TabWalksTheBoxesThenMovesTheFocus)
{
    Form f;
    // The pair comes with two empty boxes and the caret in the first, so "3", Tab, "4" fills them
    // in order.
    f.first->InsertPair();
    Type(f.first, "3");
    Press(f.first, Qt::Key_Tab, {}, QStringLiteral("\t"));
    Type(f.first, "4");
    EXPECT_EQ(f.first->GetText(), "(3,4)");
    EXPECT_TRUE(f.first->hasFocus());
    // From the end of the equation Tab has no box left to visit, so it passes to the next widget
    // of the form.
    Press(f.first, Qt::Key_End);
    Press(f.first, Qt::Key_Tab, {}, QStringLiteral("\t"));
    EXPECT_TRUE(f.second->hasFocus());
    EXPECT_TRUE(f.first->CaretRect().isEmpty());
    // Qt reports Shift+Tab as its own key, Key_Backtab, with Shift still set.
    Press(f.second, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(f.first->hasFocus());
}

TEST(EquationEditorWidget, AClickPlacesTheCaretAndTakesTheFocus)
{
    Form f;
    f.second->SetText(QStringLiteral("12+@DIV{3;4}"));
    // One pixel inside the bevel, at the left edge of the equation. The first click is checked for
    // the focus, the second, on an editor that already has it, for the caret.
    Click(f.second, QPoint(TKVEqEditor::BevelExtent + 1, 10));
    EXPECT_TRUE(f.second->hasFocus());
    Click(f.second, QPoint(TKVEqEditor::BevelExtent + 1, 10));
    // The caret's row must be the document itself, not a row inside the fraction, and position 0
    // is before the "1".
    EXPECT_EQ(f.second->Core().CaretRow(), f.second->EqDocument());
    EXPECT_EQ(f.second->Core().Position(), 0);
}

TEST(EquationEditorWidget, AReadOnlyEditorTakesNoFocus)
{
    Form f;
    f.second->SetText(QStringLiteral("x"));
    f.second->SetReadOnly(true);
    EXPECT_EQ(f.second->focusPolicy(), Qt::NoFocus);
    Click(f.second, QPoint(5, 5));
    EXPECT_FALSE(f.second->hasFocus());
    EXPECT_TRUE(f.second->CaretRect().isEmpty());
    // sendEvent reaches the widget whether or not it has the focus, so the editor itself has to
    // refuse these keys.
    Press(f.second, Qt::Key_Delete);
    Type(f.second, "1");
    EXPECT_EQ(f.second->GetText(), "x");
    EXPECT_FALSE(f.second->EqDocument()->ColorTokens());
    // A focused editor made read-only loses the focus and its caret.
    f.first->setFocus();
    QApplication::processEvents();
    f.first->SetReadOnly(true);
    // No events are processed in between: the focus must be gone by the time SetReadOnly returns.
    EXPECT_FALSE(f.first->hasFocus());
    EXPECT_TRUE(f.first->CaretRect().isEmpty());
}

TEST(EquationEditorWidget, AutoSizeFollowsTheEquation)
{
    TestWidgetApp();
    QWidget parent;
    auto *editor = new TKVEqEditor(&parent);
    EXPECT_EQ(editor->size(), QSize(250, 250));
    editor->SetText(QStringLiteral("x+1"));
    EXPECT_EQ(editor->size(), QSize(250, 250)); // AutoSize is off by default
    editor->SetAlign(TKVEqAlign::alLeft);
    editor->SetAutoSize(true);
    // The bevel takes its extent on both sides, so it counts twice in a width or a height.
    const int frame = 2 * TKVEqEditor::BevelExtent;
    EXPECT_EQ(editor->width(), editor->EqDocument()->GetWidth() + frame);
    // With alLeft only the width follows the equation and the height stays as it was; alNone below
    // lets both follow.
    EXPECT_EQ(editor->height(), 250);
    editor->SetAlign(TKVEqAlign::alNone);
    EXPECT_EQ(editor->height(), editor->EqDocument()->GetHeight() + frame);
    // Typing grows it.
    const int before = editor->width();
    editor->TypeText(QStringLiteral("234"));
    EXPECT_GT(editor->width(), before);
    // The descent is measured up from the bottom edge, so only the lower bevel is added, once.
    EXPECT_EQ(editor->Descent(), editor->EqDocument()->GetDescent() + TKVEqEditor::BevelExtent);
}

TEST(EquationEditorWidget, HostsNestedEditors)
{
    Form f;
    TKVEqEditor *made = nullptr;
    // The handler returns an editor without a parent. The host adopts it, as the parent check
    // below shows, and so deletes it too.
    f.first->OnCreateEditor = [&](TKVEqEditor *, const QString &Name) {
        made = new TKVEqEditor;
        made->setObjectName(Name);
        made->SetAutoSize(true);
        return made;
    };
    f.first->SetAutoSize(true);
    f.first->SetText(QStringLiteral("1+@INPUT{a}"));
    f.first->EqDocument()->EnsureLayout();
    // grab paints the widget at once, without waiting for a paint event, so the nested editor must
    // have been asked for by the time it returns.
    f.first->grab();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->OwnerEditor(), f.first);
    EXPECT_EQ(made->parentWidget(), f.first);
    EXPECT_EQ(made->objectName(), "a");
    // The nested editor stands after "1+", so it starts to the right of the host's bevel.
    EXPECT_GT(made->x(), TKVEqEditor::BevelExtent);
}

TEST(EquationEditorWidget, ScreenshotOfAFractionARootAndATAccount)
{
    Form f;
    f.first->SetAutoSize(true);
    f.first->SetText(QStringLiteral("@DIV{1;x+2}+@RT{y;3}=@CHECK{Cash;{100};{40}}"));
    f.first->Core().KeyDown(Qt::Key_End, {});
    f.first->Core().KeyDown(Qt::Key_Left, {});
    f.first->Core().KeyDown(Qt::Key_Left, {});
    const QImage shot = f.first->grab().toImage();
    const QString file = QStringLiteral(LEDGERLY_BUILD_DIR "/equation_editor.png");
    ASSERT_TRUE(shot.save(file));
    // Loose lower bounds, since exact sizes and pixel counts change with the fonts at hand.
    EXPECT_GT(shot.width(), 100);
    EXPECT_GT(shot.height(), 40);
    EXPECT_GT(InkPixels(shot), 300);
}

TEST(EquationLabelWidget, ShowsErrorTextForTextThatDoesNotParse)
{
    TestWidgetApp();
    QWidget parent;
    auto *label = new TKVEqLabel(&parent);
    EXPECT_TRUE(label->Transparent());
    EXPECT_TRUE(label->AutoSize());
    EXPECT_EQ(label->ErrorText, "!!ERROR");
    // The unclosed "@DIV{1;" makes SetText raise, and the label must still be left in its error
    // state, sized to the error text.
    EXPECT_FALSE(RaisedMessage([&] { label->SetText(QStringLiteral("@DIV{1;")); }).isEmpty());
    EXPECT_TRUE(label->EqError());
    EXPECT_EQ(label->accessibleName(), "!!ERROR");
    const QSize extent = label->EqDocument()->GetMeasurer()->GetTextExtent(label->EqFont(), QStringLiteral("!!ERROR"));
    EXPECT_EQ(label->width(), extent.width());
    QImage image(label->size(), QImage::Format_ARGB32);
    // A new QImage has undefined contents, so it is filled before anything is painted or counted.
    image.fill(Qt::white);
    QPainter painter(&image);
    label->PaintTo(painter);
    painter.end();
    EXPECT_GT(InkPixels(image), 20);
    label->SetText(QStringLiteral("x"));
    EXPECT_FALSE(label->EqError());
    EXPECT_EQ(label->GetText(), "x");
    // Unlike the editor, the label adds no bevel to the size of the equation.
    EXPECT_EQ(label->size(), QSize(label->EqDocument()->GetWidth(), label->EqDocument()->GetHeight()));
}

TEST(EquationLabelWidget, TextModeAlignmentAndSize)
{
    TestWidgetApp();
    // Without a parent the label keeps its size.
    TKVEqLabel lone;
    lone.SetText(QStringLiteral("x+1"));
    EXPECT_EQ(lone.size(), QSize(250, 250));

    QWidget parent;
    auto *label = new TKVEqLabel(&parent);
    // In text mode the text is taken as it stands, so the same "@DIV{1;" that raises in an
    // equation is no error here.
    label->SetTextMode(true);
    label->SetText(QStringLiteral("@DIV{1;"));
    EXPECT_FALSE(label->EqError());
    EXPECT_EQ(label->GetText(), "@DIV{1;");
    const TKVEqTextMetrics tm = label->EqDocument()->GetTextMetrics();
    // Without the leading, an ascent of 12 with an internal leading of 3 gives 9; with it, the
    // full 12.
    EXPECT_EQ(label->Ascent(), tm.Ascent - tm.InternalLeading);
    label->SetIncludeLeading(true);
    EXPECT_EQ(label->Ascent(), tm.Ascent);

    // Centred in a label wider than the equation.
    auto *centred = new TKVEqLabel(&parent);
    // Must come before the text is set: with AutoSize on, the label would shrink to the "1" and
    // leave no room to centre it in.
    centred->SetAutoSize(false);
    centred->resize(300, 60);
    centred->SetText(QStringLiteral("1"));
    centred->SetAlignment(taCenter);
    QImage image(centred->size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    centred->PaintTo(painter);
    painter.end();
    int left = image.width(), right = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).lightness() < 128) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    // Half of the width of 300, with a few pixels of slack because a glyph's ink need not be
    // centred in its own advance.
    EXPECT_NEAR((left + right) / 2, 150, 6);
}

// A band of a label many times wider than the band (a formula printed across
// pages) is drawn at the cost of what the band shows: the strokes and
// characters outside it are left out, and the band looks as the same part
// of the whole label drawn at once.
TEST(EquationLabelWidget, ABandOfAWideLabelDrawsOnlyWhatItShows)
{
    TestWidgetApp();
    QWidget parent;
    auto *label = new TKVEqLabel(&parent);
    label->SetText(QString(300, QLatin1Char('(')) + QStringLiteral("x+y") + QString(300, QLatin1Char(')')));
    ASSERT_FALSE(label->EqError());
    ASSERT_GT(label->width(), 2000);
    // A QPicture stores the paint commands, so its size measures how much was drawn. An empty
    // region records the whole label. A band is rendered at an offset equal to its own corner,
    // which keeps it in label coordinates so that both recordings line up.
    const auto recorded = [&](const QRegion &Part) {
        QPicture picture;
        QPainter recorder(&picture);
        label->render(&recorder, Part.isEmpty() ? QPoint() : Part.boundingRect().topLeft(), Part, {});
        recorder.end();
        return picture;
    };
    const QPicture whole = recorded(QRegion());
    // Bands at the start, the middle and the end: for a label 2400 wide they begin at 0, 1150 and
    // 2300.
    for (const int left : {0, label->width() / 2 - 50, label->width() - 100}) {
        SCOPED_TRACE(left);
        const QRect band(left, 0, 100, label->height());
        const QPicture part = recorded(QRegion(band));
        // A band of 100 in a label over 2000 wide shows less than a twentieth of it; a tenth
        // leaves room for what each recording holds regardless of its content.
        EXPECT_LT(part.size(), whole.size() / 10);
        QImage fromWhole(label->size(), QImage::Format_ARGB32), fromPart(label->size(), QImage::Format_ARGB32);
        // The pairs hold pointers, so the copies made by the loop still paint into the two images
        // above.
        for (auto [image, picture] : {std::pair{&fromWhole, &whole}, std::pair{&fromPart, &part}}) {
            image->fill(Qt::white);
            QPainter p(image);
            // The same clip for both, so strokes of the whole recording that lie outside the band
            // are not painted.
            p.setClipRect(band);
            p.drawPicture(0, 0, *picture);
        }
        // Two blank bands would also compare equal, so the band must first be shown to contain
        // ink.
        EXPECT_GT(InkPixels(fromPart.copy(band)), 20);
        EXPECT_EQ(fromPart.copy(band), fromWhole.copy(band));
    }
}
