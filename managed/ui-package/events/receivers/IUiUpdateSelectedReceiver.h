#pragma once
// Receives once a frame while the object is selected.
#include "managed/ui-package/events/receivers/IUiEventReceiver.h"

namespace VorelEngine::UI
{
struct UiEventData;

struct IUiUpdateSelectedReceiver : IUiEventReceiver
{
    enum : int32_t { kSlotHandleUpdateSelected };

    void HandleUpdateSelected(UiEventData* record) { OrvaneCallInterface<void>(this, OrvaneClassOf<IUiUpdateSelectedReceiver>(), kSlotHandleUpdateSelected, record); }
};
}
