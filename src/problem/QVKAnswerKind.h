#pragma once
// What the answer check of a step needs to know of an answer object beyond
// the named-object protocol: which kind of answer it is (for the final
// wrong-answer message and the instruction line), the input field's own
// matching wrong messages, the graph-drawing answer's sample flag and graph
// control, and the instruction lines that cursors, graph answers and
// accounting tables give. The answer, graph and cursor classes live in
// higher layers and implement this next to TQVKNamedObject; an object that
// does not is of no particular kind.

#include <QList>
#include <QString>

class TQVKNamedObject;
class QObject;
struct TQVKControlInfo;

enum class TQVKAnswerKind {
    Other,
    InputField,
    MultipleChoice,
    XYCursor,
    NumberLineCursor,
    GraphAnswer,
    Essay,
    AccountingTable
};

class IQVKAnswerKind
{
public:
    virtual ~IQVKAnswerKind() = default;
    virtual TQVKAnswerKind AnswerKind() const = 0;
    // An input field shows the first of its wrong messages whose condition
    // holds; true when it showed one, with the window's result.
    virtual bool ShowMatchingMsgWrong(TQVKControlInfo *Info, bool Modal, int &ModalResult)
    {
        (void)Info;
        (void)Modal;
        ModalResult = 0;
        return false;
    }
    // A graph-drawing answer whose correct answer is one sample of many.
    virtual bool IsSampleAnswer() { return false; }
    // An input field's answer rule (the number "=" in an expression compares
    // by); false for every other kind.
    virtual bool GetAnswerRule(int &Rule)
    {
        (void)Rule;
        return false;
    }
    // A graph-drawing answer's graph control while its graph is in drawing
    // mode; null otherwise.
    virtual QObject *EditingGraphControl() { return nullptr; }
    // The instruction line of a cursor, a graph-drawing answer or an
    // accounting table (Tables: every table of the step, when there are
    // several; empty for one).
    virtual void GetInstructionText(TQVKControlInfo *Info, const QList<TQVKNamedObject *> &Tables, bool TestMode,
                                    QString &Text)
    {
        (void)Info;
        (void)Tables;
        (void)TestMode;
        Text.clear();
    }
};

// The object's answer-kind interface, or null.
IQVKAnswerKind *AnswerKindInterface(TQVKNamedObject *Object);
// The kind of an object, Other when it does not say.
TQVKAnswerKind AnswerKindOf(TQVKNamedObject *Object);
