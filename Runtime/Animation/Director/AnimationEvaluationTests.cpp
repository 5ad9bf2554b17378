/*
 * Drives one whole frame through a small playable graph: two clips feed a mixer, the mixer feeds a
 * layer mixer, and the output hands that to an animator. The fixture owns the animator while its
 * base supplies the graph, context and defaults. The test follows the order evaluation depends on:
 * connect, collect clips, bind, allocate memory, refresh bindings, then the motion pass and the
 * pose pass into one buffer.
 */
#include <gtest/gtest.h>

#include "Runtime/Animation/Director/AnimationClipPlayable.h"
#include "Runtime/Animation/Director/AnimationLayerMixerPlayable.h"
#include "Runtime/Animation/Director/AnimationMixerPlayable.h"
#include "Runtime/Animation/Director/AnimationPlayableOutput.h"
#include "Runtime/Animation/Director/AnimationPlayableTestFixture.h"

namespace
{
class AnimationEvaluationTest : public AnimationPlayableGraphTest
{
protected:
    void SetUp() override
    {
        AnimationPlayableGraphTest::SetUp();
        animator = static_cast<Animator*>(Object::Produce(&Animator::s_TypeRecord, &Animator::s_TypeRecord, 0, kMemAnimation, kCreateObjectDefault));
    }

    void TearDown() override
    {
        // The graph fixture goes down first, while the animator that the graph's output targets
        // still exists.
        AnimationPlayableGraphTest::TearDown();
        Object::DestroySingleObject(animator);
    }

    Animator* animator = nullptr;
};
}

// The road of one frame: clips under a mixer under a layer mixer, the layer mixer the source of
// the animator's output; the binding comes from the clips the graph reports.
TEST_F(AnimationEvaluationTest, TwoClipsMixedUnderALayerMixerEvaluateBothPassesThroughTheOutput)
{
    AnimationClip* walk = FloatClip("Speed", 0.0f, 1.0f);
    AnimationClip* run = FloatClip("Speed", 2.0f, 4.0f);
    AddFloat(*run, "Lean", 0.0f, 2.0f);

    AnimationMixerPlayable* mixer = CreateMixerPlayable(*graph);
    mixer->SetInputCount(2);
    AnimationClip* clips[] = { walk, run };
    for (int32_t i = 0; i < 2; ++i)
    {
        AnimationClipPlayable* playable = CreateClipPlayable(*graph);
        playable->m_Clip = clips[i];
        // Halfway along the curves, walk gives Speed 0.5, and run gives Speed 3 and Lean 1.
        playable->SetTime(0.5);
        PlayableGraph::Connect(playable, 0, mixer, i);
        mixer->SetInputWeight(i, i == 0 ? 0.25f : 0.75f);
    }
    AnimationLayerMixerPlayable* layers = CreateLayerMixerPlayable(*graph);
    layers->SetInputCount(1);
    PlayableGraph::Connect(mixer, 0, layers, 0);
    layers->SetInputWeight(0, 1.0f);

    AnimationPlayableOutput* output = graph->CreateOutput<AnimationPlayableOutput>();
    ASSERT_TRUE(output->SetSourcePlayable(layers));
    output->SetTarget(animator);
    ASSERT_EQ(1u, animator->GetOutputs().size());
    graph->NotifySourceChanges();
    EXPECT_TRUE(animator->IsRebindPending());

    AnimationPlayable* source = static_cast<AnimationPlayable*>(animator->GetOutputs()[0]->GetSourcePlayable());
    ASSERT_TRUE(source->HasTopologyChanged());
    dynamic_array<AnimationClip*> collected(kMemTempAlloc);
    source->CollectClips(collected);
    ASSERT_EQ(2u, collected.size());
    Bind({ collected[0], collected[1] });
    // A default far from the clip's own values makes the unanimated share of the blend show up in
    // the result.
    defaults->m_FloatValues[FloatSlot("Lean")] = 8.0f;
    // Memory has to exist before the passes, because the layer mixer writes nothing without it.
    TraverseAnimationMemory(*source, context, kAllocateAnimationMemory);
    source->RefreshBindings(context, nullptr);
    EXPECT_FALSE(source->HasTopologyChanged());

    EvaluationBuffer* result = NewBuffer();
    EvaluationParams motionParams;
    // Asks the motion pass for the float values too, beyond root motion.
    motionParams.m_ExtraValues = true;
    EvaluationTarget motion { result };
    source->EvaluateMotionPass(context, motionParams, motion);
    EvaluationParams poseParams;
    EvaluationTarget pose { result };
    source->EvaluatePosePass(context, poseParams, pose);

    const int32_t speed = FloatSlot("Speed");
    const int32_t lean = FloatSlot("Lean");
    // 0.125 from walk plus 2.25 from run makes 2.375.
    EXPECT_NEAR(0.25f * 0.5f + 0.75f * 3.0f, result->m_Values->m_FloatValues[speed], 1e-5f);
    // Only the run clip animates "Lean": its missing quarter comes from the default.
    EXPECT_NEAR(0.75f * 1.0f + 0.25f * 8.0f, result->m_Values->m_FloatValues[lean], 1e-5f);
    EXPECT_EQ(1, result->m_Mask->m_FloatValues[speed]);
    EXPECT_EQ(1, result->m_Mask->m_FloatValues[lean]);
}
