/*
 * Registers the move interface with the managed runtime; its one abstract method takes an axis
 * event record, unlike the pointer and selection receivers beside it.
 */
#include "managed/ui-package/events/receivers/IUiMoveReceiver.h"

#include "managed/ui-package/UiModule.h"
#include "managed/ui-package/events/event-data/UiAxisEventData.h"

using VorelEngine::UI::IUiMoveReceiver;

ORVANE_CLASS(IUiMoveReceiver, "VorelEngine.EventSystems", "IUiMoveReceiver", kUiModule, OrvaneNoBase)
{
    builder.Interface();
    ORVANE_INTERFACE(VorelEngine::UI::IUiEventReceiver);
    ORVANE_ABSTRACT_METHOD("HandleMove", void(VorelEngine::UI::UiAxisEventData*), IUiMoveReceiver::kSlotHandleMove);
}
