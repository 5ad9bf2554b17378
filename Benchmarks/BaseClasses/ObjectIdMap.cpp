// The instance-id map's access pattern on OpenHashMap and on std::unordered_map: 100,000 live
// run-time ids (-12, -14, ...), lookups of live ids in random order, lookups of ids that are
// not live, and erase/insert churn that retires old ids and adds new ones. Hits and misses are
// independent lookups (throughput); References follows a reference from each looked-up object
// to the next, as dereferencing object references does, so each lookup waits for the one before
// (latency).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "Benchmarks/BenchmarkSupport.h"
#include "Runtime/BaseClasses/OpenHashMap.h"

class Object;

namespace
{
constexpr int32_t kLiveCount = 100000;
constexpr int32_t kProbeCount = 1 << 16;

int32_t RunTimeID(int32_t n) { return -12 - 2 * n; }
Object* FakeObject(int32_t n) { return reinterpret_cast<Object*>(uintptr_t(0x10000) + uintptr_t(n) * 64); }

std::vector<int32_t> RandomLiveIDs(uint32_t seed)
{
    std::mt19937 random(seed);
    std::vector<int32_t> ids(kProbeCount);
    for (int32_t& id : ids)
        id = RunTimeID(static_cast<int32_t>(random() % kLiveCount));
    return ids;
}

// Ids of the same shape that were never handed out.
std::vector<int32_t> MissingIDs(uint32_t seed)
{
    std::mt19937 random(seed);
    std::vector<int32_t> ids(kProbeCount);
    for (int32_t& id : ids)
        id = RunTimeID(kLiveCount + static_cast<int32_t>(random() % (4 * kLiveCount)));
    return ids;
}

struct EngineMap
{
    OpenHashMap<int32_t, Object*> map { kMemBaseObject };
    EngineMap() { map.resize_buckets(262144); }
    void Insert(int32_t id, Object* object) { map.insert(id, object); }
    void Erase(int32_t id) { map.erase(id); }
    Object* Find(int32_t id) { return map.Get(id, nullptr); }
};

struct StandardMap
{
    std::unordered_map<int32_t, Object*> map;
    StandardMap() { map.reserve(262144); }
    void Insert(int32_t id, Object* object) { map.emplace(id, object); }
    void Erase(int32_t id) { map.erase(id); }
    Object* Find(int32_t id)
    {
        auto found = map.find(id);
        return found == map.end() ? nullptr : found->second;
    }
};

template<class Map>
void Fill(Map& map)
{
    for (int32_t n = 0; n < kLiveCount; ++n)
        map.Insert(RunTimeID(n), FakeObject(n));
}

template<class Map>
void Hits(benchmark::State& state)
{
    Map map;
    Fill(map);
    const std::vector<int32_t> ids = RandomLiveIDs(7);
    for (auto _ : state)
    {
        for (int32_t id : ids)
            benchmark::DoNotOptimize(map.Find(id));
    }
    state.SetItemsProcessed(state.iterations() * kProbeCount);
}

// Objects that each reference another live object by instance id.
struct Referencing
{
    int32_t nextID;
};

template<class Map>
void References(benchmark::State& state)
{
    std::vector<Referencing> objects(kLiveCount);
    std::mt19937 random(5);
    for (Referencing& object : objects)
        object.nextID = RunTimeID(static_cast<int32_t>(random() % kLiveCount));
    Map map;
    for (int32_t n = 0; n < kLiveCount; ++n)
        map.Insert(RunTimeID(n), reinterpret_cast<Object*>(&objects[n]));
    int32_t id = RunTimeID(0);
    for (auto _ : state)
    {
        for (int32_t i = 0; i < kProbeCount; ++i)
            id = reinterpret_cast<Referencing*>(map.Find(id))->nextID;
    }
    benchmark::DoNotOptimize(id);
    state.SetItemsProcessed(state.iterations() * kProbeCount);
}

template<class Map>
void Misses(benchmark::State& state)
{
    Map map;
    Fill(map);
    const std::vector<int32_t> ids = MissingIDs(11);
    for (auto _ : state)
    {
        for (int32_t id : ids)
            benchmark::DoNotOptimize(map.Find(id));
    }
    state.SetItemsProcessed(state.iterations() * kProbeCount);
}

// Each step destroys the oldest live object and creates a new one, as a running game does.
template<class Map>
void Churn(benchmark::State& state)
{
    Map map;
    Fill(map);
    int32_t oldest = 0;
    int32_t next = kLiveCount;
    for (auto _ : state)
    {
        for (int32_t i = 0; i < kProbeCount; ++i)
        {
            map.Erase(RunTimeID(oldest++));
            map.Insert(RunTimeID(next), FakeObject(next));
            ++next;
        }
    }
    state.SetItemsProcessed(state.iterations() * kProbeCount);
}

BENCHMARK(Hits<EngineMap>)->Name("Hits_OpenHashMap");
BENCHMARK(Hits<StandardMap>)->Name("Hits_unordered_map");
BENCHMARK(References<EngineMap>)->Name("References_OpenHashMap");
BENCHMARK(References<StandardMap>)->Name("References_unordered_map");
BENCHMARK(Misses<EngineMap>)->Name("Misses_OpenHashMap");
BENCHMARK(Misses<StandardMap>)->Name("Misses_unordered_map");
BENCHMARK(Churn<EngineMap>)->Name("Churn_OpenHashMap");
BENCHMARK(Churn<StandardMap>)->Name("Churn_unordered_map");

void PrintSummary(const MedianCollector& times)
{
    for (const char* kind : { "Hits", "References", "Misses", "Churn" })
        times.PrintSpeedUp((std::string(kind) + ", OpenHashMap vs unordered_map").c_str(),
            std::string(kind) + "_unordered_map", std::string(kind) + "_OpenHashMap");
}
}

int main(int argc, char** argv)
{
    BenchmarkProgram program;
    program.summary = PrintSummary;
    return RunBenchmarks(argc, argv, program);
}
