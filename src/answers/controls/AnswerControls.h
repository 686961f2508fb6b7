#pragma once
// The answer kinds' controls: a new kind that shows a control adds one row
// to the table in AnswerControls.cpp, beside its model's row in
// AnswerKinds.cpp.

// Installs the control makers of the answer kinds in the controls kinds
// table (answers/AnswerControlKinds.h), and the gate that keeps a handed-in
// copy's answer controls from taking input. The program calls it once at
// start, with RegisterAnswerObjectKinds; so does a test that places answer
// controls.
void RegisterAnswerControlKinds();
