/*
 * Registers the pointer-down interface with the managed runtime, apart from the pointer-up and
 * click ones, so a class may take the start of a press alone.
 */
#include "managed/ui-package/events/receivers/IUiPointerDownReceiver.h"

#include "managed/ui-package/UiModule.h"
#include "managed/ui-package/events/event-data/UiPointerEventData.h"

using VorelEngine::UI::IUiPointerDownReceiver;

ORVANE_CLASS(IUiPointerDownReceiver, "VorelEngine.EventSystems", "IUiPointerDownReceiver", kUiModule, OrvaneNoBase)
{
    builder.Interface();
    ORVANE_INTERFACE(VorelEngine::UI::IUiEventReceiver);
    ORVANE_ABSTRACT_METHOD("HandlePointerDown", void(VorelEngine::UI::UiPointerEventData*), IUiPointerDownReceiver::kSlotHandlePointerDown);
}
