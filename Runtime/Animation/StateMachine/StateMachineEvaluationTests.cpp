/*
 * Steps small hand-built controllers frame by frame and checks what the state machine evaluation
 * leaves in its memory and output records. A test describes states, transitions and parameters in
 * a TestController, gives it to a StateMachineRunner, then alternates Set and Step and reads the
 * results. The memory carries over between the steps of one runner, so each expectation depends on
 * the steps before it. The first tests run on the records alone; the StateMachineGraphTest ones
 * also wire a mixer, so that clip binding, input weights and the order of the mixer's inputs can
 * be checked.
 */
#include <gtest/gtest.h>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Animation/Blobs/ClipMuscleConstant.h"
#include "Runtime/Animation/Director/AnimationBlendTreePlayable.h"
#include "Runtime/Animation/Director/AnimationClipPlayable.h"
#include "Runtime/Animation/Director/AnimationPlayableTestFixture.h"
#include "Runtime/Animation/Director/AnimationPosePlayable.h"
#include "Runtime/Animation/Director/AnimationStateMachineMixerPlayable.h"
#include "Runtime/Animation/StateMachine/StateMachineTestBuilder.h"
#include "Runtime/Animation/StateMachine/TransitionSelection.h"

namespace
{
// Parameter ids only have to differ from each other and from 98 and 99, which tests below use as
// ids that no parameter has.
enum : uint32_t
{
    kGoID = 21,
    kInterruptID = 22,
    kSpeedID = 23,
    kActionID = 24,
};

// Indices into TestController::states, used as transition destinations and compared with the state
// indices in the memory. The order must match the one in which Interruptible lists its states; the
// first value of each TestState (1, 2, 3) is an id, not this index.
enum : uint32_t
{
    kStateA,
    kStateB,
    kStateC,
};

// A --Go (1 s, interruption source as given)--> B; any state --Interrupt--> C.
TestController Interruptible(int32_t interruptionSource)
{
    TestController controller;
    controller.parameters = {{kGoID, kBoolType, 0.0f}, {kInterruptID, kBoolType, 0.0f}};
    controller.states = {
        TestState {1, {TestTransition {.destination = kStateB, .conditions = {{kConditionIf, kGoID}}, .duration = 1.0f, .interruptionSource = interruptionSource}}},
        TestState {2, {}},
        TestState {3, {}},
    };
    // Both conditions read bools, which stay set until a test clears them, unlike the triggers
    // used further down.
    controller.anyState = {TestTransition {.destination = kStateC, .conditions = {{kConditionIf, kInterruptID}}, .duration = 1.0f}};
    return controller;
}

TEST(StateMachineEvaluationTests, InterruptionSourceDecidesWhetherAnyStateTransitionsInterrupt)
{
    struct Case
    {
        int32_t interruptionSource;
        bool interrupted;
    };
    for (const Case& c : {Case {0, false}, Case {1, true}, Case {3, true}})
    {
        // A new runner for each case, so that no transition or parameter survives from the case
        // before.
        StateMachineRunner runner(Interruptible(c.interruptionSource));
        runner.Set(kGoID, 1.0f);
        runner.Step(0.1f);
        ASSERT_TRUE(runner.Memory().m_InTransition);
        ASSERT_EQ(uint32_t(kStateB), runner.Memory().m_NextStateIndex);
        // With Go cleared and Interrupt set, the any-state transition is the one whose condition
        // holds in the second step; whether it may cut in then depends on the interruption source
        // alone.
        runner.Set(kGoID, 0.0f);
        runner.Set(kInterruptID, 1.0f);
        runner.Step(0.1f);
        SCOPED_TRACE(c.interruptionSource);
        EXPECT_EQ(c.interrupted ? uint32_t(kStateC) : uint32_t(kStateB), runner.Memory().m_NextStateIndex);
        EXPECT_EQ(c.interrupted, runner.Memory().m_InInterruptedTransition);
        EXPECT_EQ(c.interrupted, runner.Output().m_Interrupted);
        EXPECT_EQ(c.interrupted ? uint32_t(kStateEventExit) : uint32_t(kStateEventNone), runner.Output().m_TransitionEvent);
        // These two hold in both cases: A stays current while a transition runs, even an
        // interrupted one, and B is recorded as the interrupted state whether or not an
        // interruption came.
        EXPECT_EQ(uint32_t(kStateA), runner.Memory().m_CurrentStateIndex);
        EXPECT_EQ(uint32_t(kStateB), runner.Memory().m_InterruptedStateIndex);
    }
}

TEST(StateMachineEvaluationTests, RunningTransitionDoesNotInterruptItself)
{
    // Go stays set throughout, so the condition of A -> B keeps holding while that transition
    // runs. The first step starts it at time 0 and ten more of 0.1 s complete its 1 s, hence 11
    // frames; taking itself as an interruption would set the flag checked below.
    StateMachineRunner runner(Interruptible(1));
    runner.Set(kGoID, 1.0f);
    for (int frame = 0; frame < 11; ++frame)
        runner.Step(0.1f);
    EXPECT_EQ(uint32_t(kStateB), runner.Memory().m_CurrentStateIndex);
    EXPECT_FALSE(runner.Memory().m_InInterruptedTransition);
}

TEST(StateMachineEvaluationTests, CandidateThatFailsItsConditionsLeavesTheRunningTransitionsTime)
{
    TestController description = Interruptible(1);
    // This candidate has an exit time as well as a condition, so it has a crossing of its own to
    // be timed from. That timing must not reach the memory unless the candidate is taken.
    description.states[kStateA].transitions.push_back(
        TestTransition {.destination = kStateC, .conditions = {{kConditionIf, kInterruptID}}, .duration = 1.0f, .exitTime = 0.55f, .hasExitTime = true});
    StateMachineRunner runner(description);
    runner.Set(kGoID, 1.0f);
    runner.Step(0.1f);   // A -> B starts at transition time 0
    for (int frame = 0; frame < 6; ++frame)
        runner.Step(0.1f);   // A's time passes 0.55 on the way, but the candidate's condition fails
    EXPECT_EQ(uint32_t(kStateB), runner.Memory().m_NextStateIndex);
    // Six steps of 0.1 s over a duration of 1 s give 0.6. A's time goes from 0.1 to 0.7 meanwhile
    // and crosses 0.55 in the fifth of them, where a start by the candidate would have reset the
    // value to about 0.05.
    EXPECT_NEAR(0.6f, runner.Memory().m_TransitionTime, 1e-4f);
}

TEST(StateMachineEvaluationTests, PlayRequestForAnUnknownStateStaysPending)
{
    StateMachineRunner runner(Interruptible(0));
    runner.Step(0.1f);
    // A play request has two parts: this flag in the memory marks it as pending, and the request
    // record says which state, how long and from where.
    runner.Memory().m_ActiveGotoState = true;
    runner.Request().m_StateID = 999;
    runner.Request().m_TransitionDuration = 0.5f;
    runner.Step(0.1f);
    // No state has the id 999, so the step leaves both flag and id alone and the request is looked
    // up again in the next step.
    EXPECT_TRUE(runner.Memory().m_ActiveGotoState);
    EXPECT_EQ(999u, runner.Request().m_StateID);
    EXPECT_FALSE(runner.Memory().m_InTransition);

    // Naming a state by its full path starts a dynamic transition that no condition interrupts.
    runner.Request().m_StateID = 2003;
    runner.Request().m_NormalizedTime = 0.25f;
    // The any-state transition also leads to C, so the next state index cannot tell which route
    // was taken. The dynamic flag and the transition index of -1 checked below do.
    runner.Set(kInterruptID, 1.0f);
    runner.Step(0.1f);
    EXPECT_FALSE(runner.Memory().m_ActiveGotoState);
    EXPECT_TRUE(runner.Memory().m_InDynamicTransition);
    EXPECT_EQ(uint32_t(kStateC), runner.Memory().m_NextStateIndex);
    EXPECT_EQ(uint32_t(kStateEventEnter), runner.Output().m_NextStateEvent);
    EXPECT_NEAR(0.25f, runner.Memory().m_NextStatePreviousTime, 1e-5f);   // starts where asked
    runner.Step(0.1f);
    // The starting frame does not add its own 0.1 s, which is why the time was exactly 0.25 above;
    // the second frame brings it to 0.35.
    EXPECT_NEAR(0.35f, runner.Memory().m_NextStatePreviousTime, 1e-5f);
    EXPECT_EQ(uint32_t(kStateC), runner.Memory().m_NextStateIndex);
    EXPECT_EQ(-1, runner.Memory().m_TransitionIndex);
}

TEST(StateMachineEvaluationTests, ZeroDurationTransitionCompletesInItsFrame)
{
    TestController description = Interruptible(0);
    // With no duration the transition starts and ends within one Step, so the memory is out of
    // transition again when the step returns, and only the output and the exit state show that it
    // ran.
    description.states[kStateA].transitions[0].duration = 0.0f;
    StateMachineRunner runner(description);
    runner.Set(kGoID, 1.0f);
    runner.Step(0.1f);
    EXPECT_TRUE(runner.Output().m_TransitionEnded);
    EXPECT_FALSE(runner.Memory().m_InTransition);
    // The flag bridges two frames: the ending frame sets it and the next step does the clean-up
    // and clears it, as checked below.
    EXPECT_TRUE(runner.Memory().m_CleanAfterTransition);
    EXPECT_EQ(uint32_t(kStateA), runner.Memory().m_ExitStateIndex);

    runner.Set(kGoID, 0.0f);
    runner.Step(0.1f);
    EXPECT_FALSE(runner.Memory().m_CleanAfterTransition);
    EXPECT_FALSE(runner.Output().m_TransitionEnded);
    EXPECT_EQ(uint32_t(kStateB), runner.Memory().m_CurrentStateIndex);
    EXPECT_EQ(uint32_t(kStateEventUpdate), runner.Output().m_CurrentStateEvent);
}

TEST(StateMachineEvaluationTests, StatesReportEnteredRunningAndLeftCodes)
{
    TestController description = Interruptible(0);
    // As long as one step, so the transition starts at time 0 in one frame and is complete in the
    // next.
    description.states[kStateA].transitions[0].duration = 0.1f;
    StateMachineRunner runner(description);
    struct Frame
    {
        bool go;
        uint32_t current;
        uint32_t next;
    };
    // Each row is one Set and Step, with the codes expected afterwards for the current and the
    // next state.
    const Frame frames[] = {
        {false, kStateEventEnter, kStateEventNone},   // the first evaluation enters the default state
        {false, kStateEventUpdate, kStateEventNone},
        {true, kStateEventUpdate, kStateEventEnter},  // A -> B starts
        {false, kStateEventExit, kStateEventUpdate},  // and ends: A is left, B runs
        {false, kStateEventUpdate, kStateEventNone},
    };
    for (size_t i = 0; i < std::size(frames); ++i)
    {
        runner.Set(kGoID, frames[i].go ? 1.0f : 0.0f);
        runner.Step(0.1f);
        EXPECT_EQ(frames[i].current, runner.Output().m_CurrentStateEvent) << "frame " << i;
        EXPECT_EQ(frames[i].next, runner.Output().m_NextStateEvent) << "frame " << i;
        // An ordinary transition reports nothing here, neither when it starts nor when it ends;
        // the interruption test above is where this event becomes kStateEventExit.
        EXPECT_EQ(uint32_t(kStateEventNone), runner.Output().m_TransitionEvent) << "frame " << i;
    }
    EXPECT_EQ(uint32_t(kStateB), runner.Memory().m_CurrentStateIndex);
}

TEST(StateMachineEvaluationTests, TransitionTimeFollowsExitOffsetAndDuration)
{
    TestController description;
    description.states = {
        TestState {1, {TestTransition {.destination = kStateB, .conditions = {}, .duration = 0.5f, .offset = 0.2f, .exitTime = 0.75f, .hasExitTime = true}}},
        TestState {2, {}},
    };
    StateMachineRunner runner(description);
    // Seven steps bring A to 0.7, still short of the exit time 0.75. The transition has no
    // conditions, so the exit time alone holds it back.
    for (int i = 0; i < 7; ++i)
        runner.Step(0.1f);
    EXPECT_FALSE(runner.Memory().m_InTransition);
    runner.Step(0.1f);   // 0.7 -> 0.8 crosses the exit time by 0.05
    ASSERT_TRUE(runner.Memory().m_InTransition);
    EXPECT_NEAR(0.75f, runner.Memory().m_TransitionStartTime, 1e-5f);
    // Transition time is a fraction of the duration: the overshoot of 0.05 s over 0.5 s gives 0.1,
    // and the next full step adds 0.1 / 0.5 = 0.2 to reach 0.3. The next state's time starts at
    // 0.2 + 0.05 = 0.25 and then gains the plain 0.1.
    EXPECT_NEAR(0.05f / 0.5f, runner.Memory().m_TransitionTime, 1e-4f);
    EXPECT_NEAR(0.25f, runner.Memory().m_NextStatePreviousTime, 1e-4f);   // offset plus the overshoot
    runner.Step(0.1f);
    EXPECT_NEAR(0.3f, runner.Memory().m_TransitionTime, 1e-4f);
    EXPECT_NEAR(0.35f, runner.Memory().m_NextStatePreviousTime, 1e-4f);
}

TEST(StateMachineEvaluationTests, StateSpeedScalesTimeAndDuration)
{
    TestController description;
    description.parameters = {{kSpeedID, kFloatType, 2.0f}};
    // The speed is negative on purpose: its size scales time and duration, while the stored time
    // still moves forward.
    description.states = {TestState {1, {}, -0.5f, kSpeedID}};
    StateMachineRunner runner(description);
    runner.input->m_Speed = 2.0f;
    runner.Step(0.1f);
    // 2 (controller) x 2 (parameter) x |-0.5| over a duration of 1.
    EXPECT_NEAR(0.2f, runner.Memory().m_CurrentStatePreviousTime, 1e-5f);
    // The combined rate is 2 x 2 x 0.5 = 2, so a length of 1 lasts 0.5 s, and a step of 0.1 s
    // covers 0.1 / 0.5 = 0.2 of it. The speed modifier below holds the parameter's value alone,
    // not this product.
    EXPECT_NEAR(0.5f, runner.Memory().m_CurrentStateDuration, 1e-5f);
    EXPECT_FLOAT_EQ(2.0f, runner.Memory().m_CurrentStateSpeedModifier);

    // A speed parameter the layout does not hold leaves the state's own speed.
    description.states[0].speedParameterID = 99;
    // A second runner starts from fresh records, so the controller speed of 2 set on the first one
    // does not apply: 0.1 x 0.5 = 0.05.
    StateMachineRunner unknown(description);
    unknown.Step(0.1f);
    EXPECT_NEAR(0.05f, unknown.Memory().m_CurrentStatePreviousTime, 1e-5f);
    EXPECT_FLOAT_EQ(1.0f, unknown.Memory().m_CurrentStateSpeedModifier);
}

TEST(StateMachineEvaluationTests, WalksOnSpeedAndPlaysAnActionOnceOnItsTrigger)
{
    enum : uint32_t { kIdle, kWalk, kAction };
    TestController description;
    description.parameters = {{kSpeedID, kFloatType, 0.0f}, {kActionID, kTriggerType, 0.0f}};
    description.states = {
        TestState {1, {TestTransition {.destination = kWalk, .conditions = {{kConditionGreater, kSpeedID, 0.5f}}, .duration = 0.1f}}},
        TestState {2, {TestTransition {.destination = kIdle, .conditions = {{kConditionLess, kSpeedID, 0.5f}}, .duration = 0.1f}}},
        TestState {3, {TestTransition {.destination = kIdle, .conditions = {}, .duration = 0.1f, .exitTime = 1.0f, .hasExitTime = true}}},
    };
    description.anyState = {TestTransition {.destination = kAction, .conditions = {{kConditionIf, kActionID}}, .duration = 0.1f}};
    StateMachineRunner runner(description);
    // The enter code is reported only in the frame that starts a transition, so each start of the
    // action counts once however long it runs. The count adds up over the calls.
    auto run = [&runner](int frames, uint32_t& actionEntries) {
        for (int i = 0; i < frames; ++i)
        {
            runner.Step(0.05f);
            if (runner.Output().m_NextStateEvent == kStateEventEnter && runner.Memory().m_NextStateIndex == kAction)
                ++actionEntries;
        }
    };
    uint32_t actionEntries = 0;
    run(2, actionEntries);
    runner.Set(kSpeedID, 1.0f);
    // The blend to Walk needs three frames of 0.05 s: it starts at 0, then reaches 0.5 and 1. Six
    // leave room to spare.
    run(6, actionEntries);
    EXPECT_EQ(uint32_t(kWalk), runner.Memory().m_CurrentStateIndex);

    runner.Set(kActionID, 1.0f);
    runner.Set(kSpeedID, 0.0f);
    run(6, actionEntries);
    EXPECT_EQ(uint32_t(kAction), runner.Memory().m_CurrentStateIndex);
    // Taking the transition consumes the trigger. Were it still set, the any-state transition
    // could start the action again and the count below would exceed 1.
    EXPECT_FALSE(runner.GetBool(kActionID));
    // Twenty frames are 1 s, enough for what is left of the action up to its exit time of 1 and
    // for the 0.1 s blend back to Idle.
    run(20, actionEntries);   // the action reaches its end and returns to Idle
    EXPECT_EQ(uint32_t(kIdle), runner.Memory().m_CurrentStateIndex);
    EXPECT_EQ(1u, actionEntries);
}

TEST(StateMachineEvaluationTests, FramesAllocateNothingOnceTheRecordsExist)
{
    TestController description = Interruptible(1);
    description.parameters.push_back({kActionID, kTriggerType, 0.0f});
    description.states[kStateC].transitions = {TestTransition {.destination = kStateA, .conditions = {}, .duration = 0.2f, .exitTime = 0.5f, .hasExitTime = true}};
    // A trigger replaces the bool, so the any-state transition fires once and the machine can then
    // leave C and go round through A to B.
    description.anyState[0].conditions = {{kConditionIf, kActionID}};
    StateMachineRunner runner(description);
    const int allocations = runner.allocator.allocations;
    // Shows that the records do come from the counting allocator; otherwise the unchanged count at
    // the end would prove nothing.
    EXPECT_GT(allocations, 0);
    // A -> B, interrupted by the any-state action to C, back to A and on to B.
    uint32_t statesSeen = 0;
    runner.Set(kGoID, 1.0f);
    // Counts requests of the whole thread, and so also catches allocations that go past the
    // runner's allocator.
    const uint64_t threadRequests = GetThreadAllocationRequestCount();
    for (int frame = 0; frame < 200; ++frame)
    {
        // Ten frames of 1/30 s are about 0.33 s, so the 1 s blend from A to B is still running and
        // the trigger interrupts it.
        if (frame == 10)
            runner.Set(kActionID, 1.0f);
        runner.Step(1.0f / 30.0f);
        statesSeen |= 1u << runner.Memory().m_CurrentStateIndex;
    }
    // One bit per state index: 1 + 2 + 4 = 7 means that A, B and C were each current at some time,
    // so the frames counted did include transitions that ended.
    EXPECT_EQ(7u, statesSeen);
    EXPECT_EQ(threadRequests, GetThreadAllocationRequestCount());
    EXPECT_EQ(allocations, runner.allocator.allocations);
    EXPECT_EQ(0, runner.allocator.frees);
}

TEST(StateMachineEvaluationTests, WithoutABehaviourPlayerOnlyTheCurrentStateAdvances)
{
    StateMachineRunner runner(Interruptible(0));
    runner.Set(kGoID, 1.0f);
    // The second argument leaves out the behaviour player. Go is set and A -> B could start, yet
    // transitions are not searched in such a step; only A's time moves on.
    runner.Step(0.1f, false);
    EXPECT_FALSE(runner.Memory().m_InTransition);
    EXPECT_NEAR(0.1f, runner.Memory().m_CurrentStatePreviousTime, 1e-5f);
    EXPECT_TRUE(runner.GetBool(kGoID));
}

TEST(StateMachineEvaluationTests, RecordsAreCreatedFromTheConstantAndFreedWhole)
{
    TestController description = Interruptible(0);
    description.defaultState = kStateB;
    description.parameters.push_back({kActionID, kTriggerType, 1.0f});
    {
        StateMachineRunner runner(description);
        const StateMachineMemory& memory = runner.Memory();
        EXPECT_EQ(uint32_t(kStateB), memory.m_CurrentStateIndex);
        EXPECT_EQ(-1, memory.m_TransitionIndex);
        EXPECT_EQ(-1, memory.m_TransitionSourceStateIndex);
        EXPECT_EQ(1u, memory.m_TransitionType);
        ASSERT_EQ(1u, memory.m_SynchronizedLayerCount);
        // The auto weight starts at 0 and is filled in by evaluation, while the layer weight below
        // starts at 1.
        EXPECT_EQ(0.0f, memory.m_SynchronizedLayerAutoWeightArray[0]);
        EXPECT_EQ(1.0f, runner.memory->m_LayerWeights[0]);
        EXPECT_TRUE(runner.GetBool(kActionID));
        // One flag per parameter of whatever type: Go, Interrupt and Action make 3, though only
        // Action is a trigger.
        EXPECT_EQ(3u, runner.workspace->m_TriggerResetFlagCount);
        EXPECT_EQ(uint32_t(kStateEventNone), runner.Output().m_CurrentStateEvent);
        EXPECT_EQ(1u, runner.input->m_LayerCount);
    }
    // The records are freed through a second allocator whose count starts at zero, so its frees
    // can be held against the runner's allocations: a block left behind makes them differ.
    CountingAllocator allocator;
    {
        StateMachineRunner runner(description);
        DestroyControllerWorkspace(runner.workspace, allocator);
        DestroyControllerInput(runner.input, allocator);
        DestroyControllerMemory(runner.memory, allocator);
        EXPECT_EQ(runner.allocator.allocations, allocator.frees);
        // The runner goes out of scope right after this; clearing its pointers keeps it from
        // reaching records that are already freed.
        runner.workspace = nullptr;
        runner.input = nullptr;
        runner.memory = nullptr;
    }
}
}

