/*
 * Registers the potential-drag interface with the managed runtime; its method has its own
 * interface and slot, so implementing it does not bring in the begin-drag method.
 */
#include "managed/ui-package/events/receivers/IUiPotentialDragReceiver.h"

#include "managed/ui-package/UiModule.h"
#include "managed/ui-package/events/event-data/UiPointerEventData.h"

using VorelEngine::UI::IUiPotentialDragReceiver;

ORVANE_CLASS(IUiPotentialDragReceiver, "VorelEngine.EventSystems", "IUiPotentialDragReceiver", kUiModule, OrvaneNoBase)
{
    builder.Interface();
    ORVANE_INTERFACE(VorelEngine::UI::IUiEventReceiver);
    ORVANE_ABSTRACT_METHOD("HandlePotentialDrag", void(VorelEngine::UI::UiPointerEventData*), IUiPotentialDragReceiver::kSlotHandlePotentialDrag);
}
