#pragma once
// Memory for the many small objects of one owner that are made together and
// die together (the elements of a figure).
//
// Objects from the general heap lie wherever the heap had room, among the
// blocks of everything else, so a big owner freed one object at a time
// touches memory all over the heap and makes the allocator merge and sort
// each freed block: on a figure of 100,000 elements that cost twice as much
// per element as on one of 12,500. An arena hands out consecutive pieces of
// a few large slabs instead, so making the objects and freeing them again
// walks through memory in order, and the allocator sees one free per slab.
//
// A piece's memory is not reused for another object while its slab holds a
// live one; a slab goes back to the heap when its last object is released.
// Objects may outlive the arena: its slabs that still hold objects are then
// left to the last of them. Not thread-safe: an arena and its objects are
// used by one thread at a time.
//
// AllocateTagged / ReleaseTagged give pieces that carry their origin, for a
// class whose objects come from an arena or from the general heap alike
// (its operator delete cannot tell them apart otherwise). Under
// AddressSanitizer every piece comes from the general heap, so a use after
// release is still caught.

#include <cstddef>

class TObjectArena
{
public:
    TObjectArena() = default;
    ~TObjectArena();
    TObjectArena(const TObjectArena &) = delete;
    TObjectArena &operator=(const TObjectArena &) = delete;

    // Size bytes aligned for any fundamental type; Arena null: from the
    // general heap. Throws std::bad_alloc when memory runs out.
    static void *AllocateTagged(std::size_t Size, TObjectArena *Arena);
    // Gives back a piece of AllocateTagged (null is ignored).
    static void ReleaseTagged(void *Piece) noexcept;

    // Slabs holding at least one live piece (for tests).
    std::size_t SlabCount() const;
    // Slabs of every arena not yet given back, those left to their last
    // piece included (for tests).
    static std::size_t SlabsInUse();
    // False where every piece comes from the general heap (AddressSanitizer).
    static bool UsesSlabs();

private:
    struct TSlab;
    void *Allocate(std::size_t Size);
    static void Release(TSlab *Slab) noexcept;
    static void FreeSlab(TSlab *Slab) noexcept;
    void Unlink(TSlab *Slab) noexcept;

    TSlab *m_First = nullptr; // every slab, newest first
    TSlab *m_Current = nullptr;
    char *m_Next = nullptr;
    std::size_t m_Left = 0;
    std::size_t m_NextSlabBytes = 4096;
};
