#pragma once
// The base of the components that arrange the child rectangles of their own rectangle: padding
// and child alignment, the children taking part in layout, the per-axis totals reported to the
// group's own parent, the start offset of aligned content and the placing of one child along one
// axis. Subclasses measure the vertical axis and arrange both; they collect the children first.
#include "Platform/ManagedRuntime/ClassLibrary/Collections/List.h"
#include "managed/engine-api/EngineRecordWrappers.h"
#include "managed/engine-api/core/DrivenPropertiesTracker.h"
#include "managed/engine-api/math/Vector2.h"
#include "managed/ui-package/core/UiBehaviourBase.h"
#include "managed/ui-package/rendering/UiSetPropertyHelper.h"

namespace System::Collections
{
struct IEnumerator;
}

namespace VorelEngine::UI
{
struct UiLayoutGroup : UiBehaviourBase
{
    enum : int32_t
    {
        kSlotMeasureHorizontal = UiBehaviourBase::kVirtualSlotCount,
        kSlotMeasureVertical,
        kSlotArrangeHorizontal,
        kSlotArrangeVertical,
        kVirtualSlotCount
    };
    // Driven-property sets handed to the tracker.
    static constexpr int32_t kDrivenAnchorsAndPositionX = 3842;
    static constexpr int32_t kDrivenAnchorsAndPositionY = 3844;
    static constexpr int32_t kDrivenAnchorsPositionAndSizeX = 7938;
    static constexpr int32_t kDrivenAnchorsPositionAndSizeY = 12036;

    RectOffset* m_Margins;          // stored; padding inside the rectangle; never null after construction
    int32_t m_ChildAnchor;          // stored; 0-8, row-major from the upper left
    RectTransform* m_RectCache;     // the own rectangle, looked up again while it equals null
    DrivenPropertiesTracker m_DrivenTracker;
    Vector2 m_TotalLeast;           // as last measured, per axis
    Vector2 m_TotalIdeal;
    Vector2 m_TotalStretch;
    System::Collections::Generic::List<OrvaneObject*>* m_LayoutChildren;  // RectTransform, sibling order; reused

    void ctor();

    RectOffset* get_Padding() { return m_Margins; }
    void set_Padding(RectOffset* value);
    int32_t get_ChildAlignment() { return m_ChildAnchor; }
    void set_ChildAlignment(int32_t value) { ChangeGroupSetting(m_ChildAnchor, value); }

    RectTransform* GetRectTransform();
    System::Collections::Generic::List<OrvaneObject*>* GetLayoutChildren() { return m_LayoutChildren; }
    RectTransform* LayoutChildAt(int32_t index);

    // IUiLayoutSource: the totals; priority 0.
    float get_LeastWidth() { return m_TotalLeast.x; }
    float get_IdealWidth() { return m_TotalIdeal.x; }
    float get_StretchWidth() { return m_TotalStretch.x; }
    float get_LeastHeight() { return m_TotalLeast.y; }
    float get_IdealHeight() { return m_TotalIdeal.y; }
    float get_StretchHeight() { return m_TotalStretch.y; }
    int32_t get_SourcePriority() { return 0; }

    // Virtual calls of the measuring and arranging operations.
    void MeasureHorizontal() { OrvaneCallVirtual<void>(this, kSlotMeasureHorizontal); }
    void MeasureVertical() { OrvaneCallVirtual<void>(this, kSlotMeasureVertical); }
    void ArrangeHorizontal() { OrvaneCallVirtual<void>(this, kSlotArrangeHorizontal); }
    void ArrangeVertical() { OrvaneCallVirtual<void>(this, kSlotArrangeVertical); }
    void BaseMeasureHorizontal() { CollectLayoutChildren(); }

    // Refills the children: active rectangle transforms not ignored by all of their ignorers.
    void CollectLayoutChildren();
    float GetTotalLeast(int32_t axis) { return m_TotalLeast.get_Item(axis); }
    float GetTotalIdeal(int32_t axis) { return m_TotalIdeal.get_Item(axis); }
    float GetTotalStretch(int32_t axis) { return m_TotalStretch.get_Item(axis); }
    void StoreAxisTotals(float least, float ideal, float stretch, int32_t axis);
    // Left + right (axis 0) or top + bottom (axis 1) of the padding.
    float PaddingAlong(int32_t axis);
    // 0, 0.5 or 1: the column (axis 0) or the row (axis 1) of the alignment.
    float AlignmentAlong(int32_t axis);
    // Distance from the left (axis 0) or top (axis 1) edge where content of that size starts.
    float StartOffsetAlong(int32_t axis, float requiredSpaceWithoutPadding);
    // Anchors the child to the left or top edge at pos from it, keeping (or setting) its size.
    void PlaceChildAlong(RectTransform* rect, int32_t axis, float pos);
    void PlaceChildAlong(RectTransform* rect, int32_t axis, float pos, float size);
    // No parent, or a parent without any group driver (enabled or not).
    bool IsRootGroup();
    // Marks the own rectangle while live; inside the layout pass, one frame later.
    void MarkGroupDirty();
    // A routine: waits one frame, then marks rect.
    static System::Collections::IEnumerator* DeferredMarkDirty(RectTransform* rect);

    // Stores the value and marks the group only when it differs.
    template<class T>
    void ChangeGroupSetting(T& field, T value)
    {
        if (UiSetPropertyHelper::ChangeValue(field, value))
            MarkGroupDirty();
    }

    void OnEnable();
    void OnDisable();
    void OnRectTransformDimensionsChange();
    void OnTransformChildrenChanged() { MarkGroupDirty(); }
    void OnDidApplyAnimationProperties() { MarkGroupDirty(); }
};
}
