// One constraint-manager frame over 1,000 position constraints of two sources each, beside the
// same midpoints computed in a plain loop with Transform::GetPosition and Transform::SetPosition
// on 1,000 other objects.
#include <benchmark/benchmark.h>

#include <vector>

#include "Benchmarks/BenchmarkSupport.h"
#include "Runtime/Animation/Constraints/ConstraintBehaviour.h"
#include "Runtime/Animation/Constraints/ConstraintManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/ComponentDependencies.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/Transform/Transform.h"

namespace
{
const int kConstraintCount = 1000;

// The transforms belong to game objects listed in Scene::objects; nothing here owns them.
struct Follower
{
    Transform* target;
    Transform* first;
    Transform* second;
};

struct Scene
{
    // Every object made by MakeAt: six per constraint, a target and two sources for each side, so
    // 6,000 in all.
    std::vector<GameObject*> objects;
    std::vector<Follower> baseline;
};

Scene* s_Scene = nullptr;

// Creates a node and records it for DestroyScene, so s_Scene must be set before the first call.
// The returned transform stays valid until the scene is destroyed.
Transform* MakeAt(const Vector3f& position)
{
    GameObject* gameObject = CreateGameObject("Node", "Transform", nullptr);
    s_Scene->objects.push_back(gameObject);
    gameObject->QueryTransform()->SetPosition(position);
    return gameObject->QueryTransform();
}

void BuildScene()
{
    s_Scene = new Scene();
    for (int i = 0; i < kConstraintCount; ++i)
    {
        const float x = float(i);
        Transform* target = MakeAt(Vector3f(0, 0, 0));
        PositionConstraint& constraint = *static_cast<PositionConstraint*>(AddComponentByType(target->GetGameObject(), &PositionConstraint::s_TypeRecord, nullptr, nullptr));
        // Equal weights that add up to 1 ask for the midpoint of the two sources, which the
        // baseline computes directly.
        constraint.m_Sources.push_back(ConstraintSource { PPtr<Transform>(MakeAt(Vector3f(x, 0, 1))), 0.5f });
        constraint.m_Sources.push_back(ConstraintSource { PPtr<Transform>(MakeAt(Vector3f(x, 2, 3))), 0.5f });
        // Separate objects at the same places as the constraint's. For i = 10 the sources are (10,
        // 0, 1) and (10, 2, 3), and the midpoint is (10, 1, 2).
        s_Scene->baseline.push_back(Follower { MakeAt(Vector3f(0, 0, 0)), MakeAt(Vector3f(x, 0, 1)), MakeAt(Vector3f(x, 2, 3)) });
    }
}

void DestroyScene()
{
    // Goes in order of creation, so each constrained target is destroyed before its sources.
    for (GameObject* gameObject : s_Scene->objects)
        DestroyObjectImmediate(gameObject);
    delete s_Scene;
    s_Scene = nullptr;
}

// The manager is looked up once, outside the timed loop. Nothing moves the sources between frames,
// here or in the baseline.
void ConstraintManagerFrame(benchmark::State& state)
{
    ConstraintManager& manager = GetConstraintManager();
    for (auto _ : state)
    {
        manager.Update();
        benchmark::ClobberMemory();
    }
}

void MidpointsWithTransformSetters(benchmark::State& state)
{
    for (auto _ : state)
    {
        // Two position reads and one write per follower, the least work that gives the same
        // midpoint.
        for (const Follower& follower : s_Scene->baseline)
            follower.target->SetPosition((follower.first->GetPosition() + follower.second->GetPosition()) * 0.5f);
        benchmark::ClobberMemory();
    }
}

BENCHMARK(MidpointsWithTransformSetters);
BENCHMARK(ConstraintManagerFrame);

void PrintLimits(const MedianCollector& times)
{
    // The names must match the registered functions, baseline first.
    times.PrintRatioWithinLimit("1,000 two-source position constraints, one manager frame, against GetPosition/SetPosition midpoints",
        "MidpointsWithTransformSetters", "ConstraintManagerFrame", 1.5);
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
