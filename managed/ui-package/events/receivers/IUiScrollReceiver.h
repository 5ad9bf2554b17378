#pragma once
// Receives the scroll wheel turned over the object.
#include "managed/ui-package/events/receivers/IUiEventReceiver.h"

namespace VorelEngine::UI
{
struct UiPointerEventData;

struct IUiScrollReceiver : IUiEventReceiver
{
    enum : int32_t { kSlotHandleScroll };

    void HandleScroll(UiPointerEventData* record) { OrvaneCallInterface<void>(this, OrvaneClassOf<IUiScrollReceiver>(), kSlotHandleScroll, record); }
};
}
