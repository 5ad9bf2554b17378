/*
 * Runs the choice of rendering API against an allowed list held in a global and the host's Metal
 * switch, then checks that the main context agrees with the API chosen. A second test follows the
 * graphics-ready flag from a reset through the notification to the next reset.
 */
#include "Classes/AppControllerRendering.h"

#include <gtest/gtest.h>

#include <vector>

#include "Classes/AppController.h"
#include "Platform/EAGL/EAGLContext.h"
#include "Platform/iOS/Host/HostConfiguration.h"
#include "PlatformDependent/iPhonePlayer/EngineEntryPoints.h"

namespace
{
std::vector<int32_t> s_Allowed;

// Copies at most count entries and returns how many it wrote, so a short buffer drops the tail of
// the list.
int32_t FilterAllowed(int32_t count, int32_t* apis)
{
    int32_t written = 0;
    for (int32_t api : s_Allowed)
    {
        if (written < count)
            apis[written++] = api;
    }
    return written;
}

// The platform's own choice: the Metal device looked up by name, real OpenGL ES contexts.
TEST(RenderingAPISelection, PlatformChoiceFollowsTheHostsMetalSwitchAndMakesRealContexts)
{
    struct Case
    {
        std::vector<int32_t> allowed;
        bool metal;
        int32_t chosen;
    };
    const Case cases[] = {
        { { 4, 3 }, false, 3 },
        { { 4, 3 }, true, 4 },
        { { 2 }, false, 2 },
        { { 4 }, false, 0 },
    };
    for (const Case& c : cases)
    {
        ResetAppController();
        ShellEngineCalls calls = DefaultShellEngineCalls();
        calls.filterRenderingAPIs = FilterAllowed;
        SetShellEngineCalls(calls);
        s_Allowed = c.allowed;
        GetHostConfiguration().metalAvailable = c.metal;
        SelectRenderingAPI();
        // The host goes back to its defaults before the checks, because a failing ASSERT_NE leaves
        // the test at once and would otherwise leave the Metal switch set for later tests.
        ResetHostConfiguration();
        EXPECT_EQ(VorelSelectedRenderingAPI(), c.chosen) << c.allowed.size() << " " << c.metal;
        const std::shared_ptr<EAGLContext> context = VorelGetMainEAGLContext();
        if (c.chosen == 2 || c.chosen == 3)
        {
            ASSERT_NE(context, nullptr) << c.chosen;
            EXPECT_EQ(static_cast<int32_t>(context->API()), c.chosen);
        }
        else
        {
            EXPECT_EQ(context, nullptr) << c.chosen;
        }
    }
    ResetAppController();
}

TEST(AppControllerRendering, GraphicsReadyNotificationMarksGraphicsInitialisedUntilReset)
{
    ResetAppController();
    EXPECT_FALSE(IsGfxInited());
    EXPECT_EQ(*ShellAfterPresentEntry(), nullptr);
    VorelNotifyGfxInited();
    EXPECT_TRUE(IsGfxInited());
    ResetAppController();
    EXPECT_FALSE(IsGfxInited());
}
}
