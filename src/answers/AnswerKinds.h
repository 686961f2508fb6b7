#pragma once
// The answer objects' kinds: a new kind adds one row to the table in
// AnswerKinds.cpp.

// Installs the constructors of the table's rows, and lets right and wrong
// messages of answer objects open in the problem's popup message window.
void RegisterAnswerObjectKinds();
