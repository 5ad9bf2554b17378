#pragma once
// A component that sets rectangles in the arranging half of a layout pass: horizontally first,
// then vertically, parents before children.
#include <cstdint>

#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"

namespace VorelEngine::UI
{
struct IUiLayoutDriver : OrvaneObject
{
    enum : int32_t { kSlotArrangeHorizontal, kSlotArrangeVertical };

    void ArrangeHorizontal() { OrvaneCallInterface<void>(this, OrvaneClassOf<IUiLayoutDriver>(), kSlotArrangeHorizontal); }
    void ArrangeVertical() { OrvaneCallInterface<void>(this, OrvaneClassOf<IUiLayoutDriver>(), kSlotArrangeVertical); }
};
}
