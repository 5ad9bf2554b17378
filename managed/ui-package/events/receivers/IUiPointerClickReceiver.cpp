/*
 * Registers the click interface with the managed runtime.
 */
#include "managed/ui-package/events/receivers/IUiPointerClickReceiver.h"

#include "managed/ui-package/UiModule.h"
#include "managed/ui-package/events/event-data/UiPointerEventData.h"

using VorelEngine::UI::IUiPointerClickReceiver;

ORVANE_CLASS(IUiPointerClickReceiver, "VorelEngine.EventSystems", "IUiPointerClickReceiver", kUiModule, OrvaneNoBase)
{
    builder.Interface();
    ORVANE_INTERFACE(VorelEngine::UI::IUiEventReceiver);
    // The parameter type given here has to agree with HandlePointerClick in the header, which
    // passes a UiPointerEventData through this slot.
    ORVANE_ABSTRACT_METHOD("HandlePointerClick", void(VorelEngine::UI::UiPointerEventData*), IUiPointerClickReceiver::kSlotHandlePointerClick);
}
