/*
 * Runs scripted controllers through the poll and checks the keys and axes that reach the input
 * manager, then the rate estimate, the names and the handling of button numbers out of range.
 * Scripted controllers and the poll's state both outlive a test, so the fixture resets them before
 * and after each one. Tests set fields on a connected controller, call Poll and read back with Key
 * and Axis; a change to a controller shows only after the next Poll.
 */
#include "PlatformDependent/iPhonePlayer/Input/GameControllers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "Platform/iOS/Games/GameController.h"
#include "Platform/iOS/System/Uptime.h"
#include "PlatformDependent/iPhonePlayer/Input/Joysticks.h"
#include "PlatformDependent/iPhonePlayer/Input/SensorBridge.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/Managers/ScopedInputManager.h"

namespace
{
class GameControllersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetScriptedControllers();
        ResetGameControllers();
    }
    void TearDown() override
    {
        ResetScriptedControllers();
        ResetGameControllers();
    }

    // One frame's poll; keys that went down last frame are only held now.
    void Poll()
    {
        m_Input.Get().EndFrame();
        PollGameControllers();
    }
    bool Key(const char* name) { return m_Input.Get().GetKey(KeyCodeFromName(name)); }
    float Axis(int32_t joystick, int32_t axis) { return m_Input.Get().GetJoystickAxis(joystick, axis); }

    // As a member it is built before SetUp and destroyed after TearDown, so the resets run while
    // it exists.
    ScopedInputManager m_Input;
};
}

TEST_F(GameControllersTest, AButtonSetsItsJoysticksKeyAndTheKeyOfAnyJoystick)
{
    // The first controller stays idle, so a press that landed on the wrong joystick would show on
    // joystick 1.
    ConnectScriptedController()->hasExtendedGamepad = true;
    GCController* second = ConnectScriptedController();
    second->hasExtendedGamepad = true;
    second->extendedGamepad.dpad.up = GCControllerButtonInput { 0.75f, true };
    second->extendedGamepad.leftThumbstick.xAxis = 0.5f;
    second->extendedGamepad.leftThumbstick.yAxis = 0.25f;
    Poll();
    EXPECT_TRUE(Key("joystick 2 button 4"));
    EXPECT_TRUE(Key("joystick button 4"));
    EXPECT_FALSE(Key("joystick 1 button 4"));
    EXPECT_EQ(Axis(2, 4), 0.75f);  // the button's analog value on the axis of its number
    EXPECT_EQ(Axis(2, 0), 0.5f);
    EXPECT_EQ(Axis(2, 1), -0.25f); // y up becomes y down

    // The release has to reach both keys: the joystick's own is written directly, the shared one
    // through the table cleared at the start of the poll.
    second->extendedGamepad.dpad.up = GCControllerButtonInput { 0.0f, false };
    Poll();
    EXPECT_FALSE(Key("joystick 2 button 4"));
    EXPECT_FALSE(Key("joystick button 4"));
}

