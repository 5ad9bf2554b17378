/*
 * Runs the sample scripts in a test scene and checks what a player would see. The first test adds
 * both starters, steps 200 frames and follows the objects' transforms and the tween registry. The
 * second draws the panel, reads the positions from its layout tree and clicks at them, then looks
 * at the addresses the host was asked to open. The fixture empties the registry before each test,
 * which is what makes the exact tween counts valid.
 */
#include <gtest/gtest.h>

#include "Platform/iOS/Host/ApplicationHost.h"
#include "Runtime/Input/InputEvent.h"
#include "managed/engine-api/imgui/GUILayoutGroup.h"
#include "managed/game/tween/TweenSamples.h"
#include "managed/game/tween/TweenTestFixture.h"

namespace
{
using namespace GameTween;
using VorelEngine::GameObject;

typedef std::vector<std::string> Lines;

class TweenSamplesTest : public TweenTest
{
};

TEST_F(TweenSamplesTest, StartersLaunchOneLoopingTweenEachOnTheirOwnObject)
{
    GameObject* cube = MakeObject("Cube");
    GameObject* rocker = MakeObject("Rocker");
    // Adding the component wakes it, so the tween is launched here and is counted below before a
    // frame has run.
    cube->AddComponent<TweenSampleStarterA>();
    rocker->AddComponent<TweenSampleStarterB>();
    ASSERT_EQ(Tweener::Count(), 2);
    for (int32_t index = 0; index < 2; ++index)
        EXPECT_EQ(Utf8(Read<OrvaneString*>(Entry(index), LoopTypeKey)), Utf8(Lit(SampleOptionValue))) << "the option is the loop key";
    float furthest = 0.0f;
    bool cameBack = false;
    for (int frame = 0; frame < 200; ++frame)
    {
        Frame();
        furthest = std::max(furthest, Position(cube).x);
        // Exact comparison works because the last step of a pass is written with progress set to
        // exactly 1 or 0. The return to 0 counts only after 2 has been reached, as the cube also
        // starts at 0.
        cameBack = cameBack || (furthest == 2.0f && Position(cube).x == 0.0f);
    }
    EXPECT_EQ(furthest, 2.0f);
    EXPECT_TRUE(cameBack);
    EXPECT_EQ(TweenOn(cube)->loopMode, BackAndForth);
    // A looping tween stays in the registry after its passes, so both still count.
    EXPECT_EQ(Tweener::Count(), 2);
    const float rock = rocker->get_transform()->get_eulerAngles().x;
    // Angles read back lie in 0 to 360, so a rounding error just below 0 shows up as nearly 360.
    EXPECT_TRUE(rock <= 90.001f || rock >= 359.999f) << rock;
}

TEST_F(TweenSamplesTest, ThePanelsButtonOpensExactlyItsCaption)
{
    GameObject* panel = MakeObject("Panel");
    panel->AddComponent<SampleGuiPanel>();
    // The layout tree read below is filled by drawing, so a pass has to come first.
    GuiPass(kInputEventRepaint);
    // The title, then a row of the note and the button.
    VorelEngine::GUILayoutGroup* layout = GuiLayoutOf(panel);
    ASSERT_NE(layout, nullptr);
    ASSERT_EQ(layout->m_Entries->get_Count(), 2);
    auto* row = static_cast<VorelEngine::GUILayoutGroup*>(layout->m_Entries->get_Item(1));
    ASSERT_EQ(row->m_Entries->get_Count(), 2);
    EXPECT_FALSE(row->m_IsVertical);
    const VorelEngine::Rect title = layout->m_Entries->get_Item(0)->rect;
    const VorelEngine::Rect button = row->m_Entries->get_Item(1)->rect;
    EXPECT_GE(button.m_YMin, title.m_YMin + title.m_Height) << "the row is below the title";
    EXPECT_GE(button.m_XMin, row->m_Entries->get_Item(0)->rect.m_XMin + row->m_Entries->get_Item(0)->rect.m_Width) << "right of the note";
    EXPECT_TRUE(GetOpenedURLs().empty());

    // Aims at the middle of the button, using the place found by the earlier pass.
    GuiClick(button.m_XMin + button.m_Width / 2.0f, button.m_YMin + button.m_Height / 2.0f);
    EXPECT_EQ(GetOpenedURLs(), (Lines { Utf8(Lit(SampleWebAddress)) }));
    // The list still holds the one address from the click before, so a size of 1 means nothing was
    // added.
    GuiClick(title.m_XMin + 1.0f, title.m_YMin + 1.0f);
    EXPECT_EQ(GetOpenedURLs().size(), 1u) << "a press on the title opens nothing";
}

}
