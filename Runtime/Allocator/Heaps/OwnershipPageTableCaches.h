#pragma once

#include <cstdint>

// What each thread remembers of the ownership page tables it updated, so that most updates read one
// remembered entry and one word of the leaf, whose incarnation tells whether the leaf still serves
// the stretch, and the rest walk only the last two levels. A leaf whose incarnations run out is never
// made again, so an incarnation a thread remembers cannot come back.
namespace OwnershipPageTableDetail
{
// The second-level node a thread last found for a table: a node taken out of the tree and used
// elsewhere leads to leaves of other stretches (or none), which the leaf's state shows.
struct WindowCacheEntry
{
    uint64_t tableId;
    uint64_t window;  // address bits 25-63
    const void* second;
};
constexpr uint64_t kWindowCacheEntries = 4;
extern thread_local constinit WindowCacheEntry t_WindowCache[kWindowCacheEntries];

// The leaves a thread last updated, one per 8 KiB stretch, direct mapped over 4 MiB of address
// space whatever the table, so that the entry is found from the address alone. Each names the
// incarnation that served the stretch then, as the upper half of its open words: while a word of
// the leaf still shows it, the leaf serves the stretch, so most updates read the entry and the one
// word they change. A leaf retired or serving another stretch since shows another upper half.
struct LeafCacheEntry
{
    uint64_t tableId;
    uint64_t stretch;  // address bits 13-63
    const void* leaf;
    uint64_t openWord;
};
constexpr uint64_t kLeafCacheEntries = 512;
extern thread_local constinit LeafCacheEntry t_LeafCache[kLeafCacheEntries];

inline uint64_t LeafCacheIndex(uint64_t address)
{
    return (address >> 13) % kLeafCacheEntries;
}
}
