/*
 * Tests the managed Display and Screen classes against the native state they report: the display
 * list cache, the host configuration and the screen manager. That state is global, so the tests
 * save what they change and put it back at the end.
 */
#include "Runtime/Export/DisplayBindings.h"

#include <gtest/gtest.h>

#include "Platform/iOS/HostConfiguration.h"
#include "Platform/iOS/UIScreen.h"
#include "PlatformDependent/iPhonePlayer/DisplayListCache.h"
#include "PlatformDependent/iPhonePlayer/ScreenManagerIPhone.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Testing/ManagedModuleFixture.h"
#include "managed/engine-api/services/Display.h"
#include "managed/engine-api/services/Screen.h"

namespace
{
using VorelEngine::Display;

class DisplayBindingsTest : public ::testing::Test
{
protected:
    ScopedFixtureMonoManager m_Manager;
};

TEST_F(DisplayBindingsTest, SystemSizeIsReadOnlyFromScreensTheShellReported)
{
    HostConfiguration& host = GetHostConfiguration();
    // A full copy, written back at the end, because other tests read the same configuration.
    const HostConfiguration saved = host;
    host.screenWidth = 640;
    host.screenHeight = 1136;
    const void* const screens[] = { &UIScreen::Main() };
    UpdateDisplayListCache(screens, 1);
    // Its address is a valid pointer that is not in the display list, which tests the look-up and
    // not just the null check.
    int32_t unlisted = 0;

    struct Case
    {
        const char* what;
        void* handle;
        int32_t width, height;
    };
    const Case kCases[] = {
        { "the main screen", const_cast<UIScreen*>(&UIScreen::Main()), 640, 1136 },
        { "a handle that is no screen", &unlisted, 0, 0 },
        { "no handle", nullptr, 0, 0 },
    };
    for (const Case& test : kCases)
    {
        // Starting at -1 tells a size written as 0 from one that was never written.
        int32_t width = -1;
        int32_t height = -1;
        Display::GetSystemExtImpl(test.handle, &width, &height);
        EXPECT_EQ(width, test.width) << test.what;
        EXPECT_EQ(height, test.height) << test.what;
    }
    ResetDisplayListCache();
    host = saved;
}

TEST_F(DisplayBindingsTest, RelativeMousePositionsAreNotSupported)
{
    // The input is deliberately not zero, so a result that merely echoed the position would fail.
    const VorelEngine::Vector3 relative = Display::RelativeMouseAt(VorelEngine::Vector3 { 120.0f, 45.0f, 0.0f });
    EXPECT_EQ(relative.x, 0.0f);
    EXPECT_EQ(relative.y, 0.0f);
    EXPECT_EQ(relative.z, 0.0f) << "display 0";
}

TEST_F(DisplayBindingsTest, ScreenSizeIsTheScreenManagersRenderingSize)
{
    // The manager is released only if this test created it. With an existing one the test ends
    // early, and the checks for the missing manager are skipped.
    const bool owned = GetScreenManager() == nullptr;
    if (owned)
        InitializeScreenManager();
    const int32_t savedWidth = GetScreenManager()->GetWidth();
    const int32_t savedHeight = GetScreenManager()->GetHeight();
    // Neither value is a default of the bindings, which return 0 without a manager, so a match
    // proves that the size was read.
    SetRenderingSize(1024, 768);
    EXPECT_EQ(VorelEngine::Screen::get_width(), 1024);
    EXPECT_EQ(VorelEngine::Screen::get_height(), 768);
    SetRenderingSize(savedWidth, savedHeight);
    if (!owned)
        return;
    ReleaseScreenManager();
    EXPECT_EQ(VorelEngine::Screen::get_width(), 0) << "no screen manager, no screen";
    EXPECT_EQ(VorelEngine::Screen::get_height(), 0);
}
}
