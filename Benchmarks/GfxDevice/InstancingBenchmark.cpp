// Speed of the render-loop instance fill (FillRenderLoopInstances) for batches of 500 and 5,000
// instances: object-to-world, the first-order SH group from the entries, LOD fade, and four vectors
// and two floats from per-node sheets, one vector in half precision. The larger batch must stay
// within 11 times the smaller: the fill costs the same per instance whatever the batch. Then ten
// fill jobs of 500 instances each, scheduled as the instanced draws schedule them, on two job
// workers against the calling thread alone.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "Benchmarks/BenchmarkSupport.h"
#include "Runtime/Allocator/Memory.h"
#include "Runtime/GfxDevice/Drawing/InstanceBufferFill.h"
#include "Runtime/GfxDevice/Drawing/InstancedDraws.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Graphics/Mesh/RenderNode.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
using namespace Instancing;

// Bytes for one instance: the matrix takes 0 to 63, the three SH vectors 64 to 111, LOD fade
// starts at 112, and the sheet vectors start at 128. The fourth vector is in half precision and
// needs only 8 bytes from 176, which leaves 184 and 188 for the two floats.
const uint16_t kStride = 192;
const uint32_t kSheetCount = 8;      // renderers with overrides of one layout
const uint32_t kEntryStride = 8;     // node, then the seven SH vectors

InstancedProperty Record(int32_t nameId, uint8_t builtin, DataType type, PropertyKind kind, uint8_t components, uint16_t offset)
{
    // Type and kind share a byte, type in the low four bits and kind in the high four, so each
    // must stay below 16.
    return InstancedProperty { nameId, 0, builtin, static_cast<uint8_t>(type | (kind << 4)), components, offset, kStride };
}

InstancedProperty BuiltinRecord(Builtin builtin, uint16_t offset)
{
    // Name and size come from the engine's own table of built-ins; 16 components mean a matrix,
    // anything else is treated as a vector.
    const BuiltinProperty& entry = GetBuiltinProperty(builtin);
    return Record(entry.nameId, builtin, kDataFloat32, entry.components == 16 ? kKindMatrix : kKindVector, entry.components, offset);
}

// Owns all that a fill reads and writes. The queue is built on the address of the nodes' storage,
// so nodes is declared before it and must not grow afterwards.
struct Batch
{
    explicit Batch(uint32_t instances)
        : nodes(instances), queue(nodes.data(), instances), staging(size_t(instances) * kStride)
    {
        const char* vectors[4] = { "_BenchColor", "_BenchTint", "_BenchOffset", "_BenchWind" };
        const char* floats[2] = { "_BenchGloss", "_BenchFade" };
        properties.push_back(BuiltinRecord(kBuiltinObjectToWorld, 0));
        properties.push_back(BuiltinRecord(kBuiltinSHAr, 64));
        properties.push_back(BuiltinRecord(kBuiltinSHAg, 80));
        properties.push_back(BuiltinRecord(kBuiltinSHAb, 96));
        properties.push_back(BuiltinRecord(kBuiltinLODFade, 112));
        for (int i = 0; i < 4; ++i)
            properties.push_back(Record(GetPropertyNameID(vectors[i]), kNotBuiltin, i == 3 ? kDataFloat16 : kDataFloat32, kKindVector, 4, uint16_t(128 + 16 * i)));
        properties.push_back(Record(GetPropertyNameID(floats[0]), kNotBuiltin, kDataFloat32, kKindScalar, 1, 184));
        properties.push_back(Record(GetPropertyNameID(floats[1]), kNotBuiltin, kDataFloat32, kKindScalar, 1, 188));

        // Every sheet gets the same names in the same order and differs only in its values, so the
        // eight share one layout.
        for (uint32_t s = 0; s < kSheetCount; ++s)
        {
            sheets.push_back(NewObjectWithLabel<ShaderPropertySheet>(kMemShader, kMemShader));
            for (int i = 0; i < 4; ++i)
                sheets[s]->SetVector(GetPropertyNameID(vectors[i]), Vector4f(float(s), float(i), 0.5f, 1.0f), 0);
            for (int i = 0; i < 2; ++i)
                sheets[s]->SetFloat(GetPropertyNameID(floats[i]), 0.25f * float(s + i), 0);
            // The hash is computed after the last value is set, so that it covers the finished
            // contents.
            sheets[s]->ComputeHash();
        }
        args.entryStride = kEntryStride;
        args.shOffset = 1;
        // Each instance takes eight entries: instance 2 has its node index in entry 16 and its SH
        // vectors in 17 to 23, which is what an SH offset of 1 means. 500 instances need 4,000
        // entries.
        args.entries.resize_initialized(size_t(instances) * kEntryStride, InstanceEntry {});
        for (uint32_t i = 0; i < instances; ++i)
        {
            nodes[i].worldMatrix.Get(0, 3) = float(i);
            nodes[i].lodFade = float(i % 100) / 100.0f;
            // Neighbouring nodes get different sheets, so the fill meets a new sheet at each
            // instance and cannot gain from long runs of the same one.
            nodes[i].sheet = sheets[i % kSheetCount];
            args.entries[size_t(i) * kEntryStride].node.nodeIndex = i;
            for (uint32_t e = 1; e < kEntryStride; ++e)
                args.entries[size_t(i) * kEntryStride + e].vector[0] = float(e);
        }
        args.nodeQueue = &queue;
    }
    ~Batch()
    {
        // The nodes let go of the sheets before the batch releases them, so no node is left
        // pointing at a released sheet.
        for (RenderNode& node : nodes)
            node.sheet = nullptr;
        for (ShaderPropertySheet* sheet : sheets)
            sheet->Release();
    }

