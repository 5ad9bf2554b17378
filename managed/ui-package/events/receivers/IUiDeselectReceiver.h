/*
 * Declares the deselect interface, whose inline wrapper forwards the event record to whatever
 * implementation the object has in the interface's slot.
 */
#pragma once
// Receives the object stopped being the selection.
#include "managed/ui-package/events/receivers/IUiEventReceiver.h"

namespace VorelEngine::UI
{
struct UiEventData;

struct IUiDeselectReceiver : IUiEventReceiver
{
    enum : int32_t { kSlotHandleDeselect };

    void HandleDeselect(UiEventData* record) { OrvaneCallInterface<void>(this, OrvaneClassOf<IUiDeselectReceiver>(), kSlotHandleDeselect, record); }
};
}
