#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Math/Color/ColorRGBAf.h"

class Transform;

// One lens flare as the flare drawing will read it.
struct FlareRecord
{
    ColorRGBAf color {0.0f, 0.0f, 0.0f, 0.0f};
    InstanceID flare = 0;           // the flare asset
    Transform* transform = nullptr;
    int32_t layerBit = -1;
    int32_t ignoreLayers = -1;
    float brightness = 0.0f;
    float fadeSpeed = 3.0f;
    uint8_t directional = 0;
    uint8_t used = 0;
};

// The lens flares of the lights that carry one. Slots are reused, never removed. Main thread
// only.
class FlareManager
{
public:
    // The first free slot, else a new one.
    int32_t AddFlare();
    void UpdateFlare(int32_t handle, InstanceID flare, Transform* transform, bool directional, const ColorRGBAf& color, int32_t layerBit, int32_t ignoreLayers,
        float brightness, float fadeSpeed);
    void DeleteFlare(int32_t handle);
    // Null for a handle outside the slots.
    const FlareRecord* GetFlare(int32_t handle) const;

private:
    dynamic_array<FlareRecord> m_Flares {kMemRenderer};
};

FlareManager& GetFlareManager();
