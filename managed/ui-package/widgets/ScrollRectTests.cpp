/*
 * Exercises a scroll rect by calling its pointer handlers and LateUpdate directly, with time moved
 * by hand. MakeScroll builds the scene and must come first in a test, since the other helpers use
 * the objects it stores. Drags and wheel turns act on the content at once, while momentum, spring
 * back and position reports need a Step. Results are read from the content's anchored position,
 * the speed and the list of reported positions. With content 400 high in a view of 200, a vertical
 * position p puts the content at y = 100 - 200p, so 0 gives 100, 0.5 gives 0 and 1 gives -100.
 */
#include "managed/ui-package/widgets/ScrollRect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Platform/iOS/System/Uptime.h"
#include "Runtime/Input/TimeManager.h"
#include "managed/engine-api/core/RectTransform.h"
#include "managed/ui-package/events/event-data/UiPointerEventData.h"
#include "managed/ui-package/rendering/UiRebuildRegistry.h"
#include "managed/ui-package/widgets/Scrollbar.h"
#include "managed/ui-package/widgets/WidgetTestScene.h"

namespace
{
using VorelEngine::RectTransform;
using VorelEngine::Vector2;
using namespace VorelEngine::UI;
using namespace WidgetTests;

// File-wide because the listener is a plain function with no fixture to write to; MakeScroll
// empties it so that reports from an earlier scroll rect are not counted.
std::vector<Vector2> s_Positions;
void RecordPosition(OrvaneObject*, Vector2 value) { s_Positions.push_back(value); }

// The cast is unchecked, so the object must carry a RectTransform rather than a plain Transform.
RectTransform* RectOf(VorelEngine::GameObject* object) { return static_cast<RectTransform*>(object->get_transform()); }

// A 200 x 200 scroll rect with a viewport of its own size as its child and, inside it, a content
// rectangle centred on the viewport. Frames are stepped on the held clock with the length the
// test gives, so the scroll rect reads exactly that unscaled frame time.
class ScrollRectTest : public WidgetTestScene
{
protected:
    // Each call builds a new canvas and points the fixture's fields at the new objects, so a loop
    // over cases starts every case with fresh drag, speed and layout state.
    ScrollRect* MakeScroll(float contentWidth, float contentHeight, Vector2 contentPivot = Vector2 { 0.5f, 0.5f })
    {
        s_Positions.clear();
        VorelEngine::GameObject* canvas = MakeCanvas("Canvas")->get_gameObject();
        m_ScrollObject = MakeElement("Scroll", canvas, 200.0f, 200.0f);
        m_Viewport = RectOf(MakeElement("Viewport", m_ScrollObject, 200.0f, 200.0f));
        m_Content = RectOf(MakeElement("Content", m_Viewport->get_gameObject(), contentWidth, contentHeight));
        // The anchored position stays 0, so the pivot point sits on the view's centre and another
        // pivot shifts the content: 100 high with pivot y 1 spans -100..0.
        m_Content->set_pivot(contentPivot);
        ScrollRect* scroll = Add<ScrollRect>(m_ScrollObject);
        // Must happen before anything resolves the viewport: the first result is kept, and with
        // none set that would be the scroll rect's own rectangle.
        scroll->SetViewportRect(m_Viewport);
        scroll->SetScrolledContent(m_Content);
        scroll->PositionChangedEvent()->AddListener(OrvaneNewDelegate<VorelEngine::Events::EventListener<Vector2>>(scroll, &RecordPosition));
        // Runs the pending layout, so tests start with computed boxes and a resolved viewport.
        RunPass();
        return scroll;
    }
    // The bar becomes a sibling of the viewport and has no link to the scroll rect until a test
    // passes it to SetVerticalBar or SetHorizontalBar.
    Scrollbar* MakeBar(const char* name, float width, float height)
    {
        return Add<Scrollbar>(MakeElement(name, m_ScrollObject, width, height));
    }
    // The order matters: the time manager takes the frame length from the uptime, and LateUpdate
    // then reads that length. Only the given scroll rect is stepped.
    static void Step(ScrollRect* scroll, double seconds)
    {
        AdvanceHeldUptime(seconds);
        GetTimeManager()->Update();
        scroll->LateUpdate();
    }
    // A left-button pointer over a point of the viewport, given from its centre.
    UiPointerEventData* PointerAt(Vector2 local)
    {
        UiPointerEventData* pointer = NewPointerEvent();
        pointer->m_ScreenPosition = ScreenPointOf(m_Viewport, local);
        return pointer;
    }
    // Starts at the view's centre, so the distance is also the shift asked of the content. The
    // drag is left active; a test that wants the release must call HandleEndDrag itself.
    void DragBy(ScrollRect* scroll, Vector2 distance)
    {
        scroll->HandleBeginDrag(PointerAt(Vector2 { 0.0f, 0.0f }));
        scroll->HandleDrag(PointerAt(distance));
    }

