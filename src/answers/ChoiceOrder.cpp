/*
 * Draws, checks and converts the order in which choices are shown. An order drawn by
 * DrawChoiceOrder becomes text for saving, and ReadChoiceOrder accepts that text only if it still
 * is a permutation of the current choices.
 */
#include "answers/ChoiceOrder.h"

#include "problem/QVKCommaText.h"
#include "utils/Exceptions.h"
#include "utils/KVMath.h"

#include <QStringList>

#include <algorithm>

namespace {

int StrToInt(const QString &Text)
{
    bool ok = false;
    const int value = Text.trimmed().toInt(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(Text));
    return value;
}

} // namespace

std::vector<int> DrawChoiceOrder(int Count, const std::function<bool(int Choice)> &Fixed)
{
    const size_t n = Count > 0 ? size_t(Count) : 0;
    std::vector<int> order(n, -1);
    std::vector<int> pool;
    for (int j = 0; j < int(n); ++j) {
        if (Fixed(j))
            order[size_t(j)] = j;
        else
            pool.push_back(j);
    }
    // With four choices and choice 2 fixed, order starts as -1, -1, 2, -1 and the pool as 0, 1, 3.
    // Drawing r = 1 puts choice 1 first and leaves 0 and 3 for the other places.
    for (size_t p = 0; p < n && !pool.empty(); ++p) {
        if (order[p] != -1)
            continue;
        const int r = RandomInt(int(pool.size()));
        order[p] = pool[size_t(r)];
        pool.erase(pool.begin() + r);
    }
    return order;
}

bool IsChoiceOrder(std::vector<int> Order, int Count)
{
    if (int(Order.size()) != Count)
        return false;
    // Once sorted, a permutation has each value at its own index: 0, 0, 2 fails at index 1.
    std::sort(Order.begin(), Order.end());
    for (int i = 0; i < Count; ++i)
        if (Order[size_t(i)] != i)
            return false;
    return true;
}

QString ChoiceOrderText(const std::vector<int> &Order)
{
    QStringList items;
    for (int i : Order)
        items << QString::number(i);
    return items.join(QLatin1Char(','));
}

std::vector<int> ReadChoiceOrder(const QString &Text, int Count)
{
    std::vector<int> order;
    for (const QString &item : ParseCommaText(Text))
        order.push_back(StrToInt(item));
    if (!IsChoiceOrder(order, Count))
        order.clear();
    return order;
}
