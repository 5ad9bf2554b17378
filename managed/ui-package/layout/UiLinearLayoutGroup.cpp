/*
 * Lays children out in a row or a column. For each axis, measuring combines the children's sizes
 * into stored totals, and arranging later turns those totals and the group's real size into a
 * position and size for each child. Both steps get a child's sizes from MeasureChild with the same
 * flags, so they agree on what a child asks for. Horizontal measuring also collects the children,
 * so it has to run before the other steps.
 */
#include "managed/ui-package/layout/UiLinearLayoutGroup.h"

#include "managed/engine-api/core/RectTransform.h"
#include "managed/engine-api/math/Mathf.h"
#include "managed/ui-package/UiModule.h"
#include "managed/ui-package/UiStoredFields.h"
#include "managed/ui-package/layout/UiLayoutQuery.h"

namespace VorelEngine::UI
{
// By default children are both driven and expanded on both axes. The flags are set before the base
// constructor runs, so they already hold if it reads them.
void UiLinearLayoutGroup::ctor()
{
    m_ExpandWidth = true;
    m_ExpandHeight = true;
    m_DriveWidth = true;
    m_DriveHeight = true;
    UiLayoutGroup::ctor();
}

// With drive on, the child's layout sources decide; with it off, its current sizeDelta serves as
// both least and ideal size, and its stretch stays at the zero given by the initialiser.
UiChildSizes UiLinearLayoutGroup::MeasureChild(RectTransform* child, int32_t axis, bool drive, bool expand)
{
    UiChildSizes sizes {};
    if (drive)
    {
        sizes.least = UiLayoutQuery::QueryLeastSize(child, axis);
        sizes.ideal = UiLayoutQuery::QueryIdealSize(child, axis);
        sizes.stretch = UiLayoutQuery::QueryStretchSize(child, axis);
    }
    else
    {
        sizes.least = child->get_sizeDelta().get_Item(axis);
        sizes.ideal = sizes.least;
    }
    // Expanding gives a child a stretch of at least 1, so 0 becomes 1 while 3 stays 3.
    if (expand)
        sizes.stretch = Mathf::Max(sizes.stretch, 1.0f);
    return sizes;
}

void UiLinearLayoutGroup::MeasureAlongAxis(int32_t axis, bool vertical)
{
    const float padding = PaddingAlong(axis);
    const bool drive = axis == 0 ? m_DriveWidth : m_DriveHeight;
    const bool expand = axis == 0 ? m_ExpandWidth : m_ExpandHeight;
    // True when the measured axis is not the one the children are lined up on: the height of a row
    // (vertical false, axis 1) or the width of a column (vertical true, axis 0).
    const bool across = vertical != (axis == 1);
    float totalLeast = padding;
    float totalIdeal = padding;
    float totalStretch = 0.0f;
    const int32_t count = m_LayoutChildren->get_Count();
    for (int32_t i = 0; i < count; ++i)
    {
        const UiChildSizes child = MeasureChild(LayoutChildAt(i), axis, drive, expand);
        if (across)
        {
            // Across the line the largest child decides, not the sum: with padding 10, children of
            // 30 and 50 give 60. Without children the total stays at the padding.
            totalLeast = Mathf::Max(child.least + padding, totalLeast);
            totalIdeal = Mathf::Max(child.ideal + padding, totalIdeal);
            totalStretch = Mathf::Max(child.stretch, totalStretch);
        }
        else
        {
            totalLeast += child.least + m_ItemGap;
            totalIdeal += child.ideal + m_ItemGap;
            totalStretch += child.stretch;
        }
    }
    // The loop adds a gap after each child, so one too many: three children of 10 with a gap of 5
    // reach 45 and end at 40. Without children no gap was added and none may be taken off.
    if (!across && count > 0)
    {
        totalLeast -= m_ItemGap;
        totalIdeal -= m_ItemGap;
    }
    // A child may report an ideal size below its least one; this keeps ideal - least from going
    // negative when ArrangeAlong divides by it.
    totalIdeal = Mathf::Max(totalLeast, totalIdeal);
    StoreAxisTotals(totalLeast, totalIdeal, totalStretch, axis);
}

void UiLinearLayoutGroup::ArrangeAlongAxis(int32_t axis, bool vertical)
{
    const float size = GetRectTransform()->get_rect().get_size().get_Item(axis);
    const bool drive = axis == 0 ? m_DriveWidth : m_DriveHeight;
    const bool expand = axis == 0 ? m_ExpandWidth : m_ExpandHeight;
    if (vertical != (axis == 1))
        ArrangeAcross(axis, size, drive, expand);
    else
        ArrangeAlong(axis, size, drive, expand);
}

// A flexible child may fill the inner size, one without stays at its preferred size at most, and
// none goes below its minimum.
void UiLinearLayoutGroup::ArrangeAcross(int32_t axis, float size, bool drive, bool expand)
{
    const float padding = PaddingAlong(axis);
    const float alignment = AlignmentAlong(axis);
    for (int32_t i = 0; i < m_LayoutChildren->get_Count(); ++i)
    {
        RectTransform* child = LayoutChildAt(i);
        const UiChildSizes sizes = MeasureChild(child, axis, drive, expand);
        // With size 100, padding 20, least 30 and ideal 50, a child without stretch gets 50 and
        // one with stretch gets 80. A least size of 90 wins over the inner 80, so that child
        // overflows.
        const float required = Mathf::Clamp(size - padding, sizes.least, sizes.stretch > 0.0f ? size : sizes.ideal);
        const float start = StartOffsetAlong(axis, required);
        // An undriven child keeps its size and is only moved within the space reserved for it, by
        // the alignment's share of what is left over.
        if (drive)
            PlaceChildAlong(child, axis, start, required);
        else
            PlaceChildAlong(child, axis, start + (required - child->get_sizeDelta().get_Item(axis)) * alignment);
    }
}

// Depends on the totals of the same axis, so MeasureAlongAxis must have run for it since the
// children last changed. The totals include padding and gaps, which makes them directly comparable
// with size.
void UiLinearLayoutGroup::ArrangeAlong(int32_t axis, float size, bool drive, bool expand)
{
    const float least = GetTotalLeast(axis);
    const float ideal = GetTotalIdeal(axis);
    const float stretch = GetTotalStretch(axis);
    const float padding = PaddingAlong(axis);
    float pos = static_cast<float>(axis == 0 ? m_Margins->get_left() : m_Margins->get_top());
    // Without flexible children the whole row is aligned as one block inside the free space.
    if (stretch == 0.0f && ideal < size)
        pos = StartOffsetAlong(axis, ideal - padding);
    // How far children grow from least to ideal: totals of 40 and 80 in a size of 60 give 0.5.
    // Equal totals would divide by zero, and the clamp keeps a group that is too small from
    // shrinking children below their least size.
    const float grow = least == ideal ? 0.0f : Mathf::Clamp01((size - least) / (ideal - least));
    // Space beyond the ideal total is shared by stretch: size 100, ideal 80 and a total stretch of
    // 2 give 10 per unit. It is 0 when there is no surplus or nothing stretches.
    const float perStretch = size > ideal && stretch > 0.0f ? (size - ideal) / stretch : 0.0f;
    const float alignment = AlignmentAlong(axis);
    for (int32_t i = 0; i < m_LayoutChildren->get_Count(); ++i)
    {
        RectTransform* child = LayoutChildAt(i);
        const UiChildSizes sizes = MeasureChild(child, axis, drive, expand);
        // A child with least 20, ideal 40 and stretch 1 gets 30 at grow 0.5 without surplus, and
        // 50 at grow 1 with 10 per unit.
        const float childSize = Mathf::Lerp(sizes.least, sizes.ideal, grow) + sizes.stretch * perStretch;
        // An undriven child keeps its sizeDelta inside its slot: 50 in a slot of 80 with alignment
        // 0.5 is shifted by 15. The next child still starts after the whole slot.
        if (drive)
            PlaceChildAlong(child, axis, pos, childSize);
        else
            PlaceChildAlong(child, axis, pos + (childSize - child->get_sizeDelta().get_Item(axis)) * alignment);
        pos += childSize + m_ItemGap;
    }
}

void HorizontalLayoutGroup::MeasureHorizontal()
{
    // Must come before measuring: MeasureAlongAxis and the arranging methods only read
    // m_LayoutChildren, so they work on the list gathered here.
    CollectLayoutChildren();
    MeasureAlongAxis(0, false);
}

void VerticalLayoutGroup::MeasureHorizontal()
{
    CollectLayoutChildren();
    // The true flag makes width the cross axis here, so a column is as wide as its widest child
    // plus padding.
    MeasureAlongAxis(0, true);
}
}

