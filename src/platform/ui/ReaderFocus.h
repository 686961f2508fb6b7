#pragma once
// A screen reader says what has the keys when the focus reaches another
// accessible object, but says nothing when the object it already holds as
// focused changes its name or description: on the Linux accessibility bus
// such a change arrives without its new text and is dropped. A widget
// that stays focused while it comes to stand for something else (an
// editor moved to another cell, a graph whose point moved, a command
// whose text changed) is therefore shown to the reader as a new object:
// its accessible face is made anew and the focus is said on it, so that
// the reader reads its name, role and description again.

class QAbstractItemView;
class QListWidgetItem;
class QString;
class QWidget;

// Nothing while no reader listens, or while Widget does not have the keys.
void SayFocusAnew(QWidget *Widget);

// Drops Widget's accessible face, so that the next one asked for is made
// anew (by the factory that fits what the widget now is).
void RenewReaderFace(QWidget *Widget);

// A drop-down list that closes keeps its selection but no current entry:
// a reader takes a list's current entry as the one with the focus, hidden
// or not, and would hold on to an entry of a list that is gone.
void ForgetReaderCurrent(QAbstractItemView *List);

// Makes List a drop-down of Owner, the widget that keeps the keys while it
// is open: a window of its own on top of the page, never activated, never
// focused, and still Owner's child. A reader then meets its entries under
// Owner, inside the page; a list that were a window of the desktop would
// take the reader out of the page as it opened, and back in as it closed,
// with the whole page said again on the way.
void MakeDropDownOf(QWidget *List, QWidget *Owner);

// A list's entry that shows no text (the one that chooses nothing) is said
// as "blank": a reader would say nothing as the highlight reached it.
void NameBlankEntry(QListWidgetItem *Entry);
// Says Text alone as the name of Widget, which keeps the keys and was said
// whole as they came to it, and then its description: a graph's point
// after an arrow (an empty Text, the point being its description), not its
// question again. The widget is named Text until the keys leave it; its own
// name then comes back, to be said whole the next time it is reached.
// Nothing while no reader listens, or while Widget does not have the keys.
void SayFocusAnewAs(QWidget *Widget, const QString &Text);
