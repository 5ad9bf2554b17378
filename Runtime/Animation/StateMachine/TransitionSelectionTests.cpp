/*
 * Checks how conditions, exit times, selectors and interruption sources decide which transition
 * starts. The tests describe a small controller as a TestController, usually starting from
 * Parameters(), and give it to a StateMachineRunner that builds the machine and its memory. Some
 * then call the selection functions directly on the runner's parameter layout and values. Others
 * Step the runner and read the state machine memory, the triggers and the messages sent to
 * behaviours. The exit time and interruption tables need no runner, as their functions work on
 * plain arguments.
 */
#include <gtest/gtest.h>

#include "Runtime/Animation/StateMachine/StateMachineTestBuilder.h"
#include "Runtime/Animation/StateMachine/TransitionSelection.h"

namespace
{
enum : uint32_t
{
    kSpeedID = 11,
    kCountID = 12,
    kFlagID = 13,
    kJumpID = 14,
    // Must stay out of Parameters(), since the lookup tests rely on it not being found.
    kUnknownID = 99,
};

// The order of the parameters matters: a later test reaches the trigger as parameters[3]. The flag
// and the trigger start set, so a mode-1 condition on either already passes in the first Step.
TestController Parameters()
{
    TestController controller;
    controller.parameters = {{kSpeedID, kFloatType, 2.5f}, {kCountID, kIntType, 3.0f}, {kFlagID, kBoolType, 1.0f}, {kJumpID, kTriggerType, 1.0f}};
    controller.states = {TestState {1, {}}};
    return controller;
}

TEST(TransitionSelectionTests, ConditionsCompareByParameterType)
{
    StateMachineRunner runner(Parameters());
    const ValueArrayConstant* layout = runner.constant->m_Values.Get();
    const ValueArray* values = runner.memory->m_Values.Get();
    struct Case
    {
        uint32_t mode;
        uint32_t id;
        float threshold;
        bool expected;
    };
    const Case cases[] = {
        {kConditionEquals, kCountID, 3.0f, true},
        {kConditionGreater, kCountID, 3.0f, false},
        {kConditionGreater, kCountID, 2.5f, true},
        {kConditionLess, kCountID, 3.5f, true},
        {kConditionNotEqual, kCountID, 3.0f, false},
        {kConditionIf, kCountID, 0.0f, false},
        {kConditionGreater, kSpeedID, 2.0f, true},
        {kConditionLess, kSpeedID, 2.0f, false},
        {kConditionEquals, kSpeedID, 2.5f, false},   // floats are never compared for equality
        {kConditionIf, kFlagID, 0.0f, true},
        {kConditionIfNot, kFlagID, 0.0f, false},
        {kConditionGreater, kFlagID, -1.0f, false},
        {kConditionIf, kJumpID, 0.0f, true},
        {kConditionIfNot, kJumpID, 0.0f, false},
        {5, kCountID, 3.0f, false},   // no such mode
    };
    for (const Case& c : cases)
    {
        ConditionConstant condition;
        condition.m_ConditionMode = c.mode;
        condition.m_EventID = c.id;
        condition.m_EventThreshold = c.threshold;
        EXPECT_EQ(c.expected, EvaluateCondition(condition, layout, values)) << "mode " << c.mode << " on parameter " << c.id << " against " << c.threshold;
    }
}

// With a threshold of -1000, a missing parameter read as 0 would pass the greater and not-equal
// modes, and the if-not mode would pass on a clear value. False in each mode therefore shows that
// a failed lookup decides the result before a comparison does.
TEST(TransitionSelectionTests, UnknownParameterIdMakesEveryConditionFalse)
{
    StateMachineRunner runner(Parameters());
    for (uint32_t mode : {1u, 2u, 3u, 4u, 6u, 7u})
    {
        ConditionConstant condition;
        condition.m_ConditionMode = mode;
        condition.m_EventID = kUnknownID;
        condition.m_EventThreshold = -1000.0f;
        EXPECT_FALSE(EvaluateCondition(condition, runner.constant->m_Values.Get(), runner.memory->m_Values.Get())) << "mode " << mode;
        // Null layout and values must count as an unknown parameter and not be dereferenced.
        EXPECT_FALSE(EvaluateCondition(condition, nullptr, nullptr)) << "mode " << mode;
    }
}

// An exit time below 1 recurs in each loop: 1.7 to 1.8 crosses 1.75 and leaves an offset of 0.05.
// When a frame spans two crossings, the earlier one counts, so 0.7 to 1.8 gives 1.8 - 0.75 = 1.05.
// An exit time above 1 does not recur: with 1.5, the step from 2.4 to 2.6 passes nothing, though
// it covers 2.5.
TEST(TransitionSelectionTests, ExitTimeIsCrossedWithinTheLoopOrOnce)
{
    struct Case
    {
        float exitTime;
        float previous;
        float time;
        float speed;
        bool pass;
        float offset;
    };
    const Case cases[] = {
        {0.75f, 1.7f, 1.8f, 1.0f, true, 0.05f},    // within the second loop
        {0.75f, 0.8f, 1.8f, 1.0f, true, 0.05f},    // looped this frame: crossed in the new loop
        {0.75f, 0.7f, 1.8f, 1.0f, true, 1.05f},    // crossed in the old loop
        {0.75f, 0.8f, 0.9f, 1.0f, false, 0.0f},
        {0.75f, 0.8f, 0.7f, -1.0f, true, -0.05f},  // backward
        {0.75f, 0.7f, 0.8f, -1.0f, false, 0.0f},
        {1.5f, 1.4f, 1.6f, 1.0f, true, 0.1f},      // past one loop: crossed once only
        {1.5f, 2.4f, 2.6f, 1.0f, false, 0.0f},
    };
    for (const Case& c : cases)
    {
        TransitionConstant transition;
        transition.m_HasExitTime = true;
        transition.m_ExitTime = c.exitTime;
        TransitionStateInfo info;
        info.m_PreviousTime = c.previous;
        info.m_Time = c.time;
        info.m_Speed = c.speed;
        // No conditions are set, so the null layout and the null info.m_Values are not needed.
        const TransitionResult result = EvaluateTransition(transition, info, nullptr);
        EXPECT_EQ(c.pass, result.m_Pass) << c.previous << " -> " << c.time << " at exit " << c.exitTime;
        // Differences such as 1.8 - 1.75 are inexact in float, hence the tolerance.
        EXPECT_NEAR(c.offset, result.m_Offset, 1e-5f) << c.previous << " -> " << c.time << " at exit " << c.exitTime;
    }
}

// The step from 0.4 to 0.6 crosses the exit time 0.5 for the first two transitions, so their
// conditions decide: speed 2.5 fails against 5 and passes against 1. The third has nothing to wait
// for and must not pass.
TEST(TransitionSelectionTests, ExitTimeAndConditionsMustBothHold)
{
    TestController description = Parameters();
    description.states[0].transitions = {
        TestTransition {.destination = 0, .conditions = {{kConditionGreater, kSpeedID, 5.0f}}, .exitTime = 0.5f, .hasExitTime = true},
        TestTransition {.destination = 0, .conditions = {{kConditionGreater, kSpeedID, 1.0f}}, .exitTime = 0.5f, .hasExitTime = true},
        TestTransition {.destination = 0, .conditions = {}},   // neither conditions nor exit time
    };
    StateMachineRunner runner(description);
    const StateConstant& state = *runner.Machine().m_StateConstantArray[0];
    TransitionStateInfo info;
    info.m_Values = runner.memory->m_Values.Get();
    info.m_PreviousTime = 0.4f;
    info.m_Time = 0.6f;
    const ValueArrayConstant* layout = runner.constant->m_Values.Get();
    EXPECT_FALSE(EvaluateTransition(*state.m_TransitionConstantArray[0], info, layout).m_Pass);
    EXPECT_TRUE(EvaluateTransition(*state.m_TransitionConstantArray[1], info, layout).m_Pass);
    EXPECT_FALSE(EvaluateTransition(*state.m_TransitionConstantArray[2], info, layout).m_Pass);
}

TEST(TransitionSelectionTests, StartedTransitionConsumesItsTriggerButSkippedSelfTransitionDoesNot)
{
    TestController description = Parameters();
    // The trigger starts clear so that the first Step starts nothing and the machine rests in
    // state 0 before the trigger is set.
    description.parameters[3].value = 0.0f;
    description.states = {
        TestState {1, {TestTransition {.destination = 0, .conditions = {{kConditionIf, kJumpID}}}, TestTransition {.destination = 1, .conditions = {{kConditionIf, kJumpID}}, .duration = 0.5f}}},
        TestState {2, {}},
    };
    StateMachineRunner runner(description);
    runner.Step(0.1f);
    runner.Set(kJumpID, 1.0f);
    runner.Step(0.1f);
    // Both transitions pass on the trigger. The first leads back to state 0 and is skipped, so the
    // search goes on to the second, and only that started transition uses the trigger up.
    EXPECT_TRUE(runner.Memory().m_InTransition);
    EXPECT_EQ(1u, runner.Memory().m_NextStateIndex);
    EXPECT_FALSE(runner.GetBool(kJumpID));

    // Only a self-transition passes: it is skipped and leaves the trigger set.
    description.states[0].transitions.pop_back();
    StateMachineRunner self(description);
    self.Step(0.1f);
    self.Set(kJumpID, 1.0f);
    self.Step(0.1f);
    EXPECT_FALSE(self.Memory().m_InTransition);
    EXPECT_TRUE(self.GetBool(kJumpID));
}

// The only way out of the selector needs the flag clear, but the flag is set, so the destination
// falls back to state 0. The transition into the selector still starts, and the selector's kind
// and message are still recorded.
TEST(TransitionSelectionTests, ExitSelectorWithoutPassingTransitionLeadsToStateZero)
{
    TestController description = Parameters();
    description.states = {TestState {1, {}}, TestState {2, {TestTransition {.destination = kSelectorStateDestination, .conditions = {{kConditionIf, kFlagID}}, .duration = 0.5f}}}};
    // Starting in state 1 makes the fallback visible: from state 0 it would be a self-transition,
    // which is skipped.
    description.defaultState = 1;
    description.selectors = {TestSelector {false, 77, {TestSelectorTransition {1, {{kConditionIfNot, kFlagID}}}}}};
    StateMachineRunner runner(description);
    runner.Step(0.1f);
    EXPECT_TRUE(runner.Memory().m_InTransition);
    EXPECT_EQ(0u, runner.Memory().m_NextStateIndex);
    EXPECT_EQ(5u, runner.Memory().m_TransitionType);
    ASSERT_EQ(1u, runner.player.messages.size());
    EXPECT_EQ(77u, runner.player.messages[0].fullPathID);
    EXPECT_EQ(uint32_t(kStateMachineExitMessage), runner.player.messages[0].message);
}

// State 0 leads to selector 0, whose first transition fails because the flag is set. Its second
// passes on the trigger and leads to selector 1, as an offset from kSelectorStateDestination picks
// the selector. That one's transition has no conditions, which is enough for a selector, and ends
// at state 2.
TEST(TransitionSelectionTests, SelectorsChainToTheFirstPassingDestinationAndConsumeTriggers)
{
    TestController description = Parameters();
    description.states = {TestState {1, {TestTransition {.destination = kSelectorStateDestination, .conditions = {{kConditionIf, kFlagID}}, .duration = 0.5f}}}, TestState {2, {}}, TestState {3, {}}};
    description.selectors = {
        TestSelector {true, 70, {TestSelectorTransition {1, {{kConditionIfNot, kFlagID}}}, TestSelectorTransition {kSelectorStateDestination + 1, {{kConditionIf, kJumpID}}}}},
        TestSelector {false, 71, {TestSelectorTransition {2, {}}}},
    };
    StateMachineRunner runner(description);
    runner.Step(0.1f);
    EXPECT_EQ(2u, runner.Memory().m_NextStateIndex);
    EXPECT_EQ(7u, runner.Memory().m_TransitionType);
    // Only a selector transition tests this trigger, so triggers must be consumed along the chain
    // and not just for the state's own transition.
    EXPECT_FALSE(runner.GetBool(kJumpID));
    EXPECT_EQ(2u, runner.player.messages.size());

    // A behaviour that stops the evaluation on the first selector message ends the search there.
    StateMachineRunner stopped(description);
    stopped.player.stopAfterMessages = 1;
    stopped.Step(0.1f);
    // The stop comes before selector 0 picks a transition, so the trigger stays set. The
    // destination 0 here does not mean that a transition to state 0 runs: the index of -1 shows
    // that none was started.
    EXPECT_EQ(0u, stopped.Memory().m_NextStateIndex);
    EXPECT_EQ(-1, stopped.Memory().m_TransitionIndex);
    EXPECT_TRUE(stopped.GetBool(kJumpID));
}

// The any-state list comes in pass 0 whatever the source. Sources 1 and 2 search just the current
// or just the other state's list, in pass 1. Source 3 takes the current state first and the other
// second, and source 4 reverses them. For 0 and the out-of-range 5, the state lists tried here are
// not searched.
TEST(TransitionSelectionTests, InterruptionSourceOrderPlacesTheRunningTransitionsOwnList)
{
    struct Case
    {
        int32_t source;
        TransitionSourceKind kind;
        int32_t pass;
    };
    const Case cases[] = {
        {0, kTransitionFromAnyState, 0}, {3, kTransitionFromAnyState, 0},
        {1, kTransitionFromCurrentState, 1}, {1, kTransitionFromOtherState, -1},
        {2, kTransitionFromCurrentState, -1}, {2, kTransitionFromOtherState, 1},
        {3, kTransitionFromCurrentState, 1}, {3, kTransitionFromOtherState, 2},
        {4, kTransitionFromCurrentState, 2}, {4, kTransitionFromOtherState, 1},
        {0, kTransitionFromCurrentState, -1}, {5, kTransitionFromOtherState, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.pass, InterruptionSourceOrder(c.source, c.kind)) << "source " << c.source << " kind " << c.kind;
}

// The second state answers to three ids, 2, 1002 and 2002, and the result is its index 1, not an
// id. No state carries 3, which gives -1.
TEST(TransitionSelectionTests, FindStateIndexMatchesFullPathPathOrName)
{
    TestController description = Parameters();
    description.states = {TestState {1, {}}, TestState {2, {}}};
    StateMachineRunner runner(description);
    EXPECT_EQ(1, FindStateIndex(runner.Machine(), 2));
    EXPECT_EQ(1, FindStateIndex(runner.Machine(), 1002));
    EXPECT_EQ(1, FindStateIndex(runner.Machine(), 2002));
    EXPECT_EQ(-1, FindStateIndex(runner.Machine(), 3));
}
}