using VorelEngine::UI::HorizontalLayoutGroup;
using VorelEngine::UI::UiLayoutGroup;
using VorelEngine::UI::UiLinearLayoutGroup;
using VorelEngine::UI::VerticalLayoutGroup;

ORVANE_CLASS(UiLinearLayoutGroup, "VorelEngine.UI", "UiLinearLayoutGroup", kUiModule, UiLayoutGroup)
{
    // Only the row and column classes below can be instantiated; this one holds their shared
    // fields and arithmetic.
    builder.Abstract();
    ORVANE_FIELD(m_ItemGap, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_ExpandWidth, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_ExpandHeight, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_DriveWidth, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_DriveHeight, kOrvaneFieldPrivate);
    DescribeUiStoredFields(builder, OrvaneClassOf<UiLinearLayoutGroup>(), "UiLinearLayoutGroup");
    ORVANE_METHOD(".ctor", &UiLinearLayoutGroup::ctor, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_Spacing", &UiLinearLayoutGroup::get_Spacing, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_Spacing", &UiLinearLayoutGroup::set_Spacing, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_ExpandWidth", &UiLinearLayoutGroup::get_ExpandWidth, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_ExpandWidth", &UiLinearLayoutGroup::set_ExpandWidth, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_ExpandHeight", &UiLinearLayoutGroup::get_ExpandHeight, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_ExpandHeight", &UiLinearLayoutGroup::set_ExpandHeight, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_DriveWidth", &UiLinearLayoutGroup::get_DriveWidth, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_DriveWidth", &UiLinearLayoutGroup::set_DriveWidth, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_DriveHeight", &UiLinearLayoutGroup::get_DriveHeight, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_DriveHeight", &UiLinearLayoutGroup::set_DriveHeight, kOrvaneInstance, kOrvaneNotVirtual);
    // Not virtual: the derived classes choose the direction through the vertical argument instead
    // of overriding these.
    ORVANE_METHOD("MeasureAlongAxis", &UiLinearLayoutGroup::MeasureAlongAxis, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("ArrangeAlongAxis", &UiLinearLayoutGroup::ArrangeAlongAxis, kOrvaneInstance, kOrvaneNotVirtual);
}

ORVANE_CLASS(HorizontalLayoutGroup, "VorelEngine.UI", "HorizontalLayoutGroup", kUiModule, UiLinearLayoutGroup)
{
    ORVANE_METHOD(".ctor", &HorizontalLayoutGroup::ctor, kOrvaneInstance, kOrvaneNotVirtual);
    // These four entries take over the slots of UiLayoutGroup, so a virtual call made through the
    // base class reaches the row's methods. Each method must stay paired with its own slot, or a
    // pass would run the wrong step.
    ORVANE_METHOD("MeasureHorizontal", &HorizontalLayoutGroup::MeasureHorizontal, kOrvaneInstance, UiLayoutGroup::kSlotMeasureHorizontal);
    ORVANE_METHOD("MeasureVertical", &HorizontalLayoutGroup::MeasureVertical, kOrvaneInstance, UiLayoutGroup::kSlotMeasureVertical);
    ORVANE_METHOD("ArrangeHorizontal", &HorizontalLayoutGroup::ArrangeHorizontal, kOrvaneInstance, UiLayoutGroup::kSlotArrangeHorizontal);
    ORVANE_METHOD("ArrangeVertical", &HorizontalLayoutGroup::ArrangeVertical, kOrvaneInstance, UiLayoutGroup::kSlotArrangeVertical);
}

ORVANE_CLASS(VerticalLayoutGroup, "VorelEngine.UI", "VerticalLayoutGroup", kUiModule, UiLinearLayoutGroup)
{
    ORVANE_METHOD(".ctor", &VerticalLayoutGroup::ctor, kOrvaneInstance, kOrvaneNotVirtual);
    // Fills the same base slots as the row class, so callers need not know which direction a group
    // uses.
    ORVANE_METHOD("MeasureHorizontal", &VerticalLayoutGroup::MeasureHorizontal, kOrvaneInstance, UiLayoutGroup::kSlotMeasureHorizontal);
    ORVANE_METHOD("MeasureVertical", &VerticalLayoutGroup::MeasureVertical, kOrvaneInstance, UiLayoutGroup::kSlotMeasureVertical);
    ORVANE_METHOD("ArrangeHorizontal", &VerticalLayoutGroup::ArrangeHorizontal, kOrvaneInstance, UiLayoutGroup::kSlotArrangeHorizontal);
    ORVANE_METHOD("ArrangeVertical", &VerticalLayoutGroup::ArrangeVertical, kOrvaneInstance, UiLayoutGroup::kSlotArrangeVertical);
}
