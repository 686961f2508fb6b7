#pragma once
// Enter on a push button that holds the keyboard presses that button, as
// Space does, instead of travelling on to the window (where it would check
// the answer or move on): a student who moved the keys onto a button wants
// that button.
//
// The button is pressed once however long the key is held. A held key
// repeats as a release and a press with one time stamp, which the window
// system does not always mark as a repeat when the program is busy; so a
// press is told from a repeat by the mark or by that time stamp, and until
// the key really goes up its repeats reach nothing: neither the button nor
// the window or dialog its press opened, whose own Enter would answer it.

#include <functional>

class QAbstractButton;
class QWidget;

// Makes Enter (Return or the keypad's Enter, no other modifier) press
// Button. When Pressable is given and answers false, Enter is left to the
// button's own handling and to its window, as for a face that is not a
// button at the moment. The handling lives as long as the button.
void PressOnEnter(QAbstractButton *Button, std::function<bool()> Pressable = {});

// The same for a face that is no push button (a link, a label that acts as
// a command): Press acts and answers whether it did. When it did not (a
// command with nothing to do now), Enter goes on to the face's own handling
// and to its window, as if nothing held it.
void PressFaceOnEnter(QWidget *Face, std::function<bool()> Press);
