#include "Runtime/Allocator/Heaps/OwnershipPageTableCaches.h"

using namespace OwnershipPageTableDetail;

thread_local constinit WindowCacheEntry OwnershipPageTableDetail::t_WindowCache[kWindowCacheEntries] = {};
// Each entry on its own half of a cache line.
static_assert(sizeof(LeafCacheEntry) == 32);
// Static thread-local data takes its room from every thread's stack, and the engine starts
// threads with stacks of 128 KiB: a larger cache leaves them too little to run.
static_assert(sizeof(LeafCacheEntry) * kLeafCacheEntries <= 16 * 1024);
alignas(64) thread_local constinit LeafCacheEntry OwnershipPageTableDetail::t_LeafCache[kLeafCacheEntries] = {};
