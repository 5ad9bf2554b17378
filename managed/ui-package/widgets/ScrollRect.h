#pragma once
// Moves a content rectangle inside a viewport by dragging or by the scroll wheel, with momentum
// after release, an elastic or hard stop at the content's edges, and optional scrollbars that
// follow the position, drive it, and hide themselves (giving their room back to the viewport)
// when there is nothing to scroll. Every change of the normalised position is reported once a
// frame from LateUpdate. All boxes live in the viewport's local space.
#include "managed/engine-api/core/DrivenPropertiesTracker.h"
#include "managed/engine-api/events/VorelEvent.h"
#include "managed/engine-api/math/Bounds.h"
#include "managed/engine-api/math/Vector2.h"
#include "managed/ui-package/core/UiBehaviourBase.h"

namespace VorelEngine
{
struct RectTransform;
}

namespace VorelEngine::UI
{
enum UiRebuildStage : int32_t;
struct Scrollbar;
struct UiPointerEventData;

// What happens at the content's edges.
enum UiScrollBounding : int32_t
{
    BoundNone = 0,      // the content may move anywhere
    BoundSpring = 1,    // pulled past an edge with growing resistance, then springs back
    BoundHard = 2,      // stops at the edges
};

// When a scrollbar's game object is active.
enum UiScrollbarShow : int32_t
{
    ShowAlways = 0,                         // whenever its axis is allowed
    ShowWhenScrollable = 1,                 // while the content is larger than the view on its axis
    ShowWhenScrollableAndResizeView = 2,    // as 1, and the viewport takes the bar's room while hidden
};

// Raised with the normalised scroll position.
struct UiScrollPositionEvent : Events::VorelEvent<Vector2>
{
};

struct ScrollRect : UiBehaviourBase
{
    enum : int32_t
    {
        kSlotApplyScrollPosition = UiBehaviourBase::kVirtualSlotCount,
        kSlotPlaceContent,
        kVirtualSlotCount
    };

    RectTransform* m_ScrolledContent;           // stored; the content that moves
    bool m_AllowHorizontal;                     // stored
    bool m_AllowVertical;                       // stored
    UiScrollBounding m_Bounding;                // stored
    float m_SpringTime;                         // stored; smoothing seconds of the spring back
    bool m_KeepMomentum;                        // stored
    float m_MomentumDecay;                      // stored; speed fraction left after one second
    float m_WheelScale;                         // stored; content units per unit of scroll input
    RectTransform* m_ViewportRect;              // stored; null: the own rectangle
    Scrollbar* m_HorizontalBar;                 // stored
    Scrollbar* m_VerticalBar;                   // stored
    UiScrollbarShow m_HorizontalBarShow;        // stored
    UiScrollbarShow m_VerticalBarShow;          // stored
    float m_HorizontalBarGap;                   // stored; between the resized viewport and the bar
    float m_VerticalBarGap;                     // stored
    UiScrollPositionEvent* m_PositionChanged;   // stored; never null after construction

    Vector2 m_DragStartCursor;          // pointer in the viewport's space at drag start
    Vector2 m_DragStartContentPos;      // content anchored position at drag start
    RectTransform* m_ResolvedViewport;  // kept once resolved
    Bounds m_ContentBox;                // stretched to at least the view's size
    Bounds m_ViewBox;
    Vector2 m_Speed;                    // units per second
    bool m_DragActive;                  // a primary-button drag is in progress
    Vector2 m_LastContentPos;           // at the last reported change
    Bounds m_LastContentBox;
    Bounds m_LastViewBox;
    bool m_LayoutReady;                 // the after-layout stage ran since the last enable
    bool m_HorizontalBarExpands;        // the viewport may be resized for the horizontal bar
    bool m_VerticalBarExpands;
    float m_HorizontalBarHeight;
    float m_VerticalBarWidth;
    RectTransform* m_OwnRect;           // looked up again while it equals null
    RectTransform* m_HorizontalBarRect;
    RectTransform* m_VerticalBarRect;
    DrivenPropertiesTracker m_DrivenTracker;
    OrvaneArrayOf<Vector3>* m_CornerScratch;    // four corners, made once

