#include <gtest/gtest.h>

#include "Platform/iOS/ApplicationHost.h"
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
        cameBack = cameBack || (furthest == 2.0f && Position(cube).x == 0.0f);
    }
    EXPECT_EQ(furthest, 2.0f);
    EXPECT_TRUE(cameBack);
    EXPECT_EQ(TweenOn(cube)->loopMode, BackAndForth);
    EXPECT_EQ(Tweener::Count(), 2);
    const float rock = rocker->get_transform()->get_eulerAngles().x;
    EXPECT_TRUE(rock <= 90.001f || rock >= 359.999f) << rock;
}

TEST_F(TweenSamplesTest, ThePanelsButtonOpensExactlyItsCaption)
{
    GameObject* panel = MakeObject("Panel");
    panel->AddComponent<SampleGuiPanel>();
    GuiPass();
    const std::string address = Utf8(Lit(SampleWebAddress));
    EXPECT_EQ(GameTesting::GuiJournal(),
        (Lines { "label:" + Utf8(Lit(SamplePanelTitleText)), "begin", "label:" + Utf8(Lit(SamplePanelNoteText)), "button:" + address, "end" }));
    EXPECT_TRUE(GetOpenedURLs().empty());
    GameTesting::GuiClickedButton() = address;
    GuiPass();
    EXPECT_EQ(GetOpenedURLs(), (Lines { address }));
}

}
