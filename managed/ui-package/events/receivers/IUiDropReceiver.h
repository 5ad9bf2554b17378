/*
 * Declares the drop interface, whose inline wrapper lets native code call a managed object's
 * HandleDrop by interface class and slot.
 */
#pragma once
// Receives a drag ended over the object.
#include "managed/ui-package/events/receivers/IUiEventReceiver.h"

namespace VorelEngine::UI
{
struct UiPointerEventData;

struct IUiDropReceiver : IUiEventReceiver
{
    enum : int32_t { kSlotHandleDrop };

    void HandleDrop(UiPointerEventData* record) { OrvaneCallInterface<void>(this, OrvaneClassOf<IUiDropReceiver>(), kSlotHandleDrop, record); }
};
}
