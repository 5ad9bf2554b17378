// Widgets driven by scripted touches through the standalone input module on the headless host.
#include <gtest/gtest.h>

#include <vector>

#include "managed/engine-api/core/RectTransform.h"
#include "managed/ui-package/events/input-modules/InputModuleTestScene.h"
#include "managed/ui-package/widgets/Button.h"
#include "managed/ui-package/widgets/Slider.h"
#include "managed/ui-package/widgets/WidgetTestScene.h"

namespace
{
using VorelEngine::Color;
using VorelEngine::GameObject;
using VorelEngine::TouchPhase;
using VorelEngine::Vector2;
using namespace VorelEngine::UI;
using namespace InputModuleTests;
using WidgetTests::ListenToValues;
using WidgetTests::ReportedValues;

// The count lives at file scope because the listener is a plain function that gets just the
// delegate's target. It outlasts a test, so a test that reads it sets it to zero first.
int32_t s_Clicks = 0;
void CountClick(OrvaneObject*) { ++s_Clicks; }

class WidgetInputTest : public InputModuleTestScene
{
protected:
    // The event system activates its module in the first frame and takes input from the next.
    void SetUp() override
    {
        InputModuleTestScene::SetUp();
        Step();
    }

    // Replaces the scripted touches with a single one under id 0, then runs one frame. The list is
    // left as it is afterwards, so frames run without another call here still find this touch in
    // it.
    void Touch(TouchPhase phase, Vector2 at)
    {
        Scripted().touches.clear();
        Scripted().touches.push_back(MakeTouch(0, phase, at));
        Step();
    }
};

TEST_F(WidgetInputTest, ATapOnAButtonClicksItOnceAndItsLooksOnlyRetintTheRenderer)
{
    s_Clicks = 0;
    const Vector2 at { 20.0f, 20.0f };
    Button* button = Add<Button>(Element<void>("Button", at));
    button->GetClickEvent()->AddListener(OrvaneNewDelegate<VorelEngine::Events::EventListener<>>(button, &CountClick));
    UiGraphic* graphic = button->GetStateGraphic();
    RunPass();
    // The flag has to be clear before the touch; otherwise the later checks could not tell a
    // rebuild caused by the press from one still pending.
    ASSERT_FALSE(graphic->m_GeometryStale);

    Touch(VorelEngine::TouchPhase_Began, at);
    // The tint is read ten frames after the press, while the touch is still down.
    Frames(10);
    EXPECT_EQ(button->GetVisualState(), StatePressed);
    EXPECT_FLOAT_EQ(graphic->GetUiRenderer()->GetColor().r, 200.0f / 255.0f) << "the pressed tint";
    EXPECT_FALSE(graphic->m_GeometryStale) << "a look is a renderer colour, not new geometry";

    Touch(VorelEngine::TouchPhase_Ended, at);
    Step();
    EXPECT_EQ(s_Clicks, 1);
    EXPECT_FALSE(graphic->m_GeometryStale);
}

TEST_F(WidgetInputTest, DraggingASliderReportsTheNewValueEachFrameItChanges)
{
    GameObject* object = Element<void>("Volume", Vector2 { 100.0f, 50.0f });
    auto* rect = static_cast<VorelEngine::RectTransform*>(object->get_transform());
    // The track is 100 wide around x = 100, so it starts at 50 and a touch at x stands for (x -
    // 50) / 100: 75 gives 0.25 and 125 gives 0.75.
    rect->set_sizeDelta(Vector2 { 100.0f, 10.0f });
    Slider* slider = Add<Slider>(object);
    GameObject* knob = MakeElement("Knob", object, 10.0f, 10.0f);
    slider->SetKnob(static_cast<VorelEngine::RectTransform*>(knob->get_transform()));
    ListenToValues(slider->GetValueChanged(), slider);

    Touch(VorelEngine::TouchPhase_Began, Vector2 { 75.0f, 50.0f });
    EXPECT_FLOAT_EQ(slider->GetValue(), 0.25f) << "a press on the track jumps there";
    // The repeated 95 is the frame without movement. With the press that makes five touches before
    // the release but four different values.
    for (float x : { 85.0f, 95.0f, 95.0f, 125.0f })
        Touch(VorelEngine::TouchPhase_Moved, Vector2 { x, 50.0f });
    Touch(VorelEngine::TouchPhase_Ended, Vector2 { 125.0f, 50.0f });
    ASSERT_EQ(ReportedValues().size(), 4u) << "no event in the frame the touch stood still";
    const float expected[] = { 0.25f, 0.35f, 0.45f, 0.75f };
    for (size_t i = 0; i < ReportedValues().size(); ++i)
        EXPECT_FLOAT_EQ(ReportedValues()[i], expected[i]) << i;
}
}
