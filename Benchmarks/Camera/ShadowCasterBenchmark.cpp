// The CPU cost of one directional light's shadows per frame before anything is drawn: the
// caster culling of the light (its caster planes, range jobs over the renderer list, the combine
// and the bounds merge) and the shadow map set-up (the caster nodes, size, format and the set-up
// job that fits four stable cascades and the casters' cascade masks). The casters stand on a
// 400 x 400 ground around the camera, 50,000 and 500,000 of them, so that ten times the nodes
// keep ten times the casters; the figure is that 500,000 take at most 11 times as long. The job
// system runs 2 workers beside the calling thread, which helps while it waits, each pinned to a
// core of its own (RebuildPinnedJobSystem); quiet and under a background load on the same cores
// (BackgroundLoad), the repetitions of every row interleaved. Beside it, the key sort of one caster slice against
// std::sort on the same 64-bit keys, for slices of a job's worth, a few jobs' worth and a whole
// large scene of casters: at most 1.1 times std::sort's time.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "Benchmarks/BenchmarkSupport.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/Culling/RendererScene.h"
#include "Runtime/Camera/Lighting/Shadows/CameraShadowCullInfo.h"
#include "Runtime/Camera/Lighting/Shadows/ShadowCasterKeys.h"
#include "Runtime/Camera/Lighting/Shadows/ShadowCasterCulling.h"
#include "Runtime/Camera/Lighting/Shadows/ShadowMapJobHeader.h"
#include "Runtime/Camera/Lighting/Shadows/ShadowMapSetup.h"
#include "Runtime/Camera/Lighting/SharedLightData.h"
#include "Runtime/Camera/Settings/GraphicsSettings.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Programs/GpuProgram.h"
#include "Runtime/GfxDevice/null/GfxDeviceNull.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/RendererUpdateManager.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Misc/ComponentDependencies.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Testing/Managers/ScopedManager.h"
#include "Runtime/Transform/Transform.h"
#include "Tools/DataBuilder/Builtin/PrimitiveMeshWriter.h"
#include "Tools/DataBuilder/Shaders/BuiltinShaderWriter.h"
#include "Tools/DataBuilder/Shaders/ShaderWriter.h"

namespace
{
constexpr int32_t kShadowCasterWorkers = 2;
constexpr int32_t kShadowCasterRendererPool = 4096;   // cube mesh renderers that nodes share; each node keeps its own box

// A device that draws nothing and accepts every program, so the shadow-caster pass is found.
class ShadowCasterBenchmarkDevice : public GfxDeviceNull
{
public:
    GpuProgram* CreateGpuProgram(int32_t, const dynamic_array<uint8_t>&, GpuProgramCreationParams&) override { return new GpuProgram(); }
};

// The camera, the light, the settings and the casters of one node count.
struct ShadowCasterFixture
{
    ScopedManager<QualitySettings, kQualitySettingsSlot> quality;
    ScopedManager<GraphicsSettings, kGraphicsSettingsSlot> graphics;
    Shader* shader = nullptr;
    Material* material = nullptr;
    Mesh* mesh = nullptr;
    std::vector<GameObject*> objects;
    std::vector<SceneNode> nodes;
    std::vector<AABB> bounds;
    CameraShadowCullInfo cullInfo;
    SharedLightData* light = nullptr;
    MinMaxAABB receivers {Vector3f(-200.0f, -1.0f, -200.0f), Vector3f(200.0f, 6.0f, 200.0f)};