namespace
{
// A state machine driving its mixer: two blend trees of clip inputs and a pose playable, wired as
// the controller wires one layer.
class StateMachineGraphTest : public AnimationPlayableGraphTest
{
protected:
    // Call once the runner exists and before its first Step. Mixer inputs 0 and 1 become the
    // current and next blend trees and input 2 the pose; the runner then keeps pointers into this
    // fixture, which must outlive it.
    void Wire(StateMachineRunner& runner)
    {
        clips[0] = FloatClip("Speed", 0.0f, 1.0f);
        clips[1] = FloatClip("Speed", 2.0f, 4.0f);
        Bind({clips[0], clips[1]});
        for (int i = 0; i < 2; ++i)
            constants[i] = clips[i]->GetMuscleClip();
        mixer = CreateStateMachineMixerPlayable(*graph);
        mixer->SetInputCount(3);
        // Both trees get as many clip inputs as the largest tree of any state needs, since either
        // slot may come to play any state.
        const int32_t clipInputs = int32_t(GetMaxMotionSetLeafCount(runner.Machine(), 0));
        for (int32_t slot = 0; slot < 2; ++slot)
        {
            trees[slot] = CreateBlendTreePlayable(*graph);
            CreateBlendTreeChildren(*trees[slot], *graph, clipInputs);
            // One input more than there are clips: the clips take 0 to clipInputs - 1 and a pose
            // playable takes the last.
            trees[slot]->SetInputCount(clipInputs + 1);
            ConnectInternal(CreatePosePlayable(*graph), trees[slot], 0, clipInputs);
            ConnectInternal(trees[slot], mixer, 0, slot);
        }
        pose = CreatePosePlayable(*graph);
        ConnectInternal(pose, mixer, 0, 2);
        SetPoseSlot(*mixer, 2);
        mixers[0] = mixer;
        runner.Output().m_Mixers = mixers;
        runner.Output().m_MixerCount = 1;
        runner.clips = &clipTable;
        runner.clipConstants = &constantTable;
    }

