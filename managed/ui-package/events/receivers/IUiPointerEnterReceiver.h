#pragma once
// Receives the pointer came over the object or one of its children.
#include "managed/ui-package/events/receivers/IUiEventReceiver.h"

namespace VorelEngine::UI
{
struct UiPointerEventData;

struct IUiPointerEnterReceiver : IUiEventReceiver
{
    enum : int32_t { kSlotHandlePointerEnter };

    void HandlePointerEnter(UiPointerEventData* record) { OrvaneCallInterface<void>(this, OrvaneClassOf<IUiPointerEnterReceiver>(), kSlotHandlePointerEnter, record); }
};
}
