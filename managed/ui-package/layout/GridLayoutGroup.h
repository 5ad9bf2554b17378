#pragma once
// Arranges the layout children in a grid of equal cells, row by row or column by column from a
// chosen corner, the grid as a whole aligned inside the padded rectangle. The horizontal pass only
// sizes and anchors the children; the vertical pass, which runs after all horizontal layout,
// positions them on both axes.
#include "managed/ui-package/layout/UiLayoutGroup.h"

namespace VorelEngine::UI
{
// Bit 0 mirrors the column order, 2 and 3 the row order.
enum GridStartCorner : int32_t
{
    CornerTopLeft = 0,
    CornerTopRight = 1,
    CornerBottomLeft = 2,
    CornerBottomRight = 3,
};

enum GridFillAxis : int32_t
{
    FillRowsFirst = 0,
    FillColumnsFirst = 1,
};

enum GridCountRule : int32_t
{
    CountFree = 0,      // as many columns as fit
    CountColumns = 1,
    CountRows = 2,
};

struct GridLayoutGroup : UiLayoutGroup
{
    // Anchored position, both anchors and size delta on both axes.
    static constexpr int32_t kDrivenCell = 16134;

    GridStartCorner m_FirstCorner;  // stored
    GridFillAxis m_FillAxis;        // stored
    Vector2 m_CellExtent;           // stored; the size of every cell
    Vector2 m_CellGap;              // stored; x between columns, y between rows
    GridCountRule m_CountRule;      // stored
    int32_t m_CountLimit;           // stored; the fixed number of columns or rows, at least 1 through the setter

    void ctor();

    GridStartCorner get_StartCorner() { return m_FirstCorner; }
    void set_StartCorner(GridStartCorner value) { ChangeGroupSetting(m_FirstCorner, value); }
    GridFillAxis get_FillAxis() { return m_FillAxis; }
    void set_FillAxis(GridFillAxis value) { ChangeGroupSetting(m_FillAxis, value); }
    Vector2 get_CellSize() { return m_CellExtent; }
    void set_CellSize(Vector2 value) { ChangeGroupSetting(m_CellExtent, value); }
    Vector2 get_Spacing() { return m_CellGap; }
    void set_Spacing(Vector2 value) { ChangeGroupSetting(m_CellGap, value); }
    GridCountRule get_CountRule() { return m_CountRule; }
    void set_CountRule(GridCountRule value) { ChangeGroupSetting(m_CountRule, value); }
    int32_t get_CountLimit() { return m_CountLimit; }
    void set_CountLimit(int32_t value);

    void MeasureHorizontal();
    void MeasureVertical();
    void ArrangeHorizontal() { ArrangeCells(0); }
    void ArrangeVertical() { ArrangeCells(1); }
    void ArrangeCells(int32_t axis);

private:
    // ceiling (children / limit - 0.001): the 0.001 keeps exact multiples from rounding up.
    int32_t LinesForLimit();
    void SizeCells();
    void PlaceCells();
};
}
