/*
 * Moves a content rectangle inside a viewport by drag, wheel, scrollbar or script. Input handlers
 * and position setters write the content's position; LateUpdate then applies spring or momentum,
 * compares the result with the remembered state and, on a difference, updates the bars and raises
 * the position event. The calculations rest on two boxes in viewport space, m_ViewBox and
 * m_ContentBox, which have to be recomputed after a move or resize. In a layout rebuild the
 * BeforeLayout stage caches the bar data that the Arrange methods use to size viewport and bars,
 * and the AfterLayout stage marks the layout ready.
 */
#include "managed/ui-package/widgets/ScrollRect.h"

#include <cmath>

#include "Platform/ManagedRuntime/Calls/OrvaneDelegate.h"
#include "Platform/ManagedRuntime/ClassLibrary/Enum.h"
#include "managed/engine-api/core/RectTransform.h"
#include "managed/engine-api/math/Mathf.h"
#include "managed/engine-api/math/Matrix4x4.h"
#include "managed/engine-api/services/Time.h"
#include "managed/engine-api/services/application/Application.h"
#include "managed/engine-api/ui/Canvas.h"
#include "managed/engine-api/ui/RectTransformUtility.h"
#include "managed/engine-api/ui/UISystemProfilerApi.h"
#include "managed/ui-package/UiModule.h"
#include "managed/ui-package/UiStoredFields.h"
#include "managed/ui-package/events/event-data/UiPointerEventData.h"
#include "managed/ui-package/events/receivers/IUiBeginDragReceiver.h"
#include "managed/ui-package/events/receivers/IUiDragReceiver.h"
#include "managed/ui-package/events/receivers/IUiEndDragReceiver.h"
#include "managed/ui-package/events/receivers/IUiPotentialDragReceiver.h"
#include "managed/ui-package/events/receivers/IUiScrollReceiver.h"
#include "managed/ui-package/layout/IUiLayoutDriver.h"
#include "managed/ui-package/layout/IUiLayoutSource.h"
#include "managed/ui-package/layout/UiLayoutRebuilder.h"
#include "managed/ui-package/rendering/IUiRebuildTarget.h"
#include "managed/ui-package/rendering/UiRebuildRegistry.h"
#include "managed/ui-package/widgets/Scrollbar.h"

