/*
 * Registers the end-drag interface with the managed runtime, separately from the begin-drag and
 * drag ones, so a class can implement it without taking on the other two.
 */
#include "managed/ui-package/events/receivers/IUiEndDragReceiver.h"

#include "managed/ui-package/UiModule.h"
#include "managed/ui-package/events/event-data/UiPointerEventData.h"

using VorelEngine::UI::IUiEndDragReceiver;

ORVANE_CLASS(IUiEndDragReceiver, "VorelEngine.EventSystems", "IUiEndDragReceiver", kUiModule, OrvaneNoBase)
{
    builder.Interface();
    ORVANE_INTERFACE(VorelEngine::UI::IUiEventReceiver);
    ORVANE_ABSTRACT_METHOD("HandleEndDrag", void(VorelEngine::UI::UiPointerEventData*), IUiEndDragReceiver::kSlotHandleEndDrag);
}
