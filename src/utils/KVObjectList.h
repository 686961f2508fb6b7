#pragma once
// A list that owns its items (they are deleted when removed or when the
// list goes), and the block move the accounting table uses to move its
// rows and columns.

#include "utils/CheckedInt.h"
#include "utils/Exceptions.h"

#include <algorithm>
#include <utility>
#include <vector>

template <class T>
class TKVObjectList
{
public:
    // OwnsObjects false makes a plain list of pointers the caller frees.
    explicit TKVObjectList(bool OwnsObjects = true) : m_owns(OwnsObjects) {}
    ~TKVObjectList() { Clear(); }
    TKVObjectList(const TKVObjectList &) = delete;
    TKVObjectList &operator=(const TKVObjectList &) = delete;

    bool OwnsObjects() const { return m_owns; }
    void SetOwnsObjects(bool Owns) { m_owns = Owns; }

    int Count() const { return int(m_items.size()); }
    T *Items(int Index) const
    {
        check(Index);
        return m_items[std::size_t(Index)];
    }
    T *operator[](int Index) const { return Items(Index); }
    // Replaces the item at Index; the old one is freed when owned.
    void SetItem(int Index, T *Item)
    {
        check(Index);
        T *&slot = m_items[std::size_t(Index)];
        if (slot != Item && m_owns)
            delete slot;
        slot = Item;
    }

    int Add(T *Item)
    {
        m_items.push_back(Item);
        return Count() - 1;
    }
    // Index may equal Count (appending).
    void Insert(int Index, T *Item)
    {
        if (Index < 0 || Index > Count())
            indexError(Index);
        m_items.insert(m_items.begin() + Index, Item);
    }
    int IndexOf(const T *Item) const
    {
        const auto it = std::find(m_items.begin(), m_items.end(), Item);
        return it == m_items.end() ? -1 : int(it - m_items.begin());
    }
    // Takes the item out and frees it when owned.
    void Delete(int Index)
    {
        check(Index);
        T *item = m_items[std::size_t(Index)];
        m_items.erase(m_items.begin() + Index);
        if (m_owns)
            delete item;
    }
    // Delete by item; the index it had, or -1 when it was not in the list.
    int Remove(T *Item)
    {
        const int i = IndexOf(Item);
        if (i >= 0)
            Delete(i);
        return i;
    }
    // Takes the item out without freeing it; the caller owns it now.
    T *Extract(T *Item)
    {
        const int i = IndexOf(Item);
        if (i < 0)
            return nullptr;
        m_items.erase(m_items.begin() + i);
        return Item;
    }
    // Removes the item at CurIndex and inserts it at NewIndex.
    void Move(int CurIndex, int NewIndex)
    {
        if (CurIndex == NewIndex)
            return;
        check(CurIndex);
        check(NewIndex);
        T *item = m_items[std::size_t(CurIndex)];
        m_items.erase(m_items.begin() + CurIndex);
        m_items.insert(m_items.begin() + NewIndex, item);
    }
    void Exchange(int Index1, int Index2)
    {
        check(Index1);
        check(Index2);
        std::swap(m_items[std::size_t(Index1)], m_items[std::size_t(Index2)]);
    }
    void Clear()
    {
        // Taken out first, so that an item's destructor sees a consistent list.
        std::vector<T *> items;
        items.swap(m_items);
        if (m_owns)
            for (T *item : items)
                delete item;
    }

    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

private:
    void check(int Index) const
    {
        if (Index < 0 || Index >= Count())
            indexError(Index);
    }
    [[noreturn]] static void indexError(int Index)
    {
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
    }

    std::vector<T *> m_items;
    bool m_owns;
};

// Moves the Count items starting at FromIndex so that they start at ToIndex,
// in their former order; nothing happens when Count <= 0 or the indexes are
// equal. List is anything with Move(Cur, New) (remove, then insert at New)
// that raises on a bad index, or a QList (whose indexes are checked here).
template <class List>
void MoveListItems(List &L, int FromIndex, int ToIndex, int Count)
{
    using namespace graphkit_detail;
    if (Count <= 0 || FromIndex == ToIndex)
        return;
    const auto move = [&L](int Cur, int New) {
        if constexpr (requires { L.Move(Cur, New); }) {
            L.Move(Cur, New);
        } else {
            const int n = int(L.size());
            if (Cur < 0 || Cur >= n || New < 0 || New >= n)
                throw EListError(QStringLiteral("List index out of bounds (%1)").arg(New < 0 || New >= n ? New : Cur));
            L.move(Cur, New);
        }
    };
    if (FromIndex > ToIndex) {
        for (int i = 0; i < Count; ++i)
            move(checkedAdd(FromIndex, i), checkedAdd(ToIndex, i));
    } else {
        const int target = checkedSub(checkedAdd(ToIndex, Count), 1);
        for (int i = 0; i < Count; ++i)
            move(FromIndex, target);
    }
}
