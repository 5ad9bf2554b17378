#pragma once
// Receives the cancel button while the object is selected.
#include "managed/ui-package/events/receivers/IUiEventReceiver.h"

namespace VorelEngine::UI
{
struct UiEventData;

struct IUiCancelReceiver : IUiEventReceiver
{
    enum : int32_t { kSlotHandleCancel };

    void HandleCancel(UiEventData* record) { OrvaneCallInterface<void>(this, OrvaneClassOf<IUiCancelReceiver>(), kSlotHandleCancel, record); }
};
}
