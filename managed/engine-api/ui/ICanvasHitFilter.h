#pragma once
// Components that may refuse a raycast at a screen point: canvas groups, masks and images.
#include "managed/engine-api/math/Vector2.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"

namespace VorelEngine
{
struct Camera;

struct ICanvasHitFilter : OrvaneObject
{
    enum : int32_t { kSlotAcceptsHit };

    // The event camera is null for screen-space overlay canvases.
    bool AcceptsHit(Vector2 screenPoint, Camera* eventCamera)
    {
        return OrvaneCallInterface<bool>(this, OrvaneClassOf<ICanvasHitFilter>(), kSlotAcceptsHit, screenPoint, eventCamera);
    }
};
}
