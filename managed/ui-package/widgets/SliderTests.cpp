/*
 * Checks a Slider through its public calls: how the setters constrain and report its value, and
 * how pointer positions and a fill image relate to it. Each test builds its slider with
 * MakeSlider, which also attaches a listener, so the raised values can be read from
 * ReportedValues. The track is 100 units wide, so one unit of pointer travel is 0.01 of the range
 * 0 to 1.
 */
#include "managed/ui-package/widgets/Slider.h"

#include <gtest/gtest.h>

#include <vector>

#include "managed/engine-api/core/RectTransform.h"
#include "managed/engine-api/ui/CanvasRenderer.h"
#include "managed/ui-package/rendering/images/UiImage.h"
#include "managed/ui-package/events/event-data/UiPointerEventData.h"
#include "managed/ui-package/widgets/WidgetTestScene.h"

namespace
{
using VorelEngine::RectTransform;
using VorelEngine::Vector2;
using namespace VorelEngine::UI;
using namespace WidgetTests;


// A 100 x 20 slider on an overlay canvas, its handle (10 x 10 beyond its anchors) directly inside
// it; points are given from the slider's centre.
class SliderTest : public WidgetTestScene
{
protected:
    Slider* MakeSlider()
    {
        VorelEngine::GameObject* object = MakeElement("Slider", MakeCanvas("Canvas")->get_gameObject(), 100.0f, 20.0f);
        Slider* slider = Add<Slider>(object);
        VorelEngine::GameObject* knob = MakeElement("Knob", object, 10.0f, 10.0f);
        slider->SetKnob(static_cast<RectTransform*>(knob->get_transform()));
        ListenToValues(slider->GetValueChanged(), slider);
        return slider;
    }
};

TEST_F(SliderTest, RangeAndWholeNumbersConstrainTheValue)
{
    Slider* slider = MakeSlider();
    slider->SetRangeMax(10.0f);
    slider->SetIntegersOnly(true);
    // Halves round to the even neighbour, so 2.5 reads back as 2 and 3.5 as 4; -1 and 12 stop at
    // the ends of the range 0 to 10.
    const struct
    {
        float set, stored;
    } cases[] = { { 2.5f, 2.0f }, { 3.5f, 4.0f }, { -1.0f, 0.0f }, { 12.0f, 10.0f } };
    for (const auto& c : cases)
    {
        slider->SetValue(c.set);
        EXPECT_EQ(slider->GetValue(), c.stored) << c.set;
    }
    EXPECT_EQ(slider->KeyStep(), 1.0f);
    slider->SetIntegersOnly(false);
    slider->SetRangeMax(100.0f);
    EXPECT_EQ(slider->KeyStep(), 10.0f);
}

TEST_F(SliderTest, LoweringTheMaximumUnderTheValueClampsAndReportsIt)
{
    Slider* slider = MakeSlider();
    slider->SetRangeMax(10.0f);
    slider->SetValue(8.0f);
    // Drops the report of 8, so the list holds just what the new maximum causes.
    ReportedValues().clear();
    slider->SetRangeMax(5.0f);
    EXPECT_EQ(slider->GetValue(), 5.0f);
    EXPECT_EQ(ReportedValues(), (std::vector<float> { 5.0f }));
}

TEST_F(SliderTest, AnEmptyRangeReadsFractionZeroWithTheHandleAtTheStart)
{
    Slider* slider = MakeSlider();
    slider->SetRangeMin(1.0f);
    // The sum is the next float above 1, so the two ends differ yet count as about equal.
    slider->SetRangeMax(1.0f + 1e-7f);
    EXPECT_EQ(slider->GetFraction(), 0.0f);
    EXPECT_EQ(slider->GetKnob()->get_anchorMin().x, 0.0f);
}

TEST_F(SliderTest, APressOnTheHandleMovesNothingAndOneOnTheTrackJumpsThere)
{
    Slider* slider = MakeSlider();
    slider->SetValue(0.5f);
    UiPointerEventData* press = NewPointerEvent();
    // At 0.5 the handle spans -5 to 5 from the centre, so x = 2 lands on it and leaves a grab
    // offset of 2.
    press->m_ScreenPosition = ScreenPointOf(slider, Vector2 { 2.0f, 0.0f });
    slider->HandlePointerDown(press);
    EXPECT_EQ(slider->GetValue(), 0.5f) << "on the handle";
    // The pointer at 12 less the offset of 2 gives 10, and (10 + 50) / 100 is 0.6.
    press->m_ScreenPosition = ScreenPointOf(slider, Vector2 { 12.0f, 0.0f });
    slider->HandleDrag(press);
    EXPECT_FLOAT_EQ(slider->GetValue(), 0.6f) << "the press point stays under the pointer";

    // The handle now spans 5 to 15, so -25 is bare track: (-25 + 50) / 100 is 0.25.
    press->m_ScreenPosition = ScreenPointOf(slider, Vector2 { -25.0f, 0.0f });
    slider->HandlePointerDown(press);
    EXPECT_FLOAT_EQ(slider->GetValue(), 0.25f);
    EXPECT_EQ(ReportedValues().back(), slider->GetValue());
}

TEST_F(SliderTest, AFilledFillImageKeepsFullAnchorsAndTakesTheFraction)
{
    Slider* slider = MakeSlider();
    VorelEngine::GameObject* fill = MakeElement("Fill", slider->get_gameObject(), 0.0f, 0.0f);
    Add<VorelEngine::CanvasRenderer>(fill);
    UiImage* image = Add<UiImage>(fill);
    // In this mode the image itself shows the fraction, so the anchors must stay full or the fill
    // would be cut twice.
    image->SetImageMode(DrawFilled);
    slider->SetFill(static_cast<RectTransform*>(fill->get_transform()));
    slider->SetValue(0.3f);
    EXPECT_FLOAT_EQ(image->GetFillFraction(), 0.3f);
    EXPECT_EQ(slider->GetFill()->get_anchorMax().x, 1.0f);

    image->SetImageMode(DrawStretched);
    slider->SetValue(0.6f);
    EXPECT_FLOAT_EQ(slider->GetFill()->get_anchorMax().x, 0.6f) << "a plain fill is cut by its anchors";
}
}
