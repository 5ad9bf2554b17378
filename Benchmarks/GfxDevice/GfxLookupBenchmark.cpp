// Lock-free reads of the device layer's look-up tables against the obvious alternative, from 1,
// 2 and 4 threads at once: 256 known vertex layouts in GfxDoubleCache and in an
// std::unordered_map with the same XXH32 hash under an std::shared_mutex (readers share the
// lock), and 4096 texture ids in the native-object table and in an
// std::unordered_map<uint32_t, void*> under an std::shared_mutex. Every thread walks the keys in
// its own random order.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <mutex>
#include <random>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "Benchmarks/BenchmarkSupport.h"
#include "Runtime/GfxDevice/GfxDoubleCache.h"
#include "Runtime/GfxDevice/NativeObjectTable.h"
#include "Runtime/Graphics/Mesh/Vertices/VertexChannelsInfo.h"

// Declared only so that pointers to it can be stored and returned; no declaration object is ever
// made here.
class VertexDeclaration;

namespace
{
constexpr uint32_t kLayoutCount = 256;
// Random draws over 256 layouts, so each layout is looked up about 16 times in one pass.
constexpr uint32_t kProbeCount = 4096;

// Bits 1 to 7 of n choose which of channels 1 to 7 are filled: n = 6 fills channels 1 and 2. Bit 0
// chooses none, so 6 and 7 differ only in channel 12's format, which holds the low byte of n and
// keeps all 256 layouts distinct.
VertexChannelsInfo MakeLayout(uint32_t n)
{
    VertexChannelsInfo layout;
    // Clearing the whole object first gives unused channels a fixed value, so layouts made from
    // the same n are equal byte for byte.
    std::memset(&layout, 0, sizeof(layout));
    layout.channels[0] = ChannelInfo{0, 0, 0, 3};
    for (uint32_t channel = 1; channel < 8; ++channel)
    {
        if ((n >> channel) & 1)
            layout.channels[channel] = ChannelInfo{static_cast<uint8_t>(channel & 1), static_cast<uint8_t>(4 * channel), 0, 2};
    }
    layout.channels[13].offset = static_cast<uint8_t>(n >> 8);
    layout.channels[12].format = static_cast<uint8_t>(n & 0xFF);
    return layout;
}

// Gives made-up addresses 64 bytes apart, 0x10080 for n = 2. They are distinct and not null, but
// must never be dereferenced.
VertexDeclaration* FakeDeclaration(uint32_t n)
{
    return reinterpret_cast<VertexDeclaration*>(uintptr_t(0x10000) + uintptr_t(n) * 64);
}

const std::vector<VertexChannelsInfo>& Layouts()
{
    // The first caller builds the list while other threads wait on the static's initialisation;
    // after that it is only read, so the threads share it without a lock.
    static const std::vector<VertexChannelsInfo> s_Layouts = [] {
        std::vector<VertexChannelsInfo> layouts;
        for (uint32_t i = 0; i < kLayoutCount; ++i)
            layouts.push_back(MakeLayout(i));
        return layouts;
    }();
    return s_Layouts;
}

// A fixed seed gives the same order in every run. 256 divides the generator's 32-bit range evenly,
// so the remainder favours no layout.
std::vector<uint32_t> RandomOrder(uint32_t seed)
{
    std::mt19937 random(seed);
    std::vector<uint32_t> order(kProbeCount);
    for (uint32_t& index : order)
        index = random() % kLayoutCount;
    return order;
}

struct Creator
{
    // Reads n back from the byte MakeLayout stored it in, so the value for layout n is
    // FakeDeclaration(n).
    VertexDeclaration* CreateValue(const VertexChannelsInfo& layout) { return FakeDeclaration(layout.channels[12].format); }
};

struct DoubleCache
{
    GfxDoubleCache<VertexChannelsInfo, VertexDeclaration*> cache;
    Creator creator;
    VertexDeclaration* Get(const VertexChannelsInfo& layout) { return *cache.Get(layout, creator); }
};

// Uses the device layer's own hash, so the two contenders differ in the container and its locking
// and not in the hash function.
struct LayoutHash
{
    size_t operator()(const VertexChannelsInfo& layout) const { return GfxGenericHash<VertexChannelsInfo>()(layout); }
};

struct SharedMutexMap
{
    std::unordered_map<VertexChannelsInfo, VertexDeclaration*, LayoutHash> map;
    std::shared_mutex mutex;
    Creator creator;

