#pragma once
// Lets a component take its rectangle out of the parent group's layout: a group skips a child all
// of whose ignorers answer true.
#include <cstdint>

#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"

namespace VorelEngine::UI
{
struct IUiLayoutIgnorer : OrvaneObject
{
    enum : int32_t { kSlotIsLayoutIgnored };

    bool get_IsLayoutIgnored() { return OrvaneCallInterface<bool>(this, OrvaneClassOf<IUiLayoutIgnorer>(), kSlotIsLayoutIgnored); }
};
}
