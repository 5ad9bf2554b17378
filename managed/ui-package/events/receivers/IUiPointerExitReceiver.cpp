/*
 * Registers the pointer-exit interface with the managed runtime; it is separate from
 * pointer-enter, so a class that needs both notices has to list both interfaces.
 */
#include "managed/ui-package/events/receivers/IUiPointerExitReceiver.h"

#include "managed/ui-package/UiModule.h"
#include "managed/ui-package/events/event-data/UiPointerEventData.h"

using VorelEngine::UI::IUiPointerExitReceiver;

ORVANE_CLASS(IUiPointerExitReceiver, "VorelEngine.EventSystems", "IUiPointerExitReceiver", kUiModule, OrvaneNoBase)
{
    builder.Interface();
    ORVANE_INTERFACE(VorelEngine::UI::IUiEventReceiver);
    ORVANE_ABSTRACT_METHOD("HandlePointerExit", void(VorelEngine::UI::UiPointerEventData*), IUiPointerExitReceiver::kSlotHandlePointerExit);
}
