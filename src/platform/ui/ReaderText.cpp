/*
 * Gives screen readers the text of a widget piece by piece (character, word, sentence, line,
 * paragraph) and presents a QLineEdit to them as editable text. Readers count a surrogate pair as
 * one character while QString counts two units, so offsets are converted as they come in, all
 * searching is done in units, and results are converted back on the way out. The line edit's face
 * keeps no text of its own but asks the widget at each call. It comes into use through a factory
 * that must be installed after the application object exists.
 */
#include "platform/ui/ReaderText.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLineEdit>
#include <QTextBoundaryFinder>
#include <QValidator>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// A range of text in UTF-16 units, with End just past the last unit. The default, -1 for both,
// means that there is no such piece, which differs from an empty piece such as {0, 0}.
struct TPiece
{
    int Start = -1;
    int End = -1;
};

// The piece of Text between two boundaries of Type that holds Offset
// (0 .. the text's size). A boundary counts when any does (AnyBoundary) or
// when an item (a word, a sentence) starts or ends there, as Qt's caret
// moves count them. At the text's end, where no piece starts, it is the
// last piece. Each search only ever moves one way, and both end at the
// text's edges, so every call returns.
TPiece PieceAround(const QString &Text, int Offset, QTextBoundaryFinder::BoundaryType Type, bool AnyBoundary)
{
    const int size = int(Text.size());
    QTextBoundaryFinder finder(Type, Text);
    auto counts = [&finder, AnyBoundary] {
        return AnyBoundary ||
               (finder.boundaryReasons() & (QTextBoundaryFinder::StartOfItem | QTextBoundaryFinder::EndOfItem));
    };
    finder.setPosition(Offset);
    int start = Offset;
    // An offset that already stands on a counting boundary is itself the start. Otherwise the
    // search goes back: in "one two", offset 5 goes back to 4, while offset 3, where "one" ends,
    // stays and yields the space between the words.
    if (Offset == size || !finder.isAtBoundary() || !counts()) {
        int at = 0;
        while ((at = finder.toPreviousBoundary()) > 0 && !counts()) {
        }
        start = std::max(at, 0);
    }
    // The end is searched from the start found, not from Offset. For "one two" and a start of 4
    // the next boundary is 7, the text's size, which gives {4, 7}. A finder with no boundary left
    // answers -1, which is read as the text's end.
    finder.setPosition(start);
    int end = 0;
    while ((end = finder.toNextBoundary()) > 0 && end < size && !counts()) {
    }
    return {start, end < 0 ? size : end};
}

// The piece of Text at Offset, a valid offset of a text that is not empty;
// a line is one of Lines (where each after the first starts).
TPiece PieceAt(const QString &Text, int Offset, QAccessible::TextBoundaryType Boundary, const std::vector<int> &Lines)
{
    const int size = int(Text.size());
    switch (Boundary) {
    case QAccessible::CharBoundary:
        // After the last character there is none.
        return Offset == size ? TPiece{size, size} : PieceAround(Text, Offset, QTextBoundaryFinder::Grapheme, true);
    case QAccessible::WordBoundary:
        return PieceAround(Text, Offset, QTextBoundaryFinder::Word, false);
    case QAccessible::SentenceBoundary:
        return PieceAround(Text, Offset, QTextBoundaryFinder::Sentence, false);
    case QAccessible::LineBoundary: {
        // Finds the first line start beyond Offset; the entry before it starts the line that holds
        // Offset. For "ab\ncd" Lines is {3}: offset 1 gives {0, 3}, line feed included, and offset
        // 3 gives {3, 5}.
        const auto next = std::upper_bound(Lines.begin(), Lines.end(), Offset);
        const int start = next == Lines.begin() ? 0 : *(next - 1);
        return {start, next == Lines.end() ? size : std::min(*next, size)};
    }
    case QAccessible::ParagraphBoundary: {
        // A paragraph runs from after one line feed up to and with the next.
        const int start = Offset > 0 ? int(Text.lastIndexOf(QLatin1Char('\n'), Offset - 1)) + 1 : 0;
        // A line feed belongs to the paragraph it ends: in "ab\ncd", offset 2 gives {0, 3}. The
        // search for the start begins one unit before Offset for this reason, and is skipped at 0,
        // where lastIndexOf would take -1 as the last character.
        const int feed = Offset < size ? int(Text.indexOf(QLatin1Char('\n'), Offset)) : -1;
        return {start, feed < 0 ? size : feed + 1};
    }
    case QAccessible::NoBoundary:
        break;
    }
    return {0, size};
}

