/*
 * Registers the pointer-up interface with the managed runtime, binding its abstract method to the
 * same slot constant that the header's inline wrapper dispatches through.
 */
#include "managed/ui-package/events/receivers/IUiPointerUpReceiver.h"

#include "managed/ui-package/UiModule.h"
#include "managed/ui-package/events/event-data/UiPointerEventData.h"

using VorelEngine::UI::IUiPointerUpReceiver;

ORVANE_CLASS(IUiPointerUpReceiver, "VorelEngine.EventSystems", "IUiPointerUpReceiver", kUiModule, OrvaneNoBase)
{
    builder.Interface();
    ORVANE_INTERFACE(VorelEngine::UI::IUiEventReceiver);
    ORVANE_ABSTRACT_METHOD("HandlePointerUp", void(VorelEngine::UI::UiPointerEventData*), IUiPointerUpReceiver::kSlotHandlePointerUp);
}
