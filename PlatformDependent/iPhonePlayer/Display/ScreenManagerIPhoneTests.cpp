/*
 * Checks how the iPhone screen manager combines the size and orientation reported by the system
 * with what was requested. The tests report through the free function SetScreenSizeAndOrientation
 * and read back through a ScreenManagerIPhone, so they rely on state outside the fixture's object.
 * After a size request they report the system size again before reading the fitted result. The
 * later tests cover the safe area, refresh rate, idle timer and density.
 */
#include "PlatformDependent/iPhonePlayer/Display/ScreenManagerIPhone.h"

#include <gtest/gtest.h>

#include "Platform/iOS/Host/ApplicationHost.h"
#include "Platform/iOS/Host/HostConfiguration.h"
#include "Runtime/Testing/ConsoleCapture.h"

namespace
{
// The screen state is process-wide: each test starts from a portrait screen without requests.
class ScreenManagerIPhoneTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Requests are cleared before the size is reported, so the 750x1334 below is not fitted to
        // a request left by an earlier test.
        m_Screen.RequestResolution(0, 0, -1, -1);
        m_Screen.RequestOrientation(1);
        SetScreenSizeAndOrientation(750, 1334, 1);
    }

    ScreenManagerIPhone m_Screen;
};
}

TEST_F(ScreenManagerIPhoneTest, OrientationFollowsTheShapeOfTheSize)
{
    const struct
    {
        // A value that contradicts the shape is exchanged: for a wide size 1 becomes 3 and 2
        // becomes 4, for a tall one 3 becomes 2 and 4 becomes 1. A matching or square size keeps
        // the value.
        int32_t width, height, orientation, stored;
    } cases[] = {
        { 1334, 750, 1, 3 }, { 1334, 750, 2, 4 }, { 750, 1334, 3, 2 }, { 750, 1334, 4, 1 },
        { 750, 1334, 2, 2 }, { 1334, 750, 4, 4 }, { 800, 800, 1, 1 },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(SetScreenSizeAndOrientation(c.width, c.height, c.orientation), c.stored) << c.width << "x" << c.height << " " << c.orientation;
        EXPECT_EQ(m_Screen.GetScreenOrientation(), c.stored);
        EXPECT_EQ(m_Screen.GetWidth(), c.width);
        EXPECT_EQ(m_Screen.GetHeight(), c.height);
    }
}

TEST_F(ScreenManagerIPhoneTest, UnknownOrientationStoresOnlyTheSystemSize)
{
    // Orientation 0 is answered as 0, and the size read back is still the one from SetUp, not
    // 100x200.
    EXPECT_EQ(SetScreenSizeAndOrientation(100, 200, 0), 0);
    EXPECT_EQ(m_Screen.GetWidth(), 750);
    EXPECT_EQ(m_Screen.GetHeight(), 1334);
}

TEST_F(ScreenManagerIPhoneTest, RequestedSizeIsFittedToTheRequestedOrientation)
{
    // The request is wide but the orientation is portrait, so its sides are swapped to 720x1280.
    m_Screen.RequestResolution(1280, 720, -1, -1);
    SetScreenSizeAndOrientation(750, 1334, 1);
    EXPECT_EQ(m_Screen.GetWidth(), 720);
    EXPECT_EQ(m_Screen.GetHeight(), 1280);

    m_Screen.RequestOrientation(3);
    EXPECT_EQ(CurrentRequestedOrientation(), 3);
    EXPECT_EQ(m_Screen.GetRequestedOrientation(), 3);
    SetScreenSizeAndOrientation(1334, 750, 3);
    EXPECT_EQ(m_Screen.GetWidth(), 1280);
    EXPECT_EQ(m_Screen.GetHeight(), 720);

    // A request of one dimension only is used where it is positive.
    m_Screen.RequestResolution(1000, 0, -1, -1);
    SetScreenSizeAndOrientation(1334, 750, 3);
    // The width comes from the request; the requested height of 0 falls back to the system's 750.
    EXPECT_EQ(m_Screen.GetWidth(), 1000);
    EXPECT_EQ(m_Screen.GetHeight(), 750);
}

TEST_F(ScreenManagerIPhoneTest, PlatformAnswers)
{
    StoreSafeArea(0, 44, 750, 1246);
    const Rectf safe = m_Screen.GetSafeArea();
    EXPECT_EQ(safe.y, 44.0f);
    EXPECT_EQ(safe.height, 1246.0f);
    EXPECT_EQ(m_Screen.GetCurrentResolution().refreshRate, 60);
    EXPECT_TRUE(m_Screen.SetResolutionImmediate(1, 2, 3, 4));
    SetRenderingSize(375, 667);
    EXPECT_EQ(m_Screen.GetCurrentResolution().width, 375);
    EXPECT_EQ(m_Screen.GetHeight(), 667);

    m_Screen.RequestResolution(400, -1, -1, -1);
    // The first call uses up the pending request, so the second finds none.
    EXPECT_TRUE(m_Screen.ApplyPendingResolution());
    EXPECT_FALSE(m_Screen.ApplyPendingResolution());
}

TEST_F(ScreenManagerIPhoneTest, SettingTheOrientationIsRefused)
{
    ConsoleCapture console;
    m_Screen.SetScreenOrientation(4);
    EXPECT_EQ(console.Text(), "DO NOT CALL ScreenManagerIPhone::SetScreenOrientation\n");
    EXPECT_EQ(m_Screen.GetScreenOrientation(), 1);
}

// The setting lives in the system's idle timer, which the application's flag turns off.
TEST_F(ScreenManagerIPhoneTest, SleepTimeoutFollowsTheSystemIdleTimer)
{
    // The idle timer flag outlives the test, so it is saved here and put back at the end.
    const bool wasDisabled = IsIdleTimerDisabled();
    const struct
    {
        int32_t setting, answer;
        // Only -1 turns the timer off. The other settings turn it on and read back as 15, so the
        // 30 is not remembered.
        bool timerDisabled;
    } cases[] = {
        { -1, -1, true }, { -2, 15, false }, { -1, -1, true }, { 30, 15, false }, { 0, 15, false },
    };
    for (const auto& c : cases)
    {
        m_Screen.SetIdleTimerSetting(c.setting);
        EXPECT_EQ(m_Screen.GetIdleTimerSetting(), c.answer) << c.setting;
        EXPECT_EQ(IsIdleTimerDisabled(), c.timerDisabled) << c.setting;
    }
    // Changed behind the screen manager's back, the flag still decides the answer.
    SetIdleTimerDisabled(true);
    EXPECT_EQ(m_Screen.GetIdleTimerSetting(), -1);
    SetIdleTimerDisabled(wasDisabled);
}

TEST_F(ScreenManagerIPhoneTest, DensityComesFromTheDeviceTable)
{
    // The expected density holds for this model, so the test stops on another one.
    ASSERT_EQ(GetHostConfiguration().deviceModel, "iPhone10,4");
    EXPECT_EQ(m_Screen.GetDPI(), 326.0f);
}