// The piece (found in units) with its edges in characters.
QString Give(const QString &Text, TPiece Piece, int *StartOffset, int *EndOffset)
{
    *StartOffset = Piece.Start < 0 ? -1 : ReaderCharacters(Text, Piece.Start);
    *EndOffset = Piece.End < 0 ? -1 : ReaderCharacters(Text, Piece.End);
    // A missing piece gives a null string and -1 for both offsets.
    return Piece.Start < 0 ? QString() : Text.mid(Piece.Start, Piece.End - Piece.Start);
}

// Offset as the bridge sends it (in characters, -1 the end, -2 the caret)
// in units of Text, or -1 when it lies outside Text.
int RealOffset(const QAccessibleTextInterface &Face, const QString &Text, int Offset)
{
    if (Offset == -1)
        return int(Text.size());
    // The caret comes back in characters, so it passes the same range check as an offset the
    // reader sent.
    if (Offset == -2)
        Offset = Face.cursorPosition();
    // Checked in characters before the conversion, since ReaderUnits stops at the text's end and
    // would hide an offset that is too large. The end itself is valid.
    if (Offset < 0 || Offset > ReaderCharacters(Text, int(Text.size())))
        return -1;
    return ReaderUnits(Text, Offset);
}

// Start and End (characters, End -1 for the text's end) as units of Text,
// kept within it.
std::pair<int, int> UnitRange(const QString &Text, int Start, int End)
{
    const int size = int(Text.size());
    const int end = End < 0 ? size : ReaderUnits(Text, End);
    // A start beyond the end is pulled back to it, so the length is never negative: 5 to 2 in
    // "abcdef" becomes the empty range {2, 2}.
    return {std::min(ReaderUnits(Text, std::max(Start, 0)), end), end};
}

} // namespace

// Counts the characters in the first Units units of Text, a surrogate pair as one and a lone
// surrogate as one too. For "a", a pair and "b" (4 units), 3 units are 2 characters. A count that
// ends inside a pair includes the whole pair.
int ReaderCharacters(const QString &Text, int Units)
{
    const int stop = std::clamp(Units, 0, int(Text.size()));
    int characters = 0;
    for (int i = 0; i < stop; ++i, ++characters)
        if (Text.at(i).isHighSurrogate() && i + 1 < Text.size() && Text.at(i + 1).isLowSurrogate())
            ++i;
    return characters;
}

// The reverse of ReaderCharacters: in "a", a pair and "b", 2 characters are 3 units. A negative
// count gives 0 and one too large gives the text's size, so the result can be used as a position
// in Text without another check.
int ReaderUnits(const QString &Text, int Characters)
{
    const int size = int(Text.size());
    int i = 0;
    for (int n = 0; n < Characters && i < size; ++n, ++i)
        if (Text.at(i).isHighSurrogate() && i + 1 < size && Text.at(i + 1).isLowSurrogate())
            ++i;
    return i;
}

// ---------------------------------------------------------------------------
// TReaderPlainText

QString TReaderPlainText::textAtOffset(int Offset, QAccessible::TextBoundaryType Boundary, int *StartOffset,
                                       int *EndOffset) const
{
    const QString all = text(0, characterCount());
    const int at = RealOffset(*this, all, Offset);
    if (at < 0)
        return Give(all, {}, StartOffset, EndOffset);
    // PieceAt needs a text that is not empty, so an empty one is answered here with an empty piece
    // at 0.
    if (all.isEmpty())
        return Give(all, {0, 0}, StartOffset, EndOffset);
    return Give(all, PieceAt(all, at, Boundary, LineStarts(all)), StartOffset, EndOffset);
}

