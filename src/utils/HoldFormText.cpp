#include "utils/HoldFormText.h"

#include <vector>

namespace {

const QString Wrapper = QStringLiteral("HoldForm[");

// Strips a region whose brackets all close inside it (the content of a
// matched wrapper): every bracket is paired on a stack, and a wrapper's
// closing bracket becomes ")". Done without recursion so that deeply nested
// server text cannot exhaust the stack.
void StripBalanced(const QString &Text, qsizetype From, qsizetype To, QString &Out)
{
    std::vector<bool> IsWrapper;
    qsizetype I = From;
    while (I < To) {
        if (Text.at(I) == u'H' && QStringView(Text).sliced(I, To - I).startsWith(Wrapper)) {
            IsWrapper.push_back(true);
            Out += u'(';
            I += Wrapper.size();
            continue;
        }
        const QChar C = Text.at(I);
        if (C == u'[') {
            IsWrapper.push_back(false);
        } else if (C == u']' && !IsWrapper.empty()) {
            const bool Closing = IsWrapper.back();
            IsWrapper.pop_back();
            if (Closing) {
                Out += u')';
                ++I;
                continue;
            }
        }
        Out += C;
        ++I;
    }
}

} // namespace

QString StripHoldForm(const QString &Text)
{
    QString Out;
    Out.reserve(Text.size());
    qsizetype I = 0;
    for (;;) {
        const qsizetype At = Text.indexOf(Wrapper, I);
        if (At < 0) {
            Out += QStringView(Text).sliced(I);
            return Out;
        }
        Out += QStringView(Text).sliced(I, At - I);
        const qsizetype Start = At + Wrapper.size();
        // The matching bracket: depth starts at 1, "[" opens, and the first
        // "]" met at depth 1 closes the wrapper.
        qsizetype Depth = 1;
        qsizetype Close = -1;
        for (qsizetype K = Start; K < Text.size(); ++K) {
            const QChar C = Text.at(K);
            if (C == u'[') {
                ++Depth;
            } else if (C == u']') {
                if (Depth == 1) {
                    Close = K;
                    break;
                }
                --Depth;
            }
        }
        // A wrapper that never closes is cut off with everything after it.
        if (Close < 0)
            return Out;
        Out += u'(';
        StripBalanced(Text, Start, Close, Out);
        Out += u')';
        I = Close + 1;
    }
}
