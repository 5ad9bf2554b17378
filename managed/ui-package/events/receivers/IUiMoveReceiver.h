#pragma once
// Receives a navigation move while the object is selected.
#include "managed/ui-package/events/receivers/IUiEventReceiver.h"

namespace VorelEngine::UI
{
struct UiAxisEventData;

struct IUiMoveReceiver : IUiEventReceiver
{
    enum : int32_t { kSlotHandleMove };

    void HandleMove(UiAxisEventData* record) { OrvaneCallInterface<void>(this, OrvaneClassOf<IUiMoveReceiver>(), kSlotHandleMove, record); }
};
}
