#pragma once
// Receives a press ended over the object that took it.
#include "managed/ui-package/events/receivers/IUiEventReceiver.h"

namespace VorelEngine::UI
{
struct UiPointerEventData;

struct IUiPointerClickReceiver : IUiEventReceiver
{
    enum : int32_t { kSlotHandlePointerClick };

    void HandlePointerClick(UiPointerEventData* record) { OrvaneCallInterface<void>(this, OrvaneClassOf<IUiPointerClickReceiver>(), kSlotHandlePointerClick, record); }
};
}
