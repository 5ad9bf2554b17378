/*
 * Checks both real-time queries, first with no script side to answer and then over combinations of
 * the switches and the lighting mode.
 */
#include "Runtime/Graphics/GISettings.h"

#include <gtest/gtest.h>

#include "Runtime/Testing/Managed/ManagedModuleFixture.h"

namespace
{
TEST(GISettings, RealtimeQueriesAreOffWithoutAScriptSideAnswer)
{
    // Both lightmap switches default to on, so the false results come from the missing answer
    // alone.
    const GISettings settings;
    EXPECT_FALSE(IsRealtimeGIEnabled(settings));
    EXPECT_FALSE(IsRealtimeEnvironmentLightingEnabled(settings));
}

TEST(GISettings, RealtimeQueriesFollowTheLightmapSwitchesAndMode)
{
    // The engine API's default features support real-time lightmaps.
    ScopedFixtureMonoManager manager;
    struct Case
    {
        bool realtime;
        bool baked;
        uint32_t mode;
        bool gi;
        bool environment;
    };
    // Rows two and three differ only in the baked switch: mode 1 blocks environment lighting only
    // while baking is on. The last two show that mode 0 can't help once real-time lightmaps are
    // off.
    const Case cases[] = {
        { true, true, 0, true, true },
        { true, true, 1, true, false },
        { true, false, 1, true, true },
        { false, true, 0, false, false },
        { false, false, 0, false, false },
    };
    for (const Case& c : cases)
    {
        GISettings settings;
        settings.m_EnableRealtimeLightmaps = c.realtime;
        settings.m_EnableBakedLightmaps = c.baked;
        settings.m_EnvironmentLightingMode = c.mode;
        EXPECT_EQ(IsRealtimeGIEnabled(settings), c.gi) << c.realtime << c.baked << c.mode;
        EXPECT_EQ(IsRealtimeEnvironmentLightingEnabled(settings), c.environment) << c.realtime << c.baked << c.mode;
    }
}
}
