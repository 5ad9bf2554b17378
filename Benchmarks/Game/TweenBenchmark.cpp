// One frame of 1,000 linear Move To tweens on 1,000 objects, beside the same motion written as a
// minimal script component (limit 3x), in one run. The tween frame may not allocate on the managed
// heap: the main thread's managed allocation count is compared before and after its loop.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "Benchmarks/BenchmarkSupport.h"
#include "Benchmarks/ManagedBenchmarkSupport.h"
#include "Platform/ManagedRuntime/Memory/OrvaneCollector.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneMetadata.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/ComponentDependencies.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/Scripting/InternalCallRegistration.h"
#include "Runtime/Scripting/Objects/ScriptingObjectWrapper.h"
#include "Runtime/Testing/Managed/ManagedTestClasses.h"
#include "Runtime/Testing/TemporaryFolder.h"
#include "managed/engine-api/math/Mathf.h"
#include "managed/engine-api/services/Time.h"
#include "managed/game/testing/GameFrameClock.h"
#include "managed/game/tween/Tweener.h"

namespace TweenBenchmarkScripts
{
// The same motion as a linear Move To, written by hand: from the start to the end over the duration.
struct PlainMover : VorelEngine::MonoBehaviour
{
    VorelEngine::Vector3 from;
    VorelEngine::Vector3 to;
    // Update divides by this, so it must be set to a non-zero value before the first frame.
    float duration;
    // PlainMoverFrame never sets this field, so the motion relies on a new component starting at
    // zero.
    float elapsed;

    // Places the object from the time elapsed before this frame, then adds the frame's delta, so
    // the first call puts it exactly at from. Clamp01 holds it at to once elapsed passes duration.
    void Update()
    {
        const float t = VorelEngine::Mathf::Clamp01(elapsed / duration);
        get_transform()->set_position(VorelEngine::Vector3::Lerp(from, to, t));
        elapsed += VorelEngine::Time::get_deltaTime();
    }
};
}

ORVANE_CLASS(TweenBenchmarkScripts::PlainMover, "TweenBenchmarkScripts", "PlainMover", kTestScriptImage, VorelEngine::MonoBehaviour)
{
    ORVANE_METHOD("Update", &TweenBenchmarkScripts::PlainMover::Update, kOrvaneInstance, kOrvaneNotVirtual);
}

namespace
{
constexpr int kObjects = 1000;
constexpr float kDuration = 1.0e6f;  // no tween ends while it is measured
constexpr double kLimit = 3.0;

TemporaryFolder* s_Data = nullptr;
GameFrameClock* s_Clock = nullptr;
// Overwritten by every run of TweenMoveToFrame, so PrintLimits reports the last one.
uint64_t s_TweenFrameAllocations = 0;

void Frame()
{
    s_Clock->Frame();
}

// The objects of one side, made for its benchmark and destroyed after it.
struct Scene
{
    // Holds IDs rather than pointers, so the destructor can look each object up again and skip one
    // that no longer exists.
    std::vector<InstanceID> objects;

    // Creates the native object, records its ID for the destructor and returns its managed
    // wrapper, the form that both AddComponent and MoveTo are used with here.
    VorelEngine::GameObject* Make()
    {
        GameObject* gameObject = CreateGameObject("Mover", "Transform", nullptr);
        objects.push_back(gameObject->GetInstanceID());
        return reinterpret_cast<VorelEngine::GameObject*>(GetOrCreateScriptingWrapper(gameObject));
    }
    ~Scene()
    {
        for (InstanceID id : objects)
        {
            if (Object* object = Object::IDToPointer(id))
                DestroyObjectImmediate(object);
        }
        // The registry is reached statically and outlives the scene, so it is emptied here to keep
        // one run's tweens out of the next run's frames.
        GameTween::Tweener::Registry()->Clear();
    }
};

// Shared by both benchmarks so that their motions match: object 3 ends at (3, 10, 0).
VorelEngine::Vector3 EndOf(int index) { return { static_cast<float>(index), 10.0f, 0.0f }; }

void TweenMoveToFrame(benchmark::State& state)
{
    Scene scene;
    for (int index = 0; index < kObjects; ++index)
    {
        // The arguments alternate key and value; Linear easing matches the plain Lerp in
        // PlainMover.
        GameTween::TweenArgs* table = GameTween::BuildTweenArgs(GameText(PositionKey), EndOf(index), GameText(DurationKey), kDuration,
            GameText(EasingKey), GameTween::Linear);
        GameTween::Tweener::MoveTo(scene.Make(), table);
    }
    // Two frames run before the count is read and the timing starts, which keeps first-frame work
    // out of both figures.
    Frame();
    Frame();
    const uint64_t before = OrvaneThreadAllocationCount();
    int64_t frames = 0;
    for (auto _ : state)
    {
        Frame();
        ++frames;
    }
    // Whole-number division rounds down: 2,500 allocations over 1,000 frames give 2. The
    // conditional avoids dividing by zero when no frame ran.
    s_TweenFrameAllocations = (OrvaneThreadAllocationCount() - before) / static_cast<uint64_t>(frames > 0 ? frames : 1);
    state.counters["managedAllocationsPerFrame"] = static_cast<double>(s_TweenFrameAllocations);
    state.SetItemsProcessed(state.iterations() * kObjects);
}

void PlainMoverFrame(benchmark::State& state)
{
    Scene scene;
    for (int index = 0; index < kObjects; ++index)
    {
        auto* mover = scene.Make()->AddComponent<TweenBenchmarkScripts::PlainMover>();
        mover->from = VorelEngine::Vector3::get_zero();
        mover->to = EndOf(index);
        mover->duration = kDuration;
    }
    Frame();
    Frame();
    for (auto _ : state)
        Frame();
    state.SetItemsProcessed(state.iterations() * kObjects);
}

void Start()
{
    RegisterAllInternalCalls();
    s_Data = new TemporaryFolder();
    if (!LoadGameLiterals(s_Data->Path()))
        std::fprintf(stderr, "TweenBenchmark: cannot load the game's literal table\n");
    s_Clock = new GameFrameClock();
}

// Undoes Start in reverse: the clock goes first, and the folder that the literals were loaded with
// goes last.
void Stop()
{
    delete s_Clock;
    OrvaneLoadMetadata(std::string());
    delete s_Data;
}

void PrintLimits(const MedianCollector& times)
{
    // The names must match the registered benchmarks, baseline first. With a limit of 3, a 100 us
    // mover frame allows a 300 us tween frame.
    times.PrintRatioWithinLimit("1,000 Move To tweens, one frame", "PlainMoverFrame", "TweenMoveToFrame", kLimit);
    // The allocation figure is only printed; it does not change the program's exit code.
    std::printf("  managed allocations per tween frame: %llu (%s)\n", static_cast<unsigned long long>(s_TweenFrameAllocations),
        s_TweenFrameAllocations == 0 ? "none" : "NOT NONE");
}
}

BENCHMARK(PlainMoverFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(TweenMoveToFrame)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    BenchmarkProgram program;
    program.defaultRepetitions = 5;
    program.afterStart = Start;
    program.beforeStop = Stop;
    program.limits = PrintLimits;
    return RunManagedBenchmarks(argc, argv, program);
}
