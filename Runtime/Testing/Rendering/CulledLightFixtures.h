#pragma once

#include <cstdint>
#include <limits>

#include "Runtime/Camera/Lighting/LightCulling.h"
#include "Runtime/Camera/Lighting/SharedLightData.h"

// Appends a culled light in the record order light culling produces (directional, visible spot,
// visible point, faded spot, faded point: add them in that order) and counts it. The list holds
// the light data's one reference; CulledLights::Release drops it.
inline CulledLightRecord& AddCulledLight(CulledLights& lights, int32_t type, const Vector3f& position, float range, float importance, bool faded = false)
{
    SharedLightData* data = NewObjectWithLabel<SharedLightData>(kMemRenderer, kMemRenderer);
    data->Reset();
    data->type = type;
    data->range = range;
    data->spotAngle = 60.0f;
    data->Precalc();
    CulledLightRecord record;
    record.light = data;
    record.type = type;
    record.position = position;
    record.range = range;
    record.importance = importance;
    record.cullingMask = 0xFFFFFFFFu;
    record.offscreen = faded ? 1 : 0;
    const float infinity = std::numeric_limits<float>::infinity();
    record.bounds = type == kLightDirectional ? AABB(Vector3f(0, 0, 0), Vector3f(infinity, infinity, infinity)) : AABB(position, Vector3f(range, range, range));
    lights.records.push_back(record);
    if (type == kLightDirectional)
        ++lights.directionalCount;
    else if (faded)
        ++(type == kLightSpot ? lights.fadedSpotCount : lights.fadedPointCount);
    else
        ++(type == kLightSpot ? lights.visibleSpotCount : lights.visiblePointCount);
    return lights.records.back();
}
