/*
 * Registers the select interface with the managed runtime; it is separate from deselect, so a
 * class told of both changes lists both interfaces.
 */
#include "managed/ui-package/events/receivers/IUiSelectReceiver.h"

#include "managed/ui-package/UiModule.h"
#include "managed/ui-package/events/event-data/UiEventData.h"

using VorelEngine::UI::IUiSelectReceiver;

ORVANE_CLASS(IUiSelectReceiver, "VorelEngine.EventSystems", "IUiSelectReceiver", kUiModule, OrvaneNoBase)
{
    builder.Interface();
    ORVANE_INTERFACE(VorelEngine::UI::IUiEventReceiver);
    ORVANE_ABSTRACT_METHOD("HandleSelect", void(VorelEngine::UI::UiEventData*), IUiSelectReceiver::kSlotHandleSelect);
}
