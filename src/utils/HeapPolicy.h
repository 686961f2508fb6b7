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
// the next use makes the cost of a load follow its size. Blocks of 4 MB and
// more (large images) still get their own mappings and go back at once, so
// what the process holds past its peak stays bounded.
//
// Called once at start-up, before the heap grows; a process setting, so only
// the program's start (and programs that stand in for it) call it.

#if defined(__GLIBC__)
#include <malloc.h>
#endif

inline void KeepFreedHeap()
{
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, 4 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
#endif
}
