#pragma once
// Text as a screen reader asks for it: a piece by character, word,
// sentence or line at any offset, and the run of text attributes an offset
// belongs to.
//
// Qt's own answers go wrong on both at the end of a text: asked for the
// word or sentence at the text's length, its search for the next boundary
// never finds one and spins for ever, hanging the program; and a line
// edit's attribute run is reported as empty (start equal to end) at every
// offset, so a reader that joins the runs into the line it speaks ends the
// line one character short ("2000" said as "200"). Every editable or
// readable text the player shows answers through this instead.

#include <QAccessibleWidget>

#include <vector>

class QLineEdit;

// A reader counts a text's offsets in characters (code points), a QString in
// UTF-16 units, of which an emoji takes two: every offset, count, range and
// caret a reader is given or sends is in characters, converted where the
// text is at hand. Characters is how many characters start in the first
// Units units of Text; Units how many units the first Characters
// characters take (Text's size past its end).
int ReaderCharacters(const QString &Text, int Units);
int ReaderUnits(const QString &Text, int Characters);

// The pieces of a text without styled runs. An implementation gives the
// text (text(0, characterCount())) and the caret, in characters; offset -1
// stands for the text's end and -2 for the caret, as Qt's accessibility
// bridge sends them.
class TReaderPlainText : public QAccessibleTextInterface
{
public:
    QString textBeforeOffset(int Offset, QAccessible::TextBoundaryType Boundary, int *StartOffset,
                             int *EndOffset) const override;
    QString textAfterOffset(int Offset, QAccessible::TextBoundaryType Boundary, int *StartOffset,
                            int *EndOffset) const override;
    QString textAtOffset(int Offset, QAccessible::TextBoundaryType Boundary, int *StartOffset,
                         int *EndOffset) const override;
    // One run, with no attribute of its own, covers the whole text.
    QString attributes(int Offset, int *StartOffset, int *EndOffset) const override;

protected:
    // Where each line of Text (the whole text) after its first starts, in
    // UTF-16 units, in order. A line runs up to and with a line feed; a
    // text laid out in wrapped lines gives those, as a reader moving the
    // caret a line down expects to hear the line it lands on.
    virtual std::vector<int> LineStarts(const QString &Text) const;
};

// A line edit as a reader meets it: what Qt's own face offers (its text,
// caret, selection and editing, in characters), read through
// TReaderPlainText. A password's text is never given. Role is what the edit
// stands for.
class TLineEditReaderFace : public QAccessibleWidget, public TReaderPlainText, public QAccessibleEditableTextInterface
{
public:
    explicit TLineEditReaderFace(QLineEdit *Edit, QAccessible::Role Role = QAccessible::EditableText);

    void *interface_cast(QAccessible::InterfaceType Type) override;
    QString text(QAccessible::Text Kind) const override;
    void setText(QAccessible::Text Kind, const QString &Text) override;
    QAccessible::State state() const override;

    // QAccessibleTextInterface
    void selection(int SelectionIndex, int *StartOffset, int *EndOffset) const override;
    int selectionCount() const override;
    void addSelection(int StartOffset, int EndOffset) override;
    void removeSelection(int SelectionIndex) override;
    void setSelection(int SelectionIndex, int StartOffset, int EndOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int Position) override;
    QString text(int StartOffset, int EndOffset) const override;
    int characterCount() const override;
    QRect characterRect(int Offset) const override;
    int offsetAtPoint(const QPoint &Point) const override;
    void scrollToSubstring(int StartIndex, int EndIndex) override;

    // QAccessibleEditableTextInterface: refused while the edit is read-only.
    void deleteText(int StartOffset, int EndOffset) override;
    void insertText(int Offset, const QString &Text) override;
    void replaceText(int StartOffset, int EndOffset, const QString &Text) override;

protected:
    QLineEdit *LineEdit() const;
};

// Every line edit of the program (the player's and Qt's own dialogs') gets
// a TLineEditReaderFace, except the one inside a spin box, which its box
// reads. Call once the application exists (before that, nothing is done)
// and before the first line edit is asked for its face: Qt keeps the first
// face made for an object. Factories installed later are asked first, so a
// widget's own face still wins.
void InstallLineEditReaderFace();