TEST_F(GameControllersTest, TheButtonTablesOfBothGamepadProfiles)
{
    GCController* extended = ConnectScriptedController();
    extended->hasExtendedGamepad = true;
    GCExtendedGamepad& pad = extended->extendedGamepad;
    // Entry i belongs to button 4 + i, so up is button 4 and X is button 15.
    GCControllerButtonInput* extendedButtons[] = { &pad.dpad.up, &pad.dpad.right, &pad.dpad.down, &pad.dpad.left, &pad.leftShoulder,
        &pad.rightShoulder, &pad.leftTrigger, &pad.rightTrigger, &pad.buttonY, &pad.buttonB, &pad.buttonA, &pad.buttonX };
    GCController* basic = ConnectScriptedController();
    basic->hasGamepad = true;
    GCGamepad& basicPad = basic->gamepad;
    // The two nulls hold the places of buttons 10 and 11, the triggers, which this profile lacks,
    // so both tables keep the same numbering.
    GCControllerButtonInput* basicButtons[] = { &basicPad.dpad.up, &basicPad.dpad.right, &basicPad.dpad.down, &basicPad.dpad.left,
        &basicPad.leftShoulder, &basicPad.rightShoulder, nullptr, nullptr, &basicPad.buttonY, &basicPad.buttonB, &basicPad.buttonA,
        &basicPad.buttonX };
    // Stick and pad axes are set once and read after the loop; the button reports write to axes
    // 4-15 and must leave them alone.
    pad.rightThumbstick = GCControllerDirectionPad { 0.125f, 0.5f, {}, {}, {}, {} };
    basicPad.dpad.xAxis = -1.0f;
    basicPad.dpad.yAxis = 1.0f;

    // One button is pressed per round and all twelve keys are checked on both joysticks, so a
    // swapped or doubled mapping fails.
    for (int32_t index = 0; index < 12; ++index)
    {
        const int32_t button = 4 + index;
        *extendedButtons[index] = GCControllerButtonInput { 1.0f, true };
        if (basicButtons[index] != nullptr)
            *basicButtons[index] = GCControllerButtonInput { 1.0f, true };
        Poll();
        for (int32_t other = 4; other < 16; ++other)
        {
            char name[32];
            std::snprintf(name, sizeof(name), "joystick 1 button %d", static_cast<int>(other));
            EXPECT_EQ(Key(name), other == button) << name;
            std::snprintf(name, sizeof(name), "joystick 2 button %d", static_cast<int>(other));
            // In the trigger rounds no key of joystick 2 may be down: at index 6, joystick 1 has
            // button 10 down and joystick 2 has none.
            EXPECT_EQ(Key(name), other == button && basicButtons[index] != nullptr) << name;
        }
        *extendedButtons[index] = GCControllerButtonInput {};
        // Released before the next round, which expects a single button down.
        if (basicButtons[index] != nullptr)
            *basicButtons[index] = GCControllerButtonInput {};
    }
    EXPECT_EQ(Axis(1, 2), 0.125f);
    EXPECT_EQ(Axis(1, 3), -0.5f);
    EXPECT_EQ(Axis(2, 0), -1.0f);
    EXPECT_EQ(Axis(2, 1), -1.0f);
}

TEST_F(GameControllersTest, APausePressIsButtonZeroForOnePollAndTwoPressesCancel)
{
    // No gamepad profile is set, as the pause button is reported without one.
    GCController* controller = ConnectScriptedController();
    Poll();  // installs the pause handler
    ASSERT_NE(controller->controllerPausedHandler, nullptr);

    PressScriptedPauseButton(controller);
    Poll();
    EXPECT_TRUE(Key("joystick 1 button 0"));
    EXPECT_TRUE(Key("joystick button 0"));
    // The poll before took the flag back, so without a new press the key is up.
    Poll();
    EXPECT_FALSE(Key("joystick 1 button 0"));

    // Each press toggles the flag, false to true to false, so the poll finds nothing pending.
    PressScriptedPauseButton(controller);
    PressScriptedPauseButton(controller);
    Poll();
    EXPECT_FALSE(Key("joystick 1 button 0"));
}

TEST_F(GameControllersTest, WithoutTheFrameworkTheKeysOfAnyJoystickAreStillWrittenUp)
{
    // Has to come before the first poll, which looks the controller class up once and keeps the
    // result.
    SetGameControllerFrameworkPresent(false);
    ConnectScriptedController()->hasExtendedGamepad = true;
    // The keys are put down by hand, as if left over from earlier. Button 16 is the last in the
    // table, so the whole range is seen to be written.
    m_Input.Get().SetKeyState(KeyCodeFromName("joystick button 4"), true);
    m_Input.Get().SetKeyState(KeyCodeFromName("joystick button 16"), true);
    Poll();
    EXPECT_FALSE(Key("joystick button 4"));
    EXPECT_FALSE(Key("joystick button 16"));
    // One controller was connected above, yet without the class none is counted.
    EXPECT_EQ(CountGameControllers(), 0);
    char name[16];
    GameControllerName(0, name, sizeof(name));
    EXPECT_STREQ(name, "unknown");
}

