/*
 * Registers the submit interface with the managed runtime: one abstract method taking the general
 * event record, bound to the slot that HandleSubmit calls.
 */
#include "managed/ui-package/events/receivers/IUiSubmitReceiver.h"

#include "managed/ui-package/UiModule.h"
#include "managed/ui-package/events/event-data/UiEventData.h"

using VorelEngine::UI::IUiSubmitReceiver;

ORVANE_CLASS(IUiSubmitReceiver, "VorelEngine.EventSystems", "IUiSubmitReceiver", kUiModule, OrvaneNoBase)
{
    builder.Interface();
    ORVANE_INTERFACE(VorelEngine::UI::IUiEventReceiver);
    ORVANE_ABSTRACT_METHOD("HandleSubmit", void(VorelEngine::UI::UiEventData*), IUiSubmitReceiver::kSlotHandleSubmit);
}
