// The managed mesh setters against the engine's mesh set from the same bytes: SetVertices,
// SetUVs(0, ...) and SetTriangles from lists of 4,096 vertices through the managed members, and
// the native SetVertices, SetUV and SetTriangles on the lists' own arrays (limit 1.15x, no
// collector allocation per call).
#include <benchmark/benchmark.h>

#include <cstdio>

#include "Benchmarks/BenchmarkSupport.h"
#include "Benchmarks/ManagedBenchmarkSupport.h"
#include "Platform/ManagedRuntime/ClassLibrary/Collections/List.h"
#include "Platform/ManagedRuntime/Memory/OrvaneCollector.h"
#include "Runtime/Export/DebugBindings.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshScripting.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/Scripting/Marshalling/NoAllocHelpers.h"
#include "managed/engine-api/graphics/Mesh.h"

namespace
{
using System::Collections::Generic::List;

constexpr double kLimit = 1.15;
constexpr int32_t kVertexCount = 4096;
// Rounds down to whole triangles: 4096 / 3 is 1365, which gives 4,095 indices and leaves the last
// vertex out of any triangle.
constexpr int32_t kIndexCount = (kVertexCount / 3) * 3;

// Stays at -1 if ManagedMeshSetters didn't run, for example under a filter, which tells that case
// from a true zero.
double s_ManagedAllocations = -1;

// Keeps the benchmark's managed objects reachable while it runs.
struct Roots
{
    VorelEngine::Mesh* managed = nullptr;
    VorelEngine::Mesh* native = nullptr;  // the wrapper of the mesh the native loop sets
    List<VorelEngine::Vector3>* positions = nullptr;
    List<VorelEngine::Vector2>* uvs = nullptr;
    List<int32_t>* triangles = nullptr;
};
Roots* s_Roots = nullptr;

// The count is read just before and just after the loop and divided by the iterations, so it is an
// average per set of three calls. A rare allocation shows up as a small fraction.
void ManagedMeshSetters(benchmark::State& state)
{
    VorelEngine::Mesh* mesh = s_Roots->managed;
    const uint64_t before = OrvaneThreadAllocationCount();
    for (auto _ : state)
    {
        mesh->SetVertices(s_Roots->positions);
        mesh->SetUVs(0, s_Roots->uvs);
        mesh->SetTriangles(s_Roots->triangles, 0);
    }
    s_ManagedAllocations = static_cast<double>(OrvaneThreadAllocationCount() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(ManagedMeshSetters);

void NativeMeshSetters(benchmark::State& state)
{
    ::Mesh& mesh = *static_cast<::Mesh*>(s_Roots->native->m_CachedPtr);
    // Both loops read the same arrays, so memory placement favours neither. The casts rely on the
    // managed vectors having the plain float layout of the native ones. The pointers are taken
    // once, which holds because the lists don't change after Start.
    const auto* positions = reinterpret_cast<const Vector3f*>(s_Roots->positions->_items->Elements());
    const auto* uvs = reinterpret_cast<const float*>(s_Roots->uvs->_items->Elements());
    // The indices run from 0 to 4094, so reading them as unsigned gives the same numbers.
    const auto* triangles = reinterpret_cast<const uint32_t*>(s_Roots->triangles->_items->Elements());
    for (auto _ : state)
    {
        mesh.SetVertices(positions, kVertexCount);
        // The 2 is the number of floats per vertex, matching Vector2.
        mesh.SetUV(0, uvs, 2, kVertexCount);
        mesh.SetTriangles(triangles, kIndexCount, 0, kPrimitiveTriangles, true, 0);
    }
}
BENCHMARK(NativeMeshSetters);

void Start()
{
    // The bindings come first, before any managed mesh is constructed or set.
    RegisterMeshScriptingBindings();
    RegisterNoAllocHelpersBindings();
    RegisterDebugBindings();
    s_Roots = static_cast<Roots*>(OrvaneGCAllocateUncollectable(sizeof(Roots)));
    // The collector returns raw memory, so the struct is constructed in place. Stop undoes this in
    // reverse, with the destructor before the free.
    new (s_Roots) Roots();
    s_Roots->managed = OrvaneNew<VorelEngine::Mesh>();
    s_Roots->managed->ctor();
    s_Roots->native = OrvaneNew<VorelEngine::Mesh>();
    s_Roots->native->ctor();
    s_Roots->positions = List<VorelEngine::Vector3>::New(kVertexCount);
    s_Roots->uvs = List<VorelEngine::Vector2>::New(kVertexCount);
    s_Roots->triangles = List<int32_t>::New(kIndexCount);
    for (int32_t i = 0; i < kVertexCount; ++i)
    {
        // Lays the vertices out as a 64 by 64 grid: vertex 130 lands at (2, 2, 0) with uv
        // (0.03125, 0.03125).
        s_Roots->positions->Add(VorelEngine::Vector3 {float(i % 64), float(i / 64), 0.0f});
        s_Roots->uvs->Add(VorelEngine::Vector2 {float(i % 64) / 64.0f, float(i / 64) / 64.0f});
    }
    for (int32_t i = 0; i < kIndexCount; ++i)
        s_Roots->triangles->Add(i);
}

void Stop()
{
    // The native meshes are destroyed explicitly while the roots still hold their wrappers. A
    // wrapper without a native mesh is skipped.
    for (VorelEngine::Mesh* mesh : {s_Roots->managed, s_Roots->native})
    {
        if (mesh->m_CachedPtr != nullptr)
            DestroyObjectImmediate(static_cast<::Object*>(mesh->m_CachedPtr));
    }
    s_Roots->~Roots();
    OrvaneGCFree(s_Roots);
    s_Roots = nullptr;
}

void PrintLimits(const MedianCollector& times)
{
    times.PrintRatioWithinLimit("managed SetVertices+SetUVs+SetTriangles, 4,096 vertices / native", "NativeMeshSetters", "ManagedMeshSetters", kLimit);
    std::printf("  collector allocations per managed call set: %.3f\n", s_ManagedAllocations);
}
}

int main(int argc, char** argv)
{
    const BenchmarkProgram program { .afterStart = Start, .limits = PrintLimits, .beforeStop = Stop };
    return RunManagedBenchmarks(argc, argv, program);
}
