/*
 * Sets native input state and checks what the managed Input calls return or raise for it. The key,
 * button, pointer, scroll and composition tests write to a scoped input manager or through the
 * setters, call EndFrame where a frame boundary matters, and read back through Input. The touch
 * tests send platform events through ProcessTouches, publish them with CommitTouchFrame, and then
 * read them with get_touchCount and GetTouch. A commit reports one phase per touch, so the number
 * of commits before a read decides which phase is seen.
 */
#include "Runtime/Export/InputBindings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Platform/ManagedRuntime/Memory/OrvaneCollector.h"
#include "PlatformDependent/iPhonePlayer/Input/TouchInput.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Testing/Managed/ManagedModuleFixture.h"
#include "Runtime/Testing/Managed/ManagedTestClasses.h"
#include "Runtime/Testing/Managers/ScopedInputManager.h"
#include "Runtime/Testing/Managers/ScopedScreenManager.h"
#include "Runtime/Testing/Player/PlatformTouchFixture.h"
#include "managed/engine-api/services/display-and-input/Input.h"

namespace
{
using VorelEngine::Input;

class InputBindingsTest : public ::testing::Test
{
protected:
    // Built before the test body and destroyed after it, so an input manager local to a body goes
    // away while the managed runtime still exists.
    ScopedFixtureMonoManager m_Manager;
};

// Touch tests: the platform's touch path on a 375 x 667 point view of a 750 x 1334 pixel screen.
class InputTouchTest : public InputBindingsTest
{
protected:
    // Runs after the members are built, so the 750 x 1334 screen is already in place.
    void SetUp() override { InitNativeInput(); }
    // Runs before m_Screen and m_Manager are destroyed.
    void TearDown() override { ResetTouchesForFrame(); }

    // The event lists every finger still down besides this one.
    void Touch(uint64_t identity, int32_t phase, float x, float y)
    {
        const PlatformTouch touch = MakePlatformTouch(identity, phase, x, y, 0.0);
        // Half the screen's pixel size in both directions, so one view point covers two pixels.
        const TouchViewBounds view = { 375.0f, 667.0f };
        // A new finger joins m_Down before its event is processed and a lifted one leaves only
        // afterwards, so the list passed on contains the event's own finger in both phases. A tap
        // by 7 passes { 7 } twice and leaves the list empty.
        if (phase == kTouchPhaseBegan)
            m_Down.push_back(identity);
        ProcessTouches(&touch, 1, m_Down.data(), static_cast<uint32_t>(m_Down.size()), view);
        if (phase == kTouchPhaseEnded)
            std::erase(m_Down, identity);
    }

    ScopedScreenManager m_Screen { 750, 1334 };
    std::vector<uint64_t> m_Down;
};

TEST_F(InputBindingsTest, MouseButtonsReadTheHeldAndWentDownSetsOfTheirKeyCodes)
{
    ScopedInputManager input;
    struct Step
    {
        const char* what;
        bool pressed;
        bool endFrameBefore;
        bool held, down;
    };
    // Only the second step crosses a frame boundary. It empties the went-down set while the button
    // stays held, hence true then false. The release happens in that same frame, where nothing
    // went down, so both read false.
    const Step kSteps[] = {
        { "pressed this frame", true, false, true, true },
        { "held into the next frame", true, true, true, false },
        { "released", false, false, false, false },
    };
    for (const Step& step : kSteps)
    {
        if (step.endFrameBefore)
            input.Get().EndFrame();
        // Button 2 is key code 323 + 2 = 325. The second step repeats a press on a key already
        // held, which must not count as going down again.
        input.Get().SetKeyState(kMouseButtonKeyCode + 2, step.pressed);
        EXPECT_EQ(Input::GetMouseButton(2), step.held) << step.what;
        EXPECT_EQ(Input::GetMouseButtonDown(2), step.down) << step.what;
        EXPECT_FALSE(Input::GetMouseButton(1)) << step.what << ": other buttons stay up";
    }

    input.Get().EndFrame();
    input.Get().SetKeyState(kMouseButtonKeyCode, true);
    // The key is no longer held here, so a true answer can come only from the went-down set.
    input.Get().SetKeyState(kMouseButtonKeyCode, false);
    EXPECT_TRUE(Input::GetMouseButton(0)) << "a press and release within one frame still reads as held";
}

TEST_F(InputBindingsTest, MouseButtonsOutsideZeroToSixAreRefused)
{
    ScopedInputManager input;
    // Keys 329 and 330 are both pressed, so button 7 is refused for its index and not because its
    // key is up.
    input.Get().SetKeyState(kMouseButtonKeyCode + 6, true);
    input.Get().SetKeyState(kMouseButtonKeyCode + 7, true);
    for (int32_t button : { -1, 7 })
    {
        const std::string expected = "System.ArgumentException: Invalid mouse button index.";
        EXPECT_EQ(DescribeRaised([button] { Input::GetMouseButton(button); }), expected) << button;
        EXPECT_EQ(DescribeRaised([button] { Input::GetMouseButtonDown(button); }), expected) << button;
    }
    EXPECT_TRUE(Input::GetMouseButton(6)) << "button 6 is the last one";
}

TEST_F(InputBindingsTest, MousePositionIsTheInputManagersWithZeroDepth)
{
    {
        // This scope ends the input manager's life before the second half, which needs there to be
        // none.
        ScopedInputManager input;
        input.Get().SetMousePosition(Vector2f(12.5f, 40.0f));
        const VorelEngine::Vector3 position = Input::get_mousePosition();
        EXPECT_EQ(position.x, 12.5f);
        EXPECT_EQ(position.y, 40.0f);
        EXPECT_EQ(position.z, 0.0f);
    }
    // Skipped when another input manager is still registered after the scope closes.
    if (GetInputManager() == nullptr)
    {
        const VorelEngine::Vector3 position = Input::get_mousePosition();
        EXPECT_EQ(position.x + position.y + position.z, 0.0f) << "no input manager reads as the origin";
        EXPECT_FALSE(Input::GetMouseButton(0));
    }
}
}

