/*
 * Tests the managed display, screen and cursor classes against the engine's iOS display code.
 * Calls enter through the managed classes, and the expected values come from the host
 * configuration, the display list cache and the screen manager. This state outlives a single test,
 * so the fixture resets the cache and the host configuration, while a test that uses the screen
 * manager puts back the size or lock mode it changed and releases the manager only if it created
 * it.
 */
#include "Runtime/Export/DisplayBindings.h"

#include <gtest/gtest.h>

#include "Platform/iOS/Host/HostConfiguration.h"
#include "Platform/iOS/UIKit/UIScreen.h"
#include "PlatformDependent/iPhonePlayer/Display/DisplayListCache.h"
#include "PlatformDependent/iPhonePlayer/Display/ScreenManagerIPhone.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Testing/Managed/ManagedModuleFixture.h"
#include "Runtime/Testing/Managed/ManagedTestClasses.h"
#include "managed/engine-api/services/display-and-input/Cursor.h"
#include "managed/engine-api/services/display-and-input/Display.h"
#include "managed/engine-api/services/display-and-input/Screen.h"

namespace
{
using VorelEngine::Display;

class DisplayBindingsTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // The cache is not part of the fixture, so a screen listed by one test would still be
        // listed in the next.
        ResetDisplayListCache();
        GetHostConfiguration() = m_SavedHost;
    }

    // A 640 by 1136 main screen, the one display in the list.
    void ListMainScreen()
    {
        GetHostConfiguration().screenWidth = 640;
        GetHostConfiguration().screenHeight = 1136;
        // The screen's address is its handle: tests give the same address to Display to reach this
        // entry.
        const void* const screens[] = { &UIScreen::Main() };
        UpdateDisplayListCache(screens, 1);
    }

    ScopedFixtureMonoManager m_Manager;
    // A copy, taken while the fixture is built and so before a test changes the configuration.
    const HostConfiguration m_SavedHost = GetHostConfiguration();
};

TEST_F(DisplayBindingsTest, SystemSizeIsReadOnlyFromScreensTheShellReported)
{
    ListMainScreen();
    // Its address is a valid pointer that was never listed, and so a handle that no screen has.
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
        // Starting at -1 shows that the call itself writes the 0 expected for unknown handles.
        int32_t width = -1;
        int32_t height = -1;
        Display::GetSystemExtImpl(test.handle, &width, &height);
        EXPECT_EQ(width, test.width) << test.what;
        EXPECT_EQ(height, test.height) << test.what;
    }
}

TEST_F(DisplayBindingsTest, RelativeMousePositionsAreNotSupported)
{
    // The input is not zero, so the zeros below can't be the point passed through.
    const VorelEngine::Vector3 relative = Display::RelativeMouseAt(VorelEngine::Vector3 { 120.0f, 45.0f, 0.0f });
    EXPECT_EQ(relative.x, 0.0f);
    EXPECT_EQ(relative.y, 0.0f);
    EXPECT_EQ(relative.z, 0.0f) << "display 0";
}

TEST_F(DisplayBindingsTest, ScreenSizeIsTheScreenManagersRenderingSize)
{
    // A manager that already exists belongs to someone else and must survive this test.
    const bool owned = GetScreenManager() == nullptr;
    if (owned)
        InitializeScreenManager();
    const int32_t savedWidth = GetScreenManager()->GetWidth();
    const int32_t savedHeight = GetScreenManager()->GetHeight();
    SetRenderingSize(1024, 768);
    EXPECT_EQ(VorelEngine::Screen::get_width(), 1024);
    EXPECT_EQ(VorelEngine::Screen::get_height(), 768);
    // Comes before the early return, since a manager that isn't owned lives on with whatever size
    // it has.
    SetRenderingSize(savedWidth, savedHeight);
    if (!owned)
        return;
    ReleaseScreenManager();
    EXPECT_EQ(VorelEngine::Screen::get_width(), 0) << "no screen manager, no screen";
    EXPECT_EQ(VorelEngine::Screen::get_height(), 0);
}

