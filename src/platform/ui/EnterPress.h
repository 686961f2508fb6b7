#pragma once
// Enter on a push button that holds the keyboard presses that button, as
// Space does, instead of travelling on to the window (where it would check
// the answer or move on): a student who moved the keys onto a button wants
// that button.
//
// The button goes down while Enter is held and is clicked once when the key
// is let go, like Space. A held key's repeats press nothing more, and the
// window or dialog the click opens never sees the key that opened it. A
// release whose press went elsewhere (Enter that closed a popup and gave
// the keys back to the button) presses nothing.

#include <functional>

class QAbstractButton;

// Makes Enter (Return or the keypad's Enter, no other modifier) press
// Button. When Pressable is given and answers false, Enter is left to the
// button's own handling and to its window, as for a face that is not a
// button at the moment. The handling lives as long as the button.
void PressOnEnter(QAbstractButton *Button, std::function<bool()> Pressable = {});
