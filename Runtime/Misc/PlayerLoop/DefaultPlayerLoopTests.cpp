/*
 * Tests the core steps by calling chosen entries of the step table directly instead of running a
 * whole loop. Test hooks and delayed calls append their labels to one shared string, so a single
 * comparison checks both what ran and in which order. The fixture supplies a null device that
 * records its calls, plus its own delayed-call and input managers, and restores the replaced
 * hooks, managers and flags afterwards.
 */
#include "Runtime/Misc/PlayerLoop/DefaultPlayerLoop.h"

#include <gtest/gtest.h>

#include <string>

#include "Runtime/BaseClasses/Managers/ManagerContext.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/GfxDevice/null/GfxDeviceNull.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/PlayerLoop/FramePresentation.h"
#include "Runtime/Misc/PlayerLoop/PlayerLoop.h"
#include "Runtime/Utilities/Argv.h"

namespace
{
std::string s_Hooks;

void Hook231() { s_Hooks += "231 "; }
void Hook232() { s_Hooks += "232 "; }
void Hook233() { s_Hooks += "233 "; }
void Hook234() { s_Hooks += "234 "; }
void Hook235() { s_Hooks += "235 "; }
void Hook236() { s_Hooks += "236 "; }

// The label arrives as the untyped user data given to CallDelayed. It is read when the call runs,
// not when it is queued, so it must still exist then; the tests pass string literals.
int32_t RecordDelayedCall(Object*, void* label)
{
    s_Hooks += static_cast<const char*>(label);
    s_Hooks += ' ';
    return 1;
}

// Same offset as the loop's own slot lookup: slot 231 is element 7.
PlayerLoopFrameHook& Hook(uint32_t slot)
{
    return GetPlayerLoopStepTable().frameHooks[slot - 224];
}

// The steps the engine core installs, as the default loop's table marks them.
const uint32_t kCoreSteps[] = { 0, 1, 7, 11, 12, 14, 15, 16, 20, 21, 22, 23, 26, 30, 32, 38, 42, 49, 52, 55, 59, 60, 61, 71, 73, 75,
    79, 83, 84, 87, 92, 94, 95, 96, 98, 99, 100, 101, 102, 103, 104, 105, 106, 109, 111 };

// Calls without a null check, so every step named must be installed; SetUp registers them before a
// test body runs.
void RunSteps(std::initializer_list<uint32_t> steps)
{
    for (uint32_t step : steps)
        GetPlayerLoopStepTable().nativeSteps[step]();
}

// The null device, a delayed-call manager, an input manager and test hooks in slots 231-236;
// the graphics flags and every replaced slot come back at the end.
class DefaultLoopStepsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterNativePlayerLoopSteps();
        ASSERT_FALSE(IsGfxDevice()) << "the engine runtime owns the device";
        m_Device = NewObjectWithLabel<GfxDeviceNull>(kMemGfxDevice);
        InitializeGfxDevice(m_Device);
        ResetFramePresentationState();
        m_WasGraphicsActive = IsGraphicsActive();
        m_WasBatchMode = IsBatchMode();
        // Saved after the registration above, so slot 235 gives back the engine's own
        // before-render function and not whatever stood there earlier.
        for (uint32_t slot = 231; slot <= 236; ++slot)
            m_SavedHooks[slot - 231] = Hook(slot);
        Hook(231) = Hook231;
        Hook(232) = Hook232;
        Hook(233) = Hook233;
        Hook(234) = Hook234;
        Hook(235) = Hook235;
        Hook(236) = Hook236;
        // The index matters: CallDelayed expects the delayed-call manager at 0 and the input
        // manager at 1.
        ProduceManager(kDelayedCallManagerSlot, 0);
        ProduceManager(kInputManagerSlot, 1);
        s_Hooks.clear();
    }

    void TearDown() override
    {
        for (uint32_t slot = 231; slot <= 236; ++slot)
            Hook(slot) = m_SavedHooks[slot - 231];
        for (int32_t index = 0; index < 2; ++index)
        {
            // The earlier manager goes back into the context before the test's own is destroyed,
            // so the context does not point at a dead object.
            SetManagerInContext(m_Slots[index], m_SavedManagers[index]);
            Object::DestroySingleObject(m_Managers[index]);
        }
        DestroyGfxDevice();
        SetGraphicsActive(m_WasGraphicsActive);
        SetBatchMode(m_WasBatchMode);
        ResetFramePresentationState();
    }

    // Creates the manager from the type registered for its slot and remembers what the slot held,
    // which may be null, for TearDown.
    void ProduceManager(int32_t slot, int32_t index)
    {
        const TypeRecord* type = GetManagerTable().types[slot];
        m_Slots[index] = slot;
        m_SavedManagers[index] = GetManagerFromContext(slot);
        m_Managers[index] = Object::Produce(type, type, 0, kMemBaseObject, kCreateObjectDefault);
        SetManagerInContext(slot, m_Managers[index]);
    }

    // The input manager serves merely as a live object whose instance id the call can carry. The
    // const_cast is needed because user data is a plain void pointer; RecordDelayedCall only reads
    // it.
    void CallDelayed(const char* label, int32_t mode)
    {
        static_cast<DelayedCallManager*>(m_Managers[0])->CallDelayed(RecordDelayedCall, m_Managers[1]->GetInstanceID(), const_cast<char*>(label), nullptr, mode, 0.0f, 0.0f);
    }

    void SetFlags(bool batchMode, bool graphicsActive)
    {
        SetBatchMode(batchMode);
        SetGraphicsActive(graphicsActive);
    }

    GfxDeviceNull* m_Device = nullptr;
    bool m_WasGraphicsActive = false;
    bool m_WasBatchMode = false;
    PlayerLoopFrameHook m_SavedHooks[6] = {};
    int32_t m_Slots[2] = {};
    Object* m_SavedManagers[2] = {};
    Object* m_Managers[2] = {};
};
}