TEST_F(DisplayBindingsTest, RenderingSizeIsTheEntrysOnceKnownElseTheScreens)
{
    ListMainScreen();
    Display* main = OrvaneNew<Display>();
    main->ctor(const_cast<UIScreen*>(&UIScreen::Main()));
    // The entry has no rendering size yet, so the screen's 640 by 1136 is the answer.
    EXPECT_EQ(main->get_renderingWidth(), 640);
    EXPECT_EQ(main->get_renderingHeight(), 1136);
    EXPECT_EQ(main->get_systemWidth(), 640);

    // Writes a rendering size straight into the cache, half the screen's in each direction, to
    // tell the two sources apart.
    DisplayCacheEntry* entry = const_cast<DisplayCacheEntry*>(DisplayCacheEntryAt(0));
    ASSERT_NE(entry, nullptr);
    entry->renderingWidth = 320;
    entry->renderingHeight = 568;
    EXPECT_EQ(main->get_renderingWidth(), 320);
    EXPECT_EQ(main->get_renderingHeight(), 568);
    EXPECT_EQ(main->get_systemHeight(), 1136) << "the system size stays the screen's";
    // A remade surface makes the cached size stale.
    InvalidateDisplayEntry(&UIScreen::Main());
    // The 320 written above is gone, and the answer falls back on the screen's width.
    EXPECT_EQ(main->get_renderingWidth(), 640);

    Display* placeholder = OrvaneNew<Display>();
    placeholder->ctor();
    // A null handle matches no listed display.
    EXPECT_EQ(placeholder->get_renderingWidth(), 0);
}

TEST_F(DisplayBindingsTest, DisplayRecordsAnswerTheRenderingSizeOfListedDisplaysOnly)
{
    ListMainScreen();
    int32_t width = -1;
    int32_t height = -1;
    ASSERT_TRUE(DisplayRecordAt(0, &width, &height));
    EXPECT_EQ(640, width);
    EXPECT_EQ(1136, height);
    // Set back to -1 so that a write by a failed lookup would show. With one display listed, index
    // 1 is just past the end and -1 just before the start.
    width = height = -1;
    EXPECT_FALSE(DisplayRecordAt(1, &width, &height));
    EXPECT_FALSE(DisplayRecordAt(-1, &width, &height));
    EXPECT_EQ(-1, width) << "nothing written";
}

TEST_F(DisplayBindingsTest, RecreatedListKeepsThePreviousOneWhenEmptyAndTheMainDisplayWrapsTheFirst)
{
    // Only the addresses count: they serve as two distinct handles, which the list stores without
    // reading through them.
    int32_t first = 0;
    int32_t second = 0;
    OrvaneArrayOf<void*>* handles = OrvaneNewArrayOf<void*>(2);
    handles->Elements()[0] = &first;
    handles->Elements()[1] = &second;
    Display::RecreateDisplayList(handles);
    OrvaneArrayOf<Display*>* list = Display::displays;
    ASSERT_EQ(list->Length(), 2);
    EXPECT_EQ(list->Elements()[0]->nativeDisplay, &first);
    EXPECT_EQ(list->Elements()[1]->nativeDisplay, &second);
    EXPECT_EQ(Display::_mainDisplay, list->Elements()[0]);

    Display::RecreateDisplayList(OrvaneNewArrayOf<void*>(0));
    // Compares pointers: the very same array must still be in place, not an equal copy.
    EXPECT_EQ(Display::displays, list);
    EXPECT_EQ(Display::_mainDisplay, list->Elements()[0]);
    EXPECT_EQ(DescribeRaised([] { Display::RecreateDisplayList(nullptr); }).rfind("System.NullReferenceException", 0), 0u);
    EXPECT_EQ(Display::displays, list);

    // The array's one element is null, so this leaves a single display without a handle, like the
    // placeholder. Otherwise the static list would keep the addresses of this test's locals.
    Display::RecreateDisplayList(OrvaneNewArrayOf<void*>(1));
}

TEST_F(DisplayBindingsTest, DpiAndCursorGoThroughTheScreenManager)
{
    const bool owned = GetScreenManager() == nullptr;
    if (owned)
        InitializeScreenManager();
    ScreenManager& screen = *GetScreenManager();
    EXPECT_EQ(VorelEngine::Screen::get_dpi(), screen.GetDPI());

    const int32_t savedLock = screen.GetCursorLockState();
    VorelEngine::Cursor::set_lockState(VorelEngine::CursorLockMode_Confined);
    EXPECT_EQ(VorelEngine::Cursor::get_lockState(), VorelEngine::CursorLockMode_Confined);
    // The screen manager holds the plain number of the managed enum, 2 for Confined, so the
    // numbering must agree on both sides.
    EXPECT_EQ(screen.GetCursorLockState(), 2);
    VorelEngine::Cursor::set_lockState(static_cast<VorelEngine::CursorLockMode>(savedLock));
    // Cursor has no getter for visibility, so these calls only show that both values get through;
    // the order leaves the cursor visible.
    VorelEngine::Cursor::set_visible(false);
    VorelEngine::Cursor::set_visible(true);
    if (!owned)
        return;
    ReleaseScreenManager();
    EXPECT_EQ(VorelEngine::Screen::get_dpi(), 0.0f);
    EXPECT_EQ(VorelEngine::Cursor::get_lockState(), VorelEngine::CursorLockMode_None) << "no screen manager";
    // With no manager to keep the mode, all that is tested is that the call returns.
    VorelEngine::Cursor::set_lockState(VorelEngine::CursorLockMode_Locked);
}
}
