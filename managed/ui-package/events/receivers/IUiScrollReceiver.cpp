/*
 * Registers the scroll interface with the managed runtime; its abstract method takes the same
 * pointer record type as the press and drag receivers.
 */
#include "managed/ui-package/events/receivers/IUiScrollReceiver.h"

#include "managed/ui-package/UiModule.h"
#include "managed/ui-package/events/event-data/UiPointerEventData.h"

using VorelEngine::UI::IUiScrollReceiver;

ORVANE_CLASS(IUiScrollReceiver, "VorelEngine.EventSystems", "IUiScrollReceiver", kUiModule, OrvaneNoBase)
{
    builder.Interface();
    ORVANE_INTERFACE(VorelEngine::UI::IUiEventReceiver);
    ORVANE_ABSTRACT_METHOD("HandleScroll", void(VorelEngine::UI::UiPointerEventData*), IUiScrollReceiver::kSlotHandleScroll);
}