    explicit ShadowCasterFixture(int32_t nodeCount)
    {
        quality.Get().Reset();
        QualitySetting& level = quality.Get().m_QualitySettings[quality.Get().m_CurrentQuality];
        level.shadows = 2;
        level.shadowProjection = 1;
        level.shadowCascades = 4;
        level.shadowDistance = 50.0f;
        graphics.Get().GetTierSettings(GetGraphicsCaps().activeTier).useCascadedShadowMaps = 1;
        MakeCasterMaterial();
        MakeCasters(nodeCount);
        MakeCamera();
        light = NewObjectWithLabel<SharedLightData>(kMemTempJobAlloc, kMemTempJobAlloc);
        light->type = kLightDirectional;
        light->shadows.type = 2;
        const Vector3f forward = Vector3f(0.3f, -1.0f, -0.4f) / Magnitude(Vector3f(0.3f, -1.0f, -0.4f));
        const Vector3f side = Cross(Vector3f(0.0f, 1.0f, 0.0f), forward);
        const Vector3f right = side / Magnitude(side);
        light->localToWorld.SetAxesAndPosition(Vector3f(0.0f, 30.0f, 0.0f), right, Cross(forward, right), forward);
        light->localToWorld.InvertAffine(&light->worldToLight);
    }

    ~ShadowCasterFixture()
    {
        light->Release();
        for (GameObject* gameObject : objects)
            DestroyObjectImmediate(gameObject);
        Object::DestroySingleObject(mesh);
        Object::DestroySingleObject(material);
        Object::DestroySingleObject(shader);
    }

    void MakeCasterMaterial()
    {
        BuiltinShaderDescription description;
        description.localID = 1;
        description.name = "Vorel/ShadowCasterBenchmark";
        description.passes = { BuiltinShaderPass { "FORWARDBASE", "lit" }, BuiltinShaderPass { "SHADOWCASTER", "lit" } };
        ShaderSource source;
        shader = static_cast<Shader*>(Object::Produce(&Shader::s_TypeRecord, &Shader::s_TypeRecord, 0, kMemShader, kCreateObjectDefault));
        FillBuiltinShaderSource(description, *shader->GetParsedForm(), source);
        shader->CreateRuntimeShader();
        shader->PostLoadSetup();
        material = Material::CreateMaterial(shader, 0);
    }

    // Boxes of 0.5 to 2 on the ground, up to 5 high, around the camera.
    void MakeCasters(int32_t nodeCount)
    {
        std::mt19937 random(7);
        std::uniform_real_distribution<float> ground(-200.0f, 200.0f);
        std::uniform_real_distribution<float> height(0.0f, 5.0f);
        std::uniform_real_distribution<float> size(0.5f, 2.0f);
        mesh = MakePrimitiveMesh(kPrimitiveCube);
        std::vector<BaseRenderer*> renderers;
        for (int32_t i = 0; i < kShadowCasterRendererPool; ++i)
        {
            GameObject* gameObject = CreateGameObject("Caster", "Transform", nullptr);
            gameObject->QueryTransform()->SetPosition(Vector3f(ground(random), height(random), ground(random)));
            static_cast<MeshFilter*>(AddComponentByType(*gameObject, &MeshFilter::s_TypeRecord, nullptr, nullptr))->SetMesh(mesh);
            MeshRenderer* renderer = static_cast<MeshRenderer*>(AddComponentByType(*gameObject, &MeshRenderer::s_TypeRecord, nullptr, nullptr));
            renderer->SetMaterialCount(1);
            renderer->SetMaterialIDRaw(material->GetInstanceID(), 0);
            renderers.push_back(renderer);
            objects.push_back(gameObject);
        }
        GetRendererUpdateManager().ScheduleRendererTypeJobs(GetRendererScene());
        nodes.resize(nodeCount);
        bounds.resize(nodeCount);
        for (int32_t i = 0; i < nodeCount; ++i)
        {
            nodes[i].renderer = renderers[i % kShadowCasterRendererPool];
            nodes[i].flags = 1u << kSceneNodeShadowModeShift;
            bounds[i] = AABB(Vector3f(ground(random), height(random), ground(random)), Vector3f(size(random), size(random), size(random)));
        }
    }

