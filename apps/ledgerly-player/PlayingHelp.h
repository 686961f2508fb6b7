#pragma once
// The player's answer to the panel's help button ("?"): a short window of
// how to play a problem with the keyboard, closed by Escape (or Enter or
// Space on its Close button), after which the keys go back to where they
// were.

#include <QString>

class QDialog;
class QWidget;

// The keys a student plays with, as the window shows them: one line each,
// the keys, a tab, what they do.
QString PlayingHelpText();
// The window over Parent, not yet shown; the caller owns it.
QDialog *MakePlayingHelp(QWidget *Parent);
// Shows the window over Parent through the message presenter (kind "How to
// play") and returns when it is closed.
void ShowPlayingHelp(QWidget *Parent);
