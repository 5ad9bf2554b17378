/*
 * Checks the grid's measured sizes and the cells its children end up in. MakeGrid builds a canvas,
 * a parent and its children, a forced rebuild lays them out at once, and CellOf turns a child's
 * position back into column and row numbers. The expected values rest on the default cell of 100
 * by 100 and no gap, unless a test sets another cell size.
 */
#include "managed/ui-package/layout/GridLayoutGroup.h"

#include <gtest/gtest.h>

#include "managed/engine-api/core/RectTransform.h"
#include "managed/ui-package/layout/UiLayoutTestScene.h"

namespace
{
using VorelEngine::RectTransform;
using VorelEngine::Vector2;
using namespace VorelEngine::UI;

class GridLayoutGroupTest : public UiLayoutTests::UiLayoutTestScene
{
protected:
    GridLayoutGroup* MakeGrid(float width, float height, int32_t children)
    {
        RectTransform* rect = MakeRect("Grid", MakeCanvas("Canvas")->get_gameObject(), width, height);
        // Children start at 10 by 10, so a later size of 100 can only come from the grid. They are
        // appended to m_Children, whose indices continue across several grids until the list is
        // cleared.
        for (int32_t i = 0; i < children; ++i)
            m_Children.push_back(MakeRect("Cell", rect->get_gameObject(), 10.0f, 10.0f));
        return Add<GridLayoutGroup>(rect->get_gameObject());
    }

    // The column and row of a placed child, from its distance to the parent's left and top edges.
    Vector2 CellOf(int32_t child, Vector2 step)
    {
        RectTransform* rect = m_Children[child];
        const Vector2 size = rect->get_sizeDelta();
        const Vector2 position = rect->get_anchoredPosition();
        const Vector2 pivot = rect->get_pivot();
        // The anchors sit at the top left and y grows upwards, so the y position is negated. With
        // step and size 100 and a pivot of 0.5, position (250, -50) gives column 2, row 0.
        return Vector2 { (position.x - size.x * pivot.x) / step.x, (-position.y - size.y * (1.0f - pivot.y)) / step.y };
    }

    std::vector<RectTransform*> m_Children;
};

TEST_F(GridLayoutGroupTest, MeasuredColumnsAndRowsFollowTheCountRule)
{
    struct Case
    {
        GridCountRule rule;
        int32_t children;
        float leastWidth;
        float idealWidth;
        float height;
    };
    // The limit is 3 in each case, which the free rule ignores. Seven children under CountRows
    // need ceiling(7 / 3) = 3 columns; ten free ones ask for 4 columns ideally and 1 at least.
    const Case cases[] = {
        { CountColumns, 7, 300.0f, 300.0f, 300.0f },    // 3 rows
        { CountColumns, 6, 300.0f, 300.0f, 200.0f },    // exactly 2
        { CountRows, 7, 300.0f, 300.0f, 300.0f },
        { CountFree, 10, 100.0f, 400.0f, 1000.0f },     // one 100-wide column fits the 100-wide grid
    };
    for (const Case& c : cases)
    {
        GridLayoutGroup* grid = MakeGrid(100.0f, 100.0f, c.children);
        grid->set_CountRule(c.rule);
        grid->set_CountLimit(3);
        UiLayoutRebuilder::ForceRebuildNow(RectOf(grid));
        EXPECT_EQ(grid->get_LeastWidth(), c.leastWidth) << c.rule << " " << c.children;
        EXPECT_EQ(grid->get_IdealWidth(), c.idealWidth) << c.rule << " " << c.children;
        EXPECT_EQ(grid->get_IdealHeight(), c.height) << c.rule << " " << c.children;
    }
}

TEST_F(GridLayoutGroupTest, AFreeGridFitsAsManyColumnsAsTheWidthHolds)
{
    for (float width : { 250.0f, 300.0f })
    {
        // Index 2 below has to mean the third child of this pass's grid, not of the previous one.
        m_Children.clear();
        GridLayoutGroup* grid = MakeGrid(width, 400.0f, 3);
        UiLayoutRebuilder::ForceRebuildNow(RectOf(grid));
        const Vector2 third = CellOf(2, Vector2 { 100.0f, 100.0f });
        // A width of 250 holds 2 columns, so the third child wraps to column 0 of row 1; 300 holds
        // exactly 3 and keeps it in row 0.
        EXPECT_EQ(third.x, width == 250.0f ? 0.0f : 2.0f) << width;
        EXPECT_EQ(third.y, width == 250.0f ? 1.0f : 0.0f) << width;
        EXPECT_EQ(m_Children[2]->get_sizeDelta().x, 100.0f);
    }
}

TEST_F(GridLayoutGroupTest, TheStartCornerMirrorsColumnsAndRows)
{
    GridLayoutGroup* grid = MakeGrid(300.0f, 200.0f, 5);
    grid->set_CountRule(CountColumns);
    grid->set_CountLimit(3);
    grid->set_StartCorner(CornerBottomRight);
    UiLayoutRebuilder::ForceRebuildNow(RectOf(grid));
    const Vector2 step { 100.0f, 100.0f };
    // Five children fill 3 columns and 2 rows. Child 0 moves from (0, 0) to (2, 1), and child 3,
    // first in the second row, from (0, 1) to (2, 0).
    EXPECT_EQ(CellOf(0, step).x, 2.0f);
    EXPECT_EQ(CellOf(0, step).y, 1.0f);
    EXPECT_EQ(CellOf(3, step).x, 2.0f);
    EXPECT_EQ(CellOf(3, step).y, 0.0f);
}

TEST_F(GridLayoutGroupTest, AShortGridIsAlignedAsOneBlock)
{
    GridLayoutGroup* grid = MakeGrid(400.0f, 100.0f, 2);
    grid->set_ChildAlignment(2);
    UiLayoutRebuilder::ForceRebuildNow(RectOf(grid));
    // Two cells take 200 of the 400 width, and this alignment puts the remaining 200 before them,
    // so the first cell starts two steps in.
    EXPECT_EQ(CellOf(0, Vector2 { 100.0f, 100.0f }).x, 2.0f);
}

TEST_F(GridLayoutGroupTest, ALimitBelowOneStoresOneAndCellsWithoutExtentCountOneColumn)
{
    GridLayoutGroup* grid = MakeGrid(300.0f, 300.0f, 3);
    grid->set_CountLimit(0);
    EXPECT_EQ(grid->get_CountLimit(), 1);

    // A zero width with no gap gives a step of 0, so one column is counted and three rows of 50
    // make 150.
    grid->set_CellSize(Vector2 { 0.0f, 50.0f });
    UiLayoutRebuilder::ForceRebuildNow(RectOf(grid));
    EXPECT_EQ(grid->get_IdealHeight(), 150.0f);
}
}
