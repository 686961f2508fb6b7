#pragma once
// The clean-up of the math server's display text, which the problem
// document and the math image object both apply to server replies.

#include <QString>

// Replaces every "HoldForm[" ... "]" wrapper of math-server text by "(", its
// content (itself stripped) and ")"; the closing bracket is the one that
// brings the bracket depth back to zero. Text without a wrapper comes back
// unchanged. A wrapper whose bracket is never closed is dropped together
// with all the text after it.
// a+HoldForm[b]+c -> a+(b)+c; HoldForm[f[x]] -> (f[x]); a+HoldForm[x -> a+.
QString StripHoldForm(const QString &Text);
