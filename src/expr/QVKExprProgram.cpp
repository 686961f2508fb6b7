#include "expr/QVKExprProgram.h"

#include "expr/QVKExpr.h"
#include "expr/QVKExprFunction.h"
#include "expr/QVKExprVariable.h"
#include "expr/QVKValue.h"

#include <atomic>
#include <cmath>

namespace {

std::atomic<std::uint64_t> g_Edits{1};

// Below this a base counts as zero for the power operator (as in the tree).
constexpr double kPowerZero = 1e-9;

} // namespace

std::uint64_t TQVKExprEdits() { return g_Edits.load(std::memory_order_relaxed); }
void TQVKExprEdited() { g_Edits.fetch_add(1, std::memory_order_relaxed); }

enum TQVKExprProgram::TOp : std::uint8_t {
    opPushK,
    opPushV,
    // The top of the stack with a constant or a symbol: top = top op K/V,
    // the R forms K/V op top.
    opAddK, opSubK, opMulK, opDivK, opRSubK, opRDivK, opPowK,
    // top = top ^ N, and push V ^ N, for a whole N from 2 to 8.
    opPowI, opPushVPowI,
    opAddV, opSubV, opMulV, opDivV, opRSubV, opRDivV,
    // The two top entries: top = below op top.
    opAdd, opSub, opMul, opDiv, opPow,
    opNeg,
    opAbs,
    opFunc, // N: the function code of a real function of one argument
    opMin,  // N: the argument count
    opMax,
};

// Walks a tree and writes its steps, or fails when the tree holds anything
// the form does not cover.
class TQVKExprCompiler
{
public:
    explicit TQVKExprCompiler(TQVKExprProgram &P) : m_P(P) {}

    // Compiles a node whose value must be a real for the form to hold.
    bool Real(const TQVKExpr &Node);

    int MaxDepth = 0;

private:
    using TOp = TQVKExprProgram::TOp;

    // A leaf operand: a finite number literal or a bound symbol.
    struct TLeaf
    {
        bool IsConstant;
        double K;
        const double *P;
    };
    bool Leaf(const TQVKExpr &Node, TLeaf &Out) const;
    bool Number(const TQVKExpr &Node) { return Real(Node) || Literal(Node); }
    bool Literal(const TQVKExpr &Node);
    bool Binary(int Op, const TQVKExpr &Left, const TQVKExpr &Right);
    bool Function(const TQVKExprFunction &Node);
    void Emit(TOp Op, std::int32_t N = 0, double K = 0, const double *P = nullptr)
    {
        m_P.m_Steps.push_back({Op, N, K, P});
    }
    void Push(int Count = 1)
    {
        m_Depth += Count;
        MaxDepth = std::max(MaxDepth, m_Depth);
    }

    TQVKExprProgram &m_P;
    int m_Depth = 0;
};

bool TQVKExprCompiler::Leaf(const TQVKExpr &Node, TLeaf &Out) const
{
    if (const auto *lit = dynamic_cast<const TQVKExprLiteral *>(&Node)) {
        // Number literals are formatted numbers, the named constants reals:
        // arithmetic takes both as their number.
        const TQVKValue &v = lit->Value;
        if (!(v.IsReal() || v.IsData()) || !std::isfinite(v.RealOrDataNumber()))
            return false;
        Out = {true, v.RealOrDataNumber(), nullptr};
        return true;
    }
    if (const auto *sym = dynamic_cast<const TQVKExprSymbolicVar *>(&Node)) {
        const double *place = sym->KnownPlace();
        if (!place)
            return false;
        if (m_P.m_Table && m_P.m_Table != sym->SymbolTable)
            return false; // one table per form
        m_P.m_Table = sym->SymbolTable;
        m_P.m_TableGeneration = sym->SymbolTable->SymbolGeneration();
        Out = {false, 0, place};
        return true;
    }
    return false;
}

bool TQVKExprCompiler::Literal(const TQVKExpr &Node)
{
    TLeaf leaf;
    if (!Leaf(Node, leaf))
        return false;
    Push();
    if (leaf.IsConstant)
        Emit(TQVKExprProgram::opPushK, 0, leaf.K);
    else
        Emit(TQVKExprProgram::opPushV, 0, 0, leaf.P);
    return true;
}

