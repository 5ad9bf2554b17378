#pragma once

#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/Camera/Lighting/LightCulling.h"

// A light-culling callback standing in for the particle lights: one visible spot light per cull.
inline void AddOneExtraSpotLight(const LightCullingViewParams&, const LightCullingCameraParams&, dynamic_array<CulledLightRecord>& extra, int32_t& added,
    int32_t type)
{
    if (type != kLightSpot)
        return;
    CulledLightRecord record;
    record.type = kLightSpot;
    record.visible = 1;
    extra.push_back(record);
    added += 1;
}