TEST_F(GameControllersTest, GravityOnlyMotionGivesTheAttitudeFromGravityAndNoRateOnTheFirstSample)
{
    struct Case
    {
        CMAcceleration gravity;
        Quaternionf attitude;
    };
    // Gravity along +z is opposite to the reference (0, 0, -1) and takes the fixed result for
    // opposite vectors; gravity along -z matches the reference and gives the identity.
    const Case cases[] = {
        { { 0.0, 0.0, 1.0 }, Quaternionf(0.0f, 0.0f, 1.0f, 0.0f) },
        { { 0.0, 0.0, -1.0 }, Quaternionf::identity },
    };
    for (const Case& test : cases)
    {
        // Each case needs a poll with no earlier estimate, or the second would report a turn away
        // from the first one's attitude.
        ResetGameControllers();
        ResetScriptedControllers();
        GCController* controller = ConnectScriptedController();
        controller->hasMotion = true;
        controller->motion.attitudeSupport = kGCMotionGravityOnly;
        controller->motion.gravity = test.gravity;
        controller->motion.userAcceleration = CMAcceleration { 0.5, 0.25, 0.125 };
        controller->hasExtendedGamepad = true;
        // Button X writes 0.9 to axis 15, the axis gravity's x also uses, so the check below tells
        // which was written last.
        controller->extendedGamepad.buttonX = GCControllerButtonInput { 0.9f, true };
        Poll();
        for (int32_t index = 0; index < 4; ++index)
            EXPECT_EQ(Axis(1, 24 + index), test.attitude[index]) << test.gravity.z << " " << index;
        for (int32_t axis = 21; axis < 24; ++axis)
            EXPECT_EQ(Axis(1, axis), 0.0f) << axis;
        // Gravity is written after the X button's value on axis 15.
        EXPECT_EQ(Axis(1, 15), 0.0f);
        EXPECT_EQ(Axis(1, 17), static_cast<float>(test.gravity.z));
        EXPECT_EQ(Axis(1, 18), 0.5f);
        EXPECT_EQ(Axis(1, 20), 0.125f);
    }
}

TEST_F(GameControllersTest, GravityOnlyRotationRateIsTheTurnOverTheElapsedTime)
{
    // A quarter turn about z in half a second, then in no time at all.
    const float half = 0.70710677f;
    // Sine and cosine of 45 degrees, half the angle, make this a 90 degree turn about z.
    const Quaternionf quarter(0.0f, 0.0f, half, half);
    // A turn of 1.571 in 0.5 seconds gives 3.14 per second, the value expected for z.
    const Vector3f rate = EstimateControllerRotationRate(Quaternionf::identity, 100.0, quarter, 100.5);
    EXPECT_NEAR(rate.x, 0.0f, 1e-5f);
    EXPECT_NEAR(rate.y, 0.0f, 1e-5f);
    EXPECT_NEAR(rate.z, static_cast<float>(M_PI), 1e-4f);  // positive: turning forwards in time
    const Vector3f still = EstimateControllerRotationRate(Quaternionf::identity, 100.5, quarter, 100.5);
    EXPECT_EQ(still.z, 0.0f);
    // 100.5 seconds seem to have passed, but a previous time of 0 means no earlier estimate, so
    // the rate is zero.
    const Vector3f first = EstimateControllerRotationRate(Quaternionf::identity, 0.0, quarter, 100.5);
    EXPECT_EQ(first.z, 0.0f);

    // Through the poll, with the wall clock held.
    HoldUptime();
    GCController* controller = ConnectScriptedController();
    controller->hasMotion = true;
    controller->motion.attitudeSupport = kGCMotionGravityOnly;
    controller->motion.gravity = CMAcceleration { 0.0, 0.0, -1.0 };
    // The first poll only records an attitude and a time; a rate needs the second one.
    Poll();
    AdvanceHeldUptime(0.5);
    // Gravity swings from -z to -y, a quarter turn in half a second, so the three rate axes
    // together come to about 3.14, well over the bound of 1.
    controller->motion.gravity = CMAcceleration { 0.0, -1.0, 0.0 };
    Poll();
    ReleaseUptime();
    EXPECT_GT(std::fabs(Axis(1, 22)) + std::fabs(Axis(1, 21)) + std::fabs(Axis(1, 23)), 1.0f);
    EXPECT_TRUE(std::isfinite(Axis(1, 21)));
}

