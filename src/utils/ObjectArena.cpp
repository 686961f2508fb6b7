#include "utils/ObjectArena.h"

#include <algorithm>
#include <atomic>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define LEDGERLY_OBJECT_ARENA 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LEDGERLY_OBJECT_ARENA 0
#endif
#endif
#ifndef LEDGERLY_OBJECT_ARENA
#define LEDGERLY_OBJECT_ARENA 1
#endif

namespace {

constexpr std::size_t Align = alignof(std::max_align_t);
constexpr std::size_t RoundUp(std::size_t N) { return (N + Align - 1) / Align * Align; }

// Slabs grow from 4 KB (a small figure wastes little) to 256 KB. The fewer
// the slabs, the closer together lie the heap blocks made between them while
// the objects are made (a figure's element names), which are later reached
// in no particular order. A piece above LargePiece gets a heap block of its
// own.
constexpr std::size_t MaxSlabBytes = 256 * 1024;
// (Unused where the sanitizer hands out plain heap blocks.)
[[maybe_unused]] constexpr std::size_t LargePiece = 8 * 1024;

std::atomic<std::size_t> g_SlabsInUse{0};

} // namespace

// The head of a slab; its pieces follow.
struct TObjectArena::TSlab
{
    TSlab *Prev;
    TSlab *Next;
    TObjectArena *Arena; // null once the arena is gone
    std::size_t Bytes;   // the whole slab, head included
    std::size_t Live;    // pieces not yet released
};

namespace {

// Every piece is preceded by its tag: the slab it lies in, or null for a
// block of the general heap.
struct alignas(Align) TTag
{
    void *Slab;
};

} // namespace

TObjectArena::~TObjectArena()
{
    for (TSlab *s = m_First; s;) {
        TSlab *next = s->Next;
        if (s->Live == 0)
            FreeSlab(s);
        else
            s->Arena = nullptr; // its last piece frees it
        s = next;
    }
}

void *TObjectArena::AllocateTagged(std::size_t Size, TObjectArena *Arena)
{
#if LEDGERLY_OBJECT_ARENA
    if (Arena && Size <= LargePiece)
        return Arena->Allocate(Size);
#else
    (void)Arena;
#endif
    auto *tag = static_cast<TTag *>(::operator new(sizeof(TTag) + Size));
    tag->Slab = nullptr;
    return tag + 1;
}

void TObjectArena::ReleaseTagged(void *Piece) noexcept
{
    if (!Piece)
        return;
    TTag *tag = static_cast<TTag *>(Piece) - 1;
    if (tag->Slab)
        Release(static_cast<TSlab *>(tag->Slab));
    else
        ::operator delete(tag);
}

void *TObjectArena::Allocate(std::size_t Size)
{
    const std::size_t bytes = sizeof(TTag) + RoundUp(std::max<std::size_t>(Size, 1));
    if (bytes > m_Left) {
        const std::size_t head = RoundUp(sizeof(TSlab));
        const std::size_t slabBytes = std::max(m_NextSlabBytes, head + bytes);
        auto *slab = static_cast<TSlab *>(::operator new(slabBytes));
        g_SlabsInUse.fetch_add(1, std::memory_order_relaxed);
        *slab = TSlab{nullptr, m_First, this, slabBytes, 0};
        if (m_First)
            m_First->Prev = slab;
        m_First = slab;
        // The slab given up holds live pieces, or it would have been reset.
        m_Current = slab;
        m_Next = reinterpret_cast<char *>(slab) + head;
        m_Left = slabBytes - head;
        m_NextSlabBytes = std::min(m_NextSlabBytes * 2, MaxSlabBytes);
    }
    auto *tag = reinterpret_cast<TTag *>(m_Next);
    tag->Slab = m_Current;
    ++m_Current->Live;
    m_Next += bytes;
    m_Left -= bytes;
    return tag + 1;
}

void TObjectArena::Release(TSlab *Slab) noexcept
{
    if (--Slab->Live != 0)
        return;
    TObjectArena *arena = Slab->Arena;
    if (!arena) {
        FreeSlab(Slab);
    } else if (Slab == arena->m_Current) {
        // Empty again: its room serves the next pieces.
        const std::size_t head = RoundUp(sizeof(TSlab));
        arena->m_Next = reinterpret_cast<char *>(Slab) + head;
        arena->m_Left = Slab->Bytes - head;
    } else {
        arena->Unlink(Slab);
        FreeSlab(Slab);
    }
}

void TObjectArena::FreeSlab(TSlab *Slab) noexcept
{
    g_SlabsInUse.fetch_sub(1, std::memory_order_relaxed);
    ::operator delete(Slab);
}

void TObjectArena::Unlink(TSlab *Slab) noexcept
{
    if (Slab->Prev)
        Slab->Prev->Next = Slab->Next;
    else
        m_First = Slab->Next;
    if (Slab->Next)
        Slab->Next->Prev = Slab->Prev;
}

std::size_t TObjectArena::SlabCount() const
{
    std::size_t n = 0;
    for (const TSlab *s = m_First; s; s = s->Next)
        n += s->Live != 0;
    return n;
}

std::size_t TObjectArena::SlabsInUse() { return g_SlabsInUse.load(std::memory_order_relaxed); }

bool TObjectArena::UsesSlabs() { return LEDGERLY_OBJECT_ARENA != 0; }
