/*
 * Checks that curves reach the right fields of a managed object, first by calling the evaluator
 * directly and then through a playable graph. Target offers fields that can be bound beside ones
 * that cannot, and the class registrations give the names that the curves' attributes refer to.
 * Curve builds straight-line curves, so expected values follow from simple interpolation.
 */
#include "Runtime/Animation/Bindings/AnimatedPropertyEvaluator.h"

#include <gtest/gtest.h>

#include <cstddef>

#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Director/Core/DirectorTestPlayables.h"
#include "Runtime/Testing/Managed/ManagedModuleFixture.h"
#include "Runtime/Testing/Managed/ManagedTestClasses.h"

namespace EvaluatorTests
{
struct Pose
{
    int32_t step;
    float blend;
};
struct Target : OrvaneObject
{
    float speed;
    double precise;
    bool visible;
    int32_t count;
    Pose pose;
    Target* other;
};
}

// Registered as a value type, which is what lets a path such as "pose.blend" pass through it.
ORVANE_CLASS(EvaluatorTests::Pose, "EvaluatorTests", "Pose", kTestScriptImage, System::ValueType)
{
    ORVANE_FIELD(step, kOrvaneFieldPublic);
    ORVANE_FIELD(blend, kOrvaneFieldPublic);
}
ORVANE_CLASS(EvaluatorTests::Target, "EvaluatorTests", "Target", kTestScriptImage, System::Object)
{
    ORVANE_FIELD(speed, kOrvaneFieldPublic);
    ORVANE_FIELD(precise, kOrvaneFieldPublic);
    ORVANE_FIELD(visible, kOrvaneFieldPublic);
    ORVANE_FIELD(count, kOrvaneFieldPublic);
    ORVANE_FIELD(pose, kOrvaneFieldPublic);
    ORVANE_FIELD(other, kOrvaneFieldPublic);
}

namespace
{
using EvaluatorTests::Target;

FloatCurve Curve(const char* attribute, std::initializer_list<std::pair<float, float>> keys)
{
    FloatCurve entry;
    entry.attribute = attribute;
    for (const auto& key : keys)
    {
        Keyframe keyframe = {};
        keyframe.time = key.first;
        keyframe.value = key.second;
        entry.curve.AddKey(keyframe);
    }
    // Runs after all keys are in, because a slope needs the key that follows. The last key has
    // none, and a curve of one key skips the loop.
    for (int32_t index = 0; index + 1 < int32_t(entry.curve.m_Curve.size()); ++index)
        entry.curve.SetLinearSlope(index);
    return entry;
}

class AnimatedPropertyEvaluatorTest : public ::testing::Test
{
protected:
    void SetUp() override { m_Target = OrvaneNew<Target>(); }
    ScriptingObjectPtr Managed() const { return reinterpret_cast<ScriptingObjectPtr>(m_Target); }

    // As a member it is constructed before SetUp runs, so it already exists when the target is
    // allocated there.
    ScopedFixtureMonoManager m_Manager;
    Target* m_Target = nullptr;
};

TEST_F(AnimatedPropertyEvaluatorTest, BindsBooleanAndFloatFieldsThroughValueTypesOnly)
{
    // A real object is behind the reference, so leaving "other.speed" unbound cannot be put down
    // to a null, and a stray write would show.
    m_Target->other = OrvaneNew<Target>();
    const FloatCurve curves[] = {
        Curve("speed", { { 0.0f, 0.0f }, { 1.0f, 2.0f } }),
        Curve("precise", { { 0.0f, 4.0f } }),
        Curve("visible", { { 0.0f, 0.0f }, { 1.0f, 1.0f } }),
        Curve("pose.blend", { { 0.0f, 0.25f } }),
        Curve("count", { { 0.0f, 3.0f } }),
        Curve("other.speed", { { 0.0f, 9.0f } }),
        Curve("missing", { { 0.0f, 9.0f } }),
    };
    IAnimatedPropertyEvaluator* evaluator = AnimatedPropertyEvaluator::Create(curves, 7, Managed());
    // The four are speed, precise, visible and pose.blend.
    EXPECT_EQ(static_cast<AnimatedPropertyEvaluator*>(evaluator)->GetBoundCount(), 4u) << "int, reference-type path and missing fields are not bound";

    evaluator->Evaluate(Managed(), 0.5f);
    // Halfway from 0 to 2.
    EXPECT_FLOAT_EQ(m_Target->speed, 1.0f);
    EXPECT_DOUBLE_EQ(m_Target->precise, 4.0) << "one key gives its value at every time";
    EXPECT_TRUE(m_Target->visible) << "0.5 is above the 0.001 threshold";
    EXPECT_FLOAT_EQ(m_Target->pose.blend, 0.25f) << "written at the nested offset";
    EXPECT_EQ(m_Target->count, 0);
    EXPECT_EQ(m_Target->other->speed, 0.0f) << "nothing is written through a reference";

    // The curve of visible runs from 0 to 1 in one second, so its value equals the time. The field
    // was true before, so this also shows that it is cleared again.
    evaluator->Evaluate(Managed(), 0.0005f);
    EXPECT_FALSE(m_Target->visible) << "0.0005 is within the threshold";
    // Has to return without writing to any field.
    evaluator->Evaluate(nullptr, 1.0f);

    DestroyAnimatedPropertyEvaluator(evaluator);
    // The destroy call also resets the caller's pointer.
    EXPECT_EQ(evaluator, nullptr);
}

TEST_F(AnimatedPropertyEvaluatorTest, ScriptedPlayableEvaluatesIntoItsBehaviourAtItsTime)
{
    PlayableGraph* graph = PlayableGraph::Create("animated");
    RecordingOutput* output = graph->CreateOutput<RecordingOutput>();
    Playable* playable = graph->CreatePlayable<Playable>(kPlayableOutputKindAny, nullptr, Managed());
    output->SetSourcePlayable(playable);
    const FloatCurve speed = Curve("speed", { { 0.0f, 0.0f }, { 2.0f, 4.0f } });
    // The evaluator is handed to the playable, and the test does not destroy it itself.
    playable->SetPropertyEvaluator(AnimatedPropertyEvaluator::Create(&speed, 1, Managed()));
    ++graph->m_FrameId;
    graph->PrepareFrame(kFrameUpdate, 0, 0, false, 0.5);
    // The curve rises by 2 per second, so a step of 0.5 from the start gives 1. The test never
    // calls Evaluate, so the value got there through the graph.
    EXPECT_FLOAT_EQ(m_Target->speed, 1.0f);
    graph->Destroy();
    GetDirectorManager().ProcessChanges();
}
}
