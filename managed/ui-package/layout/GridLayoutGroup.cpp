/*
 * Measures and places equal cells for a layout group, then registers the class and its enums with
 * the managed runtime. MeasureHorizontal collects the children and reports widths, MeasureVertical
 * derives the row count and reports a height, and the two arranging calls go through ArrangeCells
 * to SizeCells and then PlaceCells. The steps share m_LayoutChildren and must run in that order,
 * because each later one relies on the list or the rectangle size settled before it.
 */
#include "managed/ui-package/layout/GridLayoutGroup.h"

#include <climits>

#include "Platform/ManagedRuntime/ClassLibrary/Enum.h"
#include "managed/engine-api/core/RectTransform.h"
#include "managed/engine-api/math/Mathf.h"
#include "managed/ui-package/UiModule.h"
#include "managed/ui-package/UiStoredFields.h"

namespace
{
using VorelEngine::Mathf;

// Cells of extent plus gap that fit into the free length; unlimited when a cell takes no room.
int32_t CellsThatFit(float length, float padding, float extent, float gap)
{
    // Keeps the divisor below positive.
    if (extent + gap <= 0.0f)
        return INT32_MAX;
    // The gap added to the free length makes up for the last cell, which has none after it: length
    // 320, no padding, extent 100 and gap 10 give 330 / 110 = 3 cells. The 0.001 keeps an exact
    // fit from rounding down, and one cell is counted even where none fits.
    return Mathf::Max(1, Mathf::FloorToInt((length - padding + gap + 0.001f) / (extent + gap)));
}
}

