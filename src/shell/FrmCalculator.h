#pragma once
// The student's on-screen memory calculator: a small frameless window over
// the problem panel that works with the mouse or the keyboard and writes
// the number it shows into the answer control the student last worked in
// (an edit box, an equation editor, or the current amount cell of an
// accounting table). It learns that control from the focus tracker,
// ignoring its own.
//
// The panel makes it on first use as a child window of the panel's window
// (so it stays above it); closing it ("X") deletes it and forgets its
// memory. Every showing starts a fresh calculation but keeps the memory.
//
// Errors (a division by zero, the root of a negative number, a result too
// large for a double) show their message in the display and disable every
// button but "C"; only "C" or Esc leaves that state, so a message never
// reaches a target.

#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <map>

class QAbstractButton;
class QLabel;
class QLineEdit;
class QPushButton;
class TToolCaptionBar;

class TfrmCalculator : public QWidget
{
public:
    // Owner: the window it floats over (may be null for a free window).
    explicit TfrmCalculator(QWidget *Owner);
    ~TfrmCalculator() override;

    // The binary operators (also the tags of their buttons).
    enum TOp { opNone, opAdd, opSubtract, opMultiply, opDivide };
    // The unary operators and the memory buttons, by their tags.
    enum TUnary { unReciprocal, unPercent, unRoot };
    enum TMemory { mePlus, meStore, meRecall, meClear };
    // 0 typing, 1 an operator was just applied, 2 a unary or memory result
    // is shown.
    enum TEntryState { esTyping, esOperator, esResult };

    static const QString DivideByZeroText;
    static const QString NegativeRootText;
    static const QString InfinityText;
    static const QString NegativeInfinityText;

    // ---- the calculation ----
    double Accumulator = 0;
    double Entry = 0;
    double Memory = 0;
    int PendingOp = opNone;
    int EntryState = esOperator;
    bool MemorySet = false;
    bool ErrorState = false;

    void Reset();
    // x in general format with 14 significant digits.
    static QString FormatNumber(double X);
    void SetDisplay(double X);
    QString DisplayText() const;
    // The display as a number ("." at its end ignored); Ok false (and 0)
    // when it shows no number.
    double GetDisplayValue(bool *Ok = nullptr) const;

    // The buttons' actions.
    void DigitClick(const QString &Digit);
    void BackspaceClick();
    void ClearEntryClick();
    void SignClick();
    void BinaryOpClick(int Op);
    void UnaryOpClick(int Op);
    void MemoryClick(int Op);
    void ShowError(const QString &Message);

    // ---- the target ----
    // The control the send button writes into; null when none (or gone).
    QWidget *Target() const { return m_Target; }
    void SetTarget(QWidget *Control) { m_Target = Control; }
    // The focused control becomes the target unless it is the calculator's
    // own or something the calculator cannot write into; the caption
    // follows whether the calculator has the focus.
    void UpdateTarget();
    // Writes the display into the target: an edit box gets it as its text
    // with the cursor at the end, an equation editor is cleared and the
    // text typed into it, an accounting grid puts it into the editor of its
    // current amount cell (opening it). Nothing for no target, a read-only
    // or disabled one, another kind of cell, or a display that shows no
    // number.
    void SendToTarget();
    // Below the target (above it when there is no room), kept on the
    // target's screen; centred on the screen without a target. For an
    // accounting grid the target is its current cell.
    void PlaceNearTarget();
    // True while the focus is in the calculator.
    bool HasFocus() const;

    // ---- the window ----
    // A button by its caption ("7", "MC", "Backspace", ...); the send and
    // root buttons are "send" and "root".
    QPushButton *Button(const QString &Name) const;
    QLineEdit *Display() const { return m_Display; }
    QLabel *MemoryIndicator() const { return m_MemoryLabel; }
    TToolCaptionBar *CaptionBar() const { return m_Caption; }
    // How long a key's button is shown pressed.
    static constexpr int KeyPressMs = 50;
    // The button a key plays (null for a key the calculator ignores).
    QPushButton *ButtonForKey(int Key, Qt::KeyboardModifiers Modifiers) const;

protected:
    bool event(QEvent *Event) override;
    void showEvent(QShowEvent *Event) override;
    void keyPressEvent(QKeyEvent *Event) override;
    void mousePressEvent(QMouseEvent *Event) override;
    void paintEvent(QPaintEvent *Event) override;

private:
    void AddButton(const QString &Name, const QString &Caption, int X, int Y, int W, int FontPixels,
                   const std::function<void()> &Action);
    void SetButtonsEnabled(bool AllEnabled);
    void PlayKey(QPushButton *Button);
    void UpdateLook();
    double Compute(int Op, double AEntry, double AAccumulator) const;

    TToolCaptionBar *m_Caption = nullptr;
    QLineEdit *m_Display = nullptr;
    QLabel *m_MemoryLabel = nullptr;
    std::map<QString, QPushButton *> m_Buttons;
    QPointer<QWidget> m_Target;
    // A new number was entered after "=": the next operator starts a new
    // calculation with it instead of applying the old one.
    bool m_AfterEquals = false;
    bool m_Active = false;
    // The button a key shows pressed, released by the timer.
    QPointer<QPushButton> m_Pressed;
    QTimer m_Release;
};
