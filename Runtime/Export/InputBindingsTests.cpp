/*
 * Drives the mouse part of the managed Input class through a real input manager and checks what
 * scripts read back. Each test opens a ScopedInputManager, writes key states or a position into
 * it, then calls Input and compares. Mouse buttons are ordinary key states at kMouseButtonKeyCode
 * plus the button index, so the tests set them with SetKeyState. EndFrame marks the frame
 * boundary, which separates a button that went down in this frame from one that is merely held.
 */
#include "Runtime/Export/InputBindings.h"

#include <gtest/gtest.h>

#include <string>

#include "Runtime/Testing/ManagedModuleFixture.h"
#include "Runtime/Testing/ManagedTestClasses.h"
#include "Runtime/Testing/ScopedInputManager.h"
#include "managed/engine-api/services/Input.h"

namespace
{
using VorelEngine::Input;

class InputBindingsTest : public ::testing::Test
{
protected:
    ScopedFixtureMonoManager m_Manager;
};

TEST_F(InputBindingsTest, MouseButtonsReadTheHeldAndWentDownSetsOfTheirKeyCodes)
{
    // Scoped to the test, so key states set here do not reach the next one.
    ScopedInputManager input;
    struct Step
    {
        const char* what;
        bool pressed;
        bool endFrameBefore;
        bool held, down;
    };
    // The steps run in order on one input manager, so each row starts from the state the row
    // before it left.
    const Step kSteps[] = {
        { "pressed this frame", true, false, true, true },
        { "held into the next frame", true, true, true, false },
        { "released", false, false, false, false },
    };
    for (const Step& step : kSteps)
    {
        // Ending the frame empties the went-down set but keeps the button held, which is why the
        // second row expects held true and down false although it sets the key to pressed again.
        if (step.endFrameBefore)
            input.Get().EndFrame();
        input.Get().SetKeyState(kMouseButtonKeyCode + 2, step.pressed);
        EXPECT_EQ(Input::GetMouseButton(2), step.held) << step.what;
        EXPECT_EQ(Input::GetMouseButtonDown(2), step.down) << step.what;
        EXPECT_FALSE(Input::GetMouseButton(1)) << step.what << ": other buttons stay up";
    }

    // A new frame is needed so that the press below is the only source of button 0's state. Unlike
    // the released row, whose press belonged to an earlier frame, this release follows its press
    // within the same frame.
    input.Get().EndFrame();
    input.Get().SetKeyState(kMouseButtonKeyCode, true);
    input.Get().SetKeyState(kMouseButtonKeyCode, false);
    EXPECT_TRUE(Input::GetMouseButton(0)) << "a press and release within one frame still reads as held";
}

TEST_F(InputBindingsTest, MouseButtonsOutsideZeroToSixAreRefused)
{
    ScopedInputManager input;
    input.Get().SetKeyState(kMouseButtonKeyCode + 6, true);
    // Key 7 is pressed as well, so its refusal below comes from the index check and not from an
    // idle key.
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
        ScopedInputManager input;
        input.Get().SetMousePosition(Vector2f(12.5f, 40.0f));
        const VorelEngine::Vector3 position = Input::get_mousePosition();
        EXPECT_EQ(position.x, 12.5f);
        EXPECT_EQ(position.y, 40.0f);
        EXPECT_EQ(position.z, 0.0f);
    }
    // Runs just when no other input manager is left once the scoped one is gone.
    if (GetInputManager() == nullptr)
    {
        const VorelEngine::Vector3 position = Input::get_mousePosition();
        EXPECT_EQ(position.x + position.y + position.z, 0.0f) << "no input manager reads as the origin";
        EXPECT_FALSE(Input::GetMouseButton(0));
    }
}
}
