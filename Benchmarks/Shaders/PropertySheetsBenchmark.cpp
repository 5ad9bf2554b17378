// Shader property names and sheets against the obvious alternatives, in one run:
// (a) 4 threads interning 256 known names (32 of them built-in) with FastPropertyName::Init and
//     with an std::unordered_map<std::string, int> under an std::shared_mutex (readers share the
//     lock; its keys are ready-made strings, so it allocates nothing per look-up);
// (b) reading floats and, apart, writing vectors on a sheet of 8 floats and 8 vectors, against an
//     std::unordered_map<int, Vector4f> holding the same 16 properties; names in random order.
#include <benchmark/benchmark.h>

#include <mutex>
#include <random>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "Benchmarks/BenchmarkSupport.h"
#include "Runtime/Math/Vector4f.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
// Both interning benchmarks draw indices in [0, 256) into the name list. Every thread looks up
// 4096 names per iteration, which is also the factor used for the reported item count.
constexpr int kNameCount = 256;
constexpr int kProbeCount = 4096;

const char* const kBuiltinNames[] = {
    "_Time", "_SinTime", "_CosTime", "_WorldSpaceCameraPos", "_ProjectionParams", "_ScreenParams", "_ZBufferParams", "vorel_OrthoParams",
    "vorel_SHAr", "vorel_SHAg", "vorel_SHAb", "vorel_SHBr", "vorel_SHBg", "vorel_SHBb", "vorel_SHC", "vorel_LightmapST",
    "vorel_MatrixV", "vorel_MatrixVP", "glstate_matrix_projection", "vorel_WorldToShadow0", "_LightColor0", "_WorldSpaceLightPos0",
    "vorel_FogParams", "vorel_FogColor", "white", "black", "bump", "gray", "vorel_Lightmap", "vorel_SpecCube0", "vorel_ShadowMask",
    "blackCube",
};

// The list is built on the first call and never changed afterwards. Four benchmark threads call
// this, and the initialisation of a local static is thread-safe, so one thread builds while the
// others wait. The strings do not move, so their c_str() pointers stay valid for the whole run.
const std::vector<std::string>& Names()
{
    static const std::vector<std::string> s_Names = [] {
        std::vector<std::string> names(std::begin(kBuiltinNames), std::end(kBuiltinNames));
        // Generated names start where the built-in ones end, so they run from _BenchProperty32 to
        // _BenchProperty255 and the total stays at 256.
        for (int i = static_cast<int>(names.size()); i < kNameCount; ++i)
            names.push_back("_BenchProperty" + std::to_string(i));
        return names;
    }();
    return s_Names;
}

// Returns count indices in [0, range), where range must be above zero because it is the divisor.
// The same seed gives the same sequence, which lets both contenders of a pair walk identical
// look-ups. The ranges used here, 256 and 8, divide 2^32, so the remainder favours no index.
std::vector<int> RandomOrder(uint32_t seed, int range, int count)
{
    std::mt19937 random(seed);
    std::vector<int> order(static_cast<size_t>(count));
    for (int& index : order)
        index = static_cast<int>(random() % static_cast<uint32_t>(range));
    return order;
}

// The baseline interner. Ids come from a counter that only advances under the exclusive lock, so
// no two names share one.
struct SharedMutexNames
{
    std::unordered_map<std::string, int> map;
    std::shared_mutex mutex;
    int next = 0;

    // Tries the shared lock first and takes the exclusive one only on a miss. The inner scope must
    // end before the second lock: a std::shared_mutex cannot be upgraded, and a thread still
    // holding its shared lock would block itself.
    int Intern(const std::string& name)
    {
        {
            std::shared_lock<std::shared_mutex> read(mutex);
            auto found = map.find(name);
            if (found != map.end())
                return found->second;
        }
        std::unique_lock<std::shared_mutex> write(mutex);
        // Another thread may add the same name between the two locks. In that case emplace keeps
        // the existing entry and returns its id.
        return map.emplace(name, next++).first->second;
    }
};

// Built once with every name already interned, so the timed look-ups hit on the shared lock and
// never reach the exclusive one. Filling in list order gives each name its list index as id, from
// 0 to 255.
SharedMutexNames& BaselineNames()
{
    static SharedMutexNames* s_Names = [] {
        SharedMutexNames* names = new SharedMutexNames();
        for (const std::string& name : Names())
            names->Intern(name);
        return names;
    }();
    return *s_Names;
}

void InternKnown_FastPropertyName(benchmark::State& state)
{
    const std::vector<std::string>& names = Names();
    // One thread interns all the names before timing. The threads wait for each other at the start
    // of the timed loop, so none begins measuring while names are still unknown.
    if (state.thread_index() == 0)
    {
        for (const std::string& name : names)
            FastPropertyName().Init(name.c_str());
    }
    // Seeds 31 to 34 give each thread its own order, and the baseline uses the same seeds, so
    // thread for thread the two contenders request the same names.
    const std::vector<int> order = RandomOrder(31 + state.thread_index(), kNameCount, kProbeCount);
    for (auto _ : state)
    {
        for (int index : order)
        {
            // A new object for every look-up, so no index from the previous name is carried over.
            FastPropertyName name;
            name.Init(names[static_cast<size_t>(index)].c_str());
            benchmark::DoNotOptimize(name.index);
        }
    }
    state.SetItemsProcessed(state.iterations() * kProbeCount);
}

void InternKnown_UnorderedMapSharedMutex(benchmark::State& state)
{
    const std::vector<std::string>& names = Names();
    SharedMutexNames& baseline = BaselineNames();
    const std::vector<int> order = RandomOrder(31 + state.thread_index(), kNameCount, kProbeCount);
    for (auto _ : state)
    {
        for (int index : order)
            benchmark::DoNotOptimize(baseline.Intern(names[static_cast<size_t>(index)]));
    }
    state.SetItemsProcessed(state.iterations() * kProbeCount);
}

