// The animators' per-frame cost: 200 animators, each with a two-state generic controller whose
// playing state animates one child's position, rotation and scale, run through both director
// steps ("PreLateUpdate/DirectorUpdateAnimationBegin" and "...AnimationEnd") per frame. The
// baseline moves 200 other children by evaluating the same curves with AnimationCurve::Evaluate
// and the Transform setters, as code without animators would.
#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "Benchmarks/BenchmarkSupport.h"
#include "Platform/iOS/System/Uptime.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Animation/Controllers/AnimatorController.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Managers/ManagerContext.h"
#include "Runtime/Director/Core/DirectorManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/ComponentDependencies.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/Misc/PlayerLoop/PlayerLoop.h"
#include "Runtime/Transform/Transform.h"
#include "Tools/DataBuilder/Animation/AnimatorControllerWriter.h"

namespace
{
// BuildScene makes this many animated hierarchies and as many plain ones, so both benchmarks move
// 200 children.
const int kAnimatorCount = 200;
const float kFrameStep = 1.0f / 60.0f;
// The names after "clip=" are looked up in the map that BuildScene passes along. Idle is the
// default state, and the only transition leads from it to Walk once Go is set, so an animator that
// has reached Walk stays there.
const char* const kController = R"(
parameter Go bool
layer Base
state Idle clip=Idle default loop
state Walk clip=Walk loop
transition Idle Walk when Go
)";

// One set of curves serves both sides: BuildScene copies it into the Walk clip, and the baseline
// evaluates it directly.
struct Curves
{
    AnimationCurveVec3 position;
    AnimationCurveQuat rotation;
    AnimationCurveVec3 scale;
};

// Keys every 1/10 s over two seconds.
Curves MakeCurves()
{
    Curves curves;
    // The bound is inclusive, giving 21 keys with the last at exactly 2.0 s, the length at which
    // the baseline wraps its time.
    for (int k = 0; k <= 20; ++k)
    {
        const float time = float(k) / 10.0f;
        // Half the turn angle, as a quaternion about the y axis needs it. Sine and cosine of the
        // same value keep the rotation at unit length: at 1 s the angle is sin(3) = 0.141 rad and
        // half is 0.071.
        const float half = 0.5f * std::sin(time * 3.0f);
        curves.position.m_Curve.push_back(KeyframeVec3(time, Vector3f(std::sin(time), time, std::cos(time))));
        curves.rotation.m_Curve.push_back(KeyframeQuat(time, Quaternionf(0.0f, std::sin(half), 0.0f, std::cos(half))));
        // At the last key the scale is (1.2, 1, 0.8), so it never reaches zero.
        curves.scale.m_Curve.push_back(KeyframeVec3(time, Vector3f(1.0f + 0.1f * time, 1.0f, 1.0f - 0.1f * time)));
    }
    return curves;
}

// State shared by the two benchmarks. The roots in heroes are what gets destroyed;
// baselineChildren only points at children below some of them.
struct Scene
{
    Curves curves;
    TimeManager* time = nullptr;
    // The manager found in the time slot before the scene took it over, put back by DestroyScene.
    Object* previousTime = nullptr;
    std::vector<Object*> assets;
    // Holds the plain roots as well as the animated ones, so that one loop can destroy them all.
    std::vector<GameObject*> heroes;
    std::vector<Transform*> baselineChildren;
    // Carries on from one run of the baseline to the next, always below two seconds.
    float baselineTime = 0.0f;
};

// Set from BuildScene until DestroyScene. The benchmarks use it without a check, so they may only
// run between the two.
Scene* s_Scene = nullptr;

// Returns the root and hands the child back through the reference. The child must be called "A",
// because the clips' curves are bound to that path.
GameObject* MakeHierarchy(const char* name, Transform*& child)
{
    GameObject* hero = CreateGameObject(name, "Transform", nullptr);
    GameObject* a = CreateGameObject("A", "Transform", nullptr);
    a->QueryTransform()->SetParent(hero->QueryTransform(), false);
    child = a->QueryTransform();
    return hero;
}

