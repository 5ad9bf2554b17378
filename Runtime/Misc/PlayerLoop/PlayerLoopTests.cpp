/*
 * Checks the player loop by installing recording functions in the step table, running frames and
 * comparing the recorded calls with the expected order. The loops, step table, delegate invoker
 * and time manager slot are process-wide, so the fixture clears or replaces them before a test and
 * restores or resets them afterwards. Tests cover the default layout, fixed-step repetition,
 * refused nested calls, late installation, rebuilding, and the switch to a user loop and back. The
 * call logs are shared too and have to be emptied before a frame whose calls are compared on their
 * own.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "Platform/iOS/System/Uptime.h"
#include "Runtime/BaseClasses/Managers/ManagerContext.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Misc/PlayerLoop/PlayerLoop.h"

namespace
{
// Step numbers in the order they ran.
std::vector<int> s_Calls;

// A slot holds a plain function without arguments, so each step number needs its own instantiation
// to tell the calls apart.
template<int Step>
void RecordStep()
{
    s_Calls.push_back(Step);
}

// The fold expression assigns one recorder per number in the sequence; a sequence of 112 fills
// slots 0 to 111.
template<int... Steps>
void InstallRecorders(PlayerLoopStepTable& table, std::integer_sequence<int, Steps...>)
{
    ((table.nativeSteps[Steps] = RecordStep<Steps>), ...);
}

// Both ends are included: StepRange(38, 49) gives the 12 fixed-phase steps.
std::vector<int> StepRange(int first, int last)
{
    std::vector<int> steps;
    for (int step = first; step <= last; ++step)
        steps.push_back(step);
    return steps;
}

int s_ErrorCount = 0;

// Matches only part of the message, so other log entries raised during the test do not count.
void CountRecursionErrors(void*, const LogEntry& entry, LogType, bool)
{
    if (strstr(entry.message, "the PlayerLoop internal function has been called recursively") != nullptr)
        ++s_ErrorCount;
}

// Every test starts from no loop and an empty step table, on a held clock. The process's own
// steps go back in place at the end, so later suites' frames still run them.
class PlayerLoopTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        HoldUptime();
        ClearAllPlayerLoops();
        // Saved by value before the wipe, because the table itself must stay at its address: loop
        // records point into it.
        m_SavedSteps = GetPlayerLoopStepTable();
        memset(&GetPlayerLoopStepTable(), 0, sizeof(PlayerLoopStepTable));
        s_Calls.clear();
        m_SavedTimeManager = GetManagerFromContext(kTimeManagerSlot);
        // With no time manager the fixed phase's condition is false, so fixed steps run only in a
        // test that calls UseTimeManager.
        SetManagerInContext(kTimeManagerSlot, nullptr);
    }

    void TearDown() override
    {
        ClearAllPlayerLoops();
        GetPlayerLoopStepTable() = m_SavedSteps;
        SetPlayerLoopDelegateInvoker(nullptr);
        // The old manager returns to the slot before the test's own is destroyed, so the slot does
        // not name a dead object.
        SetManagerInContext(kTimeManagerSlot, m_SavedTimeManager);
        if (m_TimeManager != nullptr)
            Object::DestroySingleObject(m_TimeManager);
        ReleaseUptime();
    }

    // Creates a time manager for this test and puts it in the context; TearDown destroys it.
    TimeManager& UseTimeManager()
    {
        m_TimeManager = static_cast<TimeManager*>(Object::Produce(&TimeManager::s_TypeRecord, &TimeManager::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
        SetManagerInContext(kTimeManagerSlot, m_TimeManager);
        return *m_TimeManager;
    }

    PlayerLoopStepTable m_SavedSteps = {};
    Object* m_SavedTimeManager = nullptr;
    TimeManager* m_TimeManager = nullptr;
};

TEST_F(PlayerLoopTest, FirstFrameBuildsTheDefaultLayout)
{
    PlayerLoop();
    const dynamic_array<PlayerLoopSystem>& records = GetDefaultPlayerLoop().records;
    ASSERT_EQ(records.size(), 120u);
    EXPECT_EQ(GetCurrentPlayerLoop(), records.begin());
    EXPECT_EQ(records[0].nestedCount, 119u);
    EXPECT_EQ(records[0].nativeFunctionSlot, nullptr);

    // Written out by hand to check the layout table independently. Each phase starts one past the
    // previous phase's last step: 1 + 5 + 1 = 7, then 7 + 33 + 1 = 41.
    const uint32_t phaseRecords[] = { 1, 7, 41, 54, 64, 69, 80 };
    const uint64_t phaseSteps[] = { 5, 33, 12, 9, 4, 10, 39 };
    uint32_t step = 0;
    for (int phase = 0; phase < 7; ++phase)
    {
        const PlayerLoopSystem& record = records[phaseRecords[phase]];
        EXPECT_EQ(record.nestedCount, phaseSteps[phase]) << phase;
        EXPECT_EQ(record.nativeFunctionSlot, nullptr) << phase;
        EXPECT_EQ(record.loopCondition != nullptr, phase == 2) << phase;
        // The step number runs on across phases, so a gap or overlap between them shows up as a
        // wrong slot address.
        for (uint64_t offset = 1; offset <= record.nestedCount; ++offset, ++step)
        {
            const PlayerLoopSystem& child = records[phaseRecords[phase] + offset];
            EXPECT_EQ(child.nativeFunctionSlot, &GetPlayerLoopStepTable().nativeSteps[step]) << step;
            EXPECT_EQ(child.nestedCount, 0u);
            EXPECT_EQ(child.loopCondition, nullptr);
            EXPECT_TRUE(child.name.empty());
        }
    }
    EXPECT_EQ(step, 112u);
}

TEST_F(PlayerLoopTest, FrameRunsStepsInOrderWithFixedStepsPerTrueCondition)
{
    // Every slot gets a recorder, so a skipped, repeated or misplaced step changes the recorded
    // list.
    InstallRecorders(GetPlayerLoopStepTable(), std::make_integer_sequence<int, 112>());
    std::vector<int> withoutFixed = StepRange(0, 37);
    const std::vector<int> afterFixed = StepRange(50, 111);
    withoutFixed.insert(withoutFixed.end(), afterFixed.begin(), afterFixed.end());

    PlayerLoop();
    EXPECT_EQ(s_Calls, withoutFixed) << "no time manager: the fixed phase never runs";

    TimeManager& time = UseTimeManager();
    time.Restart(true);
    time.Update();
    AdvanceHeldUptime(0.1);
    time.Update();
    // Frame time 0.02 after a restart: the first fixed step at 0, the second at 0.02.
    s_Calls.clear();
    PlayerLoop();
    // The frame should record 38 steps before the fixed phase, two passes of 12, and 62 after it,
    // 124 calls in all.
    std::vector<int> expected = StepRange(0, 37);
    for (int pass = 0; pass < 2; ++pass)
    {
        const std::vector<int> fixed = StepRange(38, 49);
        expected.insert(expected.end(), fixed.begin(), fixed.end());
    }
    expected.insert(expected.end(), afterFixed.begin(), afterFixed.end());
    EXPECT_EQ(s_Calls, expected);

    s_Calls.clear();
    // The clock was not updated since the last frame, which already used up both fixed steps.
    PlayerLoop();
    EXPECT_EQ(s_Calls, withoutFixed) << "fixed time does not lag";
}

TEST_F(PlayerLoopTest, NestedCallLogsAndRunsNothing)
{
    GlobalCallbacks& callbacks = GetGlobalCallbacks();
    callbacks.logHandlers.Register(nullptr, CountRecursionErrors, nullptr);
    s_ErrorCount = 0;
    // A lambda without captures converts to a plain function pointer, as the slot requires.
    // Calling PlayerLoop twice shows that the first refused call leaves the inside flag set; were
    // it cleared, the second would start a real frame.
    GetPlayerLoopStepTable().nativeSteps[0] = [] {
        s_Calls.push_back(-1);
        EXPECT_TRUE(IsInsidePlayerLoop());
        PlayerLoop();
        PlayerLoop();
    };
    GetPlayerLoopStepTable().nativeSteps[1] = RecordStep<1>;
    PlayerLoop();
    callbacks.logHandlers.Unregister(CountRecursionErrors, nullptr);

    EXPECT_EQ(s_ErrorCount, 2);
    // The outer frame goes on to step 1 after the refused calls, and step 0 is not entered again.
    EXPECT_EQ(s_Calls, (std::vector<int> { -1, 1 }));
    // The inside flag drops when the frame ends, while the playing flag keeps the value sampled at
    // its start.
    EXPECT_FALSE(IsInsidePlayerLoop());
    EXPECT_TRUE(IsWorldPlayingThisFrame());
}

// The first frame builds the loop while slot 111 is empty. The second finds the new function
// because the record refers to the slot, and no rebuild takes place.
TEST_F(PlayerLoopTest, StepInstalledAfterBuildRunsFromTheNextFrame)
{
    PlayerLoop();
    GetPlayerLoopStepTable().nativeSteps[111] = RecordStep<111>;
    PlayerLoop();
    EXPECT_EQ(s_Calls, (std::vector<int> { 111 }));
}

TEST_F(PlayerLoopTest, ClearedLoopsAreRebuiltByTheNextFrame)
{
    PlayerLoop();
    ClearAllPlayerLoops();
    EXPECT_TRUE(GetDefaultPlayerLoop().records.empty());
    EXPECT_EQ(GetCurrentPlayerLoop(), nullptr);
    // Clearing loops leaves the step table alone, so the rebuilt records pick up this function.
    GetPlayerLoopStepTable().nativeSteps[5] = RecordStep<5>;
    PlayerLoop();
    EXPECT_EQ(GetDefaultPlayerLoop().records.size(), 120u);
    EXPECT_EQ(s_Calls, (std::vector<int> { 5 }));
}

// Records take the address of a function pointer, so the pointer needs storage that outlives the
// loop.
PlayerLoopNativeFunction s_UserStep = RecordStep<1000>;
std::vector<std::pair<ScriptingObjectPtr, ScriptingMethodPtr>> s_DelegateCalls;

void RecordDelegate(ScriptingObjectPtr target, ScriptingMethodPtr method)
{
    s_DelegateCalls.emplace_back(target, method);
}

// Root, a native step, a delegate step, and a group of one native step.
void FillUserLoop(PlayerLoopSystemArray& loop, ScriptingObjectPtr target, ScriptingMethodPtr method)
{
    loop.Reset(5);
    PlayerLoopSystem* records = loop.records.begin();
    // Four counts record 4 as well, although it belongs to the group at record 3.
    records[0].nestedCount = 4;
    records[1].nativeFunctionSlot = &s_UserStep;
    records[2].delegateMethod = method;
    // A strong handle makes the loop take cachedTarget as it is, with no handle lookup that a
    // made-up target could not satisfy.
    records[2].updateDelegate.weakness = kGCHandleStrong;
    records[2].updateDelegate.cachedTarget = target;
    records[3].nestedCount = 1;
    records[4].nativeFunctionSlot = &s_UserStep;
}

TEST_F(PlayerLoopTest, PendingUserLoopRunsAndResetSwitchesBackToDefault)
{
    SetPlayerLoopDelegateInvoker(RecordDelegate);
    s_DelegateCalls.clear();
    GetPlayerLoopStepTable().nativeSteps[0] = RecordStep<0>;
    PlayerLoop();
    // Running the default loop for the first time involves no switch, so buffer 0 is still the
    // free one.
    ASSERT_EQ(GetPlayerLoopBufferIndex(), 0);

    // Made-up addresses are enough here: the recorder only stores them and the test only compares
    // them.
    ScriptingObjectPtr target = reinterpret_cast<ScriptingObjectPtr>(uintptr_t(0x1000));
    ScriptingMethodPtr method = reinterpret_cast<ScriptingMethodPtr>(uintptr_t(0x2000));
    PlayerLoopSystemArray& buffer = GetPlayerLoopUserBuffer();
    FillUserLoop(buffer, target, method);
    SetPendingPlayerLoop(buffer.records.begin());
    s_Calls.clear();
    PlayerLoop();
    // Buffer 0 is now running, so the free index has moved to 1.
    EXPECT_EQ(GetPlayerLoopBufferIndex(), 1);
    EXPECT_EQ(GetCurrentPlayerLoop(), buffer.records.begin());
    // The same step runs twice, once directly under the root and once through the nested group.
    EXPECT_EQ(s_Calls, (std::vector<int> { 1000, 1000 }));
    ASSERT_EQ(s_DelegateCalls.size(), 1u);
    EXPECT_EQ(s_DelegateCalls[0].first, target);
    EXPECT_EQ(s_DelegateCalls[0].second, method);

    ResetPlayerLoopToDefault();
    EXPECT_EQ(buffer.records.size(), 5u) << "the running loop stays until the switch";
    s_Calls.clear();
    PlayerLoop();
    // Switching back flips the index again and empties buffer 0, the loop that was running until
    // then.
    EXPECT_EQ(GetPlayerLoopBufferIndex(), 0);
    EXPECT_TRUE(buffer.records.empty());
    EXPECT_EQ(buffer.records.capacity(), 0u);
    EXPECT_EQ(GetCurrentPlayerLoop(), GetDefaultPlayerLoop().records.begin());
    EXPECT_EQ(s_Calls, (std::vector<int> { 0 }));
}

TEST_F(PlayerLoopTest, DefaultLoopResetJoinsTheDomainUnloadListOnce)
{
    CallbackArray<>& list = GetGlobalCallbacks().beforeDomainUnload;
    PlayerLoop();
    // Taken after the first frame, which has already registered the reset; the rebuild below must
    // leave the count unchanged.
    const int32_t count = list.GetCount();
    ClearAllPlayerLoops();
    PlayerLoop();
    EXPECT_EQ(list.GetCount(), count);
}

// Uses no fixture, so it relies on the flag's initial value and has to leave it true.
TEST(PlayerLoopFlags, GraphicsActiveFollowsItsSetter)
{
    EXPECT_TRUE(IsGraphicsActive());
    SetGraphicsActive(false);
    EXPECT_FALSE(IsGraphicsActive());
    SetGraphicsActive(true);
    EXPECT_TRUE(IsGraphicsActive());
}
}
