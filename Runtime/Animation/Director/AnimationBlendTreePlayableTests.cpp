/*
 * Exercises a state's blend tree on a real graph, then the input rotation of the state machine
 * mixer. The fixture builds three clip inputs and a trailing pose, plus a table of two clips and a
 * state to bind. The tree tests bind leaves through a helper that clears the stale flags first, so
 * they can tell which inputs a binding touched. The mixer test needs none of this and builds its
 * own graph.
 */
#include <gtest/gtest.h>

#include "Runtime/Animation/BlendTreeWeights.h"
#include "Runtime/Animation/Blobs/ControllerConstant.h"
#include "Runtime/Animation/Director/AnimationBlendTreePlayable.h"
#include "Runtime/Animation/Director/AnimationClipPlayable.h"
#include "Runtime/Animation/Director/AnimationPlayableTestFixture.h"
#include "Runtime/Animation/Director/AnimationPosePlayable.h"
#include "Runtime/Animation/Director/AnimationStateMachineMixerPlayable.h"

namespace
{
// A blend tree of three clip inputs and its trailing pose playable, as a controller builds it.
class AnimationBlendTreePlayableTest : public AnimationPlayableGraphTest
{
protected:
    void SetUp() override
    {
        AnimationPlayableGraphTest::SetUp();
        tree = CreateBlendTreePlayable(*graph);
        CreateBlendTreeChildren(*tree, *graph, 3);
        pose = CreatePosePlayable(*graph);
        // The children were made with a count of 3, so the count grows to make room for the pose.
        // It must take the last port, because the tree functions treat that one as the pose.
        tree->SetInputCount(4);
        ConnectInternal(pose, tree, 0, 3);
        tree->SetInputWeight(3, 0.0f);
        clips[0] = FloatClip("Speed", 0.0f, 1.0f);
        clips[1] = FloatClip("Speed", 2.0f, 4.0f);
        state.m_NameID = 7;
        state.m_Speed = 2.0f;
    }

    // Valid for inputs 0 to 2 only: input 3 is a pose playable, and the cast does not check.
    AnimationClipPlayable* Child(int32_t index) { return static_cast<AnimationClipPlayable*>(ResolveAnimationInput(tree, index)); }

    // Binds leaves with these clip indices and reports which inputs were marked stale.
    std::vector<bool> BindAndReportStale(std::vector<uint32_t> leafClips)
    {
        // Clearing the flags first makes the result describe this binding alone, not the creation
        // of the playables or an earlier binding.
        for (int32_t i = 0; i < 3; ++i)
            Child(i)->m_MemoryStale = false;
        pose->m_MemoryStale = false;
        // Only points into leafClips, which lives until the helper returns; the binding has to be
        // done with it by then.
        const BlendTreeLeafClips leaves { leafClips.data(), uint32_t(leafClips.size()) };
        BindBlendTreeClips(*tree, &leaves, &state, AnimationClipTable { clips, 2 });
        return { Child(0)->m_MemoryStale, Child(1)->m_MemoryStale, Child(2)->m_MemoryStale, pose->m_MemoryStale };
    }

    AnimationBlendTreePlayable* tree = nullptr;
    AnimationPosePlayable* pose = nullptr;
    AnimationClip* clips[2] = {};
    StateConstant state;
};
}

TEST_F(AnimationBlendTreePlayableTest, ChildrenAreClipInputsOfWeightZeroWiredWithoutATopologyChange)
{
    EXPECT_EQ(4, tree->GetInputCount());
    for (int32_t i = 0; i < 3; ++i)
    {
        EXPECT_NE(nullptr, Child(i));
        EXPECT_EQ(0.0f, tree->GetInputWeight(i));
    }
    // ConnectInternal is meant for wiring a playable does for itself, which must not look like a
    // change to the graph's shape.
    EXPECT_FALSE(tree->HasTopologyChanged());
}

TEST_F(AnimationBlendTreePlayableTest, BindingClipsMarksOnlyChangedInputsAndNeverThePose)
{
    // Every input goes from no clip to a clip, so all three are stale. Clip 0 may serve two inputs
    // at once.
    EXPECT_EQ((std::vector<bool> { true, true, true, false }), BindAndReportStale({ 0, 1, 0 }));
    EXPECT_EQ(3, tree->m_ActiveChildren);

    // A leaf without a clip takes no input: the second clip lands on input 1 with its identifiers.
    state.m_NameID = 9;
    // Input 0 keeps clip 0 and input 1 already held clip 1, so neither is stale. Only input 2
    // changes, from clip 0 to none.
    EXPECT_EQ((std::vector<bool> { false, false, true, false }), BindAndReportStale({ 0, kControllerNoIndex, 1 }));
    EXPECT_EQ(2, tree->m_ActiveChildren);
    EXPECT_EQ(clips[1], Child(1)->m_Clip);
    EXPECT_EQ(nullptr, Child(2)->m_Clip) << "the trailing clip input lost its clip";
    EXPECT_EQ(9u, Child(1)->m_State.m_NameID);
    EXPECT_EQ(2.0f, tree->m_Speed);

    EXPECT_EQ((std::vector<bool> { false, false, false, false }), BindAndReportStale({ 0, kControllerNoIndex, 1 })) << "the same clips again";
}