    VertexDeclaration* Get(const VertexChannelsInfo& layout)
    {
        {
            // The shared lock ends with this block, because a std::shared_mutex cannot be upgraded
            // and asking for the exclusive lock while holding the shared one would deadlock.
            std::shared_lock<std::shared_mutex> read(mutex);
            auto found = map.find(layout);
            if (found != map.end())
                return found->second;
        }
        std::unique_lock<std::shared_mutex> write(mutex);
        // Another thread may have added the layout between the two locks. emplace then keeps the
        // existing entry, and first points to the stored value in either case.
        return map.emplace(layout, creator.CreateValue(layout)).first->second;
    }
};

template<class Cache>
Cache& SharedCache()
{
    // One cache for each contender type, filled with every layout before any thread gets it, so
    // the timed lookups ask only for known keys. It is kept for the whole process and so serves
    // all the thread counts.
    static Cache* s_Cache = [] {
        Cache* cache = new Cache();
        for (const VertexChannelsInfo& layout : Layouts())
            cache->Get(layout);
        return cache;
    }();
    return *s_Cache;
}

template<class Cache>
void KnownLayouts(benchmark::State& state)
{
    Cache& cache = SharedCache<Cache>();
    const std::vector<VertexChannelsInfo>& layouts = Layouts();
    // Thread 0 uses seed 17, thread 1 seed 18 and so on. The order is drawn before the loop, which
    // keeps the random generator out of the timing.
    const std::vector<uint32_t> order = RandomOrder(17 + state.thread_index());
    for (auto _ : state)
    {
        // One iteration is a full pass of 4,096 lookups; DoNotOptimize keeps the compiler from
        // dropping results nobody uses.
        for (uint32_t index : order)
            benchmark::DoNotOptimize(cache.Get(layouts[index]));
    }
    state.SetItemsProcessed(state.iterations() * kProbeCount);
}

constexpr uint32_t kResourceCount = 4096;

// Texture ids as the pool hands them out: from 11 up.
uint32_t ResourceID(uint32_t n) { return 11 + n; }
void* FakeNative(uint32_t n) { return reinterpret_cast<void*>(uintptr_t(0x20000) + uintptr_t(n) * 32); }

struct PagedTable
{
    NativeObjectTable table;
    PagedTable()
    {
        for (uint32_t i = 0; i < kResourceCount; ++i)
            table.UpdateResource(ResourceID(i), FakeNative(i));
    }
    void* Get(uint32_t id) const { return table.GetResource(id); }
};

struct SharedMutexResources
{
    std::unordered_map<uint32_t, void*> map;
    // Mutable because the const Get still has to take the shared lock.
    mutable std::shared_mutex mutex;
    SharedMutexResources()
    {
        for (uint32_t i = 0; i < kResourceCount; ++i)
            map.emplace(ResourceID(i), FakeNative(i));
    }
    void* Get(uint32_t id) const
    {
        std::shared_lock<std::shared_mutex> read(mutex);
        auto found = map.find(id);
        return found != map.end() ? found->second : nullptr;
    }
};

template<class Table>
void KnownResources(benchmark::State& state)
{
    // Built once for each table type by the first thread to arrive. Being const, it sees no writer
    // during the measurement, so only the cost of reading is compared.
    static const Table s_Table;
    std::mt19937 random(23 + state.thread_index());
    std::vector<uint32_t> ids(kProbeCount);
    for (uint32_t& id : ids)
        id = ResourceID(random() % kResourceCount);
    for (auto _ : state)
    {
        for (uint32_t id : ids)
            benchmark::DoNotOptimize(s_Table.Get(id));
    }
    state.SetItemsProcessed(state.iterations() * kProbeCount);
}

// With several threads the wall clock is the fair measure, so real time is used; it also puts
// /real_time into the names that PrintSummary looks up.
BENCHMARK(KnownResources<PagedTable>)->Name("GetResource_NativeObjectTable")->Threads(1)->Threads(2)->Threads(4)->UseRealTime();
BENCHMARK(KnownResources<SharedMutexResources>)->Name("GetResource_unordered_map_shared_mutex")->Threads(1)->Threads(2)->Threads(4)->UseRealTime();

BENCHMARK(KnownLayouts<DoubleCache>)->Name("Get_GfxDoubleCache")->Threads(1)->Threads(2)->Threads(4)->UseRealTime();
BENCHMARK(KnownLayouts<SharedMutexMap>)->Name("Get_unordered_map_shared_mutex")->Threads(1)->Threads(2)->Threads(4)->UseRealTime();

void PrintSummary(const MedianCollector& times)
{
    for (const char* threads : {"1", "2", "4"})
    {
        // Rebuilds the registered names, for example Get_GfxDoubleCache/real_time/threads:2, so a
        // change to a name or thread count in the registrations must be made here too. The slower
        // alternative is passed first, as the baseline.
        const std::string suffix = std::string("/real_time/threads:") + threads;
        times.PrintSpeedUp((std::string("Get on 256 known layouts, ") + threads + " thread(s), GfxDoubleCache vs unordered_map+shared_mutex").c_str(),
            "Get_unordered_map_shared_mutex" + suffix, "Get_GfxDoubleCache" + suffix);
    }
    for (const char* threads : {"1", "2", "4"})
    {
        const std::string suffix = std::string("/real_time/threads:") + threads;
        times.PrintSpeedUp((std::string("GetResource on 4096 ids, ") + threads + " thread(s), NativeObjectTable vs unordered_map+shared_mutex").c_str(),
            "GetResource_unordered_map_shared_mutex" + suffix, "GetResource_NativeObjectTable" + suffix);
    }
}
}

int main(int argc, char** argv)
{
    BenchmarkProgram program;
    program.summary = PrintSummary;
    return RunBenchmarks(argc, argv, program);
}
