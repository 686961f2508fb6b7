// Equation text from anywhere must never crash the player: every input is
// read, laid out with fixed glyph boxes, painted to a recorder (shown and
// being edited), copied and written back, and what was written is read
// again. An editor then walks the caret through it from end to end and
// back, edits it, and undoes every edit, which must give the text back.
//
// The first byte picks document settings; the rest is the text, one
// code page 1252 character per byte.

#include "equation/EqDocument.h"
#include "equation/EqEditorCore.h"
#include "equation/KVEqUtils.h"
#include "platform/paint/FakePaint.h"
#include "utils/Exceptions.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

// True when the text was read without error.
bool ReadAndLayOut(TKVEqDocument &Doc, const QString &Text)
{
    bool read = true;
    try {
        Doc.SetText(Text);
    } catch (const Exception &) {
        // A syntax error keeps what was read before it; that must lay out.
        read = false;
    }
    Doc.EnsureLayout();
    TKVEqRecordingCanvas canvas;
    Doc.Draw(canvas);
    // Unfilled fractions and mixed numbers take no room outside editing and
    // their boxes while editing: both ways must lay out and paint.
    Doc.Editable = !Doc.Editable;
    Doc.Invalidate();
    Doc.Draw(canvas);
    return read;
}

// Walks the caret with Key until it stops; a walk that never ends is a
// cycle in the caret's moves.
void Walk(TKVEqEditorCore &Editor, int Key, int Limit)
{
    for (int step = 0; Editor.KeyDown(Key, {}); ++step) {
        if (step > Limit)
            __builtin_trap();
        const QRect caret = Editor.GetCaretBounds();
        if (caret.width() < 0 || caret.height() < 0)
            __builtin_trap();
    }
}

void Edit(const QString &Text, const uint8_t *Data, size_t Size, TKVEqMeasurer &Measurer)
{
    TKVEqEditorCore editor;
    editor.EqDocument()->Measurer = &Measurer;
    try {
        editor.SetText(Text);
    } catch (const Exception &) {
    }
    const QString before = editor.GetText();
    const int limit = 16 * (int(Text.size()) + 8);
    Walk(editor, Qt::Key_Right, limit);
    Walk(editor, Qt::Key_Left, limit);
    Walk(editor, Qt::Key_Tab, limit);
    Walk(editor, Qt::Key_Backtab, limit);
    // A few edits chosen by the input's last bytes.
    static const int keys[] = {Qt::Key_Right, Qt::Key_Down, Qt::Key_Delete, Qt::Key_Backspace, Qt::Key_Up,
                               Qt::Key_End,   Qt::Key_Tab,  Qt::Key_Left};
    for (size_t i = Size > 9 ? Size - 8 : 1; i < Size; ++i) {
        const uint8_t b = Data[i];
        if (b & 0x80)
            editor.KeyDown(keys[b & 7], (b & 8) ? Qt::ShiftModifier : Qt::NoModifier);
        else if (b & 0x40)
            editor.KeyPress(QLatin1Char(char(0x20 + (b & 0x3f))));
        else if (b & 1)
            editor.InsertFraction();
        else
            editor.InsertPair();
    }
    while (editor.CanUndo())
        editor.Undo();
    if (editor.GetText() != before)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    if (Size == 0 || Size > 4096)
        return 0;
    static TKVEqFakeMeasurer measurer;
    const uint8_t flags = Data[0];
    QString text;
    text.reserve(int(Size) - 1);
    for (size_t i = 1; i < Size; ++i)
        text += Cp1252ToChar(Data[i]);

    auto setUp = [&](TKVEqDocument &Doc) {
        Doc.Measurer = &measurer;
        Doc.Authoring = flags & 1;
        Doc.SetInterpretFunctions(flags & 2);
        Doc.AllowDollarNumbers = flags & 4;
        Doc.AllowNegParens = flags & 8;
        Doc.SIComma = flags & 16;
        Doc.SICommaDecimal = flags & 32;
        Doc.SetColorTokens(flags & 64);
        Doc.CurrencyType = TKVEqCurrency((flags >> 6) & 3);
    };

    TKVEqDocument doc;
    setUp(doc);
    const bool read = ReadAndLayOut(doc, text);
    QStringList markup;
    doc.WriteMarkup(markup, 0);
    const QString written = doc.GetText();

    std::unique_ptr<TKVEqNode> copy = doc.Clone();
    copy->EnsureLayout();
    copy->GetText();

    // What the writer makes of a text it read must read back: an answer
    // that is saved must load again.
    TKVEqDocument again;
    setUp(again);
    if (!ReadAndLayOut(again, written) && read)
        __builtin_trap();
    again.GetText();

    Edit(text, Data, Size, measurer);
    return 0;
}
