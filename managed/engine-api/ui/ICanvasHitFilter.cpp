/*
 * Registers the hit filter interface with the managed runtime: one abstract method, tied to the
 * slot that AcceptsHit calls through.
 */
#include "managed/engine-api/ui/ICanvasHitFilter.h"

#include "managed/engine-api/graphics/Camera.h"
#include "managed/engine-api/ui/Canvas.h"

ORVANE_CLASS(VorelEngine::ICanvasHitFilter, "VorelEngine", "ICanvasHitFilter", kUIModuleImage, OrvaneNoBase)
{
    builder.Interface();
    ORVANE_ABSTRACT_METHOD("AcceptsHit", bool(VorelEngine::Vector2, VorelEngine::Camera*), VorelEngine::ICanvasHitFilter::kSlotAcceptsHit);
}
