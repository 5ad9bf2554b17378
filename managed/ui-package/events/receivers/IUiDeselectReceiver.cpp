/*
 * Registers the deselect interface with the managed runtime.
 */
#include "managed/ui-package/events/receivers/IUiDeselectReceiver.h"

#include "managed/ui-package/UiModule.h"
#include "managed/ui-package/events/event-data/UiEventData.h"

using VorelEngine::UI::IUiDeselectReceiver;

ORVANE_CLASS(IUiDeselectReceiver, "VorelEngine.EventSystems", "IUiDeselectReceiver", kUiModule, OrvaneNoBase)
{
    builder.Interface();
    ORVANE_INTERFACE(VorelEngine::UI::IUiEventReceiver);
    // The slot must be the one HandleDeselect passes to OrvaneCallInterface, or the call would not
    // reach this method.
    ORVANE_ABSTRACT_METHOD("HandleDeselect", void(VorelEngine::UI::UiEventData*), IUiDeselectReceiver::kSlotHandleDeselect);
}
