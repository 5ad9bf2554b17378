#pragma once

#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Math/Color/PackedColorRGBA.h"
#include "Runtime/Math/Vector3f.h"

class Camera;
class Light;
class Material;
struct Matrix4x4f;
class RenderLoopContext;
class Transform;
struct ShaderPassContext;

// One light's halo as the halo drawing will read it.
struct HaloRecord
{
    Transform* transform = nullptr;
    Vector3f worldPosition {0.0f, 0.0f, 0.0f};     // refreshed at every render
    Vector3f viewPosition {0.0f, 0.0f, 0.0f};      // in the rendering camera's view space
    PackedColorRGBA color;          // opaque black until the first update
    float size = 1.0f;
    int32_t handle = 0;             // 1 or more, never reused
    int32_t layerBit = 1;           // 1 << the owner's layer
    const Light* light = nullptr;
};

// The halos of the lights that draw one, in handle order, and their drawing: a glow of 21
// strip vertices per halo around its position, built by geometry jobs of up to 64 halos and
// drawn in one draw with the light-halo shader of the graphics settings. Main thread only.
class HaloManager
{
public:
    enum : int32_t
    {
        kHalosPerJob = 64,
        kVerticesPerHalo = 21,
    };

    // The last record's handle + 1 (1 when empty), appended.
    int32_t AddHalo();
    // An unknown handle changes nothing.
    void UpdateHalo(int32_t handle, Transform* transform, PackedColorRGBA color, int32_t layerBit, const Light* light, float size);
    // Removes the record, keeping the order of the others.
    void DeleteHalo(int32_t handle);
    const HaloRecord* FindHalo(int32_t handle) const;
    uint32_t GetHaloCount() const { return static_cast<uint32_t>(m_Halos.size()); }

    // Some halo to draw, and a render (when given) without a replacement shader.
    bool HasHalosToRender(const RenderLoopContext* context) const;
    // Draws the halos in front of the camera (further than their size) on a layer it sees.
    // worldToCamera is the camera's view; the device's view and world matrices are as before
    // after it. Nothing without the halo shader's material or halos.
    void RenderHalos(const Camera& camera, ShaderPassContext& context, const Matrix4x4f& worldToCamera);

private:
    dynamic_array<HaloRecord> m_Halos {kMemRenderer};
    Material* m_Material = nullptr;
};

// The halo manager lives between the graphics-settings class hooks: made by the set-up hook,
// destroyed by the tear-down hook. Create does nothing when it exists.
void CreateHaloManager();
void DestroyHaloManager();
// Null outside the hooks' lifetime.
HaloManager* GetHaloManagerPtr();
// Only while the manager exists.
HaloManager& GetHaloManager();
