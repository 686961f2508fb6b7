#pragma once
// What the equation editor does, without a window: the caret and the
// selection, keys and typed characters turned into caret and character
// events, one command per construct, and the undo stack of whole-document
// snapshots. The editor widget (EqEditorWidget.h) owns one and forwards its
// key, mouse and paint events; tests drive it directly.
//
// The core owns the document and the snapshots. The caret row is a view of
// a row of the document; every operation that can change the tree puts it
// back on a row of the current tree before it returns.

#include "equation/EqDocument.h"

#include <QRect>
#include <Qt>

#include <functional>
#include <memory>
#include <vector>

// What the core asks of the window that shows it. Without a view (tests)
// nothing is painted and the editor counts as focused.
class IKVEqEditorView
{
public:
    virtual ~IKVEqEditorView() = default;
    virtual void EqRepaint() = 0;
    // Recomputes and shows (or hides) the caret.
    virtual void EqUpdateCaret() = 0;
    // The window follows the equation's size when it auto-sizes.
    virtual void EqAdjustSize() = 0;
    virtual bool EqFocused() const = 0;
    virtual void EqTakeFocus() = 0;
};

// One undo step: a copy of the whole document and the caret in it.
class TKVEqUndo
{
public:
    TKVEqUndo(TKVEqDocument &Document, TKVEqRow *CaretRow, int APosition, int AAnchor, bool ATyping);

    // Owned: the copy this step restores.
    std::unique_ptr<TKVEqDocument> Document;
    int Position = 0;
    int Anchor = 0;
    // The caret row as indices from the root down (empty: the root itself).
    QList<int> Path;
    // The row of the copy at the caret row's place.
    TKVEqRow *CaretRow = nullptr;
    // Taken for typed text characters: further typing merges into it.
    bool Typing = false;
};

class TKVEqEditorCore
{
public:
    TKVEqEditorCore();
    ~TKVEqEditorCore();
    TKVEqEditorCore(const TKVEqEditorCore &) = delete;
    TKVEqEditorCore &operator=(const TKVEqEditorCore &) = delete;

    TKVEqDocument *EqDocument() const { return m_document.get(); }
    TKVEqRow *CaretRow() const { return m_caretRow; }
    int Position() const { return m_position; }
    int Anchor() const { return m_anchor; }
    bool HasSelection() const { return m_position != m_anchor; }

    // Not owned; null in tests.
    IKVEqEditorView *View = nullptr;
    // Where the document's top-left corner lies in the window.
    int DocumentOffset = 0;
    bool ReadOnly = false;
    bool Enabled = true;
    // Fired after every edit, and after the undo stack changed.
    std::function<void()> OnChanged;
    std::function<void()> OnUndoChanged;

    // --- Commands: each pushes an undo step and inserts its construct,
    // with the selection (if any) as its content.
    void InsertSqrt();
    void InsertNthRoot();
    void InsertFraction();
    void InsertAbs();
    void InsertSuperscript();
    void InsertSubscript();
    void InsertSubSub();
    void InsertSupSub();
    void InsertOverbar();
    void InsertDoubleOverbar();
    void InsertHat();
    void InsertIntegral();
    void InsertSum();
    void InsertMixedNumber();
    void InsertPair();
    void InsertSymbol(int Row);
    void InsertOp(int Code);
    // No superscript directly inside an empty superscript (ScriptKind 1),
    // no subscript inside an empty subscript (2).
    bool CanInsertScript(int ScriptKind) const;

    // --- Keys. Key codes and modifiers are Qt's. Answers whether the key
    // did something (a caret key that cannot move did not).
    bool KeyDown(int Key, Qt::KeyboardModifiers Modifiers);
    bool CtrlShortcut(int Key);
    // A typed character, as if from the keyboard.
    void KeyPress(QChar C);
    void TypeChar(QChar C) { KeyPress(C); }
    void TypeText(const QString &S);
    // Delete (false) or Backspace (true), without the undo step.
    void DeleteKey(bool Backspace);

    // --- Mouse, in window coordinates.
    void MouseDown(int X, int Y);
    void MouseMove(int X, int Y);

    // --- Text and state.
    QString GetText() const { return m_document->GetText(); }
    // Raises the parser's exception; the undo stack stays as it is.
    void SetText(const QString &Text);
    void Clear();
    bool CanUndo() const { return !m_undo.empty(); }
    int UndoCount() const { return int(m_undo.size()); }
    void Undo();
    bool IsEmpty() const { return m_document->GetCount() == 0; }
    // The caret rectangle in window coordinates (with a selection, the
    // union of the caret rectangles at both ends).
    QRect GetCaretBounds();
    // The selection in window coordinates; empty without one.
    QRect GetSelectionBounds();

    void PushUndo();
    void PushTypingUndo();
    // Ends the merging of typed characters into the last step.
    void ClearTypingMerge();
    void CollapseSelection();

private:
    void InsertCommandNodes(TKVEqOwnedNodes Nodes, int Focus);
    // After a change: the caret row must be a row of the tree, positions
    // within it.
    void Settle();
    void Changed();
    void UndoChanged();
    void Repaint();
    void UpdateCaret();
    void AdjustSize();

    std::unique_ptr<TKVEqDocument> m_document;
    int m_position = 0;
    TKVEqRow *m_caretRow = nullptr;
    int m_anchor = 0;
    // The document's change count when the caret row was last found in it.
    quint64 m_verifiedAt = ~quint64(0);
    std::vector<std::unique_ptr<TKVEqUndo>> m_undo;
};
