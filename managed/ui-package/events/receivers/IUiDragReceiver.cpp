/*
 * Registers the drag interface with the managed runtime as a child of the common receiver
 * interface, with one abstract method that takes the pointer's event record.
 */
#include "managed/ui-package/events/receivers/IUiDragReceiver.h"

#include "managed/ui-package/UiModule.h"
#include "managed/ui-package/events/event-data/UiPointerEventData.h"

using VorelEngine::UI::IUiDragReceiver;

ORVANE_CLASS(IUiDragReceiver, "VorelEngine.EventSystems", "IUiDragReceiver", kUiModule, OrvaneNoBase)
{
    builder.Interface();
    ORVANE_INTERFACE(VorelEngine::UI::IUiEventReceiver);
    ORVANE_ABSTRACT_METHOD("HandleDrag", void(VorelEngine::UI::UiPointerEventData*), IUiDragReceiver::kSlotHandleDrag);
}