bool TQVKExprCompiler::Real(const TQVKExpr &Node)
{
    if (const auto *bin = dynamic_cast<const TQVKExprBinary *>(&Node)) {
        // A long left spine (a pasted sum) compiles in a loop, not by
        // recursion: its steps are the bottom operand, then each link's
        // right operand and operator, bottom up.
        if (bin->Left && bin->Left->IsBinaryNode() && bin->Op <= boPower) {
            const std::vector<const TQVKExprBinary *> spine = LeftSpineOf(*bin);
            for (const TQVKExprBinary *link : spine)
                if (link->Op > boPower)
                    return false;
            const TQVKExprBinary &bottom = *spine.back();
            if (!Binary(bottom.Op, *bottom.Left, *bottom.Right))
                return false;
            for (auto it = spine.rbegin() + 1; it != spine.rend(); ++it) {
                const int depth = m_Depth;
                TLeaf leaf;
                const TQVKExprBinary &link = **it;
                if (!link.Right)
                    return false;
                if (Leaf(*link.Right, leaf) && link.Op != boPower) {
                    static const TOp onK[] = {TQVKExprProgram::opAddK, TQVKExprProgram::opSubK,
                                              TQVKExprProgram::opMulK, TQVKExprProgram::opDivK};
                    static const TOp onV[] = {TQVKExprProgram::opAddV, TQVKExprProgram::opSubV,
                                              TQVKExprProgram::opMulV, TQVKExprProgram::opDivV};
                    if (leaf.IsConstant)
                        Emit(onK[link.Op], 0, leaf.K);
                    else
                        Emit(onV[link.Op], 0, 0, leaf.P);
                    continue;
                }
                if (!Number(*link.Right))
                    return false;
                static const TOp onStack[] = {TQVKExprProgram::opAdd, TQVKExprProgram::opSub,
                                              TQVKExprProgram::opMul, TQVKExprProgram::opDiv,
                                              TQVKExprProgram::opPow};
                Emit(onStack[link.Op]);
                m_Depth = depth;
            }
            return true;
        }
        return bin->Left && bin->Right && Binary(bin->Op, *bin->Left, *bin->Right);
    }
    if (const auto *un = dynamic_cast<const TQVKExprUnary *>(&Node)) {
        if (un->Op != uoMinus || !un->Operand || !Number(*un->Operand))
            return false;
        Emit(TQVKExprProgram::opNeg);
        return true;
    }
    if (const auto *paren = dynamic_cast<const TQVKExprParen *>(&Node))
        return paren->Inner && Real(*paren->Inner);
    if (const auto *fn = dynamic_cast<const TQVKExprFunction *>(&Node))
        return Function(*fn);
    if (const auto *rel = dynamic_cast<const TQVKExprRelational *>(&Node))
        // An equation in equation mode is its left side less its right.
        return rel->EquationMode && rel->Op == roEQ && rel->Left && rel->Right
               && Binary(boSubtract, *rel->Left, *rel->Right);
    if (const auto *sym = dynamic_cast<const TQVKExprSymbolicVar *>(&Node))
        return sym->SymbolTable && Literal(Node);
    return false;
}