    void ctor();

    // Plain stores.
    RectTransform* ScrolledContent() { return m_ScrolledContent; }
    void SetScrolledContent(RectTransform* value) { m_ScrolledContent = value; }
    bool AllowHorizontal() { return m_AllowHorizontal; }
    void SetAllowHorizontal(bool value) { m_AllowHorizontal = value; }
    bool AllowVertical() { return m_AllowVertical; }
    void SetAllowVertical(bool value) { m_AllowVertical = value; }
    UiScrollBounding Bounding() { return m_Bounding; }
    void SetBounding(UiScrollBounding value) { m_Bounding = value; }
    float SpringTime() { return m_SpringTime; }
    void SetSpringTime(float value) { m_SpringTime = value; }
    bool KeepMomentum() { return m_KeepMomentum; }
    void SetKeepMomentum(bool value) { m_KeepMomentum = value; }
    float MomentumDecay() { return m_MomentumDecay; }
    void SetMomentumDecay(float value) { m_MomentumDecay = value; }
    float WheelScale() { return m_WheelScale; }
    void SetWheelScale(float value) { m_WheelScale = value; }
    UiScrollPositionEvent* PositionChangedEvent() { return m_PositionChanged; }
    void SetPositionChangedEvent(UiScrollPositionEvent* value) { m_PositionChanged = value; }
    Vector2 Speed() { return m_Speed; }
    void SetSpeed(Vector2 value) { m_Speed = value; }

    // Stores that mark the layout (and the cached bar data) stale.
    RectTransform* ViewportRect() { return m_ViewportRect; }
    void SetViewportRect(RectTransform* value) { m_ViewportRect = value; MarkLayoutAndCacheDirty(); }
    UiScrollbarShow HorizontalBarShow() { return m_HorizontalBarShow; }
    void SetHorizontalBarShow(UiScrollbarShow value) { m_HorizontalBarShow = value; MarkLayoutAndCacheDirty(); }
    UiScrollbarShow VerticalBarShow() { return m_VerticalBarShow; }
    void SetVerticalBarShow(UiScrollbarShow value) { m_VerticalBarShow = value; MarkLayoutAndCacheDirty(); }
    float HorizontalBarGap() { return m_HorizontalBarGap; }
    void SetHorizontalBarGap(float value) { m_HorizontalBarGap = value; MarkLayoutDirty(); }
    float VerticalBarGap() { return m_VerticalBarGap; }
    void SetVerticalBarGap(float value) { m_VerticalBarGap = value; MarkLayoutDirty(); }
    // Moves this component's listener from the old bar to the new one.
    Scrollbar* HorizontalBar() { return m_HorizontalBar; }
    void SetHorizontalBar(Scrollbar* value);
    Scrollbar* VerticalBar() { return m_VerticalBar; }
    void SetVerticalBar(Scrollbar* value);

    // The viewport rectangle, or the own one; resolved once and then kept.
    RectTransform* ResolvedViewport();
    RectTransform* OwnRect();
    void MarkLayoutDirty();
    void MarkLayoutAndCacheDirty();
    bool IsLive();
    bool HasContent();
    void HaltMotion() { m_Speed = Vector2::get_zero(); }

    // Normalised position: 0 at the left or bottom edge of the scrollable range, 1 at the other.
    Vector2 ScrollPosition() { return Vector2 { HorizontalScrollPosition(), VerticalScrollPosition() }; }
    void SetScrollPosition(Vector2 value);
    float HorizontalScrollPosition() { return ScrollPositionOnAxis(0); }
    void SetHorizontalScrollPosition(float value) { ApplyScrollPosition(value, 0); }
    float VerticalScrollPosition() { return ScrollPositionOnAxis(1); }
    void SetVerticalScrollPosition(float value) { ApplyScrollPosition(value, 1); }
    float ScrollPositionOnAxis(int32_t axis);
    void OnHorizontalBarMoved(float value) { ApplyScrollPosition(value, 0); }
    void OnVerticalBarMoved(float value) { ApplyScrollPosition(value, 1); }