namespace VorelEngine::UI
{
namespace
{
// Driven-property bits: the viewport's anchors, size delta and anchored position, then the x and
// y halves of a bar's anchors, size delta and anchored position.
constexpr int32_t kDrivenViewport = 0x3F06;
constexpr int32_t kDrivenBarX = 0x1502;
constexpr int32_t kDrivenBarY = 0x2A04;
// In units per second. Decay only multiplies the speed, so it would creep towards zero without
// getting there; below this floor FreeMotionStep sets it to exactly zero, and LateUpdate can stop
// moving the content.
constexpr float kSpeedFloor = 1.0f;

bool IsPresent(Object* object) { return Object::op_Inequality(object, nullptr); }

RectTransform* RectOf(Component* component) { return IsPresent(component) ? OrvaneAs<RectTransform>(component->get_transform()) : nullptr; }

// Keeps the address unchanged, so the pointer queued in OnEnable is the very one that OnDisable
// cancels.
IUiRebuildTarget* AsRebuildTarget(ScrollRect* scroll) { return reinterpret_cast<IUiRebuildTarget*>(scroll); }

// Changes one axis and keeps the other. The size delta is read into a local copy, so it has to be
// written back to take effect.
void SetSizeDeltaOn(RectTransform* rect, int32_t axis, float value)
{
    Vector2 sizeDelta = rect->get_sizeDelta();
    sizeDelta.set_Item(axis, value);
    rect->set_sizeDelta(sizeDelta);
}
}

void ScrollRect::ctor()
{
    m_AllowHorizontal = true;
    m_AllowVertical = true;
    m_Bounding = BoundSpring;
    m_SpringTime = 0.1f;
    m_KeepMomentum = true;
    // The share of the speed left after one second of coasting: 1000 units a second become 135.
    m_MomentumDecay = 0.135f;
    m_WheelScale = 1.0f;
    m_PositionChanged = OrvaneNew<UiScrollPositionEvent>();
    m_PositionChanged->ctor();
    // One slot for each corner of the content rectangle. ContentBoxInView refills the array on
    // each call instead of allocating a new one.
    m_CornerScratch = OrvaneNewArrayOf<Vector3>(4);
    UiBehaviourBase::ctor();
}

void ScrollRect::SetHorizontalBar(Scrollbar* value) { MoveBarListener(m_HorizontalBar, value, "OnHorizontalBarMoved"); }
void ScrollRect::SetVerticalBar(Scrollbar* value) { MoveBarListener(m_VerticalBar, value, "OnVerticalBarMoved"); }

// The old bar has to lose its listener before the field is overwritten, as the field is the last
// reference to it here. Setting the same bar again removes and re-adds the listener, so it is not
// doubled. The new bar may change the layout, hence the refresh of the cached bar data.
void ScrollRect::MoveBarListener(Scrollbar*& field, Scrollbar* value, const char* listenerName)
{
    RemoveBarListener(field, listenerName);
    field = value;
    AddBarListener(value, listenerName);
    MarkLayoutAndCacheDirty();
}

// Removal matches by target and method, so a new delegate over the same method finds the old one.
Events::EventListener<float>* ScrollRect::BarListener(const char* listenerName)
{
    // The method is looked up by name in the class description at the end, so a renamed handler
    // has to be changed there and at each caller that passes the name.
    return OrvaneNewDelegate<Events::EventListener<float>>(this, OrvaneFindMethod(OrvaneClassOf<ScrollRect>(), listenerName, 1));
}

void ScrollRect::AddBarListener(Scrollbar* bar, const char* listenerName)
{
    if (IsPresent(bar))
        bar->GetValueChanged()->AddListener(BarListener(listenerName));
}

void ScrollRect::RemoveBarListener(Scrollbar* bar, const char* listenerName)
{
    if (IsPresent(bar))
        bar->GetValueChanged()->RemoveListener(BarListener(listenerName));
}

// Uses the assigned viewport, or this object's own rectangle when none is assigned. The answer is
// cached, so a change of m_ViewportRect has no effect here until m_ResolvedViewport is null again.
RectTransform* ScrollRect::ResolvedViewport()
{
    if (Object::op_Equality(m_ResolvedViewport, nullptr))
    {
        m_ResolvedViewport = m_ViewportRect;
        if (Object::op_Equality(m_ResolvedViewport, nullptr))
            m_ResolvedViewport = OrvaneAs<RectTransform>(get_transform());
    }
    return m_ResolvedViewport;
}

RectTransform* ScrollRect::OwnRect()
{
    if (Object::op_Equality(m_OwnRect, nullptr))
        m_OwnRect = GetComponent<RectTransform>();
    return m_OwnRect;
}

void ScrollRect::MarkLayoutDirty()
{
    if (IsLive())
        UiLayoutRebuilder::MarkForRebuild(OwnRect());
}

// Unlike MarkLayoutDirty this also queues the scroll rect itself, so that RunStage gets its
// BeforeLayout call and refreshes the cached bar sizes and flags.
void ScrollRect::MarkLayoutAndCacheDirty()
{
    if (!IsLive())
        return;
    UiRebuildRegistry::QueueLayoutRebuild(AsRebuildTarget(this));
    UiLayoutRebuilder::MarkForRebuild(OwnRect());
}

// Content is part of being live here, which lets the drag and wheel handlers use m_ScrolledContent
// without a further test once IsLive has passed.
bool ScrollRect::IsLive() { return BaseIsLive() && HasContent(); }
bool ScrollRect::HasContent() { return IsPresent(m_ScrolledContent); }

void ScrollRect::SetScrollPosition(Vector2 value)
{
    ApplyScrollPosition(value.x, 0);
    ApplyScrollPosition(value.y, 1);
}

// The share of the hidden length that lies before the view's lower edge. With a view from -50 to
// 50 and content 300 long, a content minimum of -50 gives 0, -150 gives (-50 + 150) / (300 - 100)
// = 0.5, and -250 gives 1.
float ScrollRect::ScrollPositionOnAxis(int32_t axis)
{
    RecomputeBounds();
    const float contentSize = m_ContentBox.get_size().get_Item(axis);
    const float viewSize = m_ViewBox.get_size().get_Item(axis);
    const float contentMin = m_ContentBox.get_min().get_Item(axis);
    const float viewMin = m_ViewBox.get_min().get_Item(axis);
    // Content that fits has no hidden length to divide by, so the answer is one of the two ends,
    // chosen by whether the content starts below the view's minimum.
    if (contentSize <= viewSize)
        return viewMin > contentMin ? 1.0f : 0.0f;
    return (viewMin - contentMin) / (contentSize - viewSize);
}

// Without content there is nothing to place.
void ScrollRect::BaseApplyScrollPosition(float value, int32_t axis)
{
    if (!HasContent())
        return;
    EnsureLayoutReady();
    RecomputeBounds();
    // The inverse of ScrollPositionOnAxis. For a view from -50 to 50, content 300 long and a value
    // of 0.5, hidden is 200 and the content's minimum has to be at -50 - 100 = -150. If it is at
    // -250 now, the local position grows by 100. The value is not clamped, so one outside 0 to 1
    // places the content past an edge.
    const float hidden = m_ContentBox.get_size().get_Item(axis) - m_ViewBox.get_size().get_Item(axis);
    const float targetContentMin = m_ViewBox.get_min().get_Item(axis) - value * hidden;
    Vector3 local = m_ScrolledContent->get_localPosition();
    const float current = local.get_Item(axis);
    const float wanted = current + targetContentMin - m_ContentBox.get_min().get_Item(axis);
    // A shift of up to 0.01 counts as already in place, and then the speed is kept as well.
    if (std::fabs(current - wanted) <= 0.01f)
        return;
    local.set_Item(axis, wanted);
    m_ScrolledContent->set_localPosition(local);
    // Momentum left on this axis would carry the content away from the position just set.
    m_Speed.set_Item(axis, 0.0f);
    RecomputeBounds();
}

// The common end of drag, wheel and free motion. An axis that may not scroll gets its current
// value back, so callers can pass both axes without checking. An unchanged position returns before
// the write and the recomputation. The content must be present.
void ScrollRect::BasePlaceContent(Vector2 position)
{
    const Vector2 current = m_ScrolledContent->get_anchoredPosition();
    if (!m_AllowHorizontal)
        position.x = current.x;
    if (!m_AllowVertical)
        position.y = current.y;
    if (position == current)
        return;
    m_ScrolledContent->set_anchoredPosition(position);
    RecomputeBounds();
}

// The correction to add to the content's position after it has moved by delta from where
// m_ContentBox was measured; zero on an axis that stays within bounds.
Vector2 ScrollRect::OverflowOffset(Vector2 delta)
{
    return OverflowOffsetOf(m_ViewBox, m_ContentBox, m_AllowHorizontal, m_AllowVertical, m_Bounding, delta);
}

// Tests each allowed axis for a gap between a view edge and the moved content. With a view from 0
// to 100, content from 0 to 300 and a delta of 20, the low edge lands on 20 and the offset is -20.
// The content box should be at least as large as the view: content from 0 to 50 would be sent 50
// to the right, and from there 50 to the left again. RecomputeBounds sees to that by stretching
// the box.
Vector2 ScrollRect::OverflowOffsetOf(Bounds view, Bounds content, bool horizontal, bool vertical, UiScrollBounding bounding, Vector2 delta)
{
    Vector2 offset = Vector2::get_zero();
    // Unbounded scrolling reports no overflow, so neither the spring nor the hard limit has
    // anything to correct.
    if (bounding == BoundNone)
        return offset;
    const Vector3 viewMin = view.get_min();
    const Vector3 viewMax = view.get_max();
    const Vector3 contentMin = content.get_min();
    const Vector3 contentMax = content.get_max();
    if (horizontal)
    {
        const float low = contentMin.x + delta.x;
        const float high = contentMax.x + delta.x;
        if (viewMin.x < low)
            offset.x = viewMin.x - low;
        else if (viewMax.x > high)
            offset.x = viewMax.x - high;
    }
    if (vertical)
    {
        const float high = contentMax.y + delta.y;
        const float low = contentMin.y + delta.y;
        if (viewMax.y > high)
            offset.y = viewMax.y - high;
        else if (viewMin.y < low)
            offset.y = viewMin.y - low;
    }
    return offset;
}

// Damps an overshoot so that the pull gets harder with distance and the result stays below the
// view size. An overshoot of 100 in a view of 100 gives (1 - 1 / 1.55) * 100, about 35.5; the sign
// is kept. The view size is a divisor and must be above zero.
float ScrollRect::RubberBandOffset(float overshoot, float viewSize)
{
    return (1.0f - 1.0f / (std::fabs(overshoot) * 0.55f / viewSize + 1.0f)) * viewSize * Mathf::Sign(overshoot);
}

// Enlarges a content box that is smaller than the view to the view's size, holding the pivot point
// in place. With a view of 100, a content size of 60, a centre of 20 and a pivot of 1, the excess
// is 40 and the centre moves to 20 - 40 * 0.5 = 0: the box goes from -10..50 to -50..50 and its
// upper edge stays at 50.
void ScrollRect::StretchContentBox(Bounds view, Vector2 pivot, Vector3* size, Vector3* centre)
{
    const Vector3 viewSize = view.get_size();
    for (int32_t axis = 0; axis < 2; ++axis)
    {
        const float excess = viewSize.get_Item(axis) - size->get_Item(axis);
        if (excess <= 0.0f)
            continue;
        centre->set_Item(axis, centre->get_Item(axis) - excess * (pivot.get_Item(axis) - 0.5f));
        size->set_Item(axis, viewSize.get_Item(axis));
    }
}

// Measures both boxes and then stretches the content box, as scrolling needs it. The Arrange
// methods call RecomputeBoxes alone; the stretch would not change their scroll tests, since it
// ends at the view's size and not beyond.
void ScrollRect::RecomputeBounds()
{
    RecomputeBoxes();
    if (!HasContent())
        return;
    Vector3 size = m_ContentBox.get_size();
    Vector3 centre = m_ContentBox.get_center();
    StretchContentBox(m_ViewBox, m_ScrolledContent->get_pivot(), &size, &centre);
    m_ContentBox.set_size(size);
    m_ContentBox.set_center(centre);
}

void ScrollRect::RecomputeBoxes()
{
    m_ViewBox = ViewBoxInView();
    m_ContentBox = ContentBoxInView();
}

Bounds ScrollRect::ViewBoxInView()
{
    const Rect rect = ResolvedViewport()->get_rect();
    Bounds box {};
    box.ctor(ToVector3(rect.get_center()), ToVector3(rect.get_size()));
    return box;
}

// Takes the content's world corners into the viewport's local space, so a scaled or rotated
// content gets the upright box around its corners. Without content the box is empty at the origin.
Bounds ScrollRect::ContentBoxInView()
{
    Bounds box {};
    if (!HasContent())
        return box;
    m_ScrolledContent->GetWorldCorners(m_CornerScratch);
    const Matrix4x4 toView = ResolvedViewport()->get_worldToLocalMatrix();
    // Starting from the largest and the lowest float lets the first corner replace both limits.
    Vector3 min { 3.4028235e38f, 3.4028235e38f, 3.4028235e38f };
    Vector3 max { -3.4028235e38f, -3.4028235e38f, -3.4028235e38f };
    for (int32_t i = 0; i < 4; ++i)
    {
        const Vector3 corner = toView.MultiplyPoint3x4(m_CornerScratch->Elements()[i]);
        min = Vector3::Min(corner, min);
        max = Vector3::Max(corner, max);
    }
    // The box starts as a single point at the minimum and is then grown to take in the maximum.
    box.ctor(min, Vector3::get_zero());
    box.Encapsulate(max);
    return box;
}

// Takes the snapshot that LateUpdate compares against. It copies the boxes as last computed, so
// they must be up to date when this is called.
void ScrollRect::RememberFrameState()
{
    m_LastContentPos = HasContent() ? m_ScrolledContent->get_anchoredPosition() : Vector2::get_zero();
    m_LastViewBox = m_ViewBox;
    m_LastContentBox = m_ContentBox;
}

// Until the AfterLayout stage has run since the last enable, the rectangles may not have their
// final sizes, so a canvas update is forced. It is skipped while a layout pass is running, which
// would otherwise be entered a second time.
void ScrollRect::EnsureLayoutReady()
{
    if (!m_LayoutReady && !UiRebuildRegistry::IsLayoutPassRunning())
        Canvas::ForceUpdateCanvases();
}

bool ScrollRect::HorizontalScrollNeeded()
{
    // Outside play mode the answer is yes whatever the sizes. In play, the margin of 0.01 keeps
    // rounding from calling up a bar: content of 100.005 in a view of 100 does not need one.
    return !Application::get_isPlaying() || m_ContentBox.get_size().x > m_ViewBox.get_size().x + 0.01f;
}

bool ScrollRect::VerticalScrollNeeded()
{
    return !Application::get_isPlaying() || m_ContentBox.get_size().y > m_ViewBox.get_size().y + 0.01f;
}

// A bar's handle shrinks while the content is pulled past an edge.
void ScrollRect::SyncScrollbars(Vector2 offset)
{
    const Vector3 viewSize = m_ViewBox.get_size();
    const Vector3 contentSize = m_ContentBox.get_size();
    if (IsPresent(m_HorizontalBar))
    {
        // The handle covers the visible share of the content: a view of 100 over content of 400
        // gives 0.25, and an overshoot of 60 shrinks that to 40 / 400 = 0.1. An overshoot larger
        // than the view would go negative, which the clamp turns into 0; empty content gets a full
        // handle.
        m_HorizontalBar->SetHandleFraction(contentSize.x > 0.0f ? Mathf::Clamp01((viewSize.x - std::fabs(offset.x)) / contentSize.x) : 1.0f);
        m_HorizontalBar->ApplyValue(HorizontalScrollPosition(), true);
    }
    if (IsPresent(m_VerticalBar))
    {
        m_VerticalBar->SetHandleFraction(contentSize.y > 0.0f ? Mathf::Clamp01((viewSize.y - std::fabs(offset.y)) / contentSize.y) : 1.0f);
        m_VerticalBar->ApplyValue(VerticalScrollPosition(), true);
    }
}

void ScrollRect::RefreshCachedLayoutData()
{
    m_HorizontalBarRect = RectOf(m_HorizontalBar);
    m_VerticalBarRect = RectOf(m_VerticalBar);
    Transform* own = get_transform();
    const auto isChild = [own](RectTransform* rect) { return !IsPresent(rect) || Object::op_Equality(rect->get_parent(), own); };
    // Viewport and bars are arranged by anchors against one shared parent, so each that is present
    // must be a direct child of this object. When the viewport falls back to this object's own
    // rectangle, its parent is a different transform; the test fails and the scroll rect does not
    // resize itself.
    const bool allChildren = Object::op_Equality(ResolvedViewport()->get_parent(), own) && isChild(m_HorizontalBarRect) && isChild(m_VerticalBarRect);
    m_HorizontalBarExpands = allChildren && IsPresent(m_HorizontalBarRect) && m_HorizontalBarShow == ShowWhenScrollableAndResizeView;
    m_VerticalBarExpands = allChildren && IsPresent(m_VerticalBarRect) && m_VerticalBarShow == ShowWhenScrollableAndResizeView;
    // The bar sizes are read once per BeforeLayout stage and serve all arranging that follows; an
    // absent bar counts as 0.
    m_HorizontalBarHeight = IsPresent(m_HorizontalBarRect) ? m_HorizontalBarRect->get_rect().get_height() : 0.0f;
    m_VerticalBarWidth = IsPresent(m_VerticalBarRect) ? m_VerticalBarRect->get_rect().get_width() : 0.0f;
}

void ScrollRect::SyncScrollbarVisibility()
{
    ShowOrHideBar(VerticalScrollNeeded(), m_AllowVertical, m_VerticalBarShow, m_VerticalBar);
    ShowOrHideBar(HorizontalScrollNeeded(), m_AllowHorizontal, m_HorizontalBarShow, m_HorizontalBar);
}

void ScrollRect::ShowOrHideBar(bool needed, bool allowed, UiScrollbarShow rule, Scrollbar* bar)
{
    if (!IsPresent(bar))
        return;
    // With ShowAlways the bar follows whether the axis may scroll at all, even if the content
    // fits. The other rules go by need and do not look at the allowed flag.
    const bool wanted = rule == ShowAlways ? allowed : needed;
    GameObject* object = bar->get_gameObject();
    // This runs in each LateUpdate with content present, so the object is touched just when its
    // state has to change.
    if (object->get_activeSelf() != wanted)
        object->SetActive(wanted);
}

// A scroll rect without content has nothing to lay out below its viewport.
void ScrollRect::RebuildContentNow()
{
    if (HasContent())
        UiLayoutRebuilder::ForceRebuildNow(m_ScrolledContent);
}

// Finds the viewport's size by trial: start at full size, measure, give up width for the vertical
// bar, measure again, then give up height for the horizontal bar. Clearing the tracker first
// releases what an earlier pass drove. ArrangeVertical adds its bars to the same tracker without
// clearing it, so it has to come second.
void ScrollRect::ArrangeHorizontal()
{
    m_DrivenTracker.Clear();
    RectTransform* view = ResolvedViewport();
    if (m_HorizontalBarExpands || m_VerticalBarExpands)
    {
        m_DrivenTracker.Add(this, view, kDrivenViewport);
        // Anchors at the parent's corners with a zero size delta make the viewport fill this
        // object, the starting point for the tests below.
        view->set_anchorMin(Vector2::get_zero());
        view->set_anchorMax(Vector2::get_one());
        view->set_sizeDelta(Vector2::get_zero());
        view->set_anchoredPosition(Vector2::get_zero());
        // The content's size may depend on the viewport's, so it is laid out again before the
        // boxes are measured.
        RebuildContentNow();
        RecomputeBoxes();
    }
    if (m_VerticalBarExpands && VerticalScrollNeeded())
    {
        // With stretched anchors the size delta is relative to the parent: a bar 20 wide with a
        // gap of 4 gives -24, a view 24 narrower than this object.
        SetSizeDeltaOn(view, 0, -(m_VerticalBarWidth + m_VerticalBarGap));
        // A narrower view can make the content taller, for instance by wrapping text, so the
        // horizontal test below needs fresh boxes.
        RebuildContentNow();
        RecomputeBoxes();
    }
    if (m_HorizontalBarExpands && HorizontalScrollNeeded())
    {
        SetSizeDeltaOn(view, 1, -(m_HorizontalBarHeight + m_HorizontalBarGap));
        RecomputeBoxes();
    }
    // The vertical bar may become needed only once the view lost height to the horizontal one.
    const Vector2 sizeDelta = view->get_sizeDelta();
    // An x of exactly 0 says the vertical bar has not been given room yet, and a negative y that
    // the horizontal bar has taken some. Content 90 high fits a view of 100, but not the 76 left
    // after a bar of 20 and a gap of 4. ArrangeVertical recomputes the boxes after this change.
    if (m_VerticalBarExpands && VerticalScrollNeeded() && sizeDelta.x == 0.0f && sizeDelta.y < 0.0f)
        SetSizeDeltaOn(view, 0, -(m_VerticalBarWidth + m_VerticalBarGap));
}

void ScrollRect::ArrangeVertical()
{
    LayoutScrollbars();
    RecomputeBoxes();
}

void ScrollRect::LayoutScrollbars()
{
    // Each bar is sized here when the other one expands, since it is the other bar that needs the
    // shared corner. The horizontal bar spans the full width, less the vertical bar's width and
    // gap while that bar is needed. Just the x halves are written; the y values are read back and
    // keep what the user set.
    if (m_VerticalBarExpands && IsPresent(m_HorizontalBarRect))
    {
        m_DrivenTracker.Add(this, m_HorizontalBarRect, kDrivenBarX);
        m_HorizontalBarRect->set_anchorMin(Vector2 { 0.0f, m_HorizontalBarRect->get_anchorMin().y });
        m_HorizontalBarRect->set_anchorMax(Vector2 { 1.0f, m_HorizontalBarRect->get_anchorMax().y });
        m_HorizontalBarRect->set_anchoredPosition(Vector2 { 0.0f, m_HorizontalBarRect->get_anchoredPosition().y });
        SetSizeDeltaOn(m_HorizontalBarRect, 0, VerticalScrollNeeded() ? -(m_VerticalBarWidth + m_VerticalBarGap) : 0.0f);
    }
    // The same for the vertical bar, with height in place of width.
    if (m_HorizontalBarExpands && IsPresent(m_VerticalBarRect))
    {
        m_DrivenTracker.Add(this, m_VerticalBarRect, kDrivenBarY);
        m_VerticalBarRect->set_anchorMin(Vector2 { m_VerticalBarRect->get_anchorMin().x, 0.0f });
        m_VerticalBarRect->set_anchorMax(Vector2 { m_VerticalBarRect->get_anchorMax().x, 1.0f });
        m_VerticalBarRect->set_anchoredPosition(Vector2 { m_VerticalBarRect->get_anchoredPosition().x, 0.0f });
        SetSizeDeltaOn(m_VerticalBarRect, 1, HorizontalScrollNeeded() ? -(m_HorizontalBarHeight + m_HorizontalBarGap) : 0.0f);
    }
}

void ScrollRect::RunStage(UiRebuildStage stage)
{
    // The flags and sizes cached here are what the Arrange methods read, so they have to be fresh
    // before layout starts.
    if (stage == BeforeLayout)
    {
        RefreshCachedLayoutData();
        return;
    }
    if (stage != AfterLayout)
        return;
    // After layout the bars are synced without overshoot and the new state is remembered, so
    // LateUpdate does not report it again. From here on EnsureLayoutReady no longer forces a
    // canvas update.
    RecomputeBounds();
    SyncScrollbars(Vector2::get_zero());
    RememberFrameState();
    m_LayoutReady = true;
}

void ScrollRect::HandlePotentialDrag(UiPointerEventData* eventData)
{
    // Stops coasting content at the potential drag already, before HandleBeginDrag is called.
    if (eventData->m_Button == LeftButton)
        m_Speed = Vector2::get_zero();
}

void ScrollRect::HandleBeginDrag(UiPointerEventData* eventData)
{
    if (eventData->m_Button != LeftButton || !IsLive())
        return;
    RecomputeBounds();
    m_DragStartCursor = Vector2::get_zero();
    RectTransformUtility::ScreenPointToLocalPointInRectangle(ResolvedViewport(), eventData->m_ScreenPosition, eventData->GetPressCamera(), &m_DragStartCursor);
    // HandleDrag works from this position and the cursor's start point instead of adding up steps,
    // so limits applied on the way leave no lasting error.
    m_DragStartContentPos = m_ScrolledContent->get_anchoredPosition();
    m_DragActive = true;
}

void ScrollRect::HandleEndDrag(UiPointerEventData* eventData)
{
    // Has no IsLive test, so a drag also ends when the content has gone meanwhile. The speed
    // measured during the drag is kept and becomes the momentum.
    if (eventData->m_Button == LeftButton)
        m_DragActive = false;
}

void ScrollRect::HandleDrag(UiPointerEventData* eventData)
{
    if (eventData->m_Button != LeftButton || !IsLive())
        return;
    Vector2 local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(ResolvedViewport(), eventData->m_ScreenPosition, eventData->GetPressCamera(), &local))
        return;
    RecomputeBounds();
    Vector2 position = m_DragStartContentPos + (local - m_DragStartCursor);
    // The content box describes where the content is now, so the delta is taken from its current
    // position and not from the start of the drag.
    const Vector2 offset = OverflowOffset(position - m_ScrolledContent->get_anchoredPosition());
    position = position + offset;
    if (m_Bounding == BoundSpring)
    {
        const Vector3 viewSize = m_ViewBox.get_size();
        for (int32_t axis = 0; axis < 2; ++axis)
        {
            // The position is already back at the edge, and subtracting the damped offset lets it
            // out again by less. Pulled 100 too far in a view of 100, the offset is -100 and the
            // content ends about 35.5 past the edge. Under BoundHard this step is skipped and it
            // stays at the edge.
            if (offset.get_Item(axis) != 0.0f)
                position.set_Item(axis, position.get_Item(axis) - RubberBandOffset(offset.get_Item(axis), viewSize.get_Item(axis)));
        }
    }
    PlaceContent(position);
}