QString TReaderPlainText::textBeforeOffset(int Offset, QAccessible::TextBoundaryType Boundary, int *StartOffset,
                                           int *EndOffset) const
{
    const QString all = text(0, characterCount());
    const int at = RealOffset(*this, all, Offset);
    if (at < 0)
        return Give(all, {}, StartOffset, EndOffset);
    const std::vector<int> lines = LineStarts(all);
    const TPiece here = all.isEmpty() ? TPiece{0, 0} : PieceAt(all, at, Boundary, lines);
    if (Boundary == QAccessible::NoBoundary || here.Start <= 0)
        return Give(all, {0, 0}, StartOffset, EndOffset);
    // The unit just before this piece lies in the previous one, so looking that up gives the whole
    // neighbour. In "one two", offset 5 is in {4, 7}, and the lookup at 3 gives the space {3, 4}.
    // When the piece starts at 0 nothing stands before it, and the answer is empty at 0.
    return Give(all, PieceAt(all, here.Start - 1, Boundary, lines), StartOffset, EndOffset);
}

QString TReaderPlainText::textAfterOffset(int Offset, QAccessible::TextBoundaryType Boundary, int *StartOffset,
                                          int *EndOffset) const
{
    const QString all = text(0, characterCount());
    const int at = RealOffset(*this, all, Offset);
    if (at < 0)
        return Give(all, {}, StartOffset, EndOffset);
    const int size = int(all.size());
    const std::vector<int> lines = LineStarts(all);
    const TPiece here = all.isEmpty() ? TPiece{0, 0} : PieceAt(all, at, Boundary, lines);
    if (Boundary == QAccessible::NoBoundary || here.End >= size)
        return Give(all, {size, size}, StartOffset, EndOffset);
    // A piece's end is where the next one starts: in "one two", offset 0 is in {0, 3}, and the
    // lookup at 3 gives the space {3, 4}. A piece that reaches the text's end has no successor and
    // is answered above with an empty one there.
    return Give(all, PieceAt(all, here.End, Boundary, lines), StartOffset, EndOffset);
}

// The starts of all lines but the first, in ascending order as the binary search in PieceAt needs
// them. "ab\ncd" gives {3}; a line feed at the very end adds the text's size, the start of an
// empty last line.
std::vector<int> TReaderPlainText::LineStarts(const QString &Text) const
{
    std::vector<int> starts;
    for (qsizetype feed = Text.indexOf(QLatin1Char('\n')); feed >= 0; feed = Text.indexOf(QLatin1Char('\n'), feed + 1))
        starts.push_back(int(feed + 1));
    return starts;
}

// The text carries no attributes, so one empty run covers all of it. An offset outside the text is
// told by -1 for both edges.
QString TReaderPlainText::attributes(int Offset, int *StartOffset, int *EndOffset) const
{
    const int size = characterCount();
    const bool inside = Offset == -1 || Offset == -2 || (Offset >= 0 && Offset <= size);
    *StartOffset = inside ? 0 : -1;
    *EndOffset = inside ? size : -1;
    return QString();
}

// ---------------------------------------------------------------------------
// TLineEditReaderFace

TLineEditReaderFace::TLineEditReaderFace(QLineEdit *Edit, QAccessible::Role Role) : QAccessibleWidget(Edit, Role) {}

// The cast holds because the constructor takes nothing but a QLineEdit.
QLineEdit *TLineEditReaderFace::LineEdit() const { return static_cast<QLineEdit *>(widget()); }

