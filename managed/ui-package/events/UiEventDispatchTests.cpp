/*
 * Exercises UI event delivery against real game objects carrying a test receiver. The receiver
 * writes "label:operation" into the shared journal, so a test reads off who was called and in what
 * order, then compares that with the returned flag or object and the logged exceptions. The cases
 * cover ineligible targets, component order, failing receivers, mismatched records, upward
 * delivery, nested delivery and allocation. The fixture empties the journal and makes the pointer
 * record before a test body runs.
 */
#include "managed/ui-package/events/UiEventDispatch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/ManagedRuntime/Memory/OrvaneCollector.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/Managed/ManagedTestClasses.h"
#include "managed/ui-package/core/UiBehaviourBase.h"
#include "managed/ui-package/events/UiEventTestScene.h"
#include "managed/ui-package/events/event-data/UiAxisEventData.h"
#include "managed/ui-package/events/event-data/UiPointerEventData.h"
#include "managed/ui-package/events/receivers/IUiMoveReceiver.h"
#include "managed/ui-package/events/receivers/IUiPointerClickReceiver.h"
#include "managed/ui-package/events/receivers/IUiPointerDownReceiver.h"

namespace UiEventDispatchTests
{
using VorelEngine::GameObject;
using VorelEngine::UI::UiAxisEventData;
using VorelEngine::UI::UiEventDispatch;
using VorelEngine::UI::UiPointerEventData;

// Where a receiver told to deliver again sends its nested event, and what that delivery found.
GameObject* g_NestedRoot = nullptr;
// g_NestedRoot must be set before a click reaches a receiver with m_DeliversUpward, since that
// receiver passes it straight to DeliverUpward.
GameObject* g_NestedFound = nullptr;

// Receives clicks, presses and moves, noting "label:operation"; may fail or deliver again.
struct Receiver : VorelEngine::UI::UiBehaviourBase
{
    int32_t m_Label;
    bool m_Fails;
    bool m_DeliversUpward;

    // Journals before it fails, so a failing receiver still leaves proof that it was called.
    void Note(const char* operation)
    {
        UiEventTests::Journal().push_back(std::to_string(m_Label) + ":" + operation);
        if (m_Fails)
            OrvaneRaiseArgument("receiver failed");
    }
    void HandlePointerClick(UiPointerEventData* record)
    {
        Note("click");
        // Runs while the outer delivery is still inside this receiver, and passes on the same
        // record rather than a new one.
        if (m_DeliversUpward)
            g_NestedFound = UiEventDispatch::DeliverUpward(g_NestedRoot, record, UiEventDispatch::ClickCaller());
    }
    void HandlePointerDown(UiPointerEventData*) { Note("down"); }
    void HandleMove(UiAxisEventData*) { Note("move"); }
};
}

using UiEventDispatchTests::Receiver;

