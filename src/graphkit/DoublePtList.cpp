/*
 * Stores each point in its own heap cell and sends indexed reads and writes through one bounds
 * check, so a bad index raises rather than touching memory.
 */
#include "graphkit/DoublePtList.h"

#include "utils/Exceptions.h"

int TDoublePtList::AddXY(double X, double Y)
{
    m_items.push_back(std::make_unique<TDoublePt>(TDoublePt{X, Y}));
    return Count() - 1;
}

void TDoublePtList::DeletePoint(int Item)
{
    // Called for its range check alone, since erasing past the end is undefined behaviour.
    at(Item);
    m_items.erase(m_items.begin() + Item);
}

void TDoublePtList::ClearPoints()
{
    m_items.clear();
}

// Const, yet it returns a writable reference: constness stops at the pointer, which lets getters
// and setters share it.
TDoublePt &TDoublePtList::at(int Index) const
{
    if (Index < 0 || Index >= Count())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
    return *m_items[std::size_t(Index)];
}

double TDoublePtList::GetX(int Index) const
{
    return at(Index).X;
}

double TDoublePtList::GetY(int Index) const
{
    return at(Index).Y;
}

void TDoublePtList::SetX(int Index, double Value)
{
    at(Index).X = Value;
}

void TDoublePtList::SetY(int Index, double Value)
{
    at(Index).Y = Value;
}

void TDoublePtList::GetPoint(int Index, TDoublePt &P) const
{
    P = at(Index);
}
