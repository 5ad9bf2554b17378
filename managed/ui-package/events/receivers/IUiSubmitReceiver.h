#pragma once
// Receives the submit button while the object is selected.
#include "managed/ui-package/events/receivers/IUiEventReceiver.h"

namespace VorelEngine::UI
{
struct UiEventData;

struct IUiSubmitReceiver : IUiEventReceiver
{
    enum : int32_t { kSlotHandleSubmit };

    void HandleSubmit(UiEventData* record) { OrvaneCallInterface<void>(this, OrvaneClassOf<IUiSubmitReceiver>(), kSlotHandleSubmit, record); }
};
}
