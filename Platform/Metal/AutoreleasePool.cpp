/*
 * Keeps autoreleased references in one vector per thread, with a second vector marking where each
 * open pool begins. Popping a pool cuts both back to their state at its push.
 */
#include "Platform/Metal/AutoreleasePool.h"

#include <vector>

namespace
{
struct ThreadPools
{
    std::vector<std::shared_ptr<const void>> references;
    std::vector<size_t> starts;  // where each open pool begins in references
};

ThreadPools& GetThreadPools()
{
    thread_local ThreadPools s_Pools;
    return s_Pools;
}
}

size_t AutoreleasePoolPush()
{
    ThreadPools& pools = GetThreadPools();
    pools.starts.push_back(pools.references.size());
    return pools.starts.size();
}

void AutoreleasePoolPop(size_t token)
{
    ThreadPools& pools = GetThreadPools();
    // Zero or a depth beyond the stack matches no open pool, so a repeated pop of the outermost
    // pool does nothing.
    if (token == 0 || token > pools.starts.size())
        return;
    // With starts 0 and 2, popping token 1 also releases what the inner pool holds.
    const size_t start = pools.starts[token - 1];
    pools.starts.resize(token - 1);
    // Releasing may autorelease again into this thread's pools, so take the references out first.
    std::vector<std::shared_ptr<const void>> released(pools.references.begin() + ptrdiff_t(start), pools.references.end());
    pools.references.resize(start);
    released.clear();
}

size_t AutoreleasedObjectCount()
{
    return GetThreadPools().references.size();
}

void AutoreleaseReference(std::shared_ptr<const void> reference)
{
    ThreadPools& pools = GetThreadPools();
    if (pools.starts.empty())
        return;
    pools.references.push_back(std::move(reference));
}
