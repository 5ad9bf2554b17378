#pragma once
// Receives the pointer moved during a drag of the object.
#include "managed/ui-package/events/receivers/IUiEventReceiver.h"

namespace VorelEngine::UI
{
struct UiPointerEventData;

struct IUiDragReceiver : IUiEventReceiver
{
    enum : int32_t { kSlotHandleDrag };

    void HandleDrag(UiPointerEventData* record) { OrvaneCallInterface<void>(this, OrvaneClassOf<IUiDragReceiver>(), kSlotHandleDrag, record); }
};
}