TEST_F(InputBindingsTest, KeysReadTheHeldAndWentDownSetsAndRefuseCodesOutsideTheRange)
{
    ScopedInputManager input;
    input.Get().SetKeyState(97, true);
    input.Get().SetKeyState(669, true);
    // KeyCode has no named constant for 97, hence the cast.
    EXPECT_TRUE(Input::GetKey(static_cast<VorelEngine::KeyCode>(97)));
    EXPECT_TRUE(Input::GetKeyInt(669)) << "669 is the last key";
    EXPECT_FALSE(Input::GetKeyInt(0)) << "no key, without raising";
    for (int32_t key : { -1, 670 })
        EXPECT_EQ(DescribeRaised([key] { Input::GetKeyInt(key); }), "System.ArgumentException: Invalid KeyCode enum.") << key;

    // Starts a new frame, so the press and release of key 98 both fall inside it.
    input.Get().EndFrame();
    input.Get().SetKeyState(98, true);
    input.Get().SetKeyState(98, false);
    EXPECT_TRUE(Input::GetKeyInt(98)) << "pressed and released within the frame";
    // Key 98 is now neither held nor in the went-down set, so the call that just read true reads
    // false.
    input.Get().EndFrame();
    EXPECT_FALSE(Input::GetKeyInt(98));
}

TEST_F(InputBindingsTest, MouseButtonUpReadsTheWentUpSetOfItsKeyCode)
{
    ScopedInputManager input;
    input.Get().SetKeyState(kMouseButtonKeyCode, true);
    // Puts the press and the release in different frames. Being held must not read as up.
    input.Get().EndFrame();
    EXPECT_FALSE(Input::GetMouseButtonUp(0));
    input.Get().SetKeyState(kMouseButtonKeyCode, false);
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    // The native query by key code and the managed query by button index have to agree.
    EXPECT_EQ(input.Get().GetKeyUp(kMouseButtonKeyCode), Input::GetMouseButtonUp(0)) << "button 0 is key code 323";
    EXPECT_FALSE(Input::GetMouseButtonUp(1));
    EXPECT_EQ(DescribeRaised([] { Input::GetMouseButtonUp(7); }), "System.ArgumentException: Invalid mouse button index.");
}

TEST_F(InputBindingsTest, PhoneFactsAxesScrollAndComposition)
{
    ScopedInputManager input;
    EXPECT_FALSE(Input::get_mousePresent());
    EXPECT_TRUE(Input::get_touchSupported());
    EXPECT_EQ(Input::GetAxis(OrvaneNewString("No Such Axis")), 0.0f) << "an unknown name raises nothing";
    // A null name reads as 0, just like an unknown one.
    EXPECT_EQ(Input::GetAxisRaw(nullptr), 0.0f);
    EXPECT_FALSE(Input::GetButtonDown(OrvaneNewString("No Such Button")));

    // The two components differ in size and sign, so swapping them or losing the sign would show.
    input.Get().SetMouseScrollDelta(Vector2f(1.5f, -2.0f));
    const VorelEngine::Vector2 scroll = Input::get_mouseScrollDelta();
    EXPECT_EQ(scroll.x, 1.5f);
    EXPECT_EQ(scroll.y, -2.0f);

    Input::set_imeCompositionMode(VorelEngine::IMECompositionMode_On);
    EXPECT_EQ(Input::get_imeCompositionMode(), VorelEngine::IMECompositionMode_On);
    Input::set_compositionCursorPos(VorelEngine::Vector2 { 4.0f, 9.0f });
    const VorelEngine::Vector2 cursor = Input::get_compositionCursorPos();
    EXPECT_EQ(cursor.x, 4.0f);
    EXPECT_EQ(cursor.y, 9.0f);
    EXPECT_EQ(OrvaneStringToUTF8(Input::get_compositionString()), "");
}

