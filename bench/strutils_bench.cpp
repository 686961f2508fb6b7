// Speed of the number templates: formatting through a parsed template and
// reading typed numbers back, on the kinds of templates and texts problems
// use (grouped currency, optional decimals, scientific form, parentheses).

#include "utils/KVStrUtils.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

const char *const kTemplates[] = {"#,###.##", "$(#,###.##)", "#.-----", "##.##E##", "##"};

const long double kValues[] = {1234.5L, -1234.5L, 2.675L, 1.0L / 3, 12345.678L, -0.001L, 7, 98765432.1L};

void BM_FormatNumberByTemplate(benchmark::State &state)
{
    const TKVNumberTemplate T = ParseNumberTemplate(QString::fromLatin1(kTemplates[state.range(0)]));
    QString text;
    for (auto _ : state) {
        for (long double v : kValues) {
            FormatNumberByTemplate(T, currDollar, text, v);
            benchmark::DoNotOptimize(text);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(std::size(kValues)));
    state.SetLabel(kTemplates[state.range(0)]);
}
BENCHMARK(BM_FormatNumberByTemplate)->DenseRange(0, static_cast<int>(std::size(kTemplates)) - 1);

void BM_ParseNumberTemplate(benchmark::State &state)
{
    const QString tmpl = QString::fromLatin1(kTemplates[state.range(0)]);
    TKVNumberTemplate T;
    for (auto _ : state) {
        ParseNumberTemplate(tmpl, T);
        benchmark::DoNotOptimize(T);
    }
    state.SetLabel(kTemplates[state.range(0)]);
}
BENCHMARK(BM_ParseNumberTemplate)->DenseRange(0, static_cast<int>(std::size(kTemplates)) - 1);

const char16_t *const kTexts[] = {u"1234.5", u"$1,234.50", u"(1,234.50)", u"@CNUM{1,234}", u"1 000 000", u"1.5E3", u"-0.001"};

void BM_ParseNumberText(benchmark::State &state)
{
    const QString text = QString::fromUtf16(kTexts[state.range(0)]);
    for (auto _ : state)
        benchmark::DoNotOptimize(ParseNumberText(text, currDollar));
    state.SetLabel(text.toStdString());
}
BENCHMARK(BM_ParseNumberText)->DenseRange(0, static_cast<int>(std::size(kTexts)) - 1);

void BM_FormatSignificant(benchmark::State &state)
{
    QString text;
    for (auto _ : state) {
        for (long double v : kValues) {
            FormatSignificant(6, text, v);
            benchmark::DoNotOptimize(text);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(std::size(kValues)));
}
BENCHMARK(BM_FormatSignificant);

} // namespace