    // A 1920 x 1080 camera 10 above the ground looking along -z and a little down.
    void MakeCamera()
    {
        Matrix4x4f cameraToWorld;
        const Vector3f back = Vector3f(0.0f, 0.3f, 1.0f) / Magnitude(Vector3f(0.0f, 0.3f, 1.0f));
        const Vector3f right(1.0f, 0.0f, 0.0f);
        cameraToWorld.SetAxesAndPosition(Vector3f(0.0f, 10.0f, 0.0f), right, Cross(back, right), back);
        Matrix4x4f worldToCamera;
        cameraToWorld.InvertAffine(&worldToCamera);
        cullInfo.cameraToWorld = cameraToWorld;
        cullInfo.projection.SetPerspective(60.0f, 16.0f / 9.0f, 0.3f, 100.0f);
        MultiplyMatrices4x4(cullInfo.projection, worldToCamera, &cullInfo.worldToClip);
        InvertMatrixGaussJordan(cullInfo.worldToClip, &cullInfo.clipToWorld);
        ExtractProjectionPlanes(cullInfo.worldToClip, cullInfo.viewPlanes);
        std::copy(cullInfo.viewPlanes, cullInfo.viewPlanes + 6, cullInfo.shadowPlanes);
        cullInfo.position = Vector3f(0.0f, 10.0f, 0.0f);
        cullInfo.shadowPlanes[5] = Plane(back, Dot(-back, cullInfo.position) + 50.0f);
        cullInfo.pixelWidth = 1920.0f;
        cullInfo.pixelHeight = 1080.0f;
        cullInfo.nearPlane = cullInfo.shadowNearDistance = 0.3f;
        cullInfo.farPlane = 100.0f;
        cullInfo.shadowDistance = 50.0f;
        cullInfo.shadowDistanceOverFar = 0.5f;
        CalculateShadowCullingSphere(cullInfo, true);
    }

