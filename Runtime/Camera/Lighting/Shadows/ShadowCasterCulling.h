#pragma once

#include <cstdint>

struct Matrix4x4f;
struct Plane;
struct Vector3f;

// The most planes a light's caster culling tests, so the packed plane tests can pick their 4-, 8-
// or 12-plane variants.
constexpr int kMaxShadowCasterCullingPlanes = 10;

// The planes a shadow caster must be inside to throw a shadow into the camera's shadow frustum:
// the frustum planes (left, right, bottom, top, near, far) that face the light, and planes through
// the frustum's silhouette edges extruded towards it. lightVector is a directional light's
// forward axis, any other light's position. A plane whose flag is non-zero is not added itself.
// For a perspective camera the edge corners are pulled towards the camera by nearScale (near
// corners) and farScale (far corners). Returns the plane count (at most 10) written to outPlanes.
int BuildShadowCasterCullingPlanes(bool orthographic, const Plane cameraShadowPlanes[6], const Matrix4x4f& clipToWorld, const Vector3f& cameraPosition, int32_t lightType, const Vector3f& lightVector, Plane outPlanes[kMaxShadowCasterCullingPlanes], const uint8_t planeFlags[6], float nearScale, float farScale);
