#pragma once

#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Math/Color/PackedColorRGBA.h"

class Light;
class Transform;

// One light's halo as the halo drawing will read it.
struct HaloRecord
{
    Transform* transform = nullptr;
    PackedColorRGBA color;          // opaque black until the first update
    float size = 1.0f;
    int32_t handle = 0;             // 1 or more, never reused
    int32_t layerBit = 1;           // 1 << the owner's layer
    const Light* light = nullptr;
};

// The halos of the lights that draw one, in handle order. Main thread only.
class HaloManager
{
public:
    // The last record's handle + 1 (1 when empty), appended.
    int32_t AddHalo();
    // An unknown handle changes nothing.
    void UpdateHalo(int32_t handle, Transform* transform, PackedColorRGBA color, int32_t layerBit, const Light* light, float size);
    // Removes the record, keeping the order of the others.
    void DeleteHalo(int32_t handle);
    const HaloRecord* FindHalo(int32_t handle) const;
    uint32_t GetHaloCount() const { return static_cast<uint32_t>(m_Halos.size()); }

private:
    dynamic_array<HaloRecord> m_Halos {kMemRenderer};
};

HaloManager& GetHaloManager();