void BuildScene()
{
    s_Scene = new Scene();
    Scene& scene = *s_Scene;
    scene.curves = MakeCurves();
    // Read before the slot is overwritten below, or the original manager could not be restored.
    scene.previousTime = GetManagerFromContext(kTimeManagerSlot);
    // Paired with ReleaseUptime in DestroyScene. In between, the benchmark loops move the uptime
    // on themselves, one frame step at a time.
    HoldUptime();
    scene.time = static_cast<TimeManager*>(Object::Produce(&TimeManager::s_TypeRecord, &TimeManager::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
    scene.time->SetMaximumDeltaTime(1.0f);
    SetManagerInContext(kTimeManagerSlot, scene.time);

    AnimationClip* idle = static_cast<AnimationClip*>(Object::Produce(&AnimationClip::s_TypeRecord, &AnimationClip::s_TypeRecord, 0, kMemAnimation, kCreateObjectDefault));
    AnimationClip* walk = static_cast<AnimationClip*>(Object::Produce(&AnimationClip::s_TypeRecord, &AnimationClip::s_TypeRecord, 0, kMemAnimation, kCreateObjectDefault));
    // Two equal keys one second apart: Idle lasts a while but holds the child at the origin.
    AnimationCurveVec3 still;
    still.m_Curve.push_back(KeyframeVec3(0.0f, Vector3f(0, 0, 0)));
    still.m_Curve.push_back(KeyframeVec3(1.0f, Vector3f(0, 0, 0)));
    idle->AddPositionCurve(still, "A");
    walk->AddPositionCurve(scene.curves.position, "A");
    walk->AddRotationCurve(scene.curves.rotation, "A");
    walk->AddScaleCurve(scene.curves.scale, "A");
    // Both clips have all their curves by now; a curve added later would not be part of this
    // build.
    idle->BuildMuscleClip();
    walk->BuildMuscleClip();
    std::string error;
    // The keys must spell the clip names used in kController.
    const std::map<std::string, PPtr<AnimationClip> > clips = { {"Idle", PPtr<AnimationClip>(idle->GetInstanceID())}, {"Walk", PPtr<AnimationClip>(walk->GetInstanceID())} };
    AnimatorController* controller = CreateAnimatorController("Locomotion", kController, clips, error);
    controller->AwakeFromLoad(0);
    // DestroyScene goes through this list in order, so the controller goes before the clips it
    // refers to.
    scene.assets = { controller, walk, idle };

    for (int i = 0; i < kAnimatorCount; ++i)
    {
        Transform* child = nullptr;
        GameObject* hero = MakeHierarchy("Hero", child);
        Animator* animator = static_cast<Animator*>(AddComponentByType(*hero, &Animator::s_TypeRecord, nullptr, nullptr));
        // Assigned before AwakeFromLoad, so that the animator already has its controller when it
        // wakes.
        animator->m_Controller = controller->GetInstanceID();
        animator->AwakeFromLoad(0);
        // Set once and never cleared, which sends every animator from Idle to Walk when its
        // controller is next evaluated.
        animator->SetBoolString(HashParameterName("Go"), 1);
        scene.heroes.push_back(hero);
        // Overwrites child, so the entry added to baselineChildren is the plain child and never
        // one that an animator drives.
        GameObject* plain = MakeHierarchy("Plain", child);
        scene.heroes.push_back(plain);
        scene.baselineChildren.push_back(child);
    }
}

// Takes the scene down from its users to what they use: objects with their animators, then the
// controller and clips, then the clock.
void DestroyScene()
{
    for (GameObject* hero : s_Scene->heroes)
        DestroyObjectImmediate(hero);
    // Lets the director deal with the destroyed animators while the controller and clips still
    // exist.
    GetDirectorManager().ProcessChanges();
    for (Object* asset : s_Scene->assets)
        Object::DestroySingleObject(asset);
    // The old manager goes back first, so that the slot never points at a destroyed one.
    SetManagerInContext(kTimeManagerSlot, s_Scene->previousTime);
    Object::DestroySingleObject(s_Scene->time);
    ReleaseUptime();
    delete s_Scene;
    s_Scene = nullptr;
}

// Calls the native function stored for a player loop step. Neither the index nor the entry is
// checked, so the step must be registered.
void RunStep(uint32_t step)
{
    GetPlayerLoopStepTable().nativeSteps[step]();
}

void AnimatorUpdate(benchmark::State& state)
{
    for (auto _ : state)
    {
        // The uptime moves before the time manager reads it, and the director samples time only
        // after that; in another order the animators would be evaluated with the previous frame's
        // time.
        AdvanceHeldUptime(kFrameStep);
        s_Scene->time->Update();
        RunStep(kDirectorStepSampleTime);
        RunStep(kDirectorStepAnimationBegin);
        RunStep(kDirectorStepAnimationEnd);
    }
}

void CurveEvaluateAndSetters(benchmark::State& state)
{
    Scene& scene = *s_Scene;
    for (auto _ : state)
    {
        // The same clock work as in AnimatorUpdate, so that its cost weighs on both sides.
        AdvanceHeldUptime(kFrameStep);
        scene.time->Update();
        // Wraps at the last key: 1.995 s plus a step of 0.0167 s continues at about 0.012 s, like
        // a looping clip.
        scene.baselineTime = std::fmod(scene.baselineTime + kFrameStep, 2.0f);
        for (Transform* child : scene.baselineChildren)
        {
            child->SetLocalPosition(scene.curves.position.Evaluate(scene.baselineTime));
            child->SetLocalRotation(scene.curves.rotation.Evaluate(scene.baselineTime));
            child->SetLocalScale(scene.curves.scale.Evaluate(scene.baselineTime));
        }
        benchmark::ClobberMemory();
    }
}

BENCHMARK(CurveEvaluateAndSetters);
BENCHMARK(AnimatorUpdate);

void PrintLimits(const MedianCollector& times)
{
    // The two names must match the benchmark functions, as BENCHMARK registers each under its
    // function's name.
    times.PrintRatioWithinLimit("200 animators, both halves through the director, against curve evaluation and the Transform setters", "CurveEvaluateAndSetters",
        "AnimatorUpdate", 2.0);
}
}

// Five repetitions by default so that the summary uses medians.
int main(int argc, char** argv)
{
    BenchmarkProgram program;
    program.defaultRepetitions = 5;
    program.afterStart = BuildScene;
    program.limits = PrintLimits;
    program.beforeStop = DestroyScene;
    return RunBenchmarks(argc, argv, program);
}
