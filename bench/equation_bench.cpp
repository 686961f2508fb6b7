// Equation layout cost: parsing, measuring and arranging, and painting with
// the Qt fonts, for rows of growing length, for a mix of constructs and for
// scripts nested ever deeper. The time per node should not grow with the
// size or the depth of the equation.
//
// Goal for BM_RowParseLayout: the 10,000-term row under 8 ms, and the cost
// of a term at 10,000 terms within 1.3x of that at 500, run in one process
// in the order the benchmarks are listed.
//
// Each iteration builds a tree and frees it. The nodes come from the
// equation's own pool, which keeps freed memory for the next tree; without it,
// once a tree outgrew glibc's trim threshold (between 500 and 5,000 terms of
// a row) the freed heap went back to the system and the next iteration
// faulted every page in again, which on a virtual machine cost more than the
// layout itself. What is left to the general heap (texts, child lists) can
// still be trimmed; to see the library's own cost alone, keep the heap:
//   GLIBC_TUNABLES=glibc.malloc.trim_threshold=268435456:glibc.malloc.mmap_threshold=268435456
// Instruction counts (valgrind --tool=callgrind) are free of this as well.

#include "equation/EqConstructs.h"
#include "equation/EqDocument.h"
#include "platform/paint/QtPaint.h"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

namespace {

// "x+x+...+x": Terms terms, 2 Terms - 1 nodes.
QString RowText(int Terms)
{
    QString text;
    for (int i = 0; i < Terms; ++i) {
        if (i > 0)
            text += QLatin1Char('+');
        text += QLatin1Char('x');
    }
    return text;
}

// Constructs of every family, repeated; about Nodes nodes in all.
QString MixedText(int Nodes)
{
    static const QString unit = QStringLiteral(
        "@DIV{a;2}+@RT{y;3}-x^{2}+@SUPSUB{z;1;2}+@PAREN{b-c}+@ABS{d}+@OVERBAR{e}+@MAT{{1;2};{3;4}}+@LDIV{12;3}=");
    int perUnit = 0;
    {
        TKVEqDocument doc;
        doc.SetText(unit);
        std::function<int(TKVEqNode *)> count = [&](TKVEqNode *n) {
            int c = 1;
            if (auto *l = dynamic_cast<TKVEqList *>(n))
                for (TKVEqNode *child : l->GetChildren())
                    c += count(child);
            return c;
        };
        perUnit = count(&doc) - 1;
    }
    QString text;
    for (int n = 0; n < Nodes; n += perUnit)
        text += unit;
    return text + QLatin1Char('0');
}

// "x^{x^{...x^{x}...}}", Depth scripts deep.
QString NestText(int Depth)
{
    QString text;
    for (int i = 0; i < Depth; ++i)
        text += QStringLiteral("x^{");
    text += QLatin1Char('x');
    text += QString(Depth, QLatin1Char('}'));
    return text;
}

// "@PAREN{@PAREN{...x...}}", Depth brackets deep: constructs that keep
// their parent's font all the way down.
QString BracketNestText(int Depth)
{
    return QStringLiteral("@PAREN{").repeated(Depth) + QLatin1Char('x') + QString(Depth, QLatin1Char('}'));
}

void ParseAndLayOut(benchmark::State &State, const QString &Text)
{
    for (auto _ : State) {
        TKVEqDocument doc;
        doc.Measurer = QtEqMeasurer();
        doc.SetText(Text);
        doc.EnsureLayout();
        benchmark::DoNotOptimize(doc.GetWidth());
    }
}

void Paint(benchmark::State &State, const QString &Text)
{
    TKVEqDocument doc;
    doc.Measurer = QtEqMeasurer();
    doc.SetText(Text);
    doc.EnsureLayout();
    QImage image(qMin(doc.GetWidth() + 2, 4000), qMin(doc.GetHeight() + 2, 4000), QImage::Format_ARGB32);
    image.fill(Qt::white);
    for (auto _ : State) {
        QPainter painter(&image);
        TKVEqQtCanvas canvas(&painter);
        doc.Draw(canvas);
    }
}

void Relayout(benchmark::State &State, const QString &Text)
{
    // A change at the deepest leaf: only its ancestors measure again.
    TKVEqDocument doc;
    doc.Measurer = QtEqMeasurer();
    doc.SetText(Text);
    doc.EnsureLayout();
    TKVEqNode *leaf = &doc;
    while (auto *list = dynamic_cast<TKVEqList *>(leaf)) {
        if (list->GetCount() == 0)
            break;
        leaf = list->LastChild();
    }
    for (auto _ : State) {
        leaf->InvalidateUp();
        doc.EnsureLayout();
    }
}

void BM_RowParseLayout(benchmark::State &State)
{
    ParseAndLayOut(State, RowText(int(State.range(0))));
    State.counters["nodes"] = double(2 * State.range(0) - 1);
}
void BM_RowPaint(benchmark::State &State)
{
    Paint(State, RowText(int(State.range(0))));
    State.counters["nodes"] = double(2 * State.range(0) - 1);
}
void BM_MixedParseLayout(benchmark::State &State)
{
    ParseAndLayOut(State, MixedText(int(State.range(0))));
}
void BM_MixedPaint(benchmark::State &State)
{
    Paint(State, MixedText(int(State.range(0))));
}
void BM_NestParseLayout(benchmark::State &State)
{
    ParseAndLayOut(State, NestText(int(State.range(0))));
}
void BM_NestPaint(benchmark::State &State)
{
    Paint(State, NestText(int(State.range(0))));
}
void BM_BracketNestParseLayout(benchmark::State &State)
{
    ParseAndLayOut(State, BracketNestText(int(State.range(0))));
}
void BM_NestRelayout(benchmark::State &State)
{
    Relayout(State, NestText(int(State.range(0))));
}

} // namespace

BENCHMARK(BM_RowParseLayout)->Arg(5)->Arg(50)->Arg(500)->Arg(5000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RowPaint)->Arg(5)->Arg(50)->Arg(500)->Arg(5000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MixedParseLayout)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MixedPaint)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NestParseLayout)->Arg(10)->Arg(100)->Arg(255)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NestPaint)->Arg(10)->Arg(100)->Arg(255)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BracketNestParseLayout)->Arg(10)->Arg(100)->Arg(255)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NestRelayout)->Arg(10)->Arg(100)->Arg(255)->Unit(benchmark::kMicrosecond);
