// The real-time GI frame update of an unchanged scene: 8 live systems whose update counters are
// 0 (the kit's passes solve nothing) and 100 or 1,000 real-time lights. What is left is the
// per-light key, the two set hashes, the environment hash and the worker-property check.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "Benchmarks/BenchmarkSupport.h"
#include "Benchmarks/ManagedBenchmarkSupport.h"
#include "Platform/GIKit/MultithreadCpuWorker.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/Camera/Settings/LightmapSettings.h"
#include "Runtime/Camera/Settings/RenderSettings.h"
#include "Runtime/GI/EnlightenRuntimeManager.h"
#include "Runtime/GI/HLRTManager.h"
#include "Runtime/Misc/ComponentDependencies.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Testing/Managers/ScopedManager.h"
#include "Runtime/Testing/TemporaryFolder.h"
#include "Runtime/Transform/Transform.h"
#include "Tools/DataBuilder/Lighting/GISceneDataWriter.h"

namespace
{
// Highest allowed ratio of the 1,000-light time to the 100-light time. Ten times the lights may
// cost ten times as much plus a tenth: 20 us at 100 lights allows 220 us at 1,000.
constexpr double kLimit = 11.0;

// Eight 16 x 16 systems in two atlases, written and made live.
GISceneSource MakeEightSystems()
{
    GISceneSource scene;
    for (int32_t i = 0; i < 8; ++i)
    {
        Hash128 hash;
        hash.hashData.u64[0] = 0xa0u + uint64_t(i);
        hash.hashData.u64[1] = 1;
        // Four systems of width 16 fill one atlas of width 64 side by side. System 6 goes to atlas
        // 1 (6 / 4) at x = 32 (6 % 4 = 2, times 16). The running index in both identifiers keeps
        // the systems distinct.
        scene.systems.push_back({ hash, { 0x50u + uint64_t(i), 1 }, 16, 16, 8, i / 4, (i % 4) * 16, 0 });
    }
    Hash128 first;
    first.hashData.u64[0] = 0xf1;
    first.hashData.u64[1] = 1;
    Hash128 second = first;
    second.hashData.u64[0] = 0xf2;
    scene.atlases.push_back({ 64, first, 0 });
    scene.atlases.push_back({ 64, second, 4 });
    return scene;
}

// The scene, its managers and lights for one run of a benchmark.
class GIFrameScene
{
public:
    // Builds the scene in dependency order and returns once it has settled, so the first timed
    // frame already finds nothing changed. The runtime is created if there is none yet and is left
    // in place for the next scene.
    explicit GIFrameScene(int32_t lightCount)
    {
        if (!IsEnlightenRuntimeCreated())
            CreateEnlightenRuntime();
        m_Render.Get().m_AmbientMode = kAmbientFlat;
        m_Scene = GetSceneManager().CreateScene();
        m_Scene->path = core::string((m_Folder.Path() + "/Levels/Bench.vscene").c_str());
        const core::string giFolder = GetSceneGIFolder(m_Scene->path);
        const GISceneSource source = MakeEightSystems();
        // The data must be on disk and the mapping filled before SyncSceneGI below, which is given
        // this folder to bring the systems up from.
        WriteGISceneData(source, giFolder);
        FillEnlightenSceneMapping(source, m_Scene->handle, m_Lightmaps.Get().GetEnlightenSceneMapping());
        m_Manager = NewObjectWithLabel<EnlightenRuntimeManager>(kMemGI);
        m_Manager->SyncSceneGI(m_Scene->handle, false, giFolder.c_str());
        for (int32_t i = 0; i < lightCount; ++i)
        {
            GameObject* gameObject = CreateGameObject("Light", "Transform", nullptr);
            Light* light = static_cast<Light*>(AddComponentByType(*gameObject, &Light::s_TypeRecord, nullptr, nullptr));
            light->SetType(i % 3 == 0 ? kLightSpot : kLightPoint);
            // Lights stand on a grid 32 wide, so no two share a position: light 70 is at x = 6, z
            // = 2.
            gameObject->QueryTransform()->SetPosition(Vector3f(float(i % 32), 1.0f, float(i / 32)));
            m_Lights.push_back(gameObject);
        }
        // Settle: everything sent, then the passes solve nothing.
        for (int32_t frame = 0; frame < 3; ++frame)
            Frame();
        // Queued after the settling frames. The extra frame that follows carries the change
        // through the worker, so neither its command nor its work falls into the measured frames.
        m_Manager->GetUpdateManager()->QueueSetUpdateCounters(0);
        Frame();
    }
    // Lights go first, while the manager and the scene still exist, then the manager, then the
    // scene. The scoped managers and the folder are members, so they outlast this body.
    ~GIFrameScene()
    {
        for (GameObject* gameObject : m_Lights)
            DestroyObjectImmediate(gameObject);
        DeleteObjectWithLabel(m_Manager, kMemGI);
        GetSceneManager().UnloadScene(m_Scene);
    }

