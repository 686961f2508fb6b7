#pragma once
// The compiled numeric form of an expression tree: the tree's arithmetic
// flattened into a short list of steps on a stack of doubles, run in one
// loop instead of a walk with a virtual call per node.
//
// It is only a shortcut for trees that compute a plain real from number
// literals and bound symbols (expr/QVKExprVariable.h) with + - * / ^, unary
// minus, the real functions of one argument, abs, min and max. It keeps no
// value kinds, formats or errors of its own: a run that meets anything the
// tree would treat otherwise (a result that is not finite, a power of a
// base near or below zero, a function outside its real domain) gives up and
// the caller evaluates the tree, which then gives the value or the error.
// So a tree answers the same with or without its compiled form.
//
// A node compiles itself only after it has been evaluated as a root
// TQVKExpr::CompileAfter times (see TQVKExpr::RunCompiled), so a formula
// evaluated a few times (an answer check's trials) costs no more than
// before. The form copies the constants and keeps the places of the
// symbols' values: once any tree is changed through SetChild
// (TQVKExprEdited) or the symbol table changes its generation, the node
// drops it, walks, and compiles itself again as it did at first.

#include <cstdint>
#include <memory>
#include <vector>

class TQVKExpr;
class IQVKSymbolTable;

class TQVKExprProgram
{
public:
    // The compiled form of Root, or null when the tree holds anything the
    // form does not cover (or would need a deeper stack than it keeps).
    static std::unique_ptr<TQVKExprProgram> Compile(const TQVKExpr &Root);

    // Runs the steps. True with the value in X; false when the tree must be
    // evaluated instead (see above).
    bool Run(double &X) const;

    // Steps, as the tests count them.
    int StepCount() const { return int(m_Steps.size()); }

    enum TOp : std::uint8_t;
    struct TStep
    {
        TOp Op;
        std::int32_t N;       // function code, argument count or whole exponent
        double K;             // constant operand
        const double *P;      // a bound symbol's value
    };

    // The deepest stack a program may use; deeper trees are not compiled.
    static constexpr int MaxDepth = 32;

private:
    std::vector<TStep> m_Steps;
    const IQVKSymbolTable *m_Table = nullptr;
    std::uint64_t m_TableGeneration = 0;
    std::uint64_t m_Edits = 0;

    friend class TQVKExprCompiler;
    friend class TQVKExpr;
};

// Counts every change made to any tree through SetChild; compiled forms
// made before a change are dropped and made again.
std::uint64_t TQVKExprEdits();
void TQVKExprEdited();
