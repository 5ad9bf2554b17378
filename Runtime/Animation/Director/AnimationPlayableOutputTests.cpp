/*
 * Checks that an output stands in its animator's list once while it has a live source and a
 * target, and otherwise not at all. Each test gets a new graph, output and animator, then changes
 * source, port or target and counts the entries through Registrations. Destruction is tried from
 * each side: source, target and whole graph. The last two tests cover what the animator gets from
 * the output, its phase callbacks and the notice of a changed source.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/Director/AnimationPlayableOutput.h"
#include "Runtime/Director/Core/DirectorTestPlayables.h"

namespace
{
class AnimationPlayableOutputTest : public testing::Test
{
protected:
    void SetUp() override
    {
        graph = PlayableGraph::Create("animation output");
        output = graph->CreateOutput<AnimationPlayableOutput>();
        animator = NewAnimator();
    }
    void TearDown() override
    {
        // A test that destroys the graph or the animator itself sets the member to null, so that
        // it is not destroyed again here. The graph goes first, while the output's target still
        // exists.
        if (graph != nullptr)
        {
            graph->Destroy();
            GetDirectorManager().ProcessChanges();
        }
        Object::DestroySingleObject(animator);
    }

    // The caller owns the animator and has to destroy it.
    static Animator* NewAnimator()
    {
        return static_cast<Animator*>(Object::Produce(&Animator::s_TypeRecord, &Animator::s_TypeRecord, 0, kMemAnimation, kCreateObjectDefault));
    }
    RecordingPlayable* NewPlayable(int32_t kind = 0) { return graph->CreatePlayable<RecordingPlayable>(kind); }
    // Counts rather than searches, so a double registration shows as 2.
    size_t Registrations() const { return std::count(animator->GetOutputs().begin(), animator->GetOutputs().end(), output); }

    PlayableGraph* graph = nullptr;
    AnimationPlayableOutput* output = nullptr;
    Animator* animator = nullptr;
};
}

TEST_F(AnimationPlayableOutputTest, SourceOfAnotherKindIsRefusedAndRegistrationFollowsTheKeptSource)
{
    RecordingPlayable* animation = NewPlayable(0);
    output->SetTarget(animator);
    EXPECT_EQ(0u, Registrations()) << "no source yet";
    EXPECT_TRUE(output->SetSourcePlayable(animation));
    EXPECT_EQ(1u, Registrations());

    // Kind 1 is refused. The setter has already unregistered by then, so a count of 1 shows that
    // it registered again with the old source.
    EXPECT_FALSE(output->SetSourcePlayable(NewPlayable(1)));
    EXPECT_EQ(animation, output->GetSourcePlayable());
    EXPECT_EQ(1u, Registrations());

    // The port is stored although the source was given no such input, and the output stays
    // registered.
    output->SetSourcePort(2);
    EXPECT_EQ(2, output->GetSourcePort());
    EXPECT_EQ(1u, Registrations());

    RecordingPlayable* any = NewPlayable(kPlayableOutputKindAny);
    EXPECT_TRUE(output->SetSourcePlayable(any));
    EXPECT_EQ(any, output->GetSourcePlayable());
    EXPECT_EQ(1u, Registrations());
}

TEST_F(AnimationPlayableOutputTest, TargetChangesUnregisterAndRegisterOnlyWithALiveSource)
{
    RecordingPlayable* source = NewPlayable();
    output->SetSourcePlayable(source);
    output->SetTarget(animator);
    EXPECT_EQ(1u, Registrations());
    output->SetTarget(nullptr);
    EXPECT_EQ(0u, Registrations());
    output->SetTarget(animator);
    EXPECT_EQ(1u, Registrations());

    Animator* other = NewAnimator();
    // Moving straight from one animator to another must leave the first list and enter the second
    // without a null target in between.
    output->SetTarget(other);
    EXPECT_EQ(0u, Registrations());
    EXPECT_EQ(1u, other->GetOutputs().size());
    output->SetTarget(animator);
    EXPECT_TRUE(other->GetOutputs().empty());
    Object::DestroySingleObject(other);

    // The target is dropped first, so the next SetTarget meets a source whose destruction has
    // begun but whose changes are not yet processed.
    output->SetTarget(nullptr);
    graph->DestroyPlayable(source->GetHandle());
    output->SetTarget(animator);
    EXPECT_EQ(0u, Registrations()) << "a source being destroyed is not live";
}

TEST_F(AnimationPlayableOutputTest, ReleasingAnotherObjectDoesNothingAndDestroyingTheTargetLetsItGo)
{
    output->SetSourcePlayable(NewPlayable());
    output->SetTarget(animator);
    Animator* other = NewAnimator();
    // Called directly with an animator that is not the target, which the output has to ignore.
    output->OnObjectGoingAway(other);
    EXPECT_EQ(animator, output->GetTarget());
    EXPECT_EQ(1u, Registrations());
    Object::DestroySingleObject(other);
    EXPECT_EQ(animator, output->GetTarget());

    output->OnObjectGoingAway(animator);
    EXPECT_EQ(nullptr, output->GetTarget());
    EXPECT_EQ(0u, Registrations());

    output->SetTarget(animator);
    // This time the release has to come through the event the output added to its target, not
    // through a direct call.
    Object::DestroySingleObject(animator);
    animator = nullptr;
    EXPECT_EQ(nullptr, output->GetTarget());
    output->SetSourcePlayable(NewPlayable());   // must not reach the destroyed animator
}

TEST_F(AnimationPlayableOutputTest, OutputDestroyedAfterItsSourceLeavesTheAnimatorsList)
{
    output->SetSourcePlayable(NewPlayable());
    output->SetTarget(animator);
    // Asserted first, since an empty list at the end proves something only if the output was on
    // it.
    ASSERT_EQ(1u, Registrations());
    // The graph destroys its playables before its outputs.
    graph->Destroy();
    // Destroy alone is not enough for the check below; the pending changes are processed here.
    GetDirectorManager().ProcessChanges();
    graph = nullptr;
    EXPECT_TRUE(animator->GetOutputs().empty());
}

TEST_F(AnimationPlayableOutputTest, PhaseCallbacksFollowTheTargetsUpdateMode)
{
    // Only mode 1 selects the fixed-update phases: 0 and 2 share the animation phases, as does an
    // output without a target.
    const struct { int32_t updateMode; bool target; int32_t prepare; int32_t write; } cases[] = {
        { 0, false, kDirectorAnimationBegin, kDirectorAnimationEnd },
        { 0, true, kDirectorAnimationBegin, kDirectorAnimationEnd },
        { 1, true, kDirectorFixedUpdate, kDirectorFixedUpdatePostPhysics },
        { 2, true, kDirectorAnimationBegin, kDirectorAnimationEnd },
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.updateMode);
        animator->m_UpdateMode = test.updateMode;
        // The target is set or cleared anew in each round, so no row depends on the one before it.
        output->SetTarget(test.target ? animator : nullptr);
        dynamic_array<OutputPhaseCallbackEntry> callbacks(kMemTempAlloc);
        output->CollectPhaseCallbacks(callbacks);
        // Asserted, because both entries are read by index; prepare comes before write.
        ASSERT_EQ(2u, callbacks.size());
        EXPECT_EQ(&Animator::AnimatorPreparePhaseCallback, callbacks[0].callback);
        EXPECT_EQ(test.prepare, callbacks[0].phase);
        EXPECT_EQ(&Animator::AnimatorWritePhaseCallback, callbacks[1].callback);
        EXPECT_EQ(test.write, callbacks[1].phase);
    }
}

TEST_F(AnimationPlayableOutputTest, SourceChangeAsksTheTargetToCheckTheGraphBelowTheSource)
{
    output->SetSourcePlayable(NewPlayable());
    graph->NotifySourceChanges();
    EXPECT_FALSE(animator->IsTopologyCheckPending()) << "no target to tell";

    output->SetTarget(animator);
    // A second new source gives the graph a change to report now that a target is set.
    output->SetSourcePlayable(NewPlayable());
    graph->NotifySourceChanges();
    EXPECT_TRUE(animator->IsTopologyCheckPending());
}