bool TQVKExprCompiler::Binary(int Op, const TQVKExpr &Left, const TQVKExpr &Right)
{
    if (Op > boPower)
        return false;
    const int depth = m_Depth;
    TLeaf right, left;
    const bool rightLeaf = Leaf(Right, right), leftLeaf = Leaf(Left, left);
    // Two leaves: a literal on its own is a formatted number, which the
    // arithmetic makes a real.
    if (rightLeaf) {
        if (Op == boPower) {
            // Whole exponents from 2 to 8 are most powers in formulas; the
            // power of a symbol is one step.
            const int whole = right.IsConstant && right.K >= 2 && right.K <= 8 && right.K == double(int(right.K))
                                  ? int(right.K)
                                  : 0;
            if (whole && leftLeaf && !left.IsConstant) {
                Push();
                Emit(TQVKExprProgram::opPushVPowI, whole, right.K, left.P);
                return true;
            }
            if (!Number(Left))
                return false;
            if (whole) {
                Emit(TQVKExprProgram::opPowI, whole, right.K);
                return true;
            }
            if (right.IsConstant) {
                Emit(TQVKExprProgram::opPowK, 0, right.K);
                return true;
            }
            if (!Literal(Right))
                return false;
            Emit(TQVKExprProgram::opPow);
            m_Depth = depth + 1;
            return true;
        }
        if (!Number(Left))
            return false;
        static const TOp onK[] = {TQVKExprProgram::opAddK, TQVKExprProgram::opSubK, TQVKExprProgram::opMulK,
                                  TQVKExprProgram::opDivK};
        static const TOp onV[] = {TQVKExprProgram::opAddV, TQVKExprProgram::opSubV, TQVKExprProgram::opMulV,
                                  TQVKExprProgram::opDivV};
        if (right.IsConstant)
            Emit(onK[Op], 0, right.K);
        else
            Emit(onV[Op], 0, 0, right.P);
        return true;
    }
    if (leftLeaf && Op != boPower) {
        // The right operand first, then the leaf on its left: + and * are
        // the same either way round in IEEE arithmetic, - and / turn round.
        if (!Real(Right))
            return false;
        static const TOp onK[] = {TQVKExprProgram::opAddK, TQVKExprProgram::opRSubK, TQVKExprProgram::opMulK,
                                  TQVKExprProgram::opRDivK};
        static const TOp onV[] = {TQVKExprProgram::opAddV, TQVKExprProgram::opRSubV, TQVKExprProgram::opMulV,
                                  TQVKExprProgram::opRDivV};
        if (left.IsConstant)
            Emit(onK[Op], 0, left.K);
        else
            Emit(onV[Op], 0, 0, left.P);
        return true;
    }
    if (!Number(Left) || !Number(Right))
        return false;
    static const TOp onStack[] = {TQVKExprProgram::opAdd, TQVKExprProgram::opSub, TQVKExprProgram::opMul,
                                  TQVKExprProgram::opDiv, TQVKExprProgram::opPow};
    Emit(onStack[Op]);
    m_Depth = depth + 1;
    return true;
}

bool TQVKExprCompiler::Function(const TQVKExprFunction &Node)
{
    const std::size_t count = Node.Args.size();
    if (Node.Code == fnMin || Node.Code == fnMax) {
        // A literal argument would be chosen as the formatted number it is;
        // only computed reals are chosen as reals.
        if (count == 0 || count > std::size_t(TQVKExprProgram::MaxDepth))
            return false;
        const int depth = m_Depth;
        for (const TQVKExprPtr &arg : Node.Args)
            if (!arg || !Real(*arg))
                return false;
        Emit(Node.Code == fnMin ? TQVKExprProgram::opMin : TQVKExprProgram::opMax, std::int32_t(count));
        m_Depth = depth + 1;
        return true;
    }
    if (count != 1 || !Node.Args[0] || !(Node.Code == fnAbs || IsComplexFunction(Node.Code)))
        return false;
    if (!Number(*Node.Args[0]))
        return false;
    if (Node.Code == fnAbs)
        Emit(TQVKExprProgram::opAbs);
    else
        Emit(TQVKExprProgram::opFunc, Node.Code);
    return true;
}

std::unique_ptr<TQVKExprProgram> TQVKExprProgram::Compile(const TQVKExpr &Root)
{
    auto program = std::make_unique<TQVKExprProgram>();
    program->m_Edits = TQVKExprEdits();
    TQVKExprCompiler compiler(*program);
    if (!compiler.Real(Root) || compiler.MaxDepth > MaxDepth)
        return nullptr;
    program->m_Steps.shrink_to_fit();
    return program;
}

namespace {

// X ^ N for a whole N from 2 to 8, as RealPower works it, in place; false
// where the tree decides (a base near or below zero, a result that is not
// finite).
[[gnu::always_inline]] inline bool WholePowerStep(double &X, int N)
{
    if (!(X > kPowerZero && X < 1e60)) [[unlikely]]
        return false;
    X = N == 2 ? X * X : WholePower(X, N);
    return std::isfinite(X);
}

} // namespace

