/*
 * Exercises the horizontal and vertical groups through complete layout rebuilds. Each test builds
 * a canvas, a group and children whose LayoutElement supplies the least, ideal and stretch sizes,
 * then forces a rebuild and reads back the group's totals or the children's rectangles.
 * PlacementOf turns those rectangles into distances from the parent's left and top edges, so the
 * expected values are plain layout arithmetic. A change to a group or child shows in the results
 * only after another forced rebuild.
 */
#include "managed/ui-package/layout/UiLinearLayoutGroup.h"

#include <gtest/gtest.h>

#include "managed/engine-api/core/RectTransform.h"
#include "managed/ui-package/layout/LayoutElement.h"
#include "managed/ui-package/layout/UiLayoutTestScene.h"

namespace
{
using VorelEngine::GameObject;
using VorelEngine::RectTransform;
using VorelEngine::Vector2;
using VorelEngine::UI::HorizontalLayoutGroup;
using VorelEngine::UI::LayoutElement;
using VorelEngine::UI::UiLayoutRebuilder;
using VorelEngine::UI::UiLinearLayoutGroup;
using VorelEngine::UI::VerticalLayoutGroup;

// The child's distance from its parent's left and top edges, and its size.
struct Placement
{
    float left;
    float top;
    float width;
    float height;
};

// Supplies the group, child and rebuild helpers on top of the shared layout scene, so that a test
// states just its settings and expected numbers.
class UiLinearLayoutGroupTest : public UiLayoutTests::UiLayoutTestScene
{
protected:
    template<class Group>
    Group* MakeGroup(float width, float height)
    {
        RectTransform* rect = MakeRect("Group", MakeCanvas("Canvas")->get_gameObject(), width, height);
        return Add<Group>(rect->get_gameObject());
    }

    // A child whose element gives these widths and heights (least, ideal, stretch; -1 unset).
    RectTransform* MakeChild(UiLinearLayoutGroup* group, Vector2 least, Vector2 ideal, Vector2 stretch)
    {
        // The 10 by 10 start size matters where the group does not drive an axis: the child then
        // keeps it, whatever its element asks for.
        RectTransform* child = MakeRect("Child", group->get_gameObject(), 10.0f, 10.0f);
        auto* element = Add<LayoutElement>(child->get_gameObject());
        element->set_LeastWidth(least.x);
        element->set_LeastHeight(least.y);
        element->set_IdealWidth(ideal.x);
        element->set_IdealHeight(ideal.y);
        element->set_StretchWidth(stretch.x);
        element->set_StretchHeight(stretch.y);
        return child;
    }

    // Undoes the pivot to get from the anchored position to the edges. It holds for children
    // anchored to the parent's top left corner, where y runs negative downwards: a height of 40, a
    // pivot of 0.5 and a position of -50 give a top of 50 - 20 = 30.
    static Placement PlacementOf(RectTransform* child)
    {
        const Vector2 size = child->get_sizeDelta();
        const Vector2 position = child->get_anchoredPosition();
        const Vector2 pivot = child->get_pivot();
        return Placement { position.x - size.x * pivot.x, -position.y - size.y * (1.0f - pivot.y), size.x, size.y };
    }

