// CONTAINS and ONLY index their pool instead of searching it from the start
// for every item. The index must take the very entry the search from the
// start takes, and fail where that search fails, for every kind of item and
// in both comparison modes: random lists are matched both ways and compared.

#include "expr_test_util.h"
#include "value_helpers.h"

#include "expr/QVKOrderedPairData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace {

// The search from the start, as the relation is defined: a pool of the left
// items' texts, and each right item takes the first equal entry.
bool PlainListMatch(const TQVKExprRelational &Relation, const TQVKValue &L, const TQVKValue &R, bool Only, int Mode)
{
    if (!L.IsArray() || !R.IsArray())
        throw EQVKExprError(Only ? QStringLiteral("Need a list on each side of an ONLY operator.")
                                 : QStringLiteral("Need a list on each side of a CONTAINS operator."));
    std::vector<QString> pool;
    for (const TQVKValue &item : L.AsArray())
        pool.push_back(item.ToText());
    for (const TQVKValue &item : R.AsArray()) {
        bool found = false;
        for (size_t i = 0; i < pool.size(); ++i) {
            if (Relation.ValuesEqual(TQVKValue::FromString(pool[i]), item, Mode)) {
                pool.erase(pool.begin() + std::ptrdiff_t(i));
                found = true;
                break;
            }
        }
        if (!found)
            return false;
    }
    return !Only || pool.empty();
}

// Values that meet every rule of the comparison: numbers at and around the
// tolerance, both zeros, infinities and NaN, texts that read as those
// numbers or as none, letter case, formatted numbers whose text differs
// from their number, and a few kinds that are compared one by one.
std::vector<TQVKValue> Palette()
{
    std::vector<TQVKValue> p;
    for (double x : {1.0, 1.0 + 5e-9, 1.0 - 5e-9, 1.0 + 2e-8, 1.00000001, 2.0, -1.0, -1.0 - 5e-9, 0.0, -0.0, 1e-300,
                     1e300, 3.5, std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                     std::numeric_limits<double>::quiet_NaN()})
        p.push_back(TQVKValue::FromReal(x));
    for (int i : {0, 1, 2, -1, 7})
        p.push_back(TQVKValue::FromInteger(i));
    p.push_back(TQVKValue::FromInt64(4000000000LL));
    p.push_back(TQVKValue::FromBoolean(true));
    p.push_back(TQVKValue::FromBoolean(false));
    for (const char *t : {"1", "1.0", "1.000000001", "2", "-1", "abc", "ABC", "Abc", "", "1e0", "True", "inf", "7",
                          "3.5", "(1, 2)"})
        p.push_back(TQVKValue::FromString(QString::fromLatin1(t)));
    p.push_back(TQVKValue::FromData(2.0, QStringLiteral("2.0")));
    p.push_back(TQVKValue::FromData(2.0, QStringLiteral("2")));
    p.push_back(TQVKValue::FromData(1.0, QStringLiteral("1")));
    p.push_back(TQVKValue::FromData(1000.0, QStringLiteral("1,000")));
    p.push_back(TQVKValue());
    return p;
}

// Kinds that only the entry-by-entry comparison handles, or that make it
// fail: drawn rarely so that most lists get far.
std::vector<TQVKValue> RarePalette()
{
    std::vector<TQVKValue> p;
    p.push_back(TQVKValue::FromOrderedPair(TQVKValue::FromReal(1), TQVKValue::FromReal(2)));
    p.push_back(TQVKValue::FromComplex({1.0, 0.0}));
    p.push_back(TQVKValue::Null());
    p.push_back(TQVKValue::FromArray({TQVKValue::FromReal(1)}));
    return p;
}

std::string Outcome(const std::function<bool()> &F)
{
    return valuetest::Outcome([&] { return TQVKValue::FromBoolean(F()); }).toStdString();
}

} // namespace

TEST(ListMatchTest, IndexedPoolTakesTheEntriesOfTheSearchFromTheStart)
{
    std::mt19937 rng(20261212);
    const std::vector<TQVKValue> palette = Palette();
    const std::vector<TQVKValue> rare = RarePalette();
    TQVKExprRelational relation(nullptr, roContains, nullptr, nullptr, false);
    auto draw = [&](int Count, int Span) {
        // A narrow span of the palette makes matches and repeats likely.
        const int from = int(rng() % palette.size());
        TQVKValueArray items;
        for (int i = 0; i < Count; ++i) {
            if (rng() % 150 == 0)
                items.push_back(rare[rng() % rare.size()]);
            else
                items.push_back(palette[(from + int(rng() % unsigned(Span))) % palette.size()]);
        }
        return TQVKValue::FromArray(std::move(items));
    };
    int failures = 0, holds = 0;
    for (int trial = 0; trial < 4000; ++trial) {
        const int span = 1 + int(rng() % 12);
        const TQVKValue l = draw(int(rng() % 40), span);
        TQVKValue r = draw(int(rng() % 20), span);
        if (rng() % 2) {
            // Mostly the left items again, in another order, a few changed:
            // long runs of matches that end either way.
            TQVKValueArray items = l.AsArray();
            std::shuffle(items.begin(), items.end(), rng);
            items.resize(items.size() - std::min(items.size(), size_t(rng() % 3)));
            for (TQVKValue &item : items)
                if (rng() % 25 == 0)
                    item = palette[rng() % palette.size()];
            r = TQVKValue::FromArray(std::move(items));
        }
        for (int mode : {0, 1}) {
            for (bool only : {false, true}) {
                const std::string expected = Outcome([&] { return PlainListMatch(relation, l, r, only, mode); });
                const std::string actual = Outcome([&] { return relation.ListMatch(l, r, only, mode); });
                ASSERT_EQ(actual, expected) << "mode " << mode << " only " << only << ": "
                                            << valuetest::Describe(l).toStdString() << " / "
                                            << valuetest::Describe(r).toStdString();
                failures += expected[0] == '!';
                holds += expected == "Boolean True";
            }
        }
    }
    // The draw reaches every outcome often.
    EXPECT_GT(failures, 1000) << holds;
    EXPECT_GT(holds, 1000) << failures;
}

TEST(ListMatchTest, LongListsMatchByTheRulesOfTheRelation)
{
    // Ten thousand numbers against their reversal, as a student could type.
    ParseResult r = ParseText(QStringLiteral("(10001-FillArray(10000,1,1)) ONLY FillArray(10000,1,1)"));
    ASSERT_TRUE(r.Root);
    EXPECT_EQ(valuetest::Describe(r.Root->Eval()), QStringLiteral("Boolean True"));
    // A hundred thousand, one of them missing on the left.
    r = ParseText(QStringLiteral("(100000-FillArray(100000,1,1)) CONTAINS FillArray(100000,1,1)"));
    ASSERT_TRUE(r.Root);
    EXPECT_EQ(valuetest::Describe(r.Root->Eval()), QStringLiteral("Boolean False"));
    // Texts compared with formatted numbers, duplicates counted.
    r = ParseText(QStringLiteral("FillArray(50000,2.0,0) CONTAINS FillArray(50000,2,0)"));
    ASSERT_TRUE(r.Root);
    EXPECT_EQ(valuetest::Describe(r.Root->Eval()), QStringLiteral("Boolean False"));
    r = ParseText(QStringLiteral("FillArray(50000,2,0) ONLY FillArray(50000,2,0)"));
    ASSERT_TRUE(r.Root);
    EXPECT_EQ(valuetest::Describe(r.Root->Eval()), QStringLiteral("Boolean True"));
}
