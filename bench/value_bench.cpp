// Speed of the value model on the operations every evaluation repeats: add,
// multiply and compare, on plain numbers (which must not allocate) and on
// formatted numbers (literals and variable values, which carry their text),
// plus element-wise array arithmetic and number-to-text conversion.

#include "expr/FloatControl.h"
#include "expr/QVKData.h"
#include "expr/QVKValue.h"
#include "utils/FloatText.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// The values run from -16.25 to 62.5 in steps of 1.25, passing through exactly 0 at i = 14. All
// are multiples of 0.25, so a double holds each without rounding.
std::vector<TQVKValue> PlainReals()
{
    std::vector<TQVKValue> v;
    for (int i = 1; i <= 64; ++i)
        v.push_back(TQVKValue::FromReal(i * 1.25 - 17.5));
    return v;
}

// From -863 to 1468 without hitting zero. The largest neighbouring product, 1431 * 1468 = 2100708,
// still fits in 32 bits.
std::vector<TQVKValue> PlainIntegers()
{
    std::vector<TQVKValue> v;
    for (int i = 1; i <= 64; ++i)
        v.push_back(TQVKValue::FromInteger(i * 37 - 900));
    return v;
}

// The same 64 numbers as PlainReals, each paired with its text, so a gap between the two sets of
// timings comes from the representation and not from the values.
std::vector<TQVKValue> FormattedNumbers()
{
    std::vector<TQVKValue> v;
    for (int i = 1; i <= 64; ++i) {
        const double n = i * 1.25 - 17.5;
        v.push_back(TQVKValue::FromData(n, FloatToStr(n)));
    }
    return v;
}

// Folds Op over neighbouring pairs of the operands.
void RunBinary(benchmark::State &state, const std::vector<TQVKValue> &operands, int Op)
{
    for (auto _ : state) {
        // Each result is dropped instead of feeding the next operation, so magnitudes stay bounded
        // however many iterations run. Testing i + 1 keeps the last pair in range: 64 operands
        // give 63 operations.
        for (std::size_t i = 0; i + 1 < operands.size(); ++i) {
            TQVKValue r = ValueBinaryOp(Op, operands[i], operands[i + 1]);
            // Without this the unused result could let the optimiser remove work that is meant to
            // be timed.
            benchmark::DoNotOptimize(r);
        }
    }
    // Counts pairs, not operands, which makes the reported rate one per single operation. The
    // operand list must not be empty, as size() - 1 is unsigned.
    state.SetItemsProcessed(state.iterations() * std::int64_t(operands.size() - 1));
}

void RunCompare(benchmark::State &state, const std::vector<TQVKValue> &operands)
{
    for (auto _ : state) {
        for (std::size_t i = 0; i + 1 < operands.size(); ++i) {
            int c = ValueCompare(operands[i], operands[i + 1]);
            benchmark::DoNotOptimize(c);
        }
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(operands.size() - 1));
}

// The operands are built as an argument, before the timed loop starts, and the temporary vector
// lives until RunBinary returns.
void BM_AddReals(benchmark::State &state) { RunBinary(state, PlainReals(), boAdd); }
void BM_MultiplyReals(benchmark::State &state) { RunBinary(state, PlainReals(), boMultiply); }
void BM_CompareReals(benchmark::State &state) { RunCompare(state, PlainReals()); }
void BM_AddIntegers(benchmark::State &state) { RunBinary(state, PlainIntegers(), boAdd); }
void BM_MultiplyIntegers(benchmark::State &state) { RunBinary(state, PlainIntegers(), boMultiply); }
void BM_CompareIntegers(benchmark::State &state) { RunCompare(state, PlainIntegers()); }
void BM_AddFormatted(benchmark::State &state) { RunBinary(state, FormattedNumbers(), boAdd); }
void BM_MultiplyFormatted(benchmark::State &state) { RunBinary(state, FormattedNumbers(), boMultiply); }
void BM_CompareFormatted(benchmark::State &state) { RunCompare(state, FormattedNumbers()); }

// The same additions inside a strict arithmetic scope, as during value
// generation and answer checks.
void BM_AddRealsStrict(benchmark::State &state)
{
    // Stays in force until the function returns, so it covers the whole loop. Entering and leaving
    // the scope is not timed.
    TStrictArithmetic strict;
    RunBinary(state, PlainReals(), boAdd);
}

void BM_AddArrays(benchmark::State &state)
{
    const std::vector<TQVKValue> items = FormattedNumbers();
    const TQVKValue a = TQVKValue::FromArray(TQVKValueArray(items.begin(), items.end()));
    // Deliberately shorter than a: 48 elements against 64, so the last 16 of a have no partner and
    // the uneven case is timed too.
    const TQVKValue b = TQVKValue::FromArray(TQVKValueArray(items.begin(), items.begin() + 48));
    for (auto _ : state) {
        TQVKValue r = ValueBinaryOp(boAdd, a, b);
        benchmark::DoNotOptimize(r);
    }
    // Counted by the longer array, 64 per addition.
    state.SetItemsProcessed(state.iterations() * std::int64_t(items.size()));
}

void BM_FloatToStr(benchmark::State &state)
{
    // Mixes short fractions, a non-terminating one, a negative, a 15-digit whole number and very
    // large and small magnitudes. The time per iteration covers all seven.
    const double values[] = {0.25, 1235.5, 1.0 / 3.0, 1e20, 1.5e-7, -2.5, 123456789012345.0};
    for (auto _ : state) {
        for (double v : values) {
            QString t = FloatToStr(v);
            benchmark::DoNotOptimize(t);
        }
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(std::size(values)));
}

// Compare benchmarks by items per second: one iteration is 63 operations for the pairs, 64
// elements for the arrays and 7 conversions for the text.
BENCHMARK(BM_AddReals);
BENCHMARK(BM_MultiplyReals);
BENCHMARK(BM_CompareReals);
BENCHMARK(BM_AddIntegers);
BENCHMARK(BM_MultiplyIntegers);
BENCHMARK(BM_CompareIntegers);
BENCHMARK(BM_AddFormatted);
BENCHMARK(BM_MultiplyFormatted);
BENCHMARK(BM_CompareFormatted);
BENCHMARK(BM_AddRealsStrict);
BENCHMARK(BM_AddArrays);
BENCHMARK(BM_FloatToStr);

} // namespace