    static void Resize(UiLinearLayoutGroup* group, float width, float height)
    {
        RectOf(group)->set_sizeDelta(Vector2 { width, height });
        UiLayoutRebuilder::ForceRebuildNow(RectOf(group));
    }
};

// The totals are 3 * 20 + 2 * 10 = 80 at least and 3 * 50 + 2 * 10 = 170 ideally. At 125 the group
// is (125 - 80) / (170 - 80) = 0.5 of the way, so each child gets 20 + 0.5 * 30 = 35. At 300 there
// are 130 left over: alignment 4 puts half of it, 65, before the block, and expanding gives each
// child a third.
TEST_F(UiLinearLayoutGroupTest, MainAxisGrowsChildrenFromMinimumToPreferredThenByFlexibleSize)
{
    auto* group = MakeGroup<HorizontalLayoutGroup>(125.0f, 100.0f);
    group->set_Spacing(10.0f);
    group->set_ExpandWidth(false);
    std::vector<RectTransform*> children;
    for (int i = 0; i < 3; ++i)
        children.push_back(MakeChild(group, Vector2 { 20.0f, -1.0f }, Vector2 { 50.0f, -1.0f }, Vector2 { -1.0f, -1.0f }));

    struct Case
    {
        float width;
        int32_t alignment;
        bool expand;
        float childWidth;
        float firstLeft;
    };
    const Case cases[] = {
        { 125.0f, 0, false, 35.0f, 0.0f },                  // halfway between the totals
        { 300.0f, 0, false, 50.0f, 0.0f },                  // the surplus stays free
        { 300.0f, 4, false, 50.0f, 65.0f },                 // and the block is centred
        { 300.0f, 0, true, 50.0f + 130.0f / 3.0f, 0.0f },   // or goes to the flexible children
    };
    // The same children serve all the cases, so each case also starts from the sizes the previous
    // one left behind.
    for (const Case& c : cases)
    {
        group->set_ChildAlignment(c.alignment);
        group->set_ExpandWidth(c.expand);
        Resize(group, c.width, 100.0f);
        // The totals depend on the children and the spacing, so they stay the same at both group
        // widths.
        EXPECT_EQ(group->get_LeastWidth(), 80.0f);
        EXPECT_EQ(group->get_IdealWidth(), 170.0f);
        for (size_t i = 0; i < children.size(); ++i)
        {
            const Placement placed = PlacementOf(children[i]);
            EXPECT_FLOAT_EQ(placed.width, c.childWidth) << "width " << c.width << " child " << i;
            EXPECT_FLOAT_EQ(placed.left, c.firstLeft + static_cast<float>(i) * (c.childWidth + 10.0f)) << "width " << c.width << " child " << i;
        }
    }
}

// Alignment 4 centres across the axis too: the fixed child stays 40 high and starts at (100 - 40)
// / 2 = 30, while a stretch of 1 fills all 100.
TEST_F(UiLinearLayoutGroupTest, AcrossTheMainAxisOnlyFlexibleChildrenFillTheInnerSize)
{
    auto* group = MakeGroup<HorizontalLayoutGroup>(200.0f, 100.0f);
    group->set_ExpandHeight(false);
    group->set_ChildAlignment(4);
    RectTransform* fixed = MakeChild(group, Vector2 { -1.0f, -1.0f }, Vector2 { 50.0f, 40.0f }, Vector2 { -1.0f, 0.0f });
    RectTransform* flexible = MakeChild(group, Vector2 { -1.0f, -1.0f }, Vector2 { 50.0f, 40.0f }, Vector2 { -1.0f, 1.0f });
    UiLayoutRebuilder::ForceRebuildNow(RectOf(group));

    EXPECT_EQ(PlacementOf(fixed).height, 40.0f);
    EXPECT_EQ(PlacementOf(fixed).top, 30.0f);
    EXPECT_EQ(PlacementOf(flexible).height, 100.0f);
    EXPECT_EQ(PlacementOf(flexible).top, 0.0f);
}

// The ideal height of 40 is ignored because the height is not driven. Alignment 6 puts the child
// at the bottom, so its top is 100 - 10 = 90.
TEST_F(UiLinearLayoutGroupTest, AnUndrivenChildKeepsItsSizeAndOnlyMoves)
{
    auto* group = MakeGroup<HorizontalLayoutGroup>(200.0f, 100.0f);
    group->set_DriveHeight(false);
    group->set_ChildAlignment(6);
    RectTransform* child = MakeChild(group, Vector2 { -1.0f, -1.0f }, Vector2 { 50.0f, 40.0f }, Vector2 { -1.0f, -1.0f });
    UiLayoutRebuilder::ForceRebuildNow(RectOf(group));

    EXPECT_EQ(PlacementOf(child).height, 10.0f);
    EXPECT_EQ(PlacementOf(child).top, 90.0f);
}

// Widths take the largest child plus the left padding: 30 + 2 = 32 and 90 + 2 = 92. Heights add up
// with one gap and the top padding: 20 + 10 + 5 + 3 = 38 and 40 + 30 + 5 + 3 = 78. The stretch
// height of 2 is 1 for each child, though their elements leave it unset.
TEST_F(UiLinearLayoutGroupTest, AVerticalGroupSumsHeightsAndTakesTheWidestWidth)
{
    auto* group = MakeGroup<VerticalLayoutGroup>(200.0f, 300.0f);
    group->set_Spacing(5.0f);
    group->get_Padding()->set_top(3);
    group->get_Padding()->set_left(2);
    RectTransform* first = MakeChild(group, Vector2 { 30.0f, 20.0f }, Vector2 { 60.0f, 40.0f }, Vector2 { -1.0f, -1.0f });
    RectTransform* second = MakeChild(group, Vector2 { 10.0f, 10.0f }, Vector2 { 90.0f, 30.0f }, Vector2 { -1.0f, -1.0f });
    UiLayoutRebuilder::ForceRebuildNow(RectOf(group));

    EXPECT_EQ(group->get_LeastWidth(), 32.0f);
    EXPECT_EQ(group->get_IdealWidth(), 92.0f);
    EXPECT_EQ(group->get_LeastHeight(), 38.0f);
    EXPECT_EQ(group->get_IdealHeight(), 78.0f);
    EXPECT_EQ(group->get_StretchHeight(), 2.0f);
    EXPECT_EQ(PlacementOf(first).top, 3.0f);
    EXPECT_EQ(PlacementOf(second).left, 2.0f);
    EXPECT_EQ(PlacementOf(second).width, 198.0f);
}

// Spacing counts gaps between neighbours, so no child leaves the padding of 4 and one child gives
// 4 + 30 = 34, without the 10.
TEST_F(UiLinearLayoutGroupTest, EmptyAndSingleChildGroupsCountNoSpacing)
{
    auto* group = MakeGroup<HorizontalLayoutGroup>(100.0f, 100.0f);
    group->set_Spacing(10.0f);
    group->get_Padding()->set_left(4);
    UiLayoutRebuilder::ForceRebuildNow(RectOf(group));
    EXPECT_EQ(group->get_LeastWidth(), 4.0f);
    EXPECT_EQ(group->get_IdealWidth(), 4.0f);
    MakeChild(group, Vector2 { 20.0f, -1.0f }, Vector2 { 30.0f, -1.0f }, Vector2 { -1.0f, -1.0f });
    UiLayoutRebuilder::ForceRebuildNow(RectOf(group));
    EXPECT_EQ(group->get_IdealWidth(), 34.0f);
}
}
