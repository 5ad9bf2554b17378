#pragma once

#include <cstdint>

class GameObject;

// The physics module's ray queries as other modules reach them (GetIRaycast, null when physics
// is absent).
class IRaycast
{
public:
    struct RaycastRay
    {
        float origin[3];
        float direction[3];   // normalized
    };
    // Opaque to callers; filled by Raycast and read back by GetGameObject.
    struct RaycastHit
    {
        void* collider = nullptr;
        float distance = 0.0f;
    };

    virtual ~IRaycast() = default;
    // The closest collider within distance whose layer is in layerMask; triggerInteraction 1
    // ignores triggers. True on a hit.
    virtual bool Raycast(const RaycastRay& ray, uint32_t layerMask, int32_t triggerInteraction, RaycastHit& hit, float distance) = 0;
    // The game object of the hit collider's rigid body when it has one, else of the collider;
    // null when the collider is gone.
    virtual GameObject* GetGameObject(const RaycastHit& hit) = 0;
};
