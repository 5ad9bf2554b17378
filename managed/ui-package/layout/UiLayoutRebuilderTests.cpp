/*
 * Checks which root a mark queues, how many rebuilders wait for it and in what order a pass calls
 * sources and drivers. The tests build small rectangle trees under a canvas, mark a rectangle or
 * force a root, then compare the rebuild registry's queue and the journal that the scripted
 * components write. Marks only queue work, so a test reads the queue before RunPass and the
 * journal after it. ForceRebuildNow needs no pass.
 */
#include "managed/ui-package/layout/UiLayoutRebuilder.h"

#include <gtest/gtest.h>

#include "Platform/ManagedRuntime/ClassLibrary/Exceptions/Exception.h"
#include "managed/engine-api/events/InstancePool.h"
#include "managed/ui-package/layout/LayoutElement.h"
#include "managed/ui-package/layout/UiLayoutTestScene.h"

namespace
{
using UiLayoutTests::Journal;
using UiLayoutTests::ScriptedGroupDriver;
using UiLayoutTests::ScriptedSelfDriver;
using UiLayoutTests::ScriptedSource;
using VorelEngine::GameObject;
using VorelEngine::RectTransform;
using VorelEngine::UI::LayoutElement;
using VorelEngine::UI::UiLayoutRebuilder;
using Lines = std::vector<std::string>;

class UiLayoutRebuilderTest : public UiLayoutTests::UiLayoutTestScene
{
protected:
    // A rectangle with a scripted group driver.
    RectTransform* MakeGroup(const char* name, GameObject* parent)
    {
        RectTransform* rect = MakeRect(name, parent, 100.0f, 100.0f);
        Add<ScriptedGroupDriver>(rect->get_gameObject());
        return rect;
    }
};

TEST_F(UiLayoutRebuilderTest, MarksInOneFrameQueueOneRebuilderPerRoot)
{
    RectTransform* group = MakeGroup("Group", MakeCanvas("Canvas")->get_gameObject());
    RectTransform* first = MakeRect("First", group->get_gameObject(), 10.0f, 10.0f);
    RectTransform* second = MakeRect("Second", group->get_gameObject(), 10.0f, 10.0f);
    // Runs whatever building the scene has queued, so that the counts and the journal below belong
    // to the two marks alone.
    RunPass();
    Journal().clear();
    auto* pool = UiLayoutRebuilder::Pool();
    // The pool is static and shared by the tests, so its count is compared with this starting
    // value instead of with zero.
    const int32_t activeBefore = pool->get_activeCount();

    UiLayoutRebuilder::MarkForRebuild(first);
    UiLayoutRebuilder::MarkForRebuild(second);
    // ASSERT stops the test on an empty queue; EXPECT would go on and index element 0 of an empty
    // vector.
    ASSERT_EQ(QueuedRebuilders().size(), 1u);
    EXPECT_EQ(QueuedRebuilders()[0]->m_Root, group);
    EXPECT_EQ(pool->get_activeCount(), activeBefore + 1);

    // The pass runs the group once and gives the rebuilder back.
    RunPass();
    // No measure lines appear because neither the group nor its children carry a ScriptedSource.
    EXPECT_EQ(Journal(), (Lines { "Group arrange x", "Group arrange y" }));
    EXPECT_EQ(pool->get_activeCount(), activeBefore);
}

TEST_F(UiLayoutRebuilderTest, TheRootIsTheTopOfAnUnbrokenChainOfLiveGroupDrivers)
{
    RectTransform* a = MakeGroup("A", MakeCanvas("Canvas")->get_gameObject());
    RectTransform* b = MakeGroup("B", a->get_gameObject());
    RectTransform* c = MakeGroup("C", b->get_gameObject());
    RectTransform* leaf = MakeRect("Leaf", c->get_gameObject(), 10.0f, 10.0f);
    RunPass();

    UiLayoutRebuilder::MarkForRebuild(leaf);
    ASSERT_EQ(QueuedRebuilders().size(), 1u);
    EXPECT_EQ(QueuedRebuilders()[0]->m_Root, a);
    // Empties the queue, so the size check after the next mark counts that mark alone.
    RunPass();

    // With B disabled the climb from Leaf reaches C and stops there, although A above is still
    // live.
    b->GetComponent<ScriptedGroupDriver>()->set_enabled(false);
    UiLayoutRebuilder::MarkForRebuild(leaf);
    ASSERT_EQ(QueuedRebuilders().size(), 1u);
    EXPECT_EQ(QueuedRebuilders()[0]->m_Root, c);
}

TEST_F(UiLayoutRebuilderTest, ARectangleWithoutLiveDriversAndNoGroupAboveQueuesNothing)
{
    GameObject* canvas = MakeCanvas("Canvas")->get_gameObject();
    RectTransform* plain = MakeRect("Plain", canvas, 10.0f, 10.0f);
    RectTransform* selfDriven = MakeRect("Fitted", canvas, 10.0f, 10.0f);
    Add<ScriptedSelfDriver>(selfDriven->get_gameObject());
    RunPass();

    UiLayoutRebuilder::MarkForRebuild(plain);
    EXPECT_TRUE(QueuedRebuilders().empty());
    // A driver of its own makes a rectangle its own root.
    UiLayoutRebuilder::MarkForRebuild(selfDriven);
    ASSERT_EQ(QueuedRebuilders().size(), 1u);
    EXPECT_EQ(QueuedRebuilders()[0]->m_Root, selfDriven);
    // The engine's request to reapply driven properties marks the same way.
    RunPass();
    // The event reaches MarkForRebuild through OnDrivenPropertiesReapplied. The pass before it has
    // emptied the queue, so the one entry comes from this request.
    RectTransform::SendReapplyDrivenProperties(selfDriven);
    EXPECT_EQ(QueuedRebuilders().size(), 1u);
}

TEST_F(UiLayoutRebuilderTest, APassMeasuresBottomUpArrangesTopDownSelfDriversFirstAndHorizontalBeforeVertical)
{
    RectTransform* root = MakeGroup("Root", MakeCanvas("Canvas")->get_gameObject());
    // The self driver is added second, yet its fit line must precede the arrange line: the order
    // follows the kind of driver, not the order of adding.
    Add<ScriptedSelfDriver>(root->get_gameObject());
    Add<ScriptedSource>(root->get_gameObject());
    RectTransform* child = MakeRect("Child", root->get_gameObject(), 10.0f, 10.0f);
    Add<ScriptedSource>(child->get_gameObject());
    Add<ScriptedGroupDriver>(child->get_gameObject());
    // Only a disabled element: its children are neither measured nor arranged.
    RectTransform* skipped = MakeRect("Skipped", root->get_gameObject(), 10.0f, 10.0f);
    Add<LayoutElement>(skipped->get_gameObject())->set_enabled(false);
    // This source is live, so a walk that went below Skipped would add Hidden lines to the
    // journal.
    Add<ScriptedSource>(MakeRect("Hidden", skipped->get_gameObject(), 10.0f, 10.0f)->get_gameObject());

    UiLayoutRebuilder::ForceRebuildNow(root);
    EXPECT_EQ(Journal(),
        (Lines { "Child measure x", "Root measure x", "Root fit x", "Root arrange x", "Child arrange x", "Child measure y", "Root measure y",
            "Root fit y", "Root arrange y", "Child arrange y" }));
}

TEST_F(UiLayoutRebuilderTest, ForcingANullRootRaisesArgumentNull)
{
    EXPECT_THROW(
        {
            try
            {
                UiLayoutRebuilder::ForceRebuildNow(nullptr);
            }
            catch (const OrvaneExceptionWrapper& failure)
            {
                EXPECT_NE(OrvaneAs<System::ArgumentNullException>(failure.Exception()), nullptr);
                // Rethrown so that EXPECT_THROW sees the wrapper; if it were swallowed here, the
                // test would fail for want of an exception.
                throw;
            }
        },
        OrvaneExceptionWrapper);
}
}
