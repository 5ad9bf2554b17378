/*
 * Tests the group base through a subclass with empty measuring and arranging: which children are
 * collected, the alignment numbers, and when a change queues a rebuild. The scene fixture supplies
 * canvas, rectangles, passes and frames. The marking tests first run a pass to empty the queue of
 * marks left by building the scene, then make one change and look at the queued rebuilders.
 */
#include "managed/ui-package/layout/UiLayoutGroup.h"

#include <gtest/gtest.h>

#include "Runtime/Testing/Managed/ManagedTestClasses.h"
#include "managed/engine-api/core/RectTransform.h"
#include "managed/ui-package/layout/LayoutElement.h"
#include "managed/ui-package/layout/UiLayoutTestScene.h"

namespace UiLayoutGroupTests
{
// A group that arranges nothing; it can change a setting from inside the layout pass.
struct PlainGroup : VorelEngine::UI::UiLayoutGroup
{
    // Switched on for a single pass by the test of deferred marking, and off again right after it.
    bool m_ChangeDuringPass;

    // Hides the slot-calling wrapper of the base. A virtual call arrives here through the slot
    // registered below, not through C++ overriding.
    void MeasureVertical() {}
    void ArrangeHorizontal()
    {
        // Adding one makes the value differ, so the setter reaches MarkGroupDirty while the pass
        // is still running.
        if (m_ChangeDuringPass)
            set_ChildAlignment(get_ChildAlignment() + 1);
    }
    void ArrangeVertical() {}
};
}

using UiLayoutGroupTests::PlainGroup;
using VorelEngine::UI::UiLayoutGroup;