// A sideways wheel also scrolls a view that moves on one axis only.
void ScrollRect::HandleScroll(UiPointerEventData* eventData)
{
    if (eventData->m_Button != LeftButton || !IsLive())
        return;
    EnsureLayoutReady();
    RecomputeBounds();
    Vector2 delta = eventData->m_ScrollAmount;
    // A positive vertical wheel amount moves the content down, towards its start.
    delta.y = -delta.y;
    if (m_AllowVertical && !m_AllowHorizontal)
    {
        // The larger movement wins. On a vertical-only view a wheel amount of (3, -1) becomes (3,
        // 1) after the sign change, and then (0, 3).
        if (std::fabs(delta.x) > std::fabs(delta.y))
            delta.y = delta.x;
        delta.x = 0.0f;
    }
    else if (m_AllowHorizontal && !m_AllowVertical)
    {
        if (std::fabs(delta.y) > std::fabs(delta.x))
            delta.x = delta.y;
        delta.y = 0.0f;
    }
    const Vector2 current = m_ScrolledContent->get_anchoredPosition();
    Vector2 position = current + delta * m_WheelScale;
    // Just the hard limit is applied at once. With BoundSpring the wheel may push the content past
    // the edge, and LateUpdate pulls it back.
    if (m_Bounding == BoundHard)
        position = position + OverflowOffset(position - current);
    PlaceContent(position);
    RecomputeBounds();
}

