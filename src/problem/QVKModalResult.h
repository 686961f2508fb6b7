#pragma once
// The results the problem's feedback windows end with (the popup message,
// the correct-answer popup, the hint confirmation). They travel as plain
// ints through the popup hooks and QDialog::done, so they are an unscoped
// enumeration; the problem reads them, the page's windows set them.

enum TQVKModalResult : int {
    // The window was only shown, not run modally (or no window could be
    // shown): the caller does not wait for the student.
    qvkModalNone = 0,
    // OK: the correct-answer popup, the hint confirmation's OK.
    qvkModalOK = 1,
    // Closed without OK: Done of the popup message, Cancel of the hint
    // confirmation, Escape or the close box of either.
    qvkModalClosed = 2,
    // Need Help on a modal popup message started a detour: the step is held
    // so the student comes back to it, neither finished nor advanced.
    qvkModalDetour = 123
};
