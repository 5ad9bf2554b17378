/*
 * Describes the begin-drag interface to the managed runtime.
 */
#include "managed/ui-package/events/receivers/IUiBeginDragReceiver.h"

#include "managed/ui-package/UiModule.h"
#include "managed/ui-package/events/event-data/UiPointerEventData.h"

using VorelEngine::UI::IUiBeginDragReceiver;

// The C++ struct inherits IUiEventReceiver, but the runtime class has no base and lists it as an
// interface instead.
ORVANE_CLASS(IUiBeginDragReceiver, "VorelEngine.EventSystems", "IUiBeginDragReceiver", kUiModule, OrvaneNoBase)
{
    builder.Interface();
    ORVANE_INTERFACE(VorelEngine::UI::IUiEventReceiver);
    ORVANE_ABSTRACT_METHOD("HandleBeginDrag", void(VorelEngine::UI::UiPointerEventData*), IUiBeginDragReceiver::kSlotHandleBeginDrag);
}