bool TQVKExprProgram::Run(double &X) const
{
    // The top of the stack is kept in Top, the entries below it in Below
    // (Below[0] is never used: the first push saves the empty Top there), so
    // a chain of steps on one value never waits for a store and a load.
    double below[MaxDepth + 1];
    double *under = below;
    double top = 0;
    // A result that is not finite leaves the value (or the error) to the
    // tree; every step that can make one checks it.
#define QVK_FINITE(v)                                                                                                  \
    if (!std::isfinite(v)) [[unlikely]]                                                                                \
        return false;
    for (const TStep &s : m_Steps) {
        switch (s.Op) {
        case opPushK:
            *++under = top;
            top = s.K;
            break;
        case opPushV: {
            const double v = *s.P;
            QVK_FINITE(v)
            *++under = top;
            top = v;
            break;
        }
        case opAddK: top += s.K; QVK_FINITE(top) break;
        case opSubK: top -= s.K; QVK_FINITE(top) break;
        case opMulK: top *= s.K; QVK_FINITE(top) break;
        case opDivK: top /= s.K; QVK_FINITE(top) break;
        case opRSubK: top = s.K - top; QVK_FINITE(top) break;
        case opRDivK: top = s.K / top; QVK_FINITE(top) break;
        case opPowK:
            if (!(top > kPowerZero))
                return false;
            top = RealPower(top, s.K);
            QVK_FINITE(top)
            break;
        case opPowI:
            if (!WholePowerStep(top, s.N))
                return false;
            break;
        case opPushVPowI: {
            double v = *s.P;
            if (!WholePowerStep(v, s.N))
                return false;
            *++under = top;
            top = v;
            break;
        }
        case opAddV: { const double v = *s.P; QVK_FINITE(v) top += v; QVK_FINITE(top) break; }
        case opSubV: { const double v = *s.P; QVK_FINITE(v) top -= v; QVK_FINITE(top) break; }
        case opMulV: { const double v = *s.P; QVK_FINITE(v) top *= v; QVK_FINITE(top) break; }
        case opDivV: { const double v = *s.P; QVK_FINITE(v) top /= v; QVK_FINITE(top) break; }
        case opRSubV: { const double v = *s.P; QVK_FINITE(v) top = v - top; QVK_FINITE(top) break; }
        case opRDivV: { const double v = *s.P; QVK_FINITE(v) top = v / top; QVK_FINITE(top) break; }
        case opAdd: top = *under-- + top; QVK_FINITE(top) break;
        case opSub: top = *under-- - top; QVK_FINITE(top) break;
        case opMul: top = *under-- * top; QVK_FINITE(top) break;
        case opDiv: top = *under-- / top; QVK_FINITE(top) break;
        case opPow: {
            const double base = *under--;
            if (!(base > kPowerZero))
                return false;
            top = RealPower(base, top);
            QVK_FINITE(top)
            break;
        }
        case opNeg: top = -top; break;
        case opAbs: top = std::fabs(top); break;
        case opFunc: {
            double r;
            if (!RealFunction(s.N, top, r))
                return false;
            QVK_FINITE(r)
            top = r;
            break;
        }
        case opMin:
        case opMax: {
            // As the tree chooses: a later argument replaces the best so far
            // only when it is clearly below (above) it.
            const double *first = under - (s.N - 2);
            double best = *first;
            for (const double *p = first + 1; p <= under; ++p) {
                const int cmp = ValueCompareReals(*p, best);
                if (s.Op == opMin ? cmp < 0 : cmp > 0)
                    best = *p;
            }
            if (s.N > 1) {
                const int cmp = ValueCompareReals(top, best);
                if (s.Op == opMin ? cmp < 0 : cmp > 0)
                    best = top;
            }
            under -= s.N - 1;
            top = best;
            break;
        }
        }
    }
#undef QVK_FINITE
    X = top;
    return true;
}

// ---------------------------------------------------------------------------
// The node's side

void TQVKExpr::TProgramDeleter::operator()(TQVKExprProgram *P) const { delete P; }

bool TQVKExpr::RunProgram(double &X) const
{
    const TQVKExprProgram &p = *m_Program;
    if (p.m_Edits == g_Edits.load(std::memory_order_relaxed)
        && (!p.m_Table || p.m_Table->SymbolGeneration() == p.m_TableGeneration)) [[likely]]
        return p.Run(X);
    // A tree changed, or the symbols moved: the walk finds the symbols'
    // new places, and the root compiles itself again as it did at first.
    m_Program.reset();
    m_RootRuns = 0;
    return false;
}

bool TQVKExpr::CompileAndRun(double &X) const
{
    m_Program.reset(TQVKExprProgram::Compile(*this).release());
    if (!m_Program) {
        m_RootRuns = CompileAfter + 1;
        return false;
    }
    return m_Program->Run(X);
}
