/*
 * Registers the cancel interface with the managed runtime: one abstract method, taking the general
 * event record rather than a pointer one, in the slot HandleCancel calls.
 */
#include "managed/ui-package/events/receivers/IUiCancelReceiver.h"

#include "managed/ui-package/UiModule.h"
#include "managed/ui-package/events/event-data/UiEventData.h"

using VorelEngine::UI::IUiCancelReceiver;

ORVANE_CLASS(IUiCancelReceiver, "VorelEngine.EventSystems", "IUiCancelReceiver", kUiModule, OrvaneNoBase)
{
    builder.Interface();
    ORVANE_INTERFACE(VorelEngine::UI::IUiEventReceiver);
    ORVANE_ABSTRACT_METHOD("HandleCancel", void(VorelEngine::UI::UiEventData*), IUiCancelReceiver::kSlotHandleCancel);
}