    std::vector<RenderNode> nodes;
    RenderNodeQueue queue;
    std::vector<ShaderPropertySheet*> sheets;
    dynamic_array<InstancedProperty> properties { kMemTempAlloc };
    RenderLoopArgs args;
    std::vector<uint8_t> staging;
};

void FillRenderLoopInstances(benchmark::State& state)
{
    const uint32_t instances = uint32_t(state.range(0));
    Batch batch(instances);
    uint8_t* staging[1] = { batch.staging.data() };
    for (auto _ : state)
    {
        // The namespace has to be spelled out: this benchmark has the same name and hides the
        // engine's function. The same staging memory is overwritten in every iteration.
        Instancing::FillRenderLoopInstances(batch.properties, 1u << kBuiltinSHAr, staging, 0, instances, nullptr, batch.args);
        benchmark::DoNotOptimize(batch.staging.data());
        // Makes the compiler treat the staging bytes as read, so the writes are not removed.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * instances);
}

BENCHMARK(FillRenderLoopInstances)->Arg(500)->Arg(5000);

const uint32_t kFillJobs = 10;
const uint32_t kJobInstances = 500;

// Ten blocks of one batch, each filled by its own job into its own staging memory.
void FillJobs(benchmark::State& state)
{
    // Set before anything is scheduled; 0 leaves the fill to the calling thread.
    UseJobWorkers(int32_t(state.range(0)));
    Batch batch(kFillJobs * kJobInstances);
    PropsLayout layout;
    layout.maxInstances = kJobInstances;
    layout.groupMask = 1u << kBuiltinSHAr;
    for (const InstancedProperty& property : batch.properties)
        layout.properties.push_back(property);
    // The buffer's size goes into the upper 32 bits: 500 * 192 = 96,000 bytes, with the lower half
    // zero. The widening cast comes first, since a 32-bit value could not be shifted that far.
    layout.cbKeys.push_back(uint64_t(kJobInstances) * kStride << 32);
    // The index of the last property, not a count: 10 for the 11 properties.
    layout.cbLastProperty.push_back(uint32_t(batch.properties.size() - 1));
    std::vector<std::vector<uint8_t>> staging(kFillJobs, std::vector<uint8_t>(size_t(kJobInstances) * kStride));
    RenderLoopArgs args;
    args.entryStride = kEntryStride;
    args.shOffset = 1;
    args.nodeQueue = &batch.queue;
    JobFence fences[kFillJobs];
    for (auto _ : state)
    {
        for (uint32_t j = 0; j < kFillJobs; ++j)
        {
            // Each job gets its own stretch of the batch's entries: job 3 starts at entry 3 * 500
            // * 8 = 12,000 and covers 4,000. The node indices in them count from the start of the
            // whole batch, so all jobs can share one node queue.
            args.entries.assign_external(batch.args.entries.data() + size_t(j) * kJobInstances * kEntryStride, size_t(kJobInstances) * kEntryStride);
            void* target[1] = { staging[j].data() };
            ScheduleRenderLoopFill(layout, fences[j], target, 0, kJobInstances, args);
        }
        // All ten fences are completed inside the iteration, so the time covers the fills
        // themselves and no staging block is reused while a job still writes to it.
        for (JobFence& fence : fences)
            CompleteJobFence(fence);
        benchmark::ClobberMemory();
    }
    // The entries belong to the batch, so args drops its view of them before it goes out of scope.
    args.entries.assign_external(nullptr, 0);
    state.SetItemsProcessed(int64_t(state.iterations()) * kFillJobs * kJobInstances);
}

BENCHMARK(FillJobs)->Arg(0)->Arg(2);

void PrintLimits(const MedianCollector& times)
{
    // Ten times the instances may take up to 11 times as long: if 500 take 10 microseconds, 5,000
    // may take 110. The spare tenth allows for noise and cache effects.
    times.PrintRatioWithinLimit("5,000 instances against 500", "FillRenderLoopInstances/500", "FillRenderLoopInstances/5000", 11.0);
    times.PrintSpeedUp("10 fill jobs on 2 workers beside the calling thread alone", "FillJobs/0", "FillJobs/2");
}
}

// Five repetitions by default so that the limit uses medians.
int main(int argc, char** argv)
{
    BenchmarkProgram program;
    program.defaultRepetitions = 5;
    program.limits = PrintLimits;
    return RunBenchmarks(argc, argv, program);
}
