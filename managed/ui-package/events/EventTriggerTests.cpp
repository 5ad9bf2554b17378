#include "managed/ui-package/events/EventTrigger.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/ManagedRuntime/Calls/OrvaneDelegate.h"
#include "Runtime/Testing/LogRecorder.h"
#include "managed/ui-package/events/UiEventDispatch.h"
#include "managed/ui-package/events/UiEventTestScene.h"
#include "managed/ui-package/events/event-data/UiPointerEventData.h"

namespace
{
using VorelEngine::GameObject;
using VorelEngine::UI::EventTrigger;
using VorelEngine::UI::UiEventData;
using VorelEngine::UI::UiEventDispatch;
using VorelEngine::UI::UiTriggerEntry;
using VorelEngine::UI::UiTriggerKind;
using Listener = VorelEngine::Events::EventListener<UiEventData*>;
using Notes = std::vector<std::string>;
using UiEventTests::Journal;

void FirstListener(UiEventData* record) { Journal().push_back(record != nullptr ? "first" : "first without record"); }
void SecondListener(UiEventData*) { Journal().push_back("second"); }
void FailingListener(UiEventData*)
{
    Journal().push_back("failing");
    OrvaneRaiseArgument("listener failed");
}

class EventTriggerTest : public UiEventTests::UiEventTestScene
{
protected:
    static UiTriggerEntry* AddEntry(EventTrigger* trigger, UiTriggerKind kind, void (*listener)(UiEventData*))
    {
        auto* entry = OrvaneNew<UiTriggerEntry>();
        entry->ctor();
        entry->m_Kind = kind;
        entry->m_Response->AddListener(OrvaneNewDelegate<Listener>(nullptr, listener));
        trigger->get_triggers()->Add(entry);
        return entry;
    }
};

TEST_F(EventTriggerTest, ANewEntryIsAClickWithAnEmptyCallbackAndAnEmptyTriggerGainsAnEmptyList)
{
    auto* entry = OrvaneNew<UiTriggerEntry>();
    entry->ctor();
    EXPECT_EQ(entry->m_Kind, VorelEngine::UI::TriggerPointerClick);
    ASSERT_NE(entry->m_Response, nullptr);

    EventTrigger* trigger = Add<EventTrigger>(MakeObject("Trigger"));
    EXPECT_EQ(trigger->m_Entries, nullptr);
    EXPECT_TRUE(UiEventDispatch::Deliver(trigger->get_gameObject(), pointer, UiEventDispatch::DownCaller()));
    ASSERT_NE(trigger->m_Entries, nullptr);
    EXPECT_EQ(trigger->m_Entries->get_Count(), 0);
}

TEST_F(EventTriggerTest, EntriesOfTheEventsKindFireInListOrderAndOthersDoNot)
{
    EventTrigger* trigger = Add<EventTrigger>(MakeObject("Trigger"));
    AddEntry(trigger, VorelEngine::UI::TriggerPointerDown, &FirstListener);
    AddEntry(trigger, VorelEngine::UI::TriggerPointerUp, &SecondListener);
    AddEntry(trigger, VorelEngine::UI::TriggerPointerDown, &SecondListener);
    trigger->get_triggers()->Add(nullptr);
    AddEntry(trigger, VorelEngine::UI::TriggerPointerDown, &FirstListener)->m_Response = nullptr;
    UiEventDispatch::Deliver(trigger->get_gameObject(), pointer, UiEventDispatch::DownCaller());
    EXPECT_EQ(Journal(), (Notes { "first", "second" }));

    Journal().clear();
    trigger->set_enabled(false);
    EXPECT_FALSE(UiEventDispatch::Deliver(trigger->get_gameObject(), pointer, UiEventDispatch::DownCaller()));
    EXPECT_TRUE(Journal().empty());
}

TEST_F(EventTriggerTest, AFailingListenerEndsItsTriggersForwardingAndTheNextReceiverStillHearsIt)
{
    GameObject* object = MakeObject("Triggers");
    EventTrigger* failing = Add<EventTrigger>(object);
    AddEntry(failing, VorelEngine::UI::TriggerPointerClick, &FailingListener);
    AddEntry(failing, VorelEngine::UI::TriggerPointerClick, &FirstListener);
    EventTrigger* next = Add<EventTrigger>(object);
    AddEntry(next, VorelEngine::UI::TriggerPointerClick, &SecondListener);
    LogRecorder log;
    EXPECT_TRUE(UiEventDispatch::Deliver(object, pointer, UiEventDispatch::ClickCaller()));
    EXPECT_EQ(Journal(), (Notes { "failing", "second" }));
    EXPECT_EQ(log.OfType(kLogTypeException).size(), 1u);
}
}
