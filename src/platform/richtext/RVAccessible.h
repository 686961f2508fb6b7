#pragma once
// What a screen reader gets of a rich-text view: the document's text as a
// read-only text (QAccessibleTextInterface), paragraphs separated by line
// feeds, a hosted label by its text and any other control by its
// accessible name; a view that is being edited (an essay) as an editable
// multi-line text with its caret and selection, whose edits and caret moves
// the view tells a listening reader of. A view made to be written in that
// is locked is a read-only text box with the same text. A written text's
// characters have the extents they are drawn in, line by line as shown.
// Offsets are in characters.
// Installed once as a QAccessible factory by the first view made.

class QAccessibleInterface;
class QObject;
class QString;
class TRVView;

QAccessibleInterface *RVAccessibleFactory(const QString &ClassName, QObject *Object);
void InstallRVAccessibleFactory();

// Told by an editable view after each edit: Removed (the positions' text
// as LinearText gave it) was taken out at Pos and Inserted put in there,
// the caret and the selection's anchor having stood at CaretBefore and
// AnchorBefore. Sends the text change, then the caret's move and any change
// of the selection; nothing while no reader listens or the view is
// read-only.
void RVTellReaderEdit(TRVView *View, int Pos, const QString &Removed, const QString &Inserted, int CaretBefore,
                      int AnchorBefore);
// Told after the caret or the selection may have moved without an edit.
void RVTellReaderCaret(TRVView *View, int CaretBefore, int AnchorBefore);
