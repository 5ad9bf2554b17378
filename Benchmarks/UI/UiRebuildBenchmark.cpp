// One frame's UI rebuild pass over a canvas of 1,000 graphics of which 50 changed, beside the same
// frame with all 1,000 changed (every graphic rebuilt every frame); the pass must be at least 10x
// faster. Both sides run the same pass on the canvases' will-render notification.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "Benchmarks/BenchmarkSupport.h"
#include "Benchmarks/ManagedBenchmarkSupport.h"
#include "Platform/ManagedRuntime/Memory/OrvaneCollector.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/ComponentDependencies.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/Scripting/InternalCallRegistration.h"
#include "Runtime/Scripting/Objects/ScriptingObjectWrapper.h"
#include "Runtime/Testing/Managed/ManagedTestClasses.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/UI/Canvas.h"
#include "managed/engine-api/core/RectTransform.h"
#include "managed/engine-api/ui/Canvas.h"
#include "managed/engine-api/ui/CanvasRenderer.h"
#include "managed/ui-package/rendering/UiMaskableGraphic.h"

namespace UiRebuildBenchmarkScripts
{
// Draws the default quad through the shared vertex helper, as images and texts do.
struct QuadGraphic : VorelEngine::UI::UiMaskableGraphic
{
    void ctor()
    {
        UiMaskableGraphic::ctor();
        m_OldMeshPath = false;
    }
};
}

ORVANE_CLASS(UiRebuildBenchmarkScripts::QuadGraphic, "UiRebuildBenchmarkScripts", "QuadGraphic", kTestScriptImage, VorelEngine::UI::UiMaskableGraphic)
{
    ORVANE_METHOD(".ctor", &UiRebuildBenchmarkScripts::QuadGraphic::ctor, kOrvaneInstance, kOrvaneNotVirtual);
}

namespace
{
using UiRebuildBenchmarkScripts::QuadGraphic;

constexpr int kGraphics = 1000;
constexpr int kChangedPerFrame = 50;
constexpr double kLimit = 0.1;  // the pass takes at most a tenth of rebuilding everything

// A screen canvas with its graphics, made for one benchmark and destroyed after it.
struct Scene
{
    InstanceID root = 0;
    std::vector<QuadGraphic*> graphics;

    Scene()
    {
        GameObject* canvasObject = CreateGameObject("Canvas", "RectTransform", "Canvas", nullptr);
        root = canvasObject->GetInstanceID();
        static_cast<UI::Canvas*>(canvasObject->QueryComponentByType(&UI::Canvas::s_TypeRecord))->SetRenderMode(UI::kRenderModeScreenSpaceOverlay);
        for (int index = 0; index < kGraphics; ++index)
        {
            GameObject* element = CreateGameObject("Graphic", "RectTransform", "CanvasRenderer", nullptr);
            element->QueryTransform()->SetParent(canvasObject->QueryTransform(), false);
            auto* wrapper = reinterpret_cast<VorelEngine::GameObject*>(GetOrCreateScriptingWrapper(element));
            wrapper->GetComponent<VorelEngine::RectTransform>()->set_sizeDelta(VorelEngine::Vector2 { 8.0f, 8.0f });
            graphics.push_back(wrapper->AddComponent<QuadGraphic>());
        }
        VorelEngine::Canvas::ForceUpdateCanvases();
    }
    ~Scene()
    {
        if (Object* object = Object::IDToPointer(root))
            DestroyObjectImmediate(object);
        VorelEngine::Canvas::ForceUpdateCanvases();
    }

    // Changes the tint of count graphics from first on, which marks their geometry stale.
    void Change(int first, int count, float alpha)
    {
        for (int i = 0; i < count; ++i)
            graphics[first + i]->SetTint(VorelEngine::Color { 1.0f, 1.0f, 1.0f, alpha });
    }
};

void Frame(benchmark::State& state, int changed)
{
    Scene scene;
    // Each frame changes the next group of graphics; every round over all of them changes the
    // alpha again, so every visit is a real change.
    const int64_t framesPerRound = kGraphics / changed;
    int64_t frame = 0;
    for (auto _ : state)
    {
        const float alpha = (frame / framesPerRound) % 2 == 0 ? 0.5f : 0.75f;
        scene.Change(static_cast<int>((frame % framesPerRound) * changed), changed, alpha);
        VorelEngine::Canvas::ForceUpdateCanvases();
        ++frame;
    }
    state.SetItemsProcessed(state.iterations() * changed);
}

void RebuildPassFrame(benchmark::State& state) { Frame(state, kChangedPerFrame); }
void RebuildEverythingFrame(benchmark::State& state) { Frame(state, kGraphics); }

void Start() { RegisterAllInternalCalls(); }

void PrintLimits(const MedianCollector& times)
{
    times.PrintRatioWithinLimit("1,000 graphics, 50 changed, one frame", "RebuildEverythingFrame", "RebuildPassFrame", kLimit);
}
}

BENCHMARK(RebuildEverythingFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(RebuildPassFrame)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    BenchmarkProgram program;
    program.defaultRepetitions = 5;
    program.afterStart = Start;
    program.limits = PrintLimits;
    return RunManagedBenchmarks(argc, argv, program);
}
