#pragma once
// The drop-down of a fill-in blank: a bevelled box that looks like a combo
// box, showing the chosen entry in an equation label, with an arrow button
// and a list window of its own that never takes the activation.
//
// Keys: F4 and Alt+Down open the list; with it closed, Up and Down take the
// previous or next entry at once; with it open, Up and Down move the
// selection one entry per press, Enter takes the selected entry and Escape
// closes it unchanged. Enter on the closed box asks for the check when every
// answer of the page is given, and otherwise moves to the next answer.

#include "answers/QVKFillIn.h"
#include "platform/richtext/RVHost.h"

#include <QListWidget>
#include <QWidget>

#include <functional>
#include <memory>

class TKVEqDocument;
class TQVKEqLabelField;
class TQVKFillIn;
class TQVKFillInControl;
class TfrmResponseHint;
class QPainter;

// The list window: the first entry is the blank one (no choice); the
// others carry the index of their choice (Qt::UserRole).
class TQVKFillInListBox : public QListWidget
{
public:
    explicit TQVKFillInListBox(TQVKFillInControl *AControl);
    TQVKFillInControl *Control;

protected:
    void mouseReleaseEvent(QMouseEvent *Event) override;
};

class TQVKFillInControl : public QWidget, public IRVHostedControl, public IQVKChoiceBox
{
public:
    explicit TQVKFillInControl(TQVKFillIn *AFillIn, QWidget *Parent = nullptr);
    ~TQVKFillInControl() override;

    TQVKFillIn *FillIn;      // not owned
    TQVKFillInListBox *List; // owned: a window of its own, and the control's child
    TQVKEqLabelField *Label;
    QWidget *ArrowButton;
    QString Placeholder = QStringLiteral(" ");
    int SelectedIndex = -1; // list entry shown; -1 the placeholder
    bool DroppedDown = false;
    bool ClosingGuard = false;
    int Margin = 0;
    int Alignment = 0; // 0 left, 1 right, 2 centre
    bool UseFormulas = false;
    bool InterpretFunctions = false;
    QColor Color = QColor(255, 255, 255);
    QColor FrameColor;
    std::function<void()> OnChange;
    static constexpr int BevelWidth = 1;
    static constexpr int BorderWidth = 2;

    // The list's entries: the blank one first, then the texts in list order
    // with the index of the choice each shows.
    void SetEntries(const QStringList &Texts, const QList<int> &ChoiceIndexes);
    int EntryCount() const;
    QString EntryText(int Entry) const;
    int EntryChoice(int Entry) const;

    // IQVKChoiceBox
    bool HasSelection() const override;
    int SelectedChoice() const override;
    void ShowText(const QString &Text) override;
    void ClearSelection() override;

    void SetText(const QString &Text);
    QString ShownText() const;
    void SetSelectedIndex(int I);
    void DropDown();
    void CloseUp(bool Accept);
    void SelectNext();
    void SelectPrevious();
    void SetMargin(int Value);
    void SetAlignment(int Value);
    void SetUseFormulas(bool Value);
    void SetInterpretFunctions(bool Value);
    // The size from the placeholder, the entries and the label.
    void AdjustControlSize();
    // An entry's content as the list measures and draws it: with formulas
    // the equation (or the label's error text when it does not parse),
    // else the text, " " for the blank entry.
    QSize EntrySize(int Entry);
    // Draws an entry's content with its top left at At.
    void PaintEntry(QPainter &Painter, int Entry, const QPoint &At, const QColor &Ink);
    // The document that measures and draws entries as equations; made on
    // first use with the label's font.
    TKVEqDocument *ItemDocument();
    // Where the list goes for a control at TopLeft (screen) on Screen:
    // under the control, above it at the bottom edge.
    QPoint ListPlacement(const QPoint &TopLeft, const QRect &Screen) const;

    bool GetBaselineDescent(int &Descent) const override;

protected:
    void paintEvent(QPaintEvent *Event) override;
    void keyPressEvent(QKeyEvent *Event) override;
    void mousePressEvent(QMouseEvent *Event) override;
    void wheelEvent(QWheelEvent *Event) override;
    void focusOutEvent(QFocusEvent *Event) override;
    void enterEvent(QEnterEvent *Event) override;
    void leaveEvent(QEvent *Event) override;
    void resizeEvent(QResizeEvent *Event) override;

private:
    std::unique_ptr<TKVEqDocument> m_ItemDocument;
    // Sets the item document to an entry's text; false when it does not parse.
    bool LoadEntry(int Entry);
    void Accept();
    void MoveListSelection(int Step);
    void UpdateAccessibleName();
    void FocusNextAnswerControl();
    bool Finished() const;
};

// The fill-in's row of the controls kinds table: the drop-down for the
// fill-in placed by its name, the input field's label for "output" and
// "response".
QObject *CreateFillInControl(TQVKFillIn &FillIn, QObject *View, const QString &Params, const QString &PropertyName);
void UpdateFillInControl(TQVKFillIn &FillIn, QObject *View, QObject *Control, int &Baseline);
// The fill-in's hover hint; ResponseHint makes it on first use.
TfrmResponseHint *ResponseHint(TQVKFillIn &FillIn);
TfrmResponseHint *ExistingResponseHint(const TQVKFillIn &FillIn);