    // Looks the tree up through the mixer, so after a rotation the same slot yields another tree's
    // clip. The cast is unchecked: the slot must hold a blend tree, which slot 0 does not while an
    // interruption holds the pose there.
    AnimationClipPlayable* ClipAt(int32_t slot) const { return static_cast<AnimationClipPlayable*>(ResolveAnimationInput(mixer->GetInput(slot).source, 0)); }

    AnimationClip* clips[2] = {};
    const ClipMuscleConstant* constants[2] = {};
    // The tables point at the two arrays above, which are still null here; they see the clips once
    // Wire has filled the arrays.
    AnimationClipTable clipTable {clips, 2};
    BlendTreeClipTable constantTable {constants, 2};
    AnimationStateMachineMixerPlayable* mixer = nullptr;
    AnimationStateMachineMixerPlayable* mixers[1] = {};
    AnimationBlendTreePlayable* trees[2] = {};
    AnimationPosePlayable* pose = nullptr;
};

TestController TwoClipStates(float duration, int32_t interruptionSource)
{
    TestController controller = Interruptible(interruptionSource);
    controller.states[kStateA].clip = 0;
    // Changes A -> B only; the any-state transition to C keeps its 1 s. A and C share clip 0, so a
    // test has to look at the slot to tell them apart.
    controller.states[kStateA].transitions[0].duration = duration;
    controller.states[kStateB].clip = 1;
    controller.states[kStateC].clip = 0;
    return controller;
}

TEST_F(StateMachineGraphTest, TransitionCrossFadesTheMixerAndRotatesItAfterItEnds)
{
    StateMachineRunner runner(TwoClipStates(0.5f, 0));
    Wire(runner);
    runner.Step(0.25f);
    EXPECT_EQ(clips[0], ClipAt(0)->m_Clip);
    EXPECT_EQ(1.0f, trees[0]->GetInputWeight(0));
    EXPECT_EQ(1.0f, mixer->GetInputWeight(0));
    EXPECT_EQ(0.0f, mixer->GetInputWeight(1));
    EXPECT_NEAR(0.25, ClipAt(0)->GetTime(), 1e-5);
    EXPECT_EQ(1.0f, runner.Memory().m_SynchronizedLayerAutoWeightArray[0]);

    runner.Set(kGoID, 1.0f);
    runner.Step(0.1f);   // A -> B starts at transition time 0
    EXPECT_EQ(clips[1], ClipAt(1)->m_Clip);
    // Clearing the condition does not stop a transition that has started; the next step carries it
    // to 0.1 / 0.5 = 0.2, which is the weight of B.
    runner.Set(kGoID, 0.0f);
    runner.Step(0.1f);
    EXPECT_NEAR(0.8f, mixer->GetInputWeight(0), 1e-5f);
    EXPECT_NEAR(0.2f, mixer->GetInputWeight(1), 1e-5f);
    EXPECT_NEAR(0.1, ClipAt(1)->GetTime(), 1e-5);

    const uint64_t threadRequests = GetThreadAllocationRequestCount();
    // Four steps of 0.2 each take the transition from 0.2 to 1, so it ends in the last of them.
    for (int frame = 0; frame < 4; ++frame)
        runner.Step(0.1f);
    ASSERT_TRUE(runner.Output().m_TransitionEnded);
    EXPECT_EQ(trees[0], mixer->GetInput(0).source) << "the mixer rotates at the start of the next frame";
    runner.Step(0.1f);
    EXPECT_EQ(threadRequests, GetThreadAllocationRequestCount()) << "frames driving the mixer allocate nothing";
    EXPECT_EQ(trees[1], mixer->GetInput(0).source);
    EXPECT_EQ(clips[1], ClipAt(0)->m_Clip);
    // The tree that played A now sits in the next slot with its clip removed, ready for the next
    // transition.
    EXPECT_EQ(nullptr, ClipAt(1)->m_Clip);
    EXPECT_EQ(1.0f, mixer->GetInputWeight(0));
    EXPECT_EQ(0.0f, mixer->GetInputWeight(1));
}

TEST_F(StateMachineGraphTest, CurrentStatePassBindsTheDefaultStateWithoutTime)
{
    StateMachineRunner runner(TwoClipStates(0.5f, 0));
    Wire(runner);
    // A separate input with just the clips and the parameter values: binding and weighting the
    // current state needs no more, and the state's time stays at 0.
    StateMachineInput input;
    input.m_Clips = &clipTable;
    input.m_ClipConstants = &constantTable;
    input.m_Values = runner.memory->m_Values.Get();
    EvaluateStateMachineCurrentState(runner.Machine(), input, runner.Output(), runner.Memory(), *runner.workspace->m_StateMachineWorkspaces[0]);
    EXPECT_EQ(clips[0], ClipAt(0)->m_Clip);
    EXPECT_EQ(1.0f, trees[0]->GetInputWeight(0));
    EXPECT_EQ(0.0f, runner.Memory().m_CurrentStatePreviousTime);
    EXPECT_EQ(1.0f, runner.Memory().m_SynchronizedLayerAutoWeightArray[0]);
}

TEST_F(StateMachineGraphTest, MirrorAndCycleOffsetParametersReachTheClips)
{
    enum : uint32_t { kMirrorID = 31, kCycleID = 32 };
    TestController description = TwoClipStates(0.5f, 0);
    description.parameters.push_back({kMirrorID, kBoolType, 1.0f});
    description.parameters.push_back({kCycleID, kFloatType, 1.5f});
    StateMachineRunner runner(description);
    Wire(runner);
    // Edits the machine's constant in place, so the next Step sees the change without a new
    // runner.
    StateConstant& state = *runner.Machine().m_StateConstantArray[kStateA];
    state.m_MirrorParamID = kMirrorID;
    state.m_CycleOffsetParamID = kCycleID;
    runner.Step(0.1f);
    EXPECT_TRUE(ClipAt(0)->m_Mirror);
    EXPECT_FLOAT_EQ(1.5f, ClipAt(0)->m_CycleOffset) << "the offset clamped to 1, plus half a cycle for the mirror";

    // Ids the layout does not hold leave the state's own settings.
    state.m_MirrorParamID = 98;
    state.m_CycleOffsetParamID = 99;
    // Without a mirror no half cycle is added, so the clip gets exactly this value.
    state.m_CycleOffset = 0.25f;
    runner.Step(0.1f);
    EXPECT_FALSE(ClipAt(0)->m_Mirror);
    EXPECT_FLOAT_EQ(0.25f, ClipAt(0)->m_CycleOffset);
}

TEST_F(StateMachineGraphTest, InterruptionHoldsTheBlendInAPoseAndCapturesIt)
{
    StateMachineRunner runner(TwoClipStates(1.0f, 1));
    Wire(runner);
    runner.Set(kGoID, 1.0f);
    runner.Step(0.1f);
    runner.Step(0.1f);
    // Cleared by hand so that a set flag further down can only come from the interrupting step.
    pose->m_CapturePending = false;
    runner.Set(kInterruptID, 1.0f);
    runner.Step(0.1f);
    EXPECT_EQ(uint32_t(kStateC), runner.Memory().m_NextStateIndex);
    // The pose has moved from input 2 to input 0 and stands in for the A-B blend as the source of
    // the new transition. That one is at time 0 in this frame, so C weighs nothing yet and the
    // pose has the full weight.
    EXPECT_EQ(pose, mixer->GetInput(0).source);
    EXPECT_TRUE(pose->m_CapturePending);
    EXPECT_EQ(clips[0], ClipAt(1)->m_Clip) << "the next slot plays C";
    EXPECT_EQ(1.0f, mixer->GetInputWeight(0)) << "the held pose still weighs everything";
    EXPECT_EQ(0, mixer->GetInputWeight(2));
}
}
