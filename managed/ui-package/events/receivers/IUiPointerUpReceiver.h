/*
 * Declares the pointer-up interface, whose inline wrapper hands the pointer record to the object's
 * own implementation through an interface call.
 */
#pragma once
// Receives the press the object took ended.
#include "managed/ui-package/events/receivers/IUiEventReceiver.h"

namespace VorelEngine::UI
{
struct UiPointerEventData;

struct IUiPointerUpReceiver : IUiEventReceiver
{
    enum : int32_t { kSlotHandlePointerUp };

    void HandlePointerUp(UiPointerEventData* record) { OrvaneCallInterface<void>(this, OrvaneClassOf<IUiPointerUpReceiver>(), kSlotHandlePointerUp, record); }
};
}