    void ApplyScrollPosition(float value, int32_t axis) { OrvaneCallVirtual<void>(this, kSlotApplyScrollPosition, value, axis); }
    void PlaceContent(Vector2 position) { OrvaneCallVirtual<void>(this, kSlotPlaceContent, position); }
    // A change below 0.01 local units is ignored, which absorbs a bar's echo.
    void BaseApplyScrollPosition(float value, int32_t axis);
    // A disallowed axis keeps its component; bounds are recomputed after a move.
    void BasePlaceContent(Vector2 position);

    // The shift that brings the content, moved by delta, back to the view's edges.
    Vector2 OverflowOffset(Vector2 delta);
    static Vector2 OverflowOffsetOf(Bounds view, Bounds content, bool horizontal, bool vertical, UiScrollBounding bounding, Vector2 delta);
    // The part of an overshoot that stays visible: nearly linear when small, never the view size.
    static float RubberBandOffset(float overshoot, float viewSize);
    // A content box smaller than the view on an axis grows to the view's size, away from its pivot.
    static void StretchContentBox(Bounds view, Vector2 pivot, Vector3* size, Vector3* centre);
    void RecomputeBounds();
    // The view and content boxes without stretching the content.
    void RecomputeBoxes();
    Bounds ViewBoxInView();
    Bounds ContentBoxInView();
    void RememberFrameState();
    // Runs the pending rebuild pass now unless one is running or layout already ran.
    void EnsureLayoutReady();
    bool HorizontalScrollNeeded();
    bool VerticalScrollNeeded();
    void SyncScrollbars(Vector2 offset);

    // Scrollbar visibility and layout.
    void RefreshCachedLayoutData();
    void SyncScrollbarVisibility();
    static void ShowOrHideBar(bool needed, bool allowed, UiScrollbarShow rule, Scrollbar* bar);
    void LayoutScrollbars();
    void RebuildContentNow();

    // IUiRebuildTarget.
    void RunStage(UiRebuildStage stage);
    Transform* get_RebuildTransform() { return get_transform(); }
    void OnLayoutRebuilt() {}
    void OnGraphicRebuilt() {}

    // IUiLayoutSource: the scroll rect never imposes sizes.
    void MeasureHorizontal() {}
    void MeasureVertical() {}
    float get_LeastWidth() { return -1.0f; }
    float get_IdealWidth() { return -1.0f; }
    float get_StretchWidth() { return -1.0f; }
    float get_LeastHeight() { return -1.0f; }
    float get_IdealHeight() { return -1.0f; }
    float get_StretchHeight() { return -1.0f; }
    int32_t get_SourcePriority() { return -1; }

    // IUiLayoutDriver: resizes the viewport for the bars, then lays the bars out.
    void ArrangeHorizontal();
    void ArrangeVertical();

    // Receivers; each ignores all but the left button.
    void HandlePotentialDrag(UiPointerEventData* eventData);
    void HandleBeginDrag(UiPointerEventData* eventData);
    void HandleEndDrag(UiPointerEventData* eventData);
    void HandleDrag(UiPointerEventData* eventData);
    void HandleScroll(UiPointerEventData* eventData);

    // Engine messages.
    void OnEnable();
    void OnDisable();
    void OnRectTransformDimensionsChange() { MarkLayoutDirty(); }
    void LateUpdate();
    // Moves the content one frame without a pointer and updates the speed; deltaTime > 0.
    Vector2 FreeMotionStep(Vector2 anchored, Vector2 offset, float deltaTime);

private:
    void MoveBarListener(Scrollbar*& field, Scrollbar* value, const char* listenerName);
    void AddBarListener(Scrollbar* bar, const char* listenerName);
    void RemoveBarListener(Scrollbar* bar, const char* listenerName);
    Events::EventListener<float>* BarListener(const char* listenerName);
};
}