TEST_F(GameControllersTest, FullMotionPassesRateAndAttitudeThrough)
{
    GCController* controller = ConnectScriptedController();
    controller->hasMotion = true;
    // Any support value other than gravity only skips the estimate, so the controller's own
    // numbers must arrive unchanged.
    controller->motion.attitudeSupport = kGCMotionAttitudeSupported;
    controller->motion.rotationRate = CMRotationRate { 1.0, 2.0, 3.0 };
    controller->motion.attitude = CMQuaternion { 0.5, 0.5, 0.5, 0.5 };
    Poll();
    EXPECT_EQ(Axis(1, 21), 1.0f);
    EXPECT_EQ(Axis(1, 23), 3.0f);
    // Axes 24 and 27 are the first and last of the attitude's four.
    EXPECT_EQ(Axis(1, 24), 0.5f);
    EXPECT_EQ(Axis(1, 27), 0.5f);
}

TEST_F(GameControllersTest, NamesSayProfileConnectionNumberAndVendor)
{
    GCController* wired = ConnectScriptedController();
    wired->hasExtendedGamepad = true;
    wired->attachedToDevice = true;
    wired->vendorName = "Acme Pad";
    GCController* wireless = ConnectScriptedController();
    wireless->hasGamepad = true;
    wireless->vendorName = "Small Pad";
    // It has no gamepad profile at all, yet is named basic, which stands for whatever is not
    // extended. Its attachment is set to show that the vendor name decides first.
    GCController* forwarded = ConnectScriptedController();
    forwarded->attachedToDevice = true;
    forwarded->vendorName = "Forwarded Pad";

    dynamic_array<core::string> names;
    // The leftover entry must be gone afterwards, so three names are expected and not four.
    names.push_back(core::string("stale"));
    ListJoystickNames(names);
    ASSERT_EQ(names.size(), 3u);
    EXPECT_STREQ(names[0].c_str(), "[extended,wired] joystick 1 by Acme Pad");
    EXPECT_STREQ(names[1].c_str(), "[basic,wireless] joystick 2 by Small Pad");
    EXPECT_STREQ(names[2].c_str(), "[basic,unknown] joystick 3 by Forwarded Pad");

    // Ten bytes leave nine characters and the terminator, which cuts the name to "[extended". The
    // fill makes a missing terminator visible.
    char small[10];
    std::memset(small, 'x', sizeof(small));
    GameControllerName(0, small, sizeof(small));
    EXPECT_STREQ(small, "[extended");
    // Index 3 is the first past the three connected controllers.
    GameControllerName(3, small, sizeof(small));
    EXPECT_STREQ(small, "unknown");
}

TEST_F(GameControllersTest, AButtonPast16IsLoggedAndIgnored)
{
    LogRecorder log;
    // 17 is the first number past the table, whose last entry is 16.
    ReportAggregatedJoystickButton(1, 17, true);
    ASSERT_EQ(log.WithPrefix("buttonNum < BTN_COUNT").size(), 1u);
    Poll();
    EXPECT_FALSE(Key("joystick button 16"));
}

TEST_F(GameControllersTest, AControllerPastTheSixteenthJoystickOnlyReachesTheKeysOfAnyJoystick)
{
    // Seventeen idle controllers come first, which makes the one with the pressed button joystick
    // 18.
    for (int index = 0; index < 17; ++index)
        ConnectScriptedController()->hasExtendedGamepad = true;
    GCController* last = ConnectScriptedController();
    last->hasExtendedGamepad = true;
    last->extendedGamepad.buttonB = GCControllerButtonInput { 1.0f, true };
    Poll();
    EXPECT_TRUE(Key("joystick button 13"));
    // A name without a key gives code 0, and the press must not be written under that code.
    EXPECT_FALSE(m_Input.Get().GetKey(0));
}
