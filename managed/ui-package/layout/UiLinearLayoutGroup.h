#pragma once
// The settings and the two algorithms of the horizontal and vertical groups: measuring the
// children along one axis (sums along the main axis, maxima across it) and arranging them
// (between the minimum and the preferred total every child grows in the same proportion; beyond
// it the surplus goes by flexible size; across the main axis each child is sized and aligned alone).
#include "managed/ui-package/layout/UiLayoutGroup.h"

namespace VorelEngine::UI
{
// A child's sizes along one axis.
struct UiChildSizes
{
    float least;
    float ideal;
    float stretch;
};

struct UiLinearLayoutGroup : UiLayoutGroup
{
    float m_ItemGap;        // stored; spacing between neighbours along the main axis
    bool m_ExpandWidth;     // stored; every child's flexible width counts as at least 1
    bool m_ExpandHeight;    // stored
    bool m_DriveWidth;      // stored; the group sets the children's widths, else only positions them
    bool m_DriveHeight;     // stored

    void ctor();

    float get_Spacing() { return m_ItemGap; }
    void set_Spacing(float value) { ChangeGroupSetting(m_ItemGap, value); }
    bool get_ExpandWidth() { return m_ExpandWidth; }
    void set_ExpandWidth(bool value) { ChangeGroupSetting(m_ExpandWidth, value); }
    bool get_ExpandHeight() { return m_ExpandHeight; }
    void set_ExpandHeight(bool value) { ChangeGroupSetting(m_ExpandHeight, value); }
    bool get_DriveWidth() { return m_DriveWidth; }
    void set_DriveWidth(bool value) { ChangeGroupSetting(m_DriveWidth, value); }
    bool get_DriveHeight() { return m_DriveHeight; }
    void set_DriveHeight(bool value) { ChangeGroupSetting(m_DriveHeight, value); }

    // Driven: the layout queries; otherwise the size delta as minimum and preferred, no flexible.
    static UiChildSizes MeasureChild(RectTransform* child, int32_t axis, bool drive, bool expand);
    // vertical: the main axis is 1.
    void MeasureAlongAxis(int32_t axis, bool vertical);
    void ArrangeAlongAxis(int32_t axis, bool vertical);

private:
    void ArrangeAcross(int32_t axis, float size, bool drive, bool expand);
    void ArrangeAlong(int32_t axis, float size, bool drive, bool expand);
};

// Children side by side from left to right.
struct HorizontalLayoutGroup : UiLinearLayoutGroup
{
    void MeasureHorizontal();
    void MeasureVertical() { MeasureAlongAxis(1, false); }
    void ArrangeHorizontal() { ArrangeAlongAxis(0, false); }
    void ArrangeVertical() { ArrangeAlongAxis(1, false); }
};

// Children stacked from top to bottom.
struct VerticalLayoutGroup : UiLinearLayoutGroup
{
    void MeasureHorizontal();
    void MeasureVertical() { MeasureAlongAxis(1, true); }
    void ArrangeHorizontal() { ArrangeAlongAxis(0, true); }
    void ArrangeVertical() { ArrangeAlongAxis(1, true); }
};
}