// One frame of free motion per axis: the spring pulls an overflowing axis back, otherwise the
// momentum decays; a speed below one unit a second stops.
Vector2 ScrollRect::FreeMotionStep(Vector2 anchored, Vector2 offset, float deltaTime)
{
    Vector2 position = anchored;
    for (int32_t axis = 0; axis < 2; ++axis)
    {
        float speed = m_Speed.get_Item(axis);
        if (m_Bounding == BoundSpring && offset.get_Item(axis) != 0.0f)
        {
            const float start = anchored.get_Item(axis);
            // The target is the nearest position without overflow. The speed goes in and comes
            // back changed, so coasting content runs into the spring without a jump in speed.
            position.set_Item(axis, Mathf::SmoothDamp(start, start + offset.get_Item(axis), &speed, m_SpringTime, INFINITY, deltaTime));
            if (std::fabs(speed) < kSpeedFloor)
                speed = 0.0f;
        }
        else if (m_KeepMomentum)
        {
            // Raising the decay to the frame time makes it independent of the frame rate: two
            // steps of half a second multiply by about 0.367 each, which is the 0.135 of one full
            // second.
            speed *= Mathf::Pow(m_MomentumDecay, deltaTime);
            if (std::fabs(speed) < kSpeedFloor)
                speed = 0.0f;
            position.set_Item(axis, position.get_Item(axis) + speed * deltaTime);
        }
        else
        {
            // With neither spring nor momentum the position stays as it was, and leftover speed is
            // dropped.
            speed = 0.0f;
        }
        m_Speed.set_Item(axis, speed);
    }
    return position;
}