    // One frame of one camera: the culling results with the light, its caster culling and set-up.
    int32_t RunFrame()
    {
        CullResults results;
        results.shadowCullInfo = NewObjectWithLabel<CameraShadowCullInfo>(kMemTempJobAlloc, cullInfo);
        results.parameters.cullLightsAndShadowCasters = 1;
        results.parameters.renderingPath = 1;
        results.parameters.rendererLists[kRendererListDynamic] = CullingRendererList { bounds.data(), nodes.data(), static_cast<int64_t>(nodes.size()) };
        light->Retain();
        CulledLightRecord record;
        record.light = light;
        record.type = kLightDirectional;
        record.visible = record.castsShadowsHere = 1;
        record.shadowedLightIndex = 0;
        results.visibleLights.records.push_back(record);
        AppendShadowedLightRecord(results.shadowedLights).lightIndex = 0;

        ScheduleShadowCasterCulling(1, results.parameters, results);
        ShadowMapJobHeader* header = BeginShadowMapSetup(results, results.visibleLights.records[0], receivers);
        if (header == nullptr)
            return 0;
        CompleteJobFence(header->setupFence);
        const int32_t casters = static_cast<int32_t>(header->casters.size());
        header->Release();
        return casters;
    }
};

void StartShadowCasterBenchmark()
{
    // The per-frame caster lists and node arrays are megabytes; keep the C library from mapping
    // and unmapping them anew every frame, so both sizes pay the same for memory.
    mallopt(M_MMAP_THRESHOLD, 256 << 20);
    mallopt(M_TRIM_THRESHOLD, 512 << 20);
    if (!IsGfxDevice())
        InitializeGfxDevice(new ShadowCasterBenchmarkDevice());
    GraphicsCaps& caps = GetGraphicsCaps();
    caps.maxRenderTextureSize = caps.maxCubeMapSize = 8192;
    caps.videoMemoryMB = 1024.0f;
    caps.hasCubeRenderTextures = true;
    for (bool& native : caps.hasShadowSamplers)
        native = true;
    RebuildPinnedJobSystem(kShadowCasterWorkers);
}

void ShadowCasters(benchmark::State& state)
{
    ShadowCasterFixture fixture(static_cast<int32_t>(state.range(0)));
    int32_t casters = 0;
    BackgroundLoad load(state.range(1) != 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(casters = fixture.RunFrame());
    state.counters["casters"] = casters;
    state.counters["workers"] = GetJobWorkerCount();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
// Arguments: casters, and whether the background load runs.
BENCHMARK(ShadowCasters)->ArgsProduct({ { 50000, 500000 }, { 0, 1 } })->UseRealTime()->Unit(benchmark::kMillisecond);

const int64_t kCasterKeyCounts[] = {128, 1024, 8192};

// Keys as a scene's casters give them: a dozen materials, a few dozen meshes, one in eight
// mirrored, one in sixteen two-sided, depths spread over the 14 bits, a few sub-meshes.
std::vector<ShadowCasterKey> MakeCasterKeys(size_t count)
{
    std::mt19937_64 random(count);
    std::vector<ShadowCasterKey> keys(count);
    for (size_t i = 0; i < count; ++i)
    {
        uint64_t key = random() % 16384;
        key |= (random() % 4) << 16;
        key |= (random() % 40) << 24;
        key |= (random() % 8 == 0 ? 1ull : 0ull) << 39;
        key |= (random() % 12) << 40;
        key |= (random() % 16 == 0 ? 1ull : 0ull) << 63;
        keys[i] = ShadowCasterKey {key, uint32_t(i), uint32_t(i)};
    }
    return keys;
}

// Sorts a fresh copy of the slice each iteration; both contenders pay the same copy.
template <typename Sort>
void RunCasterKeySort(benchmark::State& state, Sort sort)
{
    const std::vector<ShadowCasterKey> unsorted = MakeCasterKeys(size_t(state.range(0)));
    std::vector<ShadowCasterKey> keys(unsorted.size());
    for (auto _ : state)
    {
        std::copy(unsorted.begin(), unsorted.end(), keys.begin());
        sort(keys.data(), keys.size());
        benchmark::DoNotOptimize(keys.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}

void ShadowCasterKeySort(benchmark::State& state)
{
    RunCasterKeySort(state, [](ShadowCasterKey* keys, size_t count) { SortShadowCasterKeys(keys, count); });
}

void StdSortCasterKeys(benchmark::State& state)
{
    RunCasterKeySort(state, [](ShadowCasterKey* keys, size_t count) {
        std::sort(keys, keys + count, [](const ShadowCasterKey& a, const ShadowCasterKey& b) { return a.key < b.key; });
    });
}

void ApplyCasterKeyCounts(benchmark::internal::Benchmark* benchmark)
{
    for (int64_t count : kCasterKeyCounts)
        benchmark->Arg(count);
}

BENCHMARK(ShadowCasterKeySort)->Apply(ApplyCasterKeyCounts);
BENCHMARK(StdSortCasterKeys)->Apply(ApplyCasterKeyCounts);

// The caster key sort takes at most 1.1 times std::sort's time on the same keys.
void PrintCasterKeySortLimits(const MedianCollector& times)
{
    for (int64_t count : kCasterKeyCounts)
    {
        const std::string suffix = "/" + std::to_string(count);
        times.PrintRatioWithinLimit(("caster key sort vs std::sort, " + std::to_string(count) + " keys").c_str(), "StdSortCasterKeys" + suffix,
            "ShadowCasterKeySort" + suffix, 1.1);
    }
}


void PrintShadowCasterLimits(const MedianCollector& times)
{
    BackgroundLoad::PrintDescription();
    times.PrintRatioWithinLimit("caster culling and set-up, 500,000 / 50,000", "ShadowCasters/50000/0/real_time", "ShadowCasters/500000/0/real_time", 11.0);
    times.PrintRatioWithinLimit("loaded: caster culling, 500,000 / 50,000", "ShadowCasters/50000/1/real_time", "ShadowCasters/500000/1/real_time", 11.0);
    PrintCasterKeySortLimits(times);
}
}

int main(int argc, char** argv)
{
    BenchmarkProgram program;
    program.defaultRepetitions = 5;
    program.interleaveRepetitions = true;
    program.afterStart = StartShadowCasterBenchmark;
    program.limits = PrintShadowCasterLimits;
    return RunBenchmarks(argc, argv, program);
}