namespace VorelEngine::UI
{
void GridLayoutGroup::ctor()
{
    // Field defaults are stored before the base constructor runs, the order in which managed field
    // initializers work.
    m_CellExtent = Vector2 { 100.0f, 100.0f };
    m_CountLimit = 2;
    UiLayoutGroup::ctor();
}

// Clamped before it is stored, so 0 or a negative value becomes 1; LinesForLimit divides by this
// limit.
void GridLayoutGroup::set_CountLimit(int32_t value) { ChangeGroupSetting(m_CountLimit, Mathf::Max(1, value)); }

int32_t GridLayoutGroup::LinesForLimit()
{
    // The float division keeps the fraction that the ceiling needs: 7 children at limit 3 give
    // 2.332 and so 3 lines, 6 give 1.999 and so 2, none gives 0.
    return Mathf::CeilToInt(static_cast<float>(m_LayoutChildren->get_Count()) / static_cast<float>(m_CountLimit) - 0.001f);
}

void GridLayoutGroup::MeasureHorizontal()
{
    // Refreshes the list that MeasureVertical and both arranging steps read without collecting it
    // again.
    CollectLayoutChildren();
    int32_t least = 1;
    int32_t ideal = 1;
    // A fixed rule settles the column count, so least and ideal agree. The free rule can shrink to
    // one column but asks for a nearly square grid: 10 children give ceiling(3.16) = 4 columns.
    if (m_CountRule == CountColumns)
        least = ideal = m_CountLimit;
    else if (m_CountRule == CountRows)
        least = ideal = LinesForLimit();
    else
        ideal = Mathf::CeilToInt(Mathf::Sqrt(static_cast<float>(m_LayoutChildren->get_Count())));
    const float padding = PaddingAlong(0);
    const float step = m_CellExtent.x + m_CellGap.x;
    // A line of n cells has n - 1 gaps, so one gap is taken off again: 3 columns of 100 with gap
    // 10 and no padding need 330 - 10 = 320. The -1 reports no stretch value.
    StoreAxisTotals(padding + step * static_cast<float>(least) - m_CellGap.x, padding + step * static_cast<float>(ideal) - m_CellGap.x, -1.0f, 0);
}

// A cell that takes no room across counts one column, rather than dividing by zero.
void GridLayoutGroup::MeasureVertical()
{
    int32_t rows = 0;
    if (m_CountRule == CountColumns)
        rows = LinesForLimit();
    else if (m_CountRule == CountRows)
        rows = m_CountLimit;
    else
    {
        // The free rule wraps at the current width, so that width must be final here: 10 cells of
        // 100 in a 100-wide grid make one column and 10 rows.
        const float width = GetRectTransform()->get_rect().get_width();
        const float step = m_CellExtent.x + m_CellGap.x;
        // CellsThatFit would answer INT32_MAX for such a cell, and the children would then be
        // measured as a single row.
        const int32_t columns = step <= 0.0f ? 1 : CellsThatFit(width, PaddingAlong(0), m_CellExtent.x, m_CellGap.x);
        rows = Mathf::CeilToInt(static_cast<float>(m_LayoutChildren->get_Count()) / static_cast<float>(columns));
    }
    const float size = PaddingAlong(1) + (m_CellExtent.y + m_CellGap.y) * static_cast<float>(rows) - m_CellGap.y;
    // Least and ideal are the same, since the row count is already fixed by this point.
    StoreAxisTotals(size, size, -1.0f, 1);
}

void GridLayoutGroup::ArrangeCells(int32_t axis)
{
    // Placing waits for the vertical call because the alignment and the free rule need the group's
    // height as well as its width.
    if (axis == 0)
        SizeCells();
    else
        PlaceCells();
}

void GridLayoutGroup::SizeCells()
{
    for (int32_t i = 0; i < m_LayoutChildren->get_Count(); ++i)
    {
        RectTransform* child = LayoutChildAt(i);
        m_DrivenTracker.Add(this, child, kDrivenCell);
        // With both anchors on the parent's top left corner the size delta is the cell's size
        // itself, not an offset from the parent's size.
        child->set_anchorMin(Vector2 { 0.0f, 1.0f });
        child->set_anchorMax(Vector2 { 0.0f, 1.0f });
        child->set_sizeDelta(m_CellExtent);
    }
}

void GridLayoutGroup::PlaceCells()
{
    const Rect rect = GetRectTransform()->get_rect();
    const int32_t count = m_LayoutChildren->get_Count();
    int32_t columns = 0;
    int32_t rows = 0;
    if (m_CountRule == CountColumns)
    {
        columns = m_CountLimit;
        rows = LinesForLimit();
    }
    else if (m_CountRule == CountRows)
    {
        rows = m_CountLimit;
        columns = LinesForLimit();
    }
    else
    {
        columns = CellsThatFit(rect.m_Width, PaddingAlong(0), m_CellExtent.x, m_CellGap.x);
        rows = CellsThatFit(rect.m_Height, PaddingAlong(1), m_CellExtent.y, m_CellGap.y);
    }
    // With no children both counts become 0.
    const bool rowsFirst = m_FillAxis == FillRowsFirst;
    // A line is a row or a column, depending on the fill axis; 5 children at 3 per line take 2
    // lines.
    const int32_t perLine = rowsFirst ? columns : rows;
    const int32_t lines = Mathf::CeilToInt(static_cast<float>(count) / static_cast<float>(perLine));
    // Cuts the counts down to the cells in use, so that the alignment moves the occupied block: 2
    // children in a grid with room for 4 columns use 2. This also bounds the unlimited count of
    // CellsThatFit.
    const int32_t usedColumns = rowsFirst ? Mathf::Clamp(columns, 1, count) : Mathf::Clamp(columns, 1, lines);
    const int32_t usedRows = rowsFirst ? Mathf::Clamp(rows, 1, lines) : Mathf::Clamp(rows, 1, count);
    const float requiredX = m_CellExtent.x * static_cast<float>(usedColumns) + m_CellGap.x * static_cast<float>(usedColumns - 1);
    const float requiredY = m_CellExtent.y * static_cast<float>(usedRows) + m_CellGap.y * static_cast<float>(usedRows - 1);
    const float startX = StartOffsetAlong(0, requiredX);
    const float startY = StartOffsetAlong(1, requiredY);
    for (int32_t i = 0; i < count; ++i)
    {
        // With 3 per line and rows first, child 4 lands in column 1 of row 1.
        int32_t column = rowsFirst ? i % perLine : i / perLine;
        int32_t row = rowsFirst ? i / perLine : i % perLine;
        // Mirrors within the used counts, so an incomplete last line starts at the chosen corner's
        // side: with 3 used columns, column 0 becomes 2.
        if ((m_FirstCorner & 1) != 0)
            column = usedColumns - 1 - column;
        if (m_FirstCorner == CornerBottomLeft || m_FirstCorner == CornerBottomRight)
            row = usedRows - 1 - row;
        RectTransform* child = LayoutChildAt(i);
        PlaceChildAlong(child, 0, startX + (m_CellExtent.x + m_CellGap.x) * static_cast<float>(column), m_CellExtent.x);
        PlaceChildAlong(child, 1, startY + (m_CellExtent.y + m_CellGap.y) * static_cast<float>(row), m_CellExtent.y);
    }
}
}