// A frame of no time moves nothing and keeps the speed, which a division by it would spoil.
void ScrollRect::LateUpdate()
{
    if (!HasContent())
        return;
    EnsureLayoutReady();
    RecomputeBounds();
    const float deltaTime = Time::get_unscaledDeltaTime();
    Vector2 offset = OverflowOffset(Vector2::get_zero());
    const Vector2 anchored = m_ScrolledContent->get_anchoredPosition();
    // While a drag is active the pointer alone places the content. Otherwise there is work when
    // the content overflows or still has speed.
    if (!m_DragActive && (offset != Vector2::get_zero() || m_Speed != Vector2::get_zero()))
    {
        Vector2 position = anchored;
        if (deltaTime > 0.0f)
            position = FreeMotionStep(anchored, offset, deltaTime);
        if (m_Bounding == BoundHard)
        {
            // Checked after the step, so momentum cannot carry the content over a hard limit even
            // for one frame.
            offset = OverflowOffset(position - anchored);
            position = position + offset;
        }
        PlaceContent(position);
    }
    if (m_DragActive && m_KeepMomentum && deltaTime > 0.0f)
    {
        // Measured against the position remembered last, so this has to come before
        // RememberFrameState below.
        const Vector2 measured = (m_ScrolledContent->get_anchoredPosition() - m_LastContentPos) / deltaTime;
        // Blends towards the measured speed so that a single jerky frame does not decide the
        // throw. At 0.02 s the weight is 0.2: from a standstill, a measured 500 gives 100 after
        // the first frame.
        m_Speed = ToVector2(Vector3::Lerp(ToVector3(m_Speed), ToVector3(measured), deltaTime * 10.0f));
    }
    if (m_ViewBox != m_LastViewBox || m_ContentBox != m_LastContentBox || m_ScrolledContent->get_anchoredPosition() != m_LastContentPos)
    {
        SyncScrollbars(offset);
        UISystemProfilerApi::AddMarker(OrvaneNewString("ScrollRect.value"), this);
        // The bars are synced before the listeners run. The state is remembered after them, so a
        // move that a listener makes through this object does not raise the event again in the
        // next frame.
        m_PositionChanged->Invoke(ScrollPosition());
        RememberFrameState();
    }
    SyncScrollbarVisibility();
}