    // Waiting for the worker puts its share of the work into the frame time, and leaves the
    // command and step counts settled when they are read between frames.
    void Frame()
    {
        m_Manager->Update();
        m_Manager->GetUpdateManager()->QueueFlushAndWait();
    }
    uint64_t CommittedCommands() const { return m_Manager->GetUpdateManager()->GetWorker()->GetCommandQueue().GetCommittedCount(); }
    uint64_t Steps() const { return m_Manager->GetUpdateSteps(); }
    size_t LiveSystems() const { return m_Manager->GetSystemByGuid().size(); }

private:
    // Declared first and so destroyed last: the files stay until the other members are gone.
    TemporaryFolder m_Folder;
    ScopedManager<LightmapSettings, kLightmapSettingsSlot> m_Lightmaps;
    ScopedManager<RenderSettings, kRenderSettingsSlot> m_Render;
    VorelScene* m_Scene = nullptr;
    EnlightenRuntimeManager* m_Manager = nullptr;
    std::vector<GameObject*> m_Lights;
};

// Commands queued per frame beyond the update pass itself, seen over the last run.
double s_ExtraCommands[2] = { -1.0, -1.0 };

// Measures frames of a settled scene. Both counters run on from the set-up frames, so they are
// read before and after the loop and subtracted.
void UnchangedFrame(benchmark::State& state, int32_t lights, int32_t slot)
{
    GIFrameScene scene(lights);
    const uint64_t commandsBefore = scene.CommittedCommands();
    const uint64_t stepsBefore = scene.Steps();
    for (auto _ : state)
        scene.Frame();
    // Each frame queues its one update pass; anything more is an input sent again.
    const uint64_t frames = scene.Steps() - stepsBefore;
    const uint64_t commands = scene.CommittedCommands() - commandsBefore;
    // 1,000 frames with 1,000 commands give 0, and with 1,500 give 0.5. A result of -1 means no
    // update step ran.
    s_ExtraCommands[slot] = frames > 0 ? double(commands) / double(frames) - 1.0 : -1.0;
    state.counters["systems"] = double(scene.LiveSystems());
    state.counters["extra commands/frame"] = s_ExtraCommands[slot];
}

void GIFrameUpdate100Lights(benchmark::State& state)
{
    UnchangedFrame(state, 100, 0);
}
BENCHMARK(GIFrameUpdate100Lights)->Unit(benchmark::kMicrosecond);

void GIFrameUpdate1000Lights(benchmark::State& state)
{
    UnchangedFrame(state, 1000, 1);
}
BENCHMARK(GIFrameUpdate1000Lights)->Unit(benchmark::kMicrosecond);

void PrintLimits(const MedianCollector& times)
{
    times.PrintRatioWithinLimit("unchanged GI frame, 1,000 real-time lights / 100", "GIFrameUpdate100Lights", "GIFrameUpdate1000Lights", kLimit);
    std::printf("  kit commands queued per frame besides the update pass: %.3f (100 lights), %.3f (1,000 lights)\n", s_ExtraCommands[0],
                s_ExtraCommands[1]);
}
}

int main(int argc, char** argv)
{
    const BenchmarkProgram program { .limits = PrintLimits };
    return RunManagedBenchmarks(argc, argv, program);
}
