#pragma once
// How the player's process keeps freed heap memory.
//
// By default glibc hands the top of the heap back to the system as soon as
// more than 128 KB of it is free, and serves blocks from 128 KB up with
// their own mappings, unmapped again when freed. A player that loads a big
// problem, frees it and loads the next (or lays a big page out at every
// step) then faults every page of the new one in afresh: on a virtual
// machine that costs more than the loading itself, so a problem of 5,000
// objects cost twice as much per object as one of 500, whose heap stayed
// below the threshold and was reused. Keeping up to 64 MB of freed heap for
// the next use makes the cost of a load follow its size. Blocks of 1 MB and
// more (large images) still get their own mappings and go back at once, so
// the peak stays where it was (a whole --render: the same peak resident size
// to within 0.2 %; with 4 MB it was 1 % more) and what the process holds past
// it stays bounded.
//
// A setting of the whole process: only the program's start-up (StartLedgerly)
// and programs that stand in for the player (benchmarks) call it.

#if defined(__GLIBC__)
#include <malloc.h>
#endif

inline void KeepFreedHeap()
{
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
#endif
}