void ScrollRect::OnEnable()
{
    UiBehaviourBase::BaseOnEnable();
    AddBarListener(m_HorizontalBar, "OnHorizontalBarMoved");
    AddBarListener(m_VerticalBar, "OnVerticalBarMoved");
    UiRebuildRegistry::QueueLayoutRebuild(AsRebuildTarget(this));
    MarkLayoutDirty();
}

void ScrollRect::OnDisable()
{
    UiRebuildRegistry::CancelRebuild(AsRebuildTarget(this));
    RemoveBarListener(m_HorizontalBar, "OnHorizontalBarMoved");
    RemoveBarListener(m_VerticalBar, "OnVerticalBarMoved");
    // The next use after enabling has to wait for a new layout, as sizes may have changed in
    // between.
    m_LayoutReady = false;
    m_DrivenTracker.Clear();
    m_Speed = Vector2::get_zero();
    // Asks the rebuilder directly, because MarkLayoutDirty would skip the request if the object no
    // longer counts as live.
    UiLayoutRebuilder::MarkForRebuild(OwnRect());
    UiBehaviourBase::BaseOnDisable();
}
}

using VorelEngine::UI::ScrollRect;
using VorelEngine::UI::UiBehaviourBase;
using VorelEngine::UI::UiScrollPositionEvent;

