/*
 * Declares the pointer-down interface.
 */
#pragma once
// Receives a press began over the object.
#include "managed/ui-package/events/receivers/IUiEventReceiver.h"

namespace VorelEngine::UI
{
struct UiPointerEventData;

struct IUiPointerDownReceiver : IUiEventReceiver
{
    // Numbered from 0 within this interface; the interface class passed with each call keeps it
    // apart from other receivers' slot 0.
    enum : int32_t { kSlotHandlePointerDown };

    void HandlePointerDown(UiPointerEventData* record) { OrvaneCallInterface<void>(this, OrvaneClassOf<IUiPointerDownReceiver>(), kSlotHandlePointerDown, record); }
};
}
