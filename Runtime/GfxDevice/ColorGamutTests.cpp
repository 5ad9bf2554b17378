/*
 * Checks which entry of the gamut list in the player settings becomes the active colour gamut, and
 * that the choice holds for a whole frame. The fixture drives two support switches, one in the
 * host configuration and one in the graphics caps. Both are globals, so they are put back after
 * each test. NextFrame advances the time before asking, because a second query within a frame
 * returns the earlier answer.
 */
#include "Runtime/GfxDevice/ColorGamut.h"

#include <gtest/gtest.h>

#include "Platform/iOS/Host/HostConfiguration.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/Settings/PlayerSettings.h"
#include "Runtime/Testing/Managers/ScopedManager.h"
#include "Runtime/Testing/Managers/ScopedPlayerSettings.h"

namespace
{
class ColorGamutTest : public testing::Test
{
protected:
    void TearDown() override
    {
        GetGraphicsCaps().metal[7] = false;
        ResetHostConfiguration();
    }
    void SetWideColor(bool screen, bool device)
    {
        GetHostConfiguration().wideColorGamut = screen;
        GetGraphicsCaps().metal[7] = device;
    }
    // A new frame, so the next call computes again.
    int32_t NextFrame()
    {
        m_Time.Get().Update();
        return GetActiveColorGamut();
    }

    ScopedManager<TimeManager, kTimeManagerSlot> m_Time;
    ScopedPlayerSettings m_Settings;
};

TEST_F(ColorGamutTest, TheFirstSupportedEntryOfTheListWins)
{
    // Gamut 3 needs both switches on, while 0 passes with neither. Entries 1 and 2 are passed
    // over, so { 1, 2 } ends at 0 just as the empty list does.
    const struct
    {
        std::initializer_list<int32_t> gamuts;
        bool screen;
        bool device;
        int32_t expected;
    } cases[] = {
        { {}, true, true, 0 },
        { { 3, 0 }, false, false, 0 },
        { { 3, 0 }, true, false, 0 },
        { { 3, 0 }, false, true, 0 },
        { { 3, 0 }, true, true, 3 },
        { { 0, 3 }, true, true, 0 },
        { { 1, 3 }, true, true, 3 },
        { { 1, 2 }, true, true, 0 },
    };
    for (const auto& c : cases)
    {
        m_Settings.Get().m_ColorGamuts.clear();
        for (int32_t gamut : c.gamuts)
            m_Settings.Get().m_ColorGamuts.push_back(gamut);
        SetWideColor(c.screen, c.device);
        EXPECT_EQ(NextFrame(), c.expected) << c.gamuts.size() << " " << c.screen << " " << c.device;
    }
}

TEST_F(ColorGamutTest, ComputedOncePerFrame)
{
    m_Settings.Get().m_ColorGamuts.push_back(3);
    SetWideColor(true, true);
    EXPECT_EQ(NextFrame(), 3);
    // Within the frame the answer stands, whatever changes.
    SetWideColor(false, false);
    EXPECT_EQ(GetActiveColorGamut(), 3);
    // With the switches off in the new frame 3 drops out, and the list holds nothing else, so the
    // answer falls back to 0.
    EXPECT_EQ(NextFrame(), 0);
}
}