TEST_F(InputTouchTest, WithoutTouchesAnyIndexIsOutOfBounds)
{
    // Commits a frame without events, so the count is 0 and even index 0 is past the end.
    CommitTouchFrame();
    EXPECT_EQ(Input::get_touchCount(), 0);
    for (int32_t index : { 0, -1 })
        EXPECT_EQ(DescribeRaised([index] { Input::GetTouch(index); }), "System.ArgumentException: Index out of bounds.") << index;
}

TEST_F(InputTouchTest, ATapReadsBeganThenEndedThenIsGone)
{
    // Both events arrive before the first commit, yet neither phase is lost: the first commit
    // reports Began, the second Ended, and the third drops the touch.
    Touch(7, kTouchPhaseBegan, 0.0f, 0.0f);
    Touch(7, kTouchPhaseEnded, 0.0f, 0.0f);
    CommitTouchFrame();
    ASSERT_EQ(Input::get_touchCount(), 1);
    VorelEngine::Touch touch = Input::GetTouch(0);
    EXPECT_EQ(touch.get_phase(), VorelEngine::TouchPhase_Began);
    EXPECT_EQ(touch.get_position().x, 0.0f);
    EXPECT_EQ(touch.get_position().y, 1334.0f) << "the view's top-left is the screen's height";

    // The managed value is the engine's record byte for byte.
    TouchRecord record {};
    // Comparing raw bytes also covers the fields that have no getter. Touch is 17 four-byte
    // values, 68 bytes, so no padding can disturb the comparison.
    ASSERT_TRUE(CopyTouchRecord(0, &record));
    EXPECT_EQ(std::memcmp(&touch, &record, sizeof(record)), 0);

    CommitTouchFrame();
    ASSERT_EQ(Input::get_touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).get_phase(), VorelEngine::TouchPhase_Ended);
    CommitTouchFrame();
    EXPECT_EQ(Input::get_touchCount(), 0);
}

TEST_F(InputTouchTest, AHeldFingerIsStationaryWithoutDeltaAndReadingItAllocatesNothing)
{
    Touch(3, kTouchPhaseBegan, 100.0f, 100.0f);
    Touch(4, kTouchPhaseBegan, 200.0f, 300.0f);
    // The first commit reports both fingers as Began. The second, with no new event between, makes
    // them Stationary with a zero delta.
    CommitTouchFrame();
    CommitTouchFrame();
    ASSERT_EQ(Input::get_touchCount(), 2);
    // The finger id is the slot and not the platform's identity: identity 4 came second and holds
    // slot 1.
    EXPECT_EQ(Input::GetTouch(1).get_fingerId(), 1);

    // Both counters are taken after the touches are set up, so only the reads in the loop can
    // change them.
    const uint64_t nativeBefore = GetThreadAllocationRequestCount();
    const uint64_t managedBefore = OrvaneThreadAllocationCount();
    float deltas = 0.0f;
    int32_t stationary = 0;
    // No commit happens inside the loop, so every pass reads the same frame: 100 passes over 2
    // fingers give the 200 stationary readings expected below.
    for (int32_t frame = 0; frame < 100; ++frame)
    {
        for (int32_t index = 0; index < Input::get_touchCount(); ++index)
        {
            const VorelEngine::Touch touch = Input::GetTouch(index);
            deltas += touch.get_positionDelta().x + touch.get_positionDelta().y;
            stationary += touch.get_phase() == VorelEngine::TouchPhase_Stationary ? 1 : 0;
        }
    }
    EXPECT_EQ(GetThreadAllocationRequestCount(), nativeBefore);
    EXPECT_EQ(OrvaneThreadAllocationCount(), managedBefore);
    EXPECT_EQ(stationary, 200);
    EXPECT_EQ(deltas, 0.0f);
}