// The C++ struct inherits no receiver interface; the ones it answers to are declared here. Submit
// is not among them, and the tests use SubmitCaller as the event that finds nobody.
ORVANE_CLASS(Receiver, "UiEventDispatchTests", "Receiver", kTestScriptImage, VorelEngine::UI::UiBehaviourBase)
{
    ORVANE_INTERFACE(VorelEngine::UI::IUiPointerClickReceiver);
    ORVANE_INTERFACE(VorelEngine::UI::IUiPointerDownReceiver);
    ORVANE_INTERFACE(VorelEngine::UI::IUiMoveReceiver);
    ORVANE_FIELD(m_Label, kOrvaneFieldPublic);
    ORVANE_FIELD(m_Fails, kOrvaneFieldPublic);
    ORVANE_FIELD(m_DeliversUpward, kOrvaneFieldPublic);
    ORVANE_METHOD("HandlePointerClick", &Receiver::HandlePointerClick, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("HandlePointerDown", &Receiver::HandlePointerDown, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("HandleMove", &Receiver::HandleMove, kOrvaneInstance, kOrvaneNotVirtual);
}

namespace
{
using UiEventTests::Journal;
using VorelEngine::GameObject;
using VorelEngine::UI::UiAxisEventData;
using VorelEngine::UI::UiEventDispatch;
using VorelEngine::UI::UiPointerEventData;
using Notes = std::vector<std::string>;

class UiEventDispatchTest : public UiEventTests::UiEventTestScene
{
protected:
    Receiver* AddReceiver(GameObject* object, int32_t label)
    {
        Receiver* receiver = Add<Receiver>(object);
        receiver->m_Label = label;
        return receiver;
    }
};

// A target that cannot receive gives false or null and leaves the journal empty, even though two
// of the three had a receiver attached.
TEST_F(UiEventDispatchTest, NullDestroyedAndInactiveTargetsCallNothing)
{
    GameObject* destroyed = MakeObject("Destroyed");
    AddReceiver(destroyed, 1);
    VorelEngine::Object::DestroyImmediate(destroyed);
    GameObject* parent = MakeObject("Parent");
    GameObject* inactive = MakeObject("Inactive", parent);
    AddReceiver(inactive, 2);
    // Only the parent is switched off, so the child is inactive through its hierarchy and not by
    // its own flag.
    parent->SetActive(false);

    for (GameObject* target : { static_cast<GameObject*>(nullptr), destroyed, inactive })
    {
        EXPECT_FALSE(UiEventDispatch::Deliver(target, pointer, UiEventDispatch::ClickCaller()));
        EXPECT_EQ(UiEventDispatch::DeliverUpward(target, pointer, UiEventDispatch::ClickCaller()), nullptr);
    }
    EXPECT_TRUE(Journal().empty());
}

TEST_F(UiEventDispatchTest, EligibleReceiversRunInComponentOrderWithTheCallersOperationOnly)
{
    GameObject* target = MakeObject("Target");
    AddReceiver(target, 1);
    // The disabled receiver sits between two enabled ones, so the expected journal shows both the
    // skip and the kept order: 1, then 3.
    AddReceiver(target, 2)->set_enabled(false);
    AddReceiver(target, 3);
    EXPECT_TRUE(UiEventDispatch::Deliver(target, pointer, UiEventDispatch::ClickCaller()));
    EXPECT_EQ(Journal(), (Notes { "1:click", "3:click" }));
    EXPECT_TRUE(UiEventDispatch::HasReceiver(target, UiEventDispatch::DownCaller()));
    EXPECT_FALSE(UiEventDispatch::HasReceiver(target, UiEventDispatch::SubmitCaller()));
}

TEST_F(UiEventDispatchTest, AFailingReceiverIsLoggedAndTheNextStillRuns)
{
    GameObject* target = MakeObject("Target");
    AddReceiver(target, 1)->m_Fails = true;
    AddReceiver(target, 2);
    LogRecorder log;
    // The result is true despite the failure, because it reports that receivers existed and not
    // that they succeeded.
    EXPECT_TRUE(UiEventDispatch::Deliver(target, pointer, UiEventDispatch::DownCaller()));
    EXPECT_EQ(Journal(), (Notes { "1:down", "2:down" }));
    EXPECT_EQ(log.OfType(kLogTypeException).size(), 1u);
}

TEST_F(UiEventDispatchTest, ARecordOfTheWrongClassIsLoggedOncePerReceiverAndCallsNothing)
{
    GameObject* target = MakeObject("Target");
    AddReceiver(target, 1);
    AddReceiver(target, 2);
    // An axis record is a valid UiEventData but not the pointer record that a click needs.
    auto* axis = OrvaneNew<UiAxisEventData>();
    axis->ctor(nullptr);
    LogRecorder log;
    EXPECT_TRUE(UiEventDispatch::Deliver(target, axis, UiEventDispatch::ClickCaller()));
    EXPECT_TRUE(UiEventDispatch::Deliver(target, nullptr, UiEventDispatch::MoveCaller()));
    EXPECT_TRUE(Journal().empty());
    // Two receivers fail in each of two deliveries, 2 x 2 = 4: first on the wrong class, then on
    // the null record. The record is checked per receiver, before the handler runs, hence the
    // empty journal.
    EXPECT_EQ(log.OfType(kLogTypeException).size(), 4u);
}

TEST_F(UiEventDispatchTest, UpwardDeliveryStopsAtTheFirstObjectWithReceiversConsumedOrNot)
{
    GameObject* top = MakeObject("Top");
    GameObject* middle = MakeObject("Middle", top);
    GameObject* leaf = MakeObject("Leaf", middle);
    AddReceiver(top, 1);
    AddReceiver(middle, 2);
    // The walk passes the leaf, which has no receiver, and ends at the middle object. Nobody
    // consumed the record, yet the top object is not called: having a receiver is what stops the
    // walk.
    EXPECT_EQ(UiEventDispatch::DeliverUpward(leaf, pointer, UiEventDispatch::ClickCaller()), middle);
    EXPECT_FALSE(pointer->IsConsumed());
    EXPECT_EQ(Journal(), (Notes { "2:click" }));
    EXPECT_EQ(UiEventDispatch::DeliverUpward(leaf, pointer, UiEventDispatch::SubmitCaller()), nullptr);
    EXPECT_EQ(UiEventDispatch::FindReceiverObject(middle, UiEventDispatch::ClickCaller()), middle);
    EXPECT_EQ(UiEventDispatch::FindReceiverObject(leaf, UiEventDispatch::SubmitCaller()), nullptr);
}

// The click on outerParent starts a second walk from an unrelated root before the first has
// returned. If the two shared one ancestor list, the inner walk could replace the entries the
// outer one still needs for its result.
TEST_F(UiEventDispatchTest, AReceiverDeliveringUpwardAgainLeavesTheOuterWalkItsOwnAncestors)
{
    GameObject* outerParent = MakeObject("OuterParent");
    GameObject* outerLeaf = MakeObject("OuterLeaf", outerParent);
    GameObject* other = MakeObject("Other");
    AddReceiver(outerParent, 1)->m_DeliversUpward = true;
    // This receiver leaves m_DeliversUpward unset, which ends the nesting after one level.
    AddReceiver(other, 2);
    UiEventDispatchTests::g_NestedRoot = other;
    EXPECT_EQ(UiEventDispatch::DeliverUpward(outerLeaf, pointer, UiEventDispatch::ClickCaller()), outerParent);
    EXPECT_EQ(UiEventDispatchTests::g_NestedFound, other);
    EXPECT_EQ(Journal(), (Notes { "1:click", "2:click" }));
}

TEST_F(UiEventDispatchTest, ADeliveryAfterTheFirstAllocatesNothing)
{
    GameObject* top = MakeObject("Top");
    GameObject* leaf = MakeObject("Leaf", top);
    AddReceiver(top, 1);
    // Warm-up: the first delivery may allocate, so the count is read only after it and the second
    // delivery is the one measured.
    UiEventDispatch::DeliverUpward(leaf, pointer, UiEventDispatch::ClickCaller());
    const uint64_t before = OrvaneThreadAllocationCount();
    UiEventDispatch::DeliverUpward(leaf, pointer, UiEventDispatch::ClickCaller());
    EXPECT_EQ(OrvaneThreadAllocationCount(), before);
}
}
