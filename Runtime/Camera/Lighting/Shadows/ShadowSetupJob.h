#pragma once

#include <cstdint>

#include "Runtime/Math/Geometry/AABB.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Vector2f.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Math/Vector4f.h"

struct CameraShadowCullInfo;
struct ShadowCascadeSplits;

// One tile of a shadow map atlas: a cascade of a directional light.
struct ShadowTileRecord
{
    uint8_t rendered = 0;                          // 0: skipped by rendering, never sampled
    Matrix4x4f lightToWorld = Matrix4x4f::identity;
    Matrix4x4f worldToLight = Matrix4x4f::identity;   // looks down the light's forward axis
    Matrix4x4f projection = Matrix4x4f::identity;     // orthographic
    Matrix4x4f viewProjection = Matrix4x4f::identity; // device projection x world-to-light
    Matrix4x4f worldToShadow = Matrix4x4f::identity;  // texture space, before the atlas tile
    Vector3f sphereCentre {0.0f, 0.0f, 0.0f};
    float sphereRadius = -1e9f;                    // -1e9: no sphere (close fit)
    Vector2f texelSize {0.0f, 0.0f};               // world units
    float nearSplit = 0.0f;                        // view-space distances
    float farSplit = 0.0f;
    float lightNear = 0.0f;
    float lightFar = 0.0f;
};

// The world-to-shadow matrix of a tile that is not rendered: every point maps outside any cascade.
Matrix4x4f GetNowhereWorldToShadow(bool reversedDepth);

// What the directional cascades of one light are fitted from.
struct DirectionalShadowSetup
{
    const CameraShadowCullInfo* cullInfo = nullptr;
    const ShadowCascadeSplits* splits = nullptr;
    Vector3f lightRight {1.0f, 0.0f, 0.0f};
    Vector3f lightUp {0.0f, 1.0f, 0.0f};
    Vector3f lightForward {0.0f, 0.0f, 1.0f};
    MinMaxAABB casterBounds;                       // of the casters the map is for; may be empty
    MinMaxAABB receiverBounds;                     // close fit clips the cascades to these
    int32_t projectionMode = 1;                    // 0 close fit, 1 stable fit
    Matrix4x4f stableProjection = Matrix4x4f::identity;     // the camera's, for stable fit
    Matrix4x4f stableCameraToWorld = Matrix4x4f::identity;
    int32_t width = 0;                             // the whole map, in texels
    int32_t height = 0;
    float nearPlaneOffset = 0.0f;
    bool reversedDepth = false;
};

// Fits the light-space box of every cascade (rows outer, columns inner in the atlas) and writes
// the tiles, the world-to-shadow matrices with the atlas tile applied (the nowhere matrix for
// tiles not rendered) and the split spheres (centre, squared radius).
void CalculateDirectionalShadowTiles(const DirectionalShadowSetup& setup, ShadowTileRecord tiles[4], Matrix4x4f worldToShadow[4], Vector4f splitSpheres[4]);

// Which cascades each caster box is drawn into (bit i: tile i), for the tiles the directional set-up
// fitted. One close-fit cascade keeps every caster in it; stable fit tests the casters' shadow
// capsules against the cascade spheres; with several cascades a bit is cleared for a caster
// outside the cascade's caster planes.
void CalculateShadowCascadeMasks(const DirectionalShadowSetup& setup, const ShadowTileRecord tiles[4], const AABB* casterBoxes, int32_t casterCount, uint32_t* masks);

// How far a caster's shadow reaches along the light before it leaves the shadow frustum.
float CalculateShadowSweepLength(const CameraShadowCullInfo& cullInfo, const Vector3f& lightForward, const AABB& casterBox);

// The view and projection of cube face 0..5 (+x, -x, +y, -y, +z, -z) of a point light's map.
void CalculatePointShadowFace(const Vector3f& position, float range, float shadowNearPlane, int32_t face, Matrix4x4f* view, Matrix4x4f* projection);

// The view, projection and world-to-shadow matrix of a spot light's map.
void CalculateSpotShadowMatrices(const Matrix4x4f& worldToLight, float spotCotangent, float range, float shadowNearPlane, bool reversedDepth, Matrix4x4f* view, Matrix4x4f* projection, Matrix4x4f* worldToShadow);

// The projection with its depth row negated on a reversed-depth device.
Matrix4x4f GetShadowDeviceProjection(const Matrix4x4f& projection, bool reversedDepth);
