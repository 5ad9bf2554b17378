#pragma once

#include <cstdint>

struct CameraShadowCullInfo;
struct QualitySetting;
struct Vector2f;

// The largest side a shadow map may have, whatever the device allows.
constexpr int32_t kMaxShadowMapSize = 16384;
constexpr int kMaxShadowCascades = 4;

// The shadow map side for a light: from the camera's pixel size (directional lights) or the light's
// screen rectangle (projectedSize, in viewport units), halved resolutionShift times, or from the
// custom resolution when it is positive; a power of two between the type's minimum and
// ComputeShadowMapSizeLimit.
int32_t ComputeShadowMapSize(const CameraShadowCullInfo& cullInfo, int32_t lightType, const Vector2f& projectedSize, int32_t resolutionShift, int32_t customResolution);

// The cap on a light type's shadow map side from the device's render-texture (cube-map for point
// lights) limits and its graphics memory estimate.
int32_t ComputeShadowMapSizeLimit(int32_t lightType, int32_t customResolution, int32_t resolutionShift);

// Where a light's cascades begin and end.
struct ShadowCascadeSplits
{
    int32_t count = 1;
    float distances[kMaxShadowCascades + 1] = {};   // view-space start of each cascade, then the end of the last
    float fractions[kMaxShadowCascades + 1] = {};   // the same as fractions of the shadow distance
};

// One cascade for spot, point and area lights and for orthographic cameras; else the quality's
// cascade count when the tier allows cascades. Entries past the count continue the series x 1.01.
ShadowCascadeSplits ComputeShadowCascadeSplits(int32_t lightType, const CameraShadowCullInfo& cullInfo, const QualitySetting& quality, bool tierCascades);

// The cascade atlas layout: 2 x 1 for two cascades, 2 x 2 for four, else one tile.
void GetShadowCascadeAtlasLayout(int32_t cascadeCount, int32_t* columns, int32_t* rows);

// The device can render shadow maps and sample them: comparison sampling, cube-map render
// targets (point lights) and render textures at all.
bool DeviceSupportsShadows();
// Shadows are drawn at all: the build has them, the device supports them and the quality level
// turns them on; with requireDistance its shadow distance must be positive too.
bool AreShadowsActive(bool requireDistance);
