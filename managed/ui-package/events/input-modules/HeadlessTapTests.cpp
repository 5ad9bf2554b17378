// A tap from the platform's touch path, through the engine's input, into the standalone module.
#include <gtest/gtest.h>

#include "Platform/ManagedRuntime/Memory/OrvaneCollector.h"
#include "PlatformDependent/iPhonePlayer/Input/TouchInput.h"
#include "Runtime/Testing/Player/PlatformTouchFixture.h"
#include "managed/ui-package/events/input-modules/InputModuleTestScene.h"

namespace
{
using namespace InputModuleTests;
using Lines = std::vector<std::string>;

// The 200 x 100 pixel screen seen as a 100 x 50 point view.
const TouchViewBounds kView = { 100.0f, 50.0f };

class HeadlessTapTest : public InputModuleTestScene
{
protected:
    void SetUp() override
    {
        InputModuleTestScene::SetUp();
        InitNativeInput();
        module->SetSourceOverride(nullptr);
        PlayerFrame();
        Heard().clear();
    }
    void TearDown() override
    {
        ResetTouchesForFrame();
        InputModuleTestScene::TearDown();
    }

    // One touch event at a point of the view (origin top-left).
    void Send(int32_t phase, float x, float y)
    {
        const PlatformTouch touch = MakePlatformTouch(kFinger, phase, x, y, m_Clock);
        m_Clock += 1.0 / 60.0;
        const uint64_t down[] = { kFinger };
        ProcessTouches(&touch, 1, down, phase == kTouchPhaseEnded ? 0u : 1u, kView);
    }
    void PlayerFrame()
    {
        CommitTouchFrame();
        RunPass();
        Frame();
    }
    // A tap on the view point (25, 25): the pixel (50, 50) of the screen.
    void TapFrames()
    {
        Send(kTouchPhaseBegan, 25.0f, 25.0f);
        PlayerFrame();
        Send(kTouchPhaseEnded, 25.0f, 25.0f);
        PlayerFrame();
        PlayerFrame();
    }
    // Hovers over the element, then drags from it and back, one touch.
    void DragFrames()
    {
        Send(kTouchPhaseBegan, 25.0f, 25.0f);
        PlayerFrame();
        for (float x : { 28.0f, 31.0f, 34.0f, 28.0f, 25.0f })
        {
            Send(kTouchPhaseMoved, x, 25.0f);
            PlayerFrame();
        }
        Send(kTouchPhaseEnded, 25.0f, 25.0f);
        PlayerFrame();
        PlayerFrame();
    }

    static constexpr uint64_t kFinger = 7;
    double m_Clock = 1.0;
};

TEST_F(HeadlessTapTest, ATapClicksOnceAndLaterTapsAndDragsAllocateNothing)
{
    Element<TapJournal>("Button", VorelEngine::Vector2 { 50.0f, 50.0f });
    TapFrames();
    EXPECT_EQ(Heard(), (Lines { "Button:enter", "Button:down", "Button:potential", "Button:up", "Button:click1", "Button:exit" }));

    // Warm: a drag fills the pools its events use.
    DragFrames();
    const size_t heardBefore = Heard().size();
    Heard().reserve(heardBefore + 64);
    const uint64_t allocationsBefore = OrvaneThreadAllocationCount();
    TapFrames();
    DragFrames();
    EXPECT_EQ(allocationsBefore, OrvaneThreadAllocationCount()) << "taps, hovers and drags after the first allocate no managed memory";
    EXPECT_GT(Heard().size(), heardBefore + 10);
}
}