TEST(DefaultPlayerLoop, CoreStepsAndTheBeforeRenderHookAreInPlace)
{
    RegisterNativePlayerLoopSteps();
    const PlayerLoopStepTable& table = GetPlayerLoopStepTable();
    // The 42 steps registered by the engine core plus 21, 87 and 103, which other units install.
    EXPECT_EQ(std::size(kCoreSteps), 45u);
    for (uint32_t step : kCoreSteps)
    {
        // Installed by the units that own the work: the preload manager while it exists, the
        // queued messages and the end-of-frame callbacks by their static initialisers.
        if (step == kPlayerLoopStepUpdatePreloading || step == kPlayerLoopStepProcessWebSendMessages || step == kPlayerLoopStepTriggerEndOfFrameCallbacks)
            continue;
        EXPECT_NE(table.nativeSteps[step], nullptr) << "step " << step;
    }
    // Step 13 empties the cameras' queued draws; the render manager installs it.
    for (uint32_t step : { 2u, 3u, 5u, 6u, 17u, 19u, 24u, 27u, 29u, 31u, 33u, 39u, 44u, 47u, 51u, 54u, 58u, 65u })
        EXPECT_EQ(table.nativeSteps[step], nullptr) << "step " << step;
    EXPECT_NE(Hook(235), nullptr);
}

TEST_F(DefaultLoopStepsTest, FrameStartedCallsItsHooksInOrder)
{
    RunSteps({ 73 });
    EXPECT_EQ(s_Hooks, "231 236 234 235 ");
}

// "first" is queued before step 60 and runs there. "second" is queued after it, so it has to wait
// through steps 71 and 73 and appears only at step 75. The string is not cleared in between, so
// each comparison covers the whole history.
TEST_F(DefaultLoopStepsTest, DelayedCallsOfTheDynamicRateRunAtBothOfTheirSteps)
{
    CallDelayed("first", kDelayedDynamicStep);
    RunSteps({ 59, 60, 61 });
    CallDelayed("second", kDelayedDynamicStep);
    RunSteps({ 71, 73 });
    EXPECT_EQ(s_Hooks, "first 231 236 234 235 ");
    RunSteps({ 75 });
    EXPECT_EQ(s_Hooks, "first 231 236 234 235 second ");
}

TEST_F(DefaultLoopStepsTest, BatchModeNeverPresentsAndLeavesTheMouseAlone)
{
    struct Case
    {
        bool batchMode;
        int32_t presents;
        bool mouseInWindow;  // the mouse at (-1, -1) is outside
    };
    const Case cases[] = { { false, 1, false }, { true, 0, true } };
    for (const Case& test : cases)
    {
        SetFlags(test.batchMode, true);
        GetInputManager()->SetMousePosition(Vector2f(-1.0f, -1.0f));
        // Starts as true in both cases, so the result shows whether step 12 ran its update:
        // normally the mouse at (-1, -1) turns it false, while in batch mode the true stays.
        GetScreenManager()->SetMouseInWindow(true);
        m_Device->ClearCalls();
        RunSteps({ 12, 15, 94, 95, 98 });
        EXPECT_EQ(m_Device->CountCalls("PresentFrame"), test.presents) << test.batchMode;
        EXPECT_EQ(GetScreenManager()->GetMouseInWindow(), test.mouseInWindow) << test.batchMode;
    }
}

TEST_F(DefaultLoopStepsTest, GraphicsStepsDoNothingWhileGraphicsAreInactive)
{
    struct Case
    {
        bool graphicsActive;
        const char* calls;
    };
    const Case cases[] = { { false, "" }, { true, "end-of-frame 232 233 " } };
    for (const Case& test : cases)
    {
        SetFlags(false, test.graphicsActive);
        CallDelayed("end-of-frame", kDelayedEndOfFrame);
        // Cleared for each case, so the expected text holds only what this run of the steps adds.
        s_Hooks.clear();
        m_Device->ClearCalls();
        RunSteps({ 22, 83, 94, 95, 96, 98, 100 });
        EXPECT_EQ(s_Hooks, test.calls) << test.graphicsActive;
        // With graphics inactive the device must receive no call whatever, not just no present.
        EXPECT_EQ(m_Device->GetCalls().empty(), !test.graphicsActive) << test.graphicsActive;
        // In the inactive case the queued call has not run. Left in the queue it would fire in the
        // second case too and put "end-of-frame" in the text twice.
        static_cast<DelayedCallManager*>(m_Managers[0])->ClearAll();
    }
}
