/*
 * Declares the end-drag interface; its wrapper finds the implementation through the object itself,
 * so callers need not know the concrete class.
 */
#pragma once
// Receives a drag of the object ended.
#include "managed/ui-package/events/receivers/IUiEventReceiver.h"

namespace VorelEngine::UI
{
struct UiPointerEventData;

struct IUiEndDragReceiver : IUiEventReceiver
{
    enum : int32_t { kSlotHandleEndDrag };

    void HandleEndDrag(UiPointerEventData* record) { OrvaneCallInterface<void>(this, OrvaneClassOf<IUiEndDragReceiver>(), kSlotHandleEndDrag, record); }
};
}