    VorelEngine::GameObject* m_ScrollObject = nullptr;
    RectTransform* m_Viewport = nullptr;
    RectTransform* m_Content = nullptr;
};

// Content 400 high spans -200..200 in a view of -100..100: the top edge is reached at y = 100.
TEST_F(ScrollRectTest, DraggingPastTheEdgeDependsOnTheBounding)
{
    // The drag asks for y = 150, which is 50 past the edge at 100. The spring shows 24.176 of
    // those 50, the hard stop none and the unbounded case all of them.
    const struct
    {
        UiScrollBounding bounding;
        float shownY;
    } cases[] = { { BoundSpring, 100.0f + 24.176f }, { BoundHard, 100.0f }, { BoundNone, 150.0f } };
    for (const auto& c : cases)
    {
        ScrollRect* scroll = MakeScroll(200.0f, 400.0f);
        scroll->SetBounding(c.bounding);
        DragBy(scroll, Vector2 { 0.0f, 150.0f });
        EXPECT_NEAR(m_Content->get_anchoredPosition().y, c.shownY, 0.01f) << c.bounding;
        EXPECT_EQ(m_Content->get_anchoredPosition().x, 0.0f) << "no room to move sideways";
    }
    // The sign of the overshoot is kept, so both edges resist alike.
    EXPECT_NEAR(ScrollRect::RubberBandOffset(-50.0f, 200.0f), -24.176f, 0.001f);
}

TEST_F(ScrollRectTest, ReleasedPastTheEdgeTheContentSpringsBackAndComesToRest)
{
    ScrollRect* scroll = MakeScroll(200.0f, 400.0f);
    // With momentum off, the movement after release can come only from the spring.
    scroll->SetKeepMomentum(false);
    DragBy(scroll, Vector2 { 0.0f, 150.0f });
    scroll->HandleEndDrag(PointerAt(Vector2 { 0.0f, 150.0f }));
    Step(scroll, 1.0 / 60.0);
    const float afterOneFrame = m_Content->get_anchoredPosition().y;
    EXPECT_LT(afterOneFrame, 124.17f);
    EXPECT_GT(afterOneFrame, 100.0f);
    // The last fraction of a unit creeps in: there the speed is below 1 and starts from 0 each frame.
    for (int frame = 0; frame < 120; ++frame)
        Step(scroll, 1.0 / 60.0);
    EXPECT_NEAR(m_Content->get_anchoredPosition().y, 100.0f, 0.01f);
    EXPECT_EQ(scroll->Speed().y, 0.0f);
    EXPECT_NEAR(scroll->VerticalScrollPosition(), 0.0f, 0.0001f) << "the bottom of the content shows";
}

TEST_F(ScrollRectTest, MomentumDecaysByTheFactorPerSecondAndStopsBelowOneUnit)
{
    ScrollRect* scroll = MakeScroll(200.0f, 400.0f);
    // The first step already carries the content to 135, past the edge at 100, where the spring
    // would otherwise take over.
    scroll->SetBounding(BoundNone);
    scroll->SetSpeed(Vector2 { 0.0f, 1000.0f });
    Step(scroll, 1.0);
    EXPECT_NEAR(scroll->Speed().y, 135.0f, 0.01f);
    // The speed decays before it is applied: 1000 falls to 135, and one second at 135 moves 135
    // units rather than 1000.
    EXPECT_NEAR(m_Content->get_anchoredPosition().y, 135.0f, 0.01f);
    for (int second = 0; second < 4; ++second)
        Step(scroll, 1.0);
    EXPECT_EQ(scroll->Speed().y, 0.0f) << "135, 18.2, 2.46, then below 1";
    const float rest = m_Content->get_anchoredPosition().y;
    Step(scroll, 1.0);
    EXPECT_EQ(m_Content->get_anchoredPosition().y, rest);
}

// A frame of no time must neither move the content nor turn the speed into NaN, also mid-drag,
// where the speed is measured by dividing by the frame time.
TEST_F(ScrollRectTest, AFrameOfNoTimeLeavesTheSpeedAsItWas)
{
    ScrollRect* scroll = MakeScroll(200.0f, 400.0f);
    scroll->SetSpeed(Vector2 { 0.0f, 500.0f });
    Step(scroll, 0.0);
    EXPECT_EQ(scroll->Speed().y, 500.0f);
    EXPECT_EQ(m_Content->get_anchoredPosition().y, 0.0f);

    DragBy(scroll, Vector2 { 0.0f, 150.0f });
    // The content has moved since the last frame, so measuring a speed here would divide that
    // distance by zero.
    Step(scroll, 0.0);
    EXPECT_EQ(scroll->Speed().y, 500.0f);
    Step(scroll, 0.1);
    EXPECT_FALSE(std::isnan(scroll->Speed().y));
}

TEST_F(ScrollRectTest, ASidewaysWheelScrollsAVerticalOnlyView)
{
    ScrollRect* scroll = MakeScroll(200.0f, 400.0f);
    scroll->SetAllowHorizontal(false);
    UiPointerEventData* wheel = PointerAt(Vector2 { 0.0f, 0.0f });
    // With horizontal scrolling off, the sideways amount is used for the vertical axis and keeps
    // its sign: 3 moves the content to y = 3.
    wheel->m_ScrollAmount = Vector2 { 3.0f, 0.0f };
    scroll->HandleScroll(wheel);
    EXPECT_EQ(m_Content->get_anchoredPosition().x, 0.0f);
    EXPECT_EQ(m_Content->get_anchoredPosition().y, 3.0f);

    scroll->SetBounding(BoundHard);
    // A vertical amount is negated, so -500 asks for y = 503 and the hard stop holds it at 100.
    wheel->m_ScrollAmount = Vector2 { 0.0f, -500.0f };
    scroll->HandleScroll(wheel);
    EXPECT_EQ(m_Content->get_anchoredPosition().y, 100.0f) << "stopped at the edge";
}

// A content smaller than the view is stretched away from its pivot, so it reads 0 or 1.
TEST_F(ScrollRectTest, ContentSmallerThanTheViewReadsAnEdge)
{
    // Growing from 100 to 200 leaves the pivot's edge in place. Pivot 1 turns -100..0 into
    // -200..0, below the view's -100..100, and reads 1; pivot 0 gives 0..200 and reads 0; pivot
    // 0.5 matches the view exactly and also reads 0.
    const struct
    {
        float pivotY, position;
    } cases[] = { { 1.0f, 1.0f }, { 0.0f, 0.0f }, { 0.5f, 0.0f } };
    for (const auto& c : cases)
    {
        ScrollRect* scroll = MakeScroll(100.0f, 100.0f, Vector2 { 0.5f, c.pivotY });
        EXPECT_EQ(scroll->VerticalScrollPosition(), c.position) << c.pivotY;
    }
}

TEST_F(ScrollRectTest, SettingThePositionMovesTheContentButTheCurrentOneChangesNothing)
{
    ScrollRect* scroll = MakeScroll(200.0f, 400.0f);
    EXPECT_FLOAT_EQ(scroll->VerticalScrollPosition(), 0.5f);
    scroll->SetSpeed(Vector2 { 0.0f, 40.0f });
    // Writing back the value just read is what a bar's echo does; it must not cancel running
    // momentum, whereas a real move, as below, sets the speed to 0.
    scroll->SetVerticalScrollPosition(scroll->VerticalScrollPosition());
    EXPECT_EQ(m_Content->get_anchoredPosition().y, 0.0f);
    EXPECT_EQ(scroll->Speed().y, 40.0f);

    scroll->SetVerticalScrollPosition(1.0f);
    EXPECT_FLOAT_EQ(m_Content->get_anchoredPosition().y, -100.0f);
    EXPECT_EQ(scroll->Speed().y, 0.0f);
}

TEST_F(ScrollRectTest, DraggingReportsThePositionInEachFrameItChanged)
{
    ScrollRect* scroll = MakeScroll(200.0f, 400.0f);
    // Lets the first frame after setup make any report of its own, which is then dropped so that
    // the count covers the drag alone.
    Step(scroll, 1.0 / 60.0);
    s_Positions.clear();
    scroll->HandleBeginDrag(PointerAt(Vector2 { 0.0f, 0.0f }));
    for (int frame = 1; frame <= 3; ++frame)
    {
        // Pointer distances count from the drag's start, not from the previous frame, so the
        // content ends at y = -30 and reads 0.5 + 30 / 200 = 0.65.
        scroll->HandleDrag(PointerAt(Vector2 { 0.0f, -10.0f * static_cast<float>(frame) }));
        Step(scroll, 1.0 / 60.0);
    }
    Step(scroll, 1.0 / 60.0);
    ASSERT_EQ(s_Positions.size(), 3u) << "none for the frame without a move";
    EXPECT_FLOAT_EQ(s_Positions[2].y, 0.65f);
    EXPECT_LT(scroll->Speed().y, 0.0f) << "the measured drag speed, for the momentum after release";
}

// The bar drives the content while the scroll rect is enabled, and only then.
TEST_F(ScrollRectTest, AScrollbarDrivesTheContentWhileEnabled)
{
    ScrollRect* scroll = MakeScroll(200.0f, 400.0f);
    Scrollbar* bar = MakeBar("VerticalBar", 20.0f, 200.0f);
    scroll->SetVerticalBar(bar);
    bar->SetValue(1.0f);
    EXPECT_FLOAT_EQ(m_Content->get_anchoredPosition().y, -100.0f);
    scroll->set_enabled(false);
    // Disabling has removed the bar's listener, so the content stays at -100 instead of moving to
    // 0.
    bar->SetValue(0.5f);
    EXPECT_FLOAT_EQ(m_Content->get_anchoredPosition().y, -100.0f);
    scroll->set_enabled(true);
    bar->SetValue(0.0f);
    EXPECT_FLOAT_EQ(m_Content->get_anchoredPosition().y, 100.0f);
}

TEST_F(ScrollRectTest, ResizingBarsGiveTheViewTheRoomOfTheBarsNotNeeded)
{
    // The vertical bar takes 20 plus a gap of 5, leaving a view 175 wide. Content 150 wide still
    // fits, so the horizontal bar stays unneeded; content wider than 175 would break that premise.
    ScrollRect* scroll = MakeScroll(150.0f, 400.0f);
    Scrollbar* horizontal = MakeBar("HorizontalBar", 200.0f, 20.0f);
    Scrollbar* vertical = MakeBar("VerticalBar", 20.0f, 200.0f);
    scroll->SetHorizontalBar(horizontal);
    scroll->SetVerticalBar(vertical);
    scroll->SetHorizontalBarShow(ShowWhenScrollableAndResizeView);
    scroll->SetVerticalBarShow(ShowWhenScrollableAndResizeView);
    scroll->SetVerticalBarGap(5.0f);
    RunPass();
    // The size is relative to the anchors, which span the parent: -25 means 25 narrower than the
    // scroll rect, and 0 means its full height.
    EXPECT_EQ(m_Viewport->get_sizeDelta().x, -25.0f);
    EXPECT_EQ(m_Viewport->get_sizeDelta().y, 0.0f);
    Step(scroll, 1.0 / 60.0);
    EXPECT_FALSE(horizontal->get_gameObject()->get_activeSelf());
    EXPECT_TRUE(vertical->get_gameObject()->get_activeSelf());
}

// The viewport is resolved once; a later one only marks the layout.
TEST_F(ScrollRectTest, TheResolvedViewportIsKeptWhenAnotherIsSet)
{
    ScrollRect* scroll = MakeScroll(200.0f, 400.0f);
    RectTransform* other = RectOf(MakeElement("Other", m_ScrollObject, 50.0f, 50.0f));
    scroll->SetViewportRect(other);
    EXPECT_TRUE(UiRebuildRegistry::Shared()->m_LayoutQueue->Contains(static_cast<OrvaneObject*>(scroll)));
    // The layout pass in MakeScroll already resolved the first viewport, so the stored field and
    // the one in use now differ.
    EXPECT_EQ(scroll->ResolvedViewport(), m_Viewport);
    EXPECT_EQ(scroll->ViewportRect(), other);
}

TEST_F(ScrollRectTest, WithoutContentNothingMovesOrIsReported)
{
    ScrollRect* scroll = MakeScroll(200.0f, 400.0f);
    scroll->SetScrolledContent(nullptr);
    EXPECT_FALSE(scroll->IsLive());
    scroll->SetVerticalScrollPosition(1.0f);
    DragBy(scroll, Vector2 { 0.0f, 50.0f });
    Step(scroll, 1.0 / 60.0);
    // m_Content still points at the detached rectangle, which shows that neither the setter nor
    // the drag reached it.
    EXPECT_EQ(m_Content->get_anchoredPosition().y, 0.0f);
    EXPECT_TRUE(s_Positions.empty());
}
}