using namespace VorelEngine::UI;

// The enums need no members described here; each is registered by name with System::Enum as its
// base.
ORVANE_CLASS(GridStartCorner, "VorelEngine.UI", "GridStartCorner", kUiModule, System::Enum) {}
ORVANE_CLASS(GridFillAxis, "VorelEngine.UI", "GridFillAxis", kUiModule, System::Enum) {}
ORVANE_CLASS(GridCountRule, "VorelEngine.UI", "GridCountRule", kUiModule, System::Enum) {}

ORVANE_CLASS(GridLayoutGroup, "VorelEngine.UI", "GridLayoutGroup", kUiModule, UiLayoutGroup)
{
    ORVANE_FIELD(m_FirstCorner, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_FillAxis, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_CellExtent, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_CellGap, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_CountRule, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_CountLimit, kOrvaneFieldPrivate);
    DescribeUiStoredFields(builder, OrvaneClassOf<GridLayoutGroup>(), "GridLayoutGroup");
    ORVANE_METHOD(".ctor", &GridLayoutGroup::ctor, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_StartCorner", &GridLayoutGroup::get_StartCorner, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_StartCorner", &GridLayoutGroup::set_StartCorner, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_FillAxis", &GridLayoutGroup::get_FillAxis, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_FillAxis", &GridLayoutGroup::set_FillAxis, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_CellSize", &GridLayoutGroup::get_CellSize, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_CellSize", &GridLayoutGroup::set_CellSize, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_Spacing", &GridLayoutGroup::get_Spacing, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_Spacing", &GridLayoutGroup::set_Spacing, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_CountRule", &GridLayoutGroup::get_CountRule, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_CountRule", &GridLayoutGroup::set_CountRule, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_CountLimit", &GridLayoutGroup::get_CountLimit, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_CountLimit", &GridLayoutGroup::set_CountLimit, kOrvaneInstance, kOrvaneNotVirtual);
    // These four take over the UiLayoutGroup slots, so calls made through the base class reach the
    // grid. The other methods are registered as not virtual.
    ORVANE_METHOD("MeasureHorizontal", &GridLayoutGroup::MeasureHorizontal, kOrvaneInstance, UiLayoutGroup::kSlotMeasureHorizontal);
    ORVANE_METHOD("MeasureVertical", &GridLayoutGroup::MeasureVertical, kOrvaneInstance, UiLayoutGroup::kSlotMeasureVertical);
    ORVANE_METHOD("ArrangeHorizontal", &GridLayoutGroup::ArrangeHorizontal, kOrvaneInstance, UiLayoutGroup::kSlotArrangeHorizontal);
    ORVANE_METHOD("ArrangeVertical", &GridLayoutGroup::ArrangeVertical, kOrvaneInstance, UiLayoutGroup::kSlotArrangeVertical);
    ORVANE_METHOD("ArrangeCells", &GridLayoutGroup::ArrangeCells, kOrvaneInstance, kOrvaneNotVirtual);
}
