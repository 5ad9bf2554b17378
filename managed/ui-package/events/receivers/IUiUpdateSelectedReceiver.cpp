/*
 * Registers the update-selected interface with the managed runtime; its one abstract method takes
 * the general event record and is bound to the slot the header's wrapper uses.
 */
#include "managed/ui-package/events/receivers/IUiUpdateSelectedReceiver.h"

#include "managed/ui-package/UiModule.h"
#include "managed/ui-package/events/event-data/UiEventData.h"

using VorelEngine::UI::IUiUpdateSelectedReceiver;

ORVANE_CLASS(IUiUpdateSelectedReceiver, "VorelEngine.EventSystems", "IUiUpdateSelectedReceiver", kUiModule, OrvaneNoBase)
{
    builder.Interface();
    ORVANE_INTERFACE(VorelEngine::UI::IUiEventReceiver);
    ORVANE_ABSTRACT_METHOD("HandleUpdateSelected", void(VorelEngine::UI::UiEventData*), IUiUpdateSelectedReceiver::kSlotHandleUpdateSelected);
}
