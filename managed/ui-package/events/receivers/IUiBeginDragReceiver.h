/*
 * Declares the begin-drag interface and its native entry point, which dispatches to the
 * implementing object's method by interface class and slot number.
 */
#pragma once
// Receives a drag of the object started.
#include "managed/ui-package/events/receivers/IUiEventReceiver.h"

namespace VorelEngine::UI
{
struct UiPointerEventData;

struct IUiBeginDragReceiver : IUiEventReceiver
{
    enum : int32_t { kSlotHandleBeginDrag };

    void HandleBeginDrag(UiPointerEventData* record) { OrvaneCallInterface<void>(this, OrvaneClassOf<IUiBeginDragReceiver>(), kSlotHandleBeginDrag, record); }
};
}
