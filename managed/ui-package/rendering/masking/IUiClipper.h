#pragma once
// A clipper (a rect mask) computes this frame's clip rectangle and hands it to the elements it
// clips, once per frame in the clipper registry's pass.
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"

namespace VorelEngine::UI
{
struct IUiClipper : OrvaneObject
{
    enum : int32_t { kSlotApplyClipping };

    void ApplyClipping() { OrvaneCallInterface<void>(this, OrvaneClassOf<IUiClipper>(), kSlotApplyClipping); }
};
}