TEST_F(AnimationBlendTreePlayableTest, MirrorOnLeafAndStateGivesAnUnmirroredClipHalfACycleOn)
{
    // Binding one leaf sets the active count to 1. Without it the weights would not be applied, as
    // no more leaves are read than there are active inputs.
    BindAndReportStale({ 0 });
    BlendTreeNodeConstant leaf;
    leaf.m_ClipID = 0;
    leaf.m_Duration = 0.5f;
    leaf.m_Mirror = true;
    leaf.m_CycleOffset = 0.1f;
    OffsetPtr<BlendTreeNodeConstant> nodes[1];
    // The constant refers to the local node and array, so both must stay in scope for as long as
    // the tree is evaluated.
    nodes[0].Set(&leaf);
    BlendTreeConstant constant;
    constant.m_NodeCount = 1;
    constant.m_NodeArray.Set(nodes);
    BlendTreeWorkspace* workspace = CreateBlendTreeWorkspace(1, m_Heap);
    BlendTreeOutput* output = CreateBlendTreeOutput(1, m_Heap);
    BlendTreeMemory memory;
    BlendTreeClipTable table;
    const BlendTreeScratch scratch { &memory, output, workspace, &table };

    // The leaf is mirrored in both cases. A mirrored state cancels that and adds half a cycle, 0.1
    // + 0.5 = 0.6; an unmirrored state leaves the clip mirrored at 0.1.
    const struct { bool stateMirror; bool mirrored; float offset; } cases[] = { { true, false, 0.6f }, { false, true, 0.1f } };
    for (const auto& c : cases)
    {
        ApplyBlendTreeWeights(*tree, constant, scratch, c.stateMirror, 0.0f);
        EXPECT_EQ(1.0f, tree->GetInputWeight(0));
        EXPECT_EQ(c.mirrored, Child(0)->m_Mirror) << c.stateMirror;
        EXPECT_NEAR(c.offset, Child(0)->m_CycleOffset, 1e-6f) << c.stateMirror;
        // The state's speed is 2 and the leaf lasts 0.5, whose reciprocal is 2, which gives 4.
        EXPECT_EQ(2.0f * 2.0f, Child(0)->m_Speed) << "the state's speed over the leaf's duration";
    }
    DestroyBlendTreeOutput(output, m_Heap);
    DestroyBlendTreeWorkspace(workspace, m_Heap);
}

TEST_F(AnimationBlendTreePlayableTest, PoseHoldWeighsThePoseAndAsksForACapture)
{
    SetPoseHold(*tree, true);
    EXPECT_EQ(1.0f, tree->GetInputWeight(3));
    EXPECT_TRUE(pose->m_CapturePending);
    SetPoseHold(*tree, false);
    EXPECT_EQ(0.0f, tree->GetInputWeight(3));
}

TEST(AnimationStateMachineMixer, InterruptionHoldsThePoseAtInputZeroAndCompletionRestoresIt)
{
    PlayableGraph* graph = PlayableGraph::Create("state machine");
    AnimationStateMachineMixerPlayable* mixer = CreateStateMachineMixerPlayable(*graph);
    mixer->SetInputCount(3);
    AnimationPlayable* current = CreateBlendTreePlayable(*graph);
    AnimationPlayable* next = CreateBlendTreePlayable(*graph);
    AnimationPosePlayable* pose = CreatePosePlayable(*graph);
    // The starting order is current, next, pose. The checks below follow these three playables as
    // they change places.
    ConnectInternal(current, mixer, 0, 0);
    ConnectInternal(next, mixer, 0, 1);
    ConnectInternal(pose, mixer, 0, 2);

    UpdateInterruption(*mixer, false, 3);
    EXPECT_EQ(2, mixer->m_PoseSlot) << "no held pose to end";
    // The pose takes the current state's place and the current state moves to input 2, while next
    // keeps its role.
    UpdateInterruption(*mixer, true, 3);
    EXPECT_EQ(0, mixer->m_PoseSlot);
    EXPECT_EQ(pose, GetPoseInput(*mixer));
    EXPECT_EQ(pose, GetStateInput(*mixer, true));
    EXPECT_EQ(next, GetStateInput(*mixer, false));
    EXPECT_EQ(current, ResolveAnimationInput(mixer, 2));
    EXPECT_EQ(3, pose->m_ReportFlags);
    // The flags are taken only when a hold begins, so 5 must not replace the 3 stored earlier.
    UpdateInterruption(*mixer, true, 5);
    EXPECT_EQ(3, pose->m_ReportFlags) << "a held pose stays held";
    EXPECT_FALSE(mixer->HasTopologyChanged()) << "the rotation is the mixer's own wiring";

    // Ending the hold does not bring back the starting order: next now plays the current role and
    // the interrupted state becomes the next one.
    UpdateInterruption(*mixer, false, 0);
    EXPECT_EQ(2, mixer->m_PoseSlot);
    EXPECT_EQ(next, GetStateInput(*mixer, true));
    EXPECT_EQ(current, GetStateInput(*mixer, false));
    EXPECT_EQ(pose, GetPoseInput(*mixer));
    EXPECT_EQ(0, pose->m_ReportFlags);
    EXPECT_EQ(0.0f, mixer->GetInputWeight(1));

    // Completing a transition swaps the two state roles, which here brings back the order the test
    // began with.
    CompleteTransition(*mixer);
    EXPECT_EQ(current, GetStateInput(*mixer, true));
    EXPECT_EQ(next, GetStateInput(*mixer, false));
    // The mixer has three inputs, so slot 5 does not exist and the pose slot must stay at 2.
    SetPoseSlot(*mixer, 5);
    EXPECT_EQ(2, mixer->m_PoseSlot);
    graph->Destroy();
    GetDirectorManager().ProcessChanges();
}
