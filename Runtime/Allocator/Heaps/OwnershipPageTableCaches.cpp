#include "Runtime/Allocator/Heaps/OwnershipPageTableCaches.h"

using namespace OwnershipPageTableDetail;

thread_local constinit WindowCacheEntry OwnershipPageTableDetail::t_WindowCache[kWindowCacheEntries] = {};
// Each entry on its own half of a cache line.
static_assert(sizeof(LeafCacheEntry) == 32);
alignas(64) thread_local constinit LeafCacheEntry OwnershipPageTableDetail::t_LeafCache[kLeafCacheEntries] = {};