// Fills the three slots the base leaves abstract. MeasureHorizontal is not registered, so the
// inherited body still collects the children.
ORVANE_CLASS(PlainGroup, "UiLayoutGroupTests", "PlainGroup", kTestScriptImage, UiLayoutGroup)
{
    ORVANE_METHOD(".ctor", &PlainGroup::ctor, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("MeasureVertical", &PlainGroup::MeasureVertical, kOrvaneInstance, UiLayoutGroup::kSlotMeasureVertical);
    ORVANE_METHOD("ArrangeHorizontal", &PlainGroup::ArrangeHorizontal, kOrvaneInstance, UiLayoutGroup::kSlotArrangeHorizontal);
    ORVANE_METHOD("ArrangeVertical", &PlainGroup::ArrangeVertical, kOrvaneInstance, UiLayoutGroup::kSlotArrangeVertical);
}

namespace
{
using VorelEngine::GameObject;
using VorelEngine::RectTransform;
using VorelEngine::UI::LayoutElement;
using VorelEngine::UI::UiLayoutRebuilder;

class UiLayoutGroupTest : public UiLayoutTests::UiLayoutTestScene
{
protected:
    // Height is fixed at 100 and width defaults to 100; the start offsets expected below are
    // worked out from that width.
    PlainGroup* MakeGroup(const char* name, GameObject* parent, float width = 100.0f)
    {
        RectTransform* rect = MakeRect(name, parent, width, 100.0f);
        return Add<PlainGroup>(rect->get_gameObject());
    }

    std::vector<RectTransform*> ChildrenOf(PlainGroup* group)
    {
        // Collects directly, so the list can be checked without running a layout pass.
        group->CollectLayoutChildren();
        std::vector<RectTransform*> children;
        for (int32_t i = 0; i < group->GetLayoutChildren()->get_Count(); ++i)
            children.push_back(group->LayoutChildAt(i));
        return children;
    }
};

TEST_F(UiLayoutGroupTest, ASettingMarksTheGroupOnlyWhenItChanges)
{
    PlainGroup* group = MakeGroup("Group", MakeCanvas("Canvas")->get_gameObject());
    RunPass();
    // Both calls store what is already there, the anchor 0 of a new group and the same padding
    // object, so nothing may be queued.
    group->set_ChildAlignment(0);
    group->set_Padding(group->get_Padding());
    EXPECT_TRUE(QueuedRebuilders().empty());
    group->set_ChildAlignment(4);
    ASSERT_EQ(QueuedRebuilders().size(), 1u);
    // The climb finds no live group driver on the canvas, which leaves the group's own rectangle
    // as the root.
    EXPECT_EQ(QueuedRebuilders()[0]->m_Root, RectOf(group));
}

TEST_F(UiLayoutGroupTest, OnlyActiveRectangleChildrenNotIgnoredByAllTheirIgnorersTakePart)
{
    PlainGroup* group = MakeGroup("Group", MakeCanvas("Canvas")->get_gameObject());
    GameObject* owner = group->get_gameObject();
    RectTransform* plain = MakeRect("Plain", owner, 10.0f, 10.0f);
    MakeRect("Inactive", owner, 10.0f, 10.0f)->get_gameObject()->SetActive(false);
    MakeObject("NotARectangle", owner);
    RectTransform* halfIgnored = MakeRect("HalfIgnored", owner, 10.0f, 10.0f);
    // One of the two elements asks to be ignored and the other does not, which is enough to keep
    // the child.
    Add<LayoutElement>(halfIgnored->get_gameObject())->set_IsLayoutIgnored(true);
    Add<LayoutElement>(halfIgnored->get_gameObject());
    RectTransform* ignored = MakeRect("Ignored", owner, 10.0f, 10.0f);
    auto* skip = Add<LayoutElement>(ignored->get_gameObject());
    skip->set_IsLayoutIgnored(true);
    auto* disabledSkip = Add<LayoutElement>(ignored->get_gameObject());
    disabledSkip->set_IsLayoutIgnored(true);
    // The disabled element still counts as an ignorer, so both answers are true and the child is
    // left out.
    disabledSkip->set_enabled(false);

    EXPECT_EQ(ChildrenOf(group), (std::vector<RectTransform*> { plain, halfIgnored }));

    // Taking the flag back marks the group, and the child takes part again.
    RunPass();
    // A change on the disabled element queues nothing, whereas the same change on the enabled one
    // below does.
    disabledSkip->set_IsLayoutIgnored(false);
    EXPECT_TRUE(QueuedRebuilders().empty());
    skip->set_IsLayoutIgnored(false);
    EXPECT_EQ(QueuedRebuilders().size(), 1u);
    EXPECT_EQ(ChildrenOf(group), (std::vector<RectTransform*> { plain, halfIgnored, ignored }));
}

TEST_F(UiLayoutGroupTest, AlignmentAndStartOffsetFollowTheAnchorCell)
{
    PlainGroup* group = MakeGroup("Group", MakeCanvas("Canvas")->get_gameObject());
    struct Case
    {
        int32_t anchor;
        float x;
        float y;
    };
    // The centre and the four corners: anchor 6, for example, is column 0 and row 2, so 0 across
    // and 1 down.
    for (const Case& c : { Case { 0, 0.0f, 0.0f }, Case { 4, 0.5f, 0.5f }, Case { 2, 1.0f, 0.0f }, Case { 6, 0.0f, 1.0f }, Case { 8, 1.0f, 1.0f } })
    {
        group->set_ChildAlignment(c.anchor);
        EXPECT_EQ(group->AlignmentAlong(0), c.x) << c.anchor;
        EXPECT_EQ(group->AlignmentAlong(1), c.y) << c.anchor;
    }

    group->get_Padding()->set_left(10);
    group->get_Padding()->set_right(20);
    group->set_ChildAlignment(2);
    // Padding makes 50 into 80 of the 100 available; the surplus of 20 goes fully to the left,
    // giving 10 + 20 = 30.
    EXPECT_EQ(group->StartOffsetAlong(0, 50.0f), 30.0f);
    // Here 90 + 30 = 120 is 20 too much, and right alignment pushes all of it past the left edge:
    // 10 - 20 = -10.
    EXPECT_EQ(group->StartOffsetAlong(0, 90.0f), -10.0f);
}

TEST_F(UiLayoutGroupTest, MarkingInsideTheLayoutPassTakesEffectTheNextFrame)
{
    PlainGroup* group = MakeGroup("Group", MakeCanvas("Canvas")->get_gameObject());
    RunPass();
    group->m_ChangeDuringPass = true;
    // The queue is empty after the first pass, so the group needs a mark for the next pass to
    // reach its arranging step.
    UiLayoutRebuilder::MarkForRebuild(RectOf(group));
    RunPass();
    group->m_ChangeDuringPass = false;
    // The anchor went from 0 to 1, which shows the change was made during the pass; the queue
    // stays empty until the coroutine resumes in the next frame.
    EXPECT_EQ(group->get_ChildAlignment(), 1);
    EXPECT_TRUE(QueuedRebuilders().empty());
    Frame();
    EXPECT_EQ(QueuedRebuilders().size(), 1u);
}

TEST_F(UiLayoutGroupTest, OnlyARootGroupMarksItselfWhenResized)
{
    PlainGroup* outer = MakeGroup("Outer", MakeCanvas("Canvas")->get_gameObject());
    PlainGroup* inner = MakeGroup("Inner", outer->get_gameObject());
    RunPass();
    // The parent of inner carries a group driver, so inner is no root and leaves its own resize
    // unmarked.
    RectOf(inner)->set_sizeDelta(VorelEngine::Vector2 { 60.0f, 60.0f });
    EXPECT_TRUE(QueuedRebuilders().empty());
    RectOf(outer)->set_sizeDelta(VorelEngine::Vector2 { 60.0f, 60.0f });
    ASSERT_EQ(QueuedRebuilders().size(), 1u);
    EXPECT_EQ(QueuedRebuilders()[0]->m_Root, RectOf(outer));
}
}
