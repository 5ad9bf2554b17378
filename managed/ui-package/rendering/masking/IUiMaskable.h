#pragma once
// A drawable that takes part in stencil masking: told when its stencil level must be recomputed.
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"

namespace VorelEngine::UI
{
struct IUiMaskable : OrvaneObject
{
    enum : int32_t { kSlotRefreshMasking };

    void RefreshMasking() { OrvaneCallInterface<void>(this, OrvaneClassOf<IUiMaskable>(), kSlotRefreshMasking); }
};
}