ORVANE_CLASS(VorelEngine::UI::UiScrollBounding, "VorelEngine.UI", "UiScrollBounding", kUiModule, System::Enum) {}
ORVANE_CLASS(VorelEngine::UI::UiScrollbarShow, "VorelEngine.UI", "UiScrollbarShow", kUiModule, System::Enum) {}

ORVANE_CLASS(UiScrollPositionEvent, "VorelEngine.UI", "UiScrollPositionEvent", kUiModule, VorelEngine::Events::VorelEvent<VorelEngine::Vector2>)
{
    ORVANE_CLASS_FLAGS(kOrvaneClassSerializable);
}

ORVANE_CLASS(ScrollRect, "VorelEngine.UI", "ScrollRect", kUiModule, UiBehaviourBase)
{
    ORVANE_INTERFACE(VorelEngine::UI::IUiPotentialDragReceiver);
    ORVANE_INTERFACE(VorelEngine::UI::IUiBeginDragReceiver);
    ORVANE_INTERFACE(VorelEngine::UI::IUiDragReceiver);
    ORVANE_INTERFACE(VorelEngine::UI::IUiEndDragReceiver);
    ORVANE_INTERFACE(VorelEngine::UI::IUiScrollReceiver);
    ORVANE_INTERFACE(VorelEngine::UI::IUiRebuildTarget);
    ORVANE_INTERFACE(VorelEngine::UI::IUiLayoutSource);
    ORVANE_INTERFACE(VorelEngine::UI::IUiLayoutDriver);
    ORVANE_FIELD(m_ScrolledContent, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_AllowHorizontal, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_AllowVertical, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_Bounding, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_SpringTime, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_KeepMomentum, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_MomentumDecay, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_WheelScale, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_ViewportRect, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_HorizontalBar, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_VerticalBar, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_HorizontalBarShow, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_VerticalBarShow, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_HorizontalBarGap, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_VerticalBarGap, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_PositionChanged, kOrvaneFieldPrivate);
    DescribeUiStoredFields(builder, OrvaneClassOf<ScrollRect>(), "ScrollRect");
    // From here on the fields are working state marked as not serialized; they are computed again
    // at run time, while the ones above hold the settings.
    ORVANE_FIELD(m_DragStartCursor, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    ORVANE_FIELD(m_DragStartContentPos, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    ORVANE_FIELD(m_ResolvedViewport, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    ORVANE_FIELD(m_ContentBox, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    ORVANE_FIELD(m_ViewBox, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    ORVANE_FIELD(m_Speed, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    ORVANE_FIELD(m_DragActive, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    ORVANE_FIELD(m_LastContentPos, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    ORVANE_FIELD(m_LastContentBox, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    ORVANE_FIELD(m_LastViewBox, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    ORVANE_FIELD(m_LayoutReady, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    ORVANE_FIELD(m_HorizontalBarExpands, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    ORVANE_FIELD(m_VerticalBarExpands, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    ORVANE_FIELD(m_HorizontalBarHeight, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    ORVANE_FIELD(m_VerticalBarWidth, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    ORVANE_FIELD(m_OwnRect, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    ORVANE_FIELD(m_HorizontalBarRect, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    ORVANE_FIELD(m_VerticalBarRect, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    ORVANE_FIELD(m_DrivenTracker, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    ORVANE_FIELD(m_CornerScratch, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    ORVANE_METHOD(".ctor", &ScrollRect::ctor, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("ScrolledContent", &ScrollRect::ScrolledContent, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("SetScrolledContent", &ScrollRect::SetScrolledContent, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("AllowHorizontal", &ScrollRect::AllowHorizontal, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("SetAllowHorizontal", &ScrollRect::SetAllowHorizontal, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("AllowVertical", &ScrollRect::AllowVertical, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("SetAllowVertical", &ScrollRect::SetAllowVertical, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Bounding", &ScrollRect::Bounding, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("SetBounding", &ScrollRect::SetBounding, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("SpringTime", &ScrollRect::SpringTime, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("SetSpringTime", &ScrollRect::SetSpringTime, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("KeepMomentum", &ScrollRect::KeepMomentum, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("SetKeepMomentum", &ScrollRect::SetKeepMomentum, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("MomentumDecay", &ScrollRect::MomentumDecay, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("SetMomentumDecay", &ScrollRect::SetMomentumDecay, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("WheelScale", &ScrollRect::WheelScale, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("SetWheelScale", &ScrollRect::SetWheelScale, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("PositionChangedEvent", &ScrollRect::PositionChangedEvent, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("SetPositionChangedEvent", &ScrollRect::SetPositionChangedEvent, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Speed", &ScrollRect::Speed, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("SetSpeed", &ScrollRect::SetSpeed, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("ViewportRect", &ScrollRect::ViewportRect, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("SetViewportRect", &ScrollRect::SetViewportRect, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("HorizontalBarShow", &ScrollRect::HorizontalBarShow, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("SetHorizontalBarShow", &ScrollRect::SetHorizontalBarShow, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("VerticalBarShow", &ScrollRect::VerticalBarShow, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("SetVerticalBarShow", &ScrollRect::SetVerticalBarShow, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("HorizontalBarGap", &ScrollRect::HorizontalBarGap, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("SetHorizontalBarGap", &ScrollRect::SetHorizontalBarGap, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("VerticalBarGap", &ScrollRect::VerticalBarGap, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("SetVerticalBarGap", &ScrollRect::SetVerticalBarGap, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("HorizontalBar", &ScrollRect::HorizontalBar, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("SetHorizontalBar", &ScrollRect::SetHorizontalBar, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("VerticalBar", &ScrollRect::VerticalBar, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("SetVerticalBar", &ScrollRect::SetVerticalBar, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("ResolvedViewport", &ScrollRect::ResolvedViewport, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("HaltMotion", &ScrollRect::HaltMotion, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("ScrollPosition", &ScrollRect::ScrollPosition, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("SetScrollPosition", &ScrollRect::SetScrollPosition, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("HorizontalScrollPosition", &ScrollRect::HorizontalScrollPosition, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("SetHorizontalScrollPosition", &ScrollRect::SetHorizontalScrollPosition, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("VerticalScrollPosition", &ScrollRect::VerticalScrollPosition, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("SetVerticalScrollPosition", &ScrollRect::SetVerticalScrollPosition, kOrvaneInstance, kOrvaneNotVirtual);
    // BarListener finds these two handlers by the names given here.
    ORVANE_METHOD("OnHorizontalBarMoved", &ScrollRect::OnHorizontalBarMoved, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("OnVerticalBarMoved", &ScrollRect::OnVerticalBarMoved, kOrvaneInstance, kOrvaneNotVirtual);
    // Registered under the name without "Base" and with a slot of its own, so a derived class can
    // replace the step that SetScrollPosition goes through. PlaceContent is set up the same way.
    ORVANE_METHOD("ApplyScrollPosition", &ScrollRect::BaseApplyScrollPosition, kOrvaneInstance, ScrollRect::kSlotApplyScrollPosition);
    ORVANE_METHOD("PlaceContent", &ScrollRect::BasePlaceContent, kOrvaneInstance, ScrollRect::kSlotPlaceContent);
    ORVANE_METHOD("RubberBandOffset", &ScrollRect::RubberBandOffset, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("HorizontalScrollNeeded", &ScrollRect::HorizontalScrollNeeded, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("VerticalScrollNeeded", &ScrollRect::VerticalScrollNeeded, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("RunStage", &ScrollRect::RunStage, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_RebuildTransform", &ScrollRect::get_RebuildTransform, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("OnLayoutRebuilt", &ScrollRect::OnLayoutRebuilt, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("OnGraphicRebuilt", &ScrollRect::OnGraphicRebuilt, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("MeasureHorizontal", &ScrollRect::MeasureHorizontal, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("MeasureVertical", &ScrollRect::MeasureVertical, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_LeastWidth", &ScrollRect::get_LeastWidth, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_IdealWidth", &ScrollRect::get_IdealWidth, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_StretchWidth", &ScrollRect::get_StretchWidth, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_LeastHeight", &ScrollRect::get_LeastHeight, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_IdealHeight", &ScrollRect::get_IdealHeight, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_StretchHeight", &ScrollRect::get_StretchHeight, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_SourcePriority", &ScrollRect::get_SourcePriority, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("ArrangeHorizontal", &ScrollRect::ArrangeHorizontal, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("ArrangeVertical", &ScrollRect::ArrangeVertical, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("HandlePotentialDrag", &ScrollRect::HandlePotentialDrag, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("HandleBeginDrag", &ScrollRect::HandleBeginDrag, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("HandleEndDrag", &ScrollRect::HandleEndDrag, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("HandleDrag", &ScrollRect::HandleDrag, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("HandleScroll", &ScrollRect::HandleScroll, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("IsLive", &ScrollRect::IsLive, kOrvaneInstance, UiBehaviourBase::kSlotIsLive);
    ORVANE_METHOD("OnEnable", &ScrollRect::OnEnable, kOrvaneInstance, UiBehaviourBase::kSlotOnEnable);
    ORVANE_METHOD("OnDisable", &ScrollRect::OnDisable, kOrvaneInstance, UiBehaviourBase::kSlotOnDisable);
    ORVANE_METHOD("OnRectTransformDimensionsChange", &ScrollRect::OnRectTransformDimensionsChange, kOrvaneInstance,
        UiBehaviourBase::kSlotOnRectTransformDimensionsChange);
    ORVANE_METHOD("LateUpdate", &ScrollRect::LateUpdate, kOrvaneInstance, kOrvaneNotVirtual);
}
