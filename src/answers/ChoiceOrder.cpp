#include "answers/ChoiceOrder.h"

#include "utils/KVMath.h"

#include <algorithm>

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
    std::sort(Order.begin(), Order.end());
    for (int i = 0; i < Count; ++i)
        if (Order[size_t(i)] != i)
            return false;
    return true;
}
