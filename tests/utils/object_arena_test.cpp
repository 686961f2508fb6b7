// Tests of TObjectArena: pieces are aligned, apart and next to each other;
// slabs go back when their last piece does, also after the arena is gone;
// pieces of the general heap and large pieces are released the same way.

#include "utils/ObjectArena.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace {

struct TPiece
{
    unsigned char *P;
    std::size_t Size;
};

// Fills each piece with its own byte and checks that no other piece wrote
// over it.
void ExpectApart(const std::vector<TPiece> &Pieces)
{
    for (std::size_t i = 0; i < Pieces.size(); ++i)
        std::memset(Pieces[i].P, int(i & 0xFF), Pieces[i].Size);
    for (std::size_t i = 0; i < Pieces.size(); ++i)
        for (std::size_t k = 0; k < Pieces[i].Size; ++k)
            ASSERT_EQ(Pieces[i].P[k], (unsigned char)(i & 0xFF)) << "piece " << i << " byte " << k;
}

TEST(ObjectArena, PiecesAreAlignedApartAndInOrder)
{
    TObjectArena arena;
    std::vector<TPiece> pieces;
    // Sizes from 1 byte to past a 4 KB first slab, as a figure's element
    // kinds would come.
    static constexpr std::size_t sizes[] = {1, 7, 16, 17, 464, 544, 704, 3000, 5000, 8192};
    for (int round = 0; round < 40; ++round)
        for (std::size_t size : sizes)
            pieces.push_back({static_cast<unsigned char *>(TObjectArena::AllocateTagged(size, &arena)), size});
    for (const TPiece &p : pieces)
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p.P) % alignof(std::max_align_t), 0u);
    ExpectApart(pieces);
    if (TObjectArena::UsesSlabs()) {
        // Pieces made one after the other follow each other within a slab.
        EXPECT_EQ(pieces[1].P - pieces[0].P, 32);
        EXPECT_EQ(pieces[5].P - pieces[4].P, 464 + 16);
        EXPECT_GT(arena.SlabCount(), 1u);
    }
    for (const TPiece &p : pieces)
        TObjectArena::ReleaseTagged(p.P);
    EXPECT_EQ(arena.SlabCount(), 0u);
}

TEST(ObjectArena, SlabsGoBackWhateverTheReleaseOrder)
{
    const std::size_t before = TObjectArena::SlabsInUse();
    auto arena = std::make_unique<TObjectArena>();
    std::vector<void *> pieces;
    for (int i = 0; i < 3000; ++i)
        pieces.push_back(TObjectArena::AllocateTagged(100 + i % 500, arena.get()));
    const std::size_t slabs = arena->SlabCount();
    if (TObjectArena::UsesSlabs()) {
        EXPECT_GT(slabs, 3u);
    }
    std::shuffle(pieces.begin(), pieces.end(), std::mt19937(42));
    // Half of them, scattered over every slab: the count may only fall.
    for (std::size_t i = 0; i < pieces.size() / 2; ++i)
        TObjectArena::ReleaseTagged(pieces[i]);
    EXPECT_LE(arena->SlabCount(), slabs);
    for (std::size_t i = pieces.size() / 2; i < pieces.size(); ++i)
        TObjectArena::ReleaseTagged(pieces[i]);
    EXPECT_EQ(arena->SlabCount(), 0u);
    // The arena serves again after everything went.
    void *again = TObjectArena::AllocateTagged(64, arena.get());
    ASSERT_NE(again, nullptr);
    std::memset(again, 0xAB, 64);
    TObjectArena::ReleaseTagged(again);
    // The emptied slab kept for the next pieces goes with the arena.
    arena.reset();
    EXPECT_EQ(TObjectArena::SlabsInUse(), before);
}

TEST(ObjectArena, TheCurrentSlabIsReusedOnceEmpty)
{
    if (!TObjectArena::UsesSlabs())
        GTEST_SKIP() << "pieces come from the general heap here";
    TObjectArena arena;
    void *first = TObjectArena::AllocateTagged(200, &arena);
    void *second = TObjectArena::AllocateTagged(200, &arena);
    TObjectArena::ReleaseTagged(second);
    TObjectArena::ReleaseTagged(first);
    EXPECT_EQ(TObjectArena::AllocateTagged(200, &arena), first);
    EXPECT_EQ(arena.SlabCount(), 1u);
    TObjectArena::ReleaseTagged(first);
}

TEST(ObjectArena, PiecesMayOutliveTheirArena)
{
    const std::size_t before = TObjectArena::SlabsInUse();
    std::vector<void *> pieces;
    {
        TObjectArena arena;
        for (int i = 0; i < 500; ++i)
            pieces.push_back(TObjectArena::AllocateTagged(300, &arena));
        // Some go while the arena lives, the rest after it.
        for (int i = 0; i < 250; ++i) {
            TObjectArena::ReleaseTagged(pieces.back());
            pieces.pop_back();
        }
    }
    if (TObjectArena::UsesSlabs()) {
        EXPECT_GT(TObjectArena::SlabsInUse(), before); // left to their pieces
    }
    for (void *p : pieces)
        std::memset(p, 0x5A, 300); // still owned by the caller
    for (void *p : pieces)
        TObjectArena::ReleaseTagged(p);
    EXPECT_EQ(TObjectArena::SlabsInUse(), before);
}

TEST(ObjectArena, HeapAndLargePiecesAreReleasedAlike)
{
    TObjectArena arena;
    struct TCase
    {
        std::size_t Size;
        bool FromArena;
    };
    const TCase cases[] = {{24, false}, {24, true}, {8192, true}, {8193, true}, {1 << 20, true}, {0, true}, {0, false}};
    std::vector<TPiece> pieces;
    for (const TCase &c : cases)
        pieces.push_back(
            {static_cast<unsigned char *>(TObjectArena::AllocateTagged(c.Size, c.FromArena ? &arena : nullptr)),
             c.Size});
    for (const TPiece &p : pieces)
        ASSERT_NE(p.P, nullptr);
    ExpectApart(pieces);
    // Only the pieces of 24, 8192 and 0 bytes from the arena lie in slabs.
    if (TObjectArena::UsesSlabs()) {
        EXPECT_GE(arena.SlabCount(), 1u);
    }
    for (const TPiece &p : pieces)
        TObjectArena::ReleaseTagged(p.P);
    TObjectArena::ReleaseTagged(nullptr);
    EXPECT_EQ(arena.SlabCount(), 0u);
}

} // namespace