// The caller uses the returned pointer as the interface it asked for. Each interface is a base at
// its own address within the object, so the cast must come before the conversion to void *.
void *TLineEditReaderFace::interface_cast(QAccessible::InterfaceType Type)
{
    if (Type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface *>(this);
    if (Type == QAccessible::EditableTextInterface)
        return static_cast<QAccessibleEditableTextInterface *>(this);
    return QAccessibleWidget::interface_cast(Type);
}

QString TLineEditReaderFace::text(QAccessible::Text Kind) const
{
    QString said;
    if (Kind == QAccessible::Value) {
        if (LineEdit()->echoMode() == QLineEdit::Normal)
            said = LineEdit()->text();
        else if (LineEdit()->echoMode() != QLineEdit::NoEcho)
            said = QString(characterCount(), QLatin1Char('*'));
    }
    if (said.isEmpty())
        said = QAccessibleWidget::text(Kind);
    if (said.isEmpty() && Kind == QAccessible::Description)
        said = LineEdit()->placeholderText();
    return said;
}

void TLineEditReaderFace::setText(QAccessible::Text Kind, const QString &Text)
{
    if (Kind != QAccessible::Value) {
        QAccessibleWidget::setText(Kind, Text);
        return;
    }
    // QLineEdit's own setText ignores the read-only state, so it is checked here.
    if (LineEdit()->isReadOnly())
        return;
    QString value = Text;
    int pos = 0;
    // A validator may alter the text it is given, so it works on a copy, and that copy is what
    // gets set. Text that is only Intermediate is refused as well.
    if (const QValidator *validator = LineEdit()->validator();
        validator && validator->validate(value, pos) != QValidator::Acceptable)
        return;
    LineEdit()->setText(value);
}

QAccessible::State TLineEditReaderFace::state() const
{
    QAccessible::State s = QAccessibleWidget::state();
    s.editable = true;
    s.readOnly = LineEdit()->isReadOnly();
    s.passwordEdit = LineEdit()->echoMode() != QLineEdit::Normal;
    s.selectableText = true;
    return s;
}

void TLineEditReaderFace::selection(int SelectionIndex, int *StartOffset, int *EndOffset) const
{
    *StartOffset = *EndOffset = 0;
    // A line edit has one selection at most, so index 0 is the only valid one; anything else is
    // answered with an empty range at 0.
    if (SelectionIndex != 0 || !LineEdit()->hasSelectedText())
        return;
    const QString all = LineEdit()->text();
    *StartOffset = ReaderCharacters(all, LineEdit()->selectionStart());
    *EndOffset = ReaderCharacters(all, LineEdit()->selectionEnd());
}

int TLineEditReaderFace::selectionCount() const { return LineEdit()->hasSelectedText() ? 1 : 0; }

// With room for one selection only, adding one replaces the one that was there.
void TLineEditReaderFace::addSelection(int StartOffset, int EndOffset) { setSelection(0, StartOffset, EndOffset); }

void TLineEditReaderFace::removeSelection(int SelectionIndex)
{
    if (SelectionIndex == 0)
        LineEdit()->deselect();
}

void TLineEditReaderFace::setSelection(int SelectionIndex, int StartOffset, int EndOffset)
{
    if (SelectionIndex != 0)
        return;
    const auto [start, end] = UnitRange(LineEdit()->text(), StartOffset, EndOffset);
    // QLineEdit takes a start and a length, not two ends.
    LineEdit()->setSelection(start, end - start);
}

int TLineEditReaderFace::cursorPosition() const
{
    return ReaderCharacters(LineEdit()->text(), LineEdit()->cursorPosition());
}

void TLineEditReaderFace::setCursorPosition(int Position)
{
    // ReaderUnits keeps the position within the text, so a negative one goes to the start and one
    // too large to the end.
    LineEdit()->setCursorPosition(ReaderUnits(LineEdit()->text(), Position));
}

QString TLineEditReaderFace::text(int StartOffset, int EndOffset) const
{
    // Any other echo mode hides what was typed, so no part of it is given out.
    if (LineEdit()->echoMode() != QLineEdit::Normal)
        return QString();
    const QString all = LineEdit()->text();
    const auto [start, end] = UnitRange(all, StartOffset, EndOffset);
    return all.mid(start, end - start);
}

int TLineEditReaderFace::characterCount() const
{
    const QString all = LineEdit()->text();
    return ReaderCharacters(all, int(all.size()));
}

QRect TLineEditReaderFace::characterRect(int Offset) const
{
    // The caret's box places the shown text (its scroll and alignment);
    // a character stands as far from it as the text before each.
    const QString shown = LineEdit()->displayText();
    if (Offset < 0 || Offset >= ReaderCharacters(shown, int(shown.size())))
        return QRect();
    const int at = ReaderUnits(shown, Offset);
    // The units this character takes up: 2 for a surrogate pair, otherwise 1.
    const int width = ReaderUnits(shown, Offset + 1) - at;
    const QFontMetrics metrics(LineEdit()->font());
    const QRect caret = LineEdit()->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    // The left edge of the whole text, which lies outside the widget when the text is scrolled.
    // With the caret at x 50 and 30 pixels of text before it, the text starts at 20, and a
    // character with 12 pixels before it stands at 32.
    const int origin = caret.x() - metrics.horizontalAdvance(shown.left(LineEdit()->cursorPosition()));
    const QRect box(origin + metrics.horizontalAdvance(shown.left(at)), caret.y(),
                    metrics.horizontalAdvance(shown.mid(at, width)), caret.height());
    // Accessibility rectangles are in screen coordinates, while the caret's box is in the
    // widget's.
    return box.translated(LineEdit()->mapToGlobal(QPoint(0, 0)));
}

int TLineEditReaderFace::offsetAtPoint(const QPoint &Point) const
{
    const QPoint local = LineEdit()->mapFromGlobal(Point);
    return LineEdit()->rect().contains(local) ? ReaderCharacters(LineEdit()->text(), LineEdit()->cursorPositionAt(local))
                                              : -1;
}

void TLineEditReaderFace::scrollToSubstring(int StartIndex, int EndIndex)
{
    // The start comes last, so the caret rests there.
    setCursorPosition(EndIndex);
    setCursorPosition(StartIndex);
}

void TLineEditReaderFace::deleteText(int StartOffset, int EndOffset)
{
    replaceText(StartOffset, EndOffset, QString());
}

// Offset 2 in "abcd" makes the empty range 2 to 2, so nothing is taken out and "X" gives "abXcd".
void TLineEditReaderFace::insertText(int Offset, const QString &Text) { replaceText(Offset, Offset, Text); }

void TLineEditReaderFace::replaceText(int StartOffset, int EndOffset, const QString &Text)
{
    if (LineEdit()->isReadOnly())
        return;
    QString all = LineEdit()->text();
    const auto [start, end] = UnitRange(all, StartOffset, EndOffset);
    // Replacing 1 to 3 of "abcd" by "X" gives "aXd". The whole text is set anew, which also drops
    // the selection and the undo history and puts the caret at the end.
    LineEdit()->setText(all.replace(start, end - start, Text));
}

// ---------------------------------------------------------------------------

namespace {

// Makes the face for a QLineEdit or a class derived from it. Null for other objects, and for the
// edit inside a spin box, lets the search go on to the factories installed earlier.
QAccessibleInterface *LineEditReaderFactory(const QString &, QObject *Object)
{
    auto *edit = qobject_cast<QLineEdit *>(Object);
    if (!edit || edit->objectName() == QLatin1String("qt_spinbox_lineedit"))
        return nullptr;
    return new TLineEditReaderFace(edit);
}

} // namespace

void InstallLineEditReaderFace()
{
    // The application installs the factory of Qt's own faces as it starts,
    // and the factory installed last is asked first: ours goes in once the
    // application exists, after Qt's.
    static bool installed = false;
    // A call that comes before the QApplication exists leaves the flag unset, so a later one can
    // still install the factory. Once that is done, further calls do nothing.
    if (installed || !qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    QAccessible::installFactory(LineEditReaderFactory);
    installed = true;
}
