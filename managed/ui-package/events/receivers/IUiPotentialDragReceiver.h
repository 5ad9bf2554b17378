#pragma once
// Receives a press may become a drag of the object.
#include "managed/ui-package/events/receivers/IUiEventReceiver.h"

namespace VorelEngine::UI
{
struct UiPointerEventData;

struct IUiPotentialDragReceiver : IUiEventReceiver
{
    enum : int32_t { kSlotHandlePotentialDrag };

    void HandlePotentialDrag(UiPointerEventData* record) { OrvaneCallInterface<void>(this, OrvaneClassOf<IUiPotentialDragReceiver>(), kSlotHandlePotentialDrag, record); }
};
}