// Wall-clock time is used so that time spent waiting on a lock counts. UseRealTime and Threads
// also add /real_time/threads:4 to the reported name, which PrintSummary must spell out in full.
BENCHMARK(InternKnown_FastPropertyName)->Name("InternKnown_FastPropertyName")->Threads(4)->UseRealTime();
BENCHMARK(InternKnown_UnorderedMapSharedMutex)->Name("InternKnown_unordered_map_shared_mutex")->Threads(4)->UseRealTime();

constexpr int kSheetFloats = 8;
constexpr int kSheetVectors = 8;

// Property ids as interning hands them out.
int PropertyId(int n)
{
    // Floats take ids 100 to 107 and vectors 108 to 115, because vector callers pass kSheetFloats
    // + i. The two groups never overlap.
    return 100 + n;
}

// Sets every id the timed loops use, so reads find their property and writes replace an existing
// value.
void FillSheet(ShaderPropertySheet& sheet)
{
    const float value[4] = { 1, 2, 3, 4 };
    for (int i = 0; i < kSheetFloats; ++i)
        sheet.SetFloat(PropertyId(i), float(i), 0);
    for (int i = 0; i < kSheetVectors; ++i)
        sheet.SetVector(PropertyId(kSheetFloats + i), value, 0);
}

// Holds the same ids and values as FillSheet. A float sits in the x component, which is where
// GetFloat_UnorderedMap reads it.
void FillMap(std::unordered_map<int, Vector4f>& map)
{
    for (int i = 0; i < kSheetFloats; ++i)
        map[PropertyId(i)] = Vector4f(float(i), 0, 0, 0);
    for (int i = 0; i < kSheetVectors; ++i)
        map[PropertyId(kSheetFloats + i)] = Vector4f(1, 2, 3, 4);
}

void GetFloat_ShaderPropertySheet(benchmark::State& state)
{
    ShaderPropertySheet sheet;
    FillSheet(sheet);
    const std::vector<int> floats = RandomOrder(5, kSheetFloats, kProbeCount);
    for (auto _ : state)
    {
        float sum = 0;
        // The result of FindFloatProperty is added to the value buffer without a check for a
        // missing property. That holds because the indices stay below kSheetFloats and FillSheet
        // set all of those ids.
        for (int index : floats)
            sum += *reinterpret_cast<const float*>(sheet.GetValueBuffer() + sheet.FindFloatProperty(PropertyId(index)));
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kProbeCount);
}

void GetFloat_UnorderedMap(benchmark::State& state)
{
    std::unordered_map<int, Vector4f> map;
    FillMap(map);
    const std::vector<int> floats = RandomOrder(5, kSheetFloats, kProbeCount);
    for (auto _ : state)
    {
        float sum = 0;
        // The iterator is dereferenced unchecked, since FillMap inserted all eight float ids.
        for (int index : floats)
            sum += map.find(PropertyId(index))->second.x;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kProbeCount);
}

void SetVector_ShaderPropertySheet(benchmark::State& state)
{
    ShaderPropertySheet sheet;
    FillSheet(sheet);
    const std::vector<int> vectors = RandomOrder(6, kSheetVectors, kProbeCount);
    for (auto _ : state)
    {
        // The loop counter goes into x, so successive writes store different values. ClobberMemory
        // then makes the compiler treat the stored data as read, which keeps the writes from being
        // dropped.
        for (int i = 0; i < kProbeCount; ++i)
            sheet.SetVector(PropertyId(kSheetFloats + vectors[size_t(i)]), Vector4f(float(i), 0, 0, 1), 0);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kProbeCount);
}

void SetVector_UnorderedMap(benchmark::State& state)
{
    std::unordered_map<int, Vector4f> map;
    FillMap(map);
    const std::vector<int> vectors = RandomOrder(6, kSheetVectors, kProbeCount);
    for (auto _ : state)
    {
        // operator[] would insert a missing key, but all eight vector ids are present, so this
        // measures overwriting and the map never grows.
        for (int i = 0; i < kProbeCount; ++i)
            map[PropertyId(kSheetFloats + vectors[size_t(i)])] = Vector4f(float(i), 0, 0, 1);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kProbeCount);
}

BENCHMARK(GetFloat_ShaderPropertySheet)->Name("GetFloat_ShaderPropertySheet");
BENCHMARK(GetFloat_UnorderedMap)->Name("GetFloat_unordered_map");
BENCHMARK(SetVector_ShaderPropertySheet)->Name("SetVector_ShaderPropertySheet");
BENCHMARK(SetVector_UnorderedMap)->Name("SetVector_unordered_map");

// The baseline is named first and the contender second, so a ratio above 1 means the engine's
// version is faster. The strings must match the registered names exactly.
void PrintSummary(const MedianCollector& times)
{
    times.PrintSpeedUp("Intern 256 known names, 4 threads, FastPropertyName vs unordered_map+shared_mutex",
        "InternKnown_unordered_map_shared_mutex/real_time/threads:4", "InternKnown_FastPropertyName/real_time/threads:4");
    times.PrintSpeedUp("GetFloat on 16 properties, ShaderPropertySheet vs unordered_map<int, Vector4f>", "GetFloat_unordered_map",
        "GetFloat_ShaderPropertySheet");
    times.PrintSpeedUp("SetVector on 16 properties, ShaderPropertySheet vs unordered_map<int, Vector4f>", "SetVector_unordered_map",
        "SetVector_ShaderPropertySheet");
}
}

int main(int argc, char** argv)
{
    BenchmarkProgram program;
    program.summary = PrintSummary;
    return RunBenchmarks(argc, argv, program);
}
