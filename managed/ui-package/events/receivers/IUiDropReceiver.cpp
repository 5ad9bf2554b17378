/*
 * Registers the drop interface with the managed runtime.
 */
#include "managed/ui-package/events/receivers/IUiDropReceiver.h"

#include "managed/ui-package/UiModule.h"
#include "managed/ui-package/events/event-data/UiPointerEventData.h"

using VorelEngine::UI::IUiDropReceiver;

ORVANE_CLASS(IUiDropReceiver, "VorelEngine.EventSystems", "IUiDropReceiver", kUiModule, OrvaneNoBase)
{
    builder.Interface();
    ORVANE_INTERFACE(VorelEngine::UI::IUiEventReceiver);
    // Abstract, so there is no default body: a class that lists this interface has to supply its
    // own HandleDrop.
    ORVANE_ABSTRACT_METHOD("HandleDrop", void(VorelEngine::UI::UiPointerEventData*), IUiDropReceiver::kSlotHandleDrop);
}
