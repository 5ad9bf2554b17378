#pragma once
// Receives the pointer left the object and its children.
#include "managed/ui-package/events/receivers/IUiEventReceiver.h"

namespace VorelEngine::UI
{
struct UiPointerEventData;

struct IUiPointerExitReceiver : IUiEventReceiver
{
    enum : int32_t { kSlotHandlePointerExit };

    void HandlePointerExit(UiPointerEventData* record) { OrvaneCallInterface<void>(this, OrvaneClassOf<IUiPointerExitReceiver>(), kSlotHandlePointerExit, record); }
};
}
