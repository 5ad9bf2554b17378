/*
 * Drives a button through its pointer and submit handlers and checks the click count and the
 * colour its renderer shows. The listeners share one file-wide counter, which MakeButton resets
 * for each button it builds. Fades are observed by stepping frames between the checks.
 */
#include "managed/ui-package/widgets/Button.h"

#include <gtest/gtest.h>

#include "Runtime/Input/TimeManager.h"
#include "managed/ui-package/events/event-data/UiPointerEventData.h"
#include "managed/ui-package/widgets/WidgetTestScene.h"

namespace
{
using VorelEngine::Color;
using namespace VorelEngine::UI;
using namespace WidgetTests;

int32_t s_Clicks = 0;
void CountClick(OrvaneObject*) { ++s_Clicks; }
void CountClickAndLock(OrvaneObject* button)
{
    ++s_Clicks;
    static_cast<Button*>(button)->SetInteractionAllowed(false);
}

class ButtonTest : public WidgetTestScene
{
protected:
    Button* MakeButton(void (*listener)(OrvaneObject*) = &CountClick)
    {
        s_Clicks = 0;
        Button* button = MakeWidget<Button>("Button", MakeCanvas("Canvas")->get_gameObject());
        button->GetClickEvent()->AddListener(OrvaneNewDelegate<VorelEngine::Events::EventListener<>>(button, listener));
        UiColorBlock colours = UiColorBlock::get_DefaultBlock();
        // Black as the press tint makes the red channel a gauge of the fade: 1 is the normal look,
        // 0 fully pressed. The frames stepped below give the change to these colours time to
        // settle.
        colours.m_PressTint = Color { 0.0f, 0.0f, 0.0f, 1.0f };
        colours.m_FadeSeconds = 0.5f;
        button->SetTintColors(colours);
        Frames(40);
        return button;
    }
};

TEST_F(ButtonTest, OnlyAPrimaryClickOnAnInteractableButtonRaisesTheEvent)
{
    Button* button = MakeButton();
    UiPointerEventData* click = NewPointerEvent();
    for (UiPointerButton other : { RightButton, MiddleButton })
    {
        click->m_Button = other;
        button->HandlePointerClick(click);
    }
    EXPECT_EQ(s_Clicks, 0);
    click->m_Button = LeftButton;
    button->HandlePointerClick(click);
    EXPECT_EQ(s_Clicks, 1);
    // The two conditions are taken apart: first the button is enabled but not allowed to interact,
    // then allowed but disabled. The count stays at 1 both times.
    button->SetInteractionAllowed(false);
    button->HandlePointerClick(click);
    button->set_enabled(false);
    button->SetInteractionAllowed(true);
    button->HandlePointerClick(click);
    EXPECT_EQ(s_Clicks, 1);
}

// A fade of 0.5 s in unscaled time, also with the clock stopped: pressed for its length, then back.
TEST_F(ButtonTest, SubmitShowsThePressedLookForTheFadeTimeThenTheCurrentLook)
{
    Button* button = MakeButton();
    GetTimeManager()->SetTimeScale(0.0f);
    button->HandleSubmit(nullptr);
    EXPECT_EQ(s_Clicks, 1);
    Frames(20);
    EXPECT_LT(RendererColour(button).r, 0.5f) << "fading to the pressed look";
    Frames(40);
    EXPECT_EQ(RendererColour(button).r, 1.0f) << "back to the normal look";
}

TEST_F(ButtonTest, AListenerThatLocksTheButtonGetsNoPressedLook)
{
    Button* button = MakeButton(&CountClickAndLock);
    button->HandleSubmit(nullptr);
    EXPECT_EQ(s_Clicks, 1);
    Frames(60);
    const Color colour = RendererColour(button);
    // MakeButton replaces the press tint and the fade time but not the disabled tint, so the
    // default block's value is expected.
    EXPECT_FLOAT_EQ(colour.r, 200.0f / 255.0f) << "the disabled look, never the pressed one";
    EXPECT_FLOAT_EQ(colour.a, 128.0f / 255.0f);
}
}
