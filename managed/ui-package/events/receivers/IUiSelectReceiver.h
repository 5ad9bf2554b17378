/*
 * Declares the select interface, whose wrapper passes a general event record, not a pointer one,
 * to the object's implementation.
 */
#pragma once
// Receives the object became the selection.
#include "managed/ui-package/events/receivers/IUiEventReceiver.h"

namespace VorelEngine::UI
{
struct UiEventData;

struct IUiSelectReceiver : IUiEventReceiver
{
    enum : int32_t { kSlotHandleSelect };

    void HandleSelect(UiEventData* record) { OrvaneCallInterface<void>(this, OrvaneClassOf<IUiSelectReceiver>(), kSlotHandleSelect, record); }
};
}
