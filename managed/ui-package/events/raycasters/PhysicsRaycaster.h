#pragma once
// Finds the 3D physics colliders along the ray of its camera through the pointer. The camera is
// the one on the raycaster's object, else the main camera. Queries go through the physics query
// cache, so without the physics module the raycaster adds nothing.
#include "managed/engine-api/math/Ray.h"
#include "managed/engine-api/physics/RaycastHit.h"
#include "managed/ui-package/events/raycasters/UiRaycasterBase.h"

namespace VorelEngine::UI
{
struct PhysicsRaycaster : UiRaycasterBase
{
    enum : int32_t
    {
        kSlotGetCameraDepthOrder = UiRaycasterBase::kVirtualSlotCount,
        kVirtualSlotCount
    };
    static constexpr int32_t kNoCameraDepthOrder = 16777215;

    Camera* m_CachedCamera;                   // the object's own camera; null or destroyed means look again
    int32_t m_LayerFilter;                    // stored; layers the ray may hit, with the camera's culling mask
    int32_t m_HitBufferSize;                  // stored; 0: every hit in a new array; else at most this many, reused
    int32_t m_AllocatedHitBufferSize;         // size m_HitBuffer was made for
    OrvaneArrayOf<RaycastHit>* m_HitBuffer;   // the last query's hits; may be null

    void ctor();

    int32_t GetCameraDepthOrder() { return OrvaneCallVirtual<int32_t>(this, kSlotGetCameraDepthOrder); }
    // The event camera's depth truncated, or kNoCameraDepthOrder without a live camera.
    int32_t BaseGetCameraDepthOrder();

    Camera* GetEventCamera();
    // The camera's culling mask limited to the layer filter; every layer without a camera.
    int32_t EffectiveLayerMask();
    int32_t GetLayerFilter() { return m_LayerFilter; }
    void SetLayerFilter(int32_t value) { m_LayerFilter = value; }
    int32_t GetHitBufferSize() { return m_HitBufferSize; }
    // Takes effect at the next query.
    void SetHitBufferSize(int32_t value) { m_HitBufferSize = value; }

    // The event camera's ray through the pointer and how far it reaches: the clip range along the
    // ray's depth, unbounded when the ray runs flat. Needs a live event camera.
    void BuildPointerRay(UiPointerEventData* pointer, Ray* ray, float* maxDistance);
    void CastRay(UiPointerEventData* pointer, ResultList* results);
    static int32_t CompareHitDistance(RaycastHit a, RaycastHit b);
};
}
