/*
 * Registers the abstract root of the event records, giving each virtual slot its default body.
 */
#include "managed/ui-package/events/event-data/UiEventDataBase.h"

#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "managed/ui-package/UiModule.h"

using VorelEngine::UI::UiEventDataBase;

ORVANE_CLASS(UiEventDataBase, "VorelEngine.EventSystems", "UiEventDataBase", kUiModule, System::Object)
{
    builder.Abstract();
    ORVANE_FIELD(m_Consumed, kOrvaneFieldPrivate);
    ORVANE_METHOD(".ctor", &UiEventDataBase::ctor, kOrvaneInstance, kOrvaneNotVirtual);
    // The slots take the Base bodies: ClearConsumed itself dispatches through this slot, so
    // registering it here would make it call itself without end.
    ORVANE_METHOD("ClearConsumed", &UiEventDataBase::BaseClearConsumed, kOrvaneInstance, UiEventDataBase::kSlotClearConsumed);
    ORVANE_METHOD("Consume", &UiEventDataBase::BaseConsume, kOrvaneInstance, UiEventDataBase::kSlotConsume);
    ORVANE_METHOD("IsConsumed", &UiEventDataBase::BaseIsConsumed, kOrvaneInstance, UiEventDataBase::kSlotIsConsumed);
}
