/*
 * Checks the order of manager passes and what happens when behaviours are disabled, destroyed or
 * created while a pass runs. The fixture puts recording behaviours on a game object, and Pass runs
 * one Update and returns the journal entries written meanwhile. Two further tests use bare
 * ListNodes to check the lists, the iterator and the manager's destructor without a game object.
 */
#include "Runtime/BaseClasses/BaseBehaviourManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/Testing/Objects/RecordingBehaviour.h"
#include "Runtime/Testing/Objects/RecordingComponent.h"

namespace
{
typedef std::vector<std::string> Journal;

// Behaviours on one active game object; each pass is read back from the shared journal.
class BehaviourManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RecordingBehaviour::Journal().clear();
        m_GameObject = MakeGameObject("Behaviours");
    }
    // The managers are global, so behaviours left linked would turn up in the next test's passes.
    void TearDown() override { DestroyObjectImmediate(m_GameObject); }

    RecordingBehaviour* Add(const char* label, int32_t order = 0)
    {
        return AddRecordingBehaviour(*m_GameObject, label, order);
    }

    // The entries one pass of manager writes.
    static Journal Pass(BaseBehaviourManager& manager)
    {
        // Adding a behaviour also writes to the journal, so earlier entries are dropped to leave
        // only those of this pass.
        RecordingBehaviour::Journal().clear();
        manager.Update();
        Journal pass = RecordingBehaviour::Journal();
        RecordingBehaviour::Journal().clear();
        return pass;
    }

    GameObject* m_GameObject = nullptr;
};

TEST_F(BehaviourManagerTest, PassRunsAscendingOrderThenAddingOrder)
{
    Add("hundred", 100);
    Add("minusFive", -5);
    Add("zeroA", 0);
    Add("zeroB", 0);
    EXPECT_EQ(Pass(GetBehaviourManager()), (Journal { "minusFive:update", "zeroA:update", "zeroB:update", "hundred:update" }));
    // Each visit moves a node to the tail of its list, so a second pass shows that a full walk
    // restores the order.
    EXPECT_EQ(Pass(GetBehaviourManager()), (Journal { "minusFive:update", "zeroA:update", "zeroB:update", "hundred:update" }));
}

TEST_F(BehaviourManagerTest, EachManagerCallsItsOwnSlot)
{
    Add("b");
    struct Case { BaseBehaviourManager& manager; const char* entry; };
    for (const Case& c : { Case { GetBehaviourManager(), "b:update" }, Case { GetFixedBehaviourManager(), "b:fixed" }, Case { GetLateBehaviourManager(), "b:late" } })
        EXPECT_EQ(Pass(c.manager), (Journal { c.entry }));
}

TEST_F(BehaviourManagerTest, DisabledLaterBehaviourIsSkippedAndReturnsAtTheTailNextPass)
{
    RecordingBehaviour* first = Add("first");
    RecordingBehaviour* second = Add("second");
    Add("third");
    // While first is visited, second and third wait in the iterator's private list. Disabling
    // second unlinks it from there, and enabling it links it to pending, so this pass misses it.
    // The next pass splices it in behind third.
    first->onUpdate = [second](RecordingBehaviour& self) {
        second->SetEnabled(false);
        second->SetEnabled(true);
        self.onUpdate = nullptr;
    };
    EXPECT_EQ(Pass(GetBehaviourManager()), (Journal { "first:update", "second:remove", "second:add", "third:update" }));
    EXPECT_EQ(Pass(GetBehaviourManager()), (Journal { "first:update", "third:update", "second:update" }));
}

TEST_F(BehaviourManagerTest, BehaviourDestroyingItselfIsNotCalledAgain)
{
    Add("first")->onUpdate = [](RecordingBehaviour& self) { DestroyObjectImmediate(&self); };
    Add("second");
    EXPECT_EQ(Pass(GetBehaviourManager()), (Journal { "first:update", "first:remove", "second:update" }));
    EXPECT_EQ(Pass(GetBehaviourManager()), (Journal { "second:update" }));
}

TEST_F(BehaviourManagerTest, BehaviourCreatedDuringAPassRunsFromTheNextPass)
{
    // Its order's entry is new and visited later in the same pass, still without it.
    Add("creator")->onUpdate = [this](RecordingBehaviour& self) {
        // Inserting order 50 into the map leaves the running iteration valid, and the walk reaches
        // the new entry after order 0. Its active list is still empty, as the node is pending.
        Add("created", 50);
        self.onUpdate = nullptr;
    };
    EXPECT_EQ(Pass(GetBehaviourManager()), (Journal { "creator:update", "created:add" }));
    EXPECT_EQ(Pass(GetBehaviourManager()), (Journal { "creator:update", "created:update" }));
}

// One node is active and the other pending, under different orders, so the destructor has to empty
// both kinds of list in each map entry. The nodes have no owner, so no pass may run here.
TEST(BaseBehaviourManagerTest, DestroyedManagerUnlinksTheNodesStillInItsLists)
{
    ListNode integrated;
    ListNode pending;
    BaseBehaviourManager* manager = NewObjectWithLabel<LateBehaviourManager>(kMemBaseObject);
    manager->AddBehaviour(integrated, 3);
    manager->IntegrateLists();
    manager->AddBehaviour(pending, -3);
    DeleteObjectWithLabel(manager, kMemBaseObject);
    EXPECT_FALSE(integrated.IsInList());
    EXPECT_FALSE(pending.IsInList());
    EXPECT_EQ(integrated.next, nullptr);
}

TEST(BaseBehaviourManagerTest, SafeIteratorPutsVisitedNodesBackAndSkipsUnlinkedOnes)
{
    ListElement head;
    head.InitializeAsHead();
    ListNode a;
    ListNode b;
    head.PushBack(a);
    head.PushBack(b);
    {
        SafeIterator iterator(head);
        EXPECT_TRUE(head.IsEmptyHead());
        EXPECT_EQ(iterator.Next(), &a);
        EXPECT_EQ(head.next, &a);
        // Takes b out of the iterator's private list, so the next call finds that list empty.
        b.RemoveFromList();
        EXPECT_EQ(iterator.Next(), nullptr);
    }
    EXPECT_EQ(head.next, &a);
    EXPECT_EQ(head.prev, &a);
    a.RemoveFromList();
    // The second call finds null links and must leave the list alone.
    a.RemoveFromList();
    EXPECT_TRUE(head.IsEmptyHead());
}
}
