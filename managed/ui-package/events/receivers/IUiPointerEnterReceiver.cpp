/*
 * Registers the pointer-enter interface with the managed runtime: one abstract method in the slot
 * HandlePointerEnter calls, with the common receiver interface listed as its parent.
 */
#include "managed/ui-package/events/receivers/IUiPointerEnterReceiver.h"

#include "managed/ui-package/UiModule.h"
#include "managed/ui-package/events/event-data/UiPointerEventData.h"

using VorelEngine::UI::IUiPointerEnterReceiver;

ORVANE_CLASS(IUiPointerEnterReceiver, "VorelEngine.EventSystems", "IUiPointerEnterReceiver", kUiModule, OrvaneNoBase)
{
    builder.Interface();
    ORVANE_INTERFACE(VorelEngine::UI::IUiEventReceiver);
    ORVANE_ABSTRACT_METHOD("HandlePointerEnter", void(VorelEngine::UI::UiPointerEventData*), IUiPointerEnterReceiver::kSlotHandlePointerEnter);
}
