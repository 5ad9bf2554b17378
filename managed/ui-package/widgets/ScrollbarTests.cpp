/*
 * Checks the bar's rounding, event, drag, press-repeat and move rules on a small scene. The cases
 * build their bar with MakeBar, drive it through its setters or through hand-made pointer and axis
 * events, and then read its value, its anchors or the list of reported values. Frames lets the
 * press coroutine run on between checks.
 */
#include "managed/ui-package/widgets/Scrollbar.h"

#include <gtest/gtest.h>

#include <vector>

#include "managed/engine-api/core/RectTransform.h"
#include "managed/ui-package/events/event-data/UiAxisEventData.h"
#include "managed/ui-package/events/event-data/UiPointerEventData.h"
#include "managed/ui-package/widgets/WidgetTestScene.h"

namespace
{
using VorelEngine::Vector2;
using namespace VorelEngine::UI;
using namespace WidgetTests;


// A 100 x 20 bar on an overlay canvas, its handle directly inside it; points are given from the
// bar's centre.
class ScrollbarTest : public WidgetTestScene
{
protected:
    // The handle is created with zero size, so its rectangle comes from the driven anchors alone:
    // 20 px wide at the default fraction. It is parented to the bar before SetHandle, which takes
    // the track from that parent.
    Scrollbar* MakeBar()
    {
        VorelEngine::GameObject* canvas = MakeCanvas("Canvas")->get_gameObject();
        VorelEngine::GameObject* object = MakeElement("Bar", canvas, 100.0f, 20.0f);
        Scrollbar* bar = Add<Scrollbar>(object);
        VorelEngine::GameObject* handle = MakeElement("Handle", object, 0.0f, 0.0f);
        bar->SetHandle(static_cast<VorelEngine::RectTransform*>(handle->get_transform()));
        ListenToValues(bar->GetValueChanged(), bar);
        return bar;
    }
};

TEST_F(ScrollbarTest, StepsReadTheRawValueRoundedHalvesToEven)
{
    Scrollbar* bar = MakeBar();
    bar->SetStepCount(3);
    // Doubled for the two gaps: 0.6 rounds to 1, 0.5 to the even 0, 1.5 to the even 2; the raw 1.5
    // is clamped to 1 first.
    const struct
    {
        float raw, stepped;
    } cases[] = { { 0.3f, 0.5f }, { 0.25f, 0.0f }, { 0.75f, 1.0f }, { 1.5f, 1.0f } };
    for (const auto& c : cases)
    {
        bar->ApplyValue(c.raw, false);
        EXPECT_EQ(bar->SteppedValue(), c.stepped) << c.raw;
    }
    EXPECT_EQ(bar->KeyStep(), 0.5f);
}

TEST_F(ScrollbarTest, AChangeInsideTheSameStepRaisesNothing)
{
    Scrollbar* bar = MakeBar();
    bar->SetStepCount(3);
    bar->SetValue(0.5f);
    // Drops the 0.5 reported by the setup call.
    ReportedValues().clear();
    bar->SetValue(0.55f);
    EXPECT_EQ(bar->m_RawValue, 0.55f);
    EXPECT_TRUE(ReportedValues().empty());
    // Reported although the stepped value was 0.5 before, because the comparison uses the old raw
    // 0.55.
    bar->SetValue(0.5f);
    EXPECT_EQ(ReportedValues(), (std::vector<float> { 0.5f }));
}

TEST_F(ScrollbarTest, AFullSizeHandleFillsTheTrackAndCannotBeDragged)
{
    Scrollbar* bar = MakeBar();
    bar->SetHandleFraction(1.5f);
    EXPECT_EQ(bar->GetHandleFraction(), 1.0f);
    EXPECT_EQ(bar->GetHandle()->get_anchorMin().x, 0.0f);
    EXPECT_EQ(bar->GetHandle()->get_anchorMax().x, 1.0f);
    // The full handle leaves a run of 100 * (1 - 1) = 0 px, so the drag returns before changing
    // anything.
    UiPointerEventData* drag = NewPointerEvent();
    drag->m_ScreenPosition = ScreenPointOf(bar, Vector2 { 30.0f, 0.0f });
    bar->HandleDrag(drag);
    EXPECT_EQ(bar->SteppedValue(), 0.0f);
    EXPECT_TRUE(ReportedValues().empty());
}

TEST_F(ScrollbarTest, ALeftwardBarPutsZeroAtTheRightAndDragsFromThere)
{
    Scrollbar* bar = MakeBar();
    bar->SetBarDirection(DirLeftward);
    EXPECT_FLOAT_EQ(bar->GetHandle()->get_anchorMin().x, 0.8f);
    EXPECT_EQ(bar->GetHandle()->get_anchorMax().x, 1.0f);
    UiPointerEventData* drag = NewPointerEvent();
    drag->m_ScreenPosition = ScreenPointOf(bar, Vector2 { -30.0f, 0.0f });
    bar->HandleDrag(drag);
    EXPECT_FLOAT_EQ(bar->SteppedValue(), 0.875f) << "the handle's centre 20 px from the left: 10 px into an 80 px run";
}

TEST_F(ScrollbarTest, AHeldPressOnTheTrackStepsByTheHandleFractionEachFrame)
{
    Scrollbar* bar = MakeBar();
    bar->SetValue(1.0f);
    UiPointerEventData* press = NewPointerEvent();
    // Lies in the leftmost 20 px, which the handle covers once the value is 0, so the repeat comes
    // to rest there.
    press->m_ScreenPosition = ScreenPointOf(bar, Vector2 { -40.0f, 0.0f });
    bar->HandlePointerDown(press);
    EXPECT_FLOAT_EQ(bar->SteppedValue(), 0.8f) << "the first step comes with the press";
    Frames(1);
    EXPECT_FLOAT_EQ(bar->SteppedValue(), 0.6f);
    Frames(5);
    EXPECT_NEAR(bar->SteppedValue(), 0.0f, 1e-6f) << "until the handle reaches the press";
    bar->HandlePointerUp(press);
    // Moves the handle away from the press again; a repeat still running would lower the value
    // within the two frames.
    bar->SetValue(1.0f);
    Frames(2);
    EXPECT_EQ(bar->SteppedValue(), 1.0f) << "released: no more steps";
}

TEST_F(ScrollbarTest, MovesAlongTheBarStepTheValueWithAutomaticNavigation)
{
    Scrollbar* bar = MakeBar();
    // Placed above the bar, so that there is something to find across its axis.
    MakeWidget<Selectable>("Neighbour", bar->get_transform()->get_parent()->get_gameObject(), Vector2 { 0.0f, 40.0f });
    UiAxisEventData* move = NewAxisEvent();
    move->SetDirection(MoveRight);
    bar->HandleMove(move);
    EXPECT_FLOAT_EQ(bar->SteppedValue(), 0.1f);
    EXPECT_EQ(bar->NeighbourRight(), nullptr);
    EXPECT_NE(bar->NeighbourUp(), nullptr) << "across the bar the selectable's own navigation";
}
}
