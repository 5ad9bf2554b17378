#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Jobs/JobFence.h"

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

struct CullResults;
struct CullingParameters;

// Shadow caster jobs take at least this many nodes of a renderer list each.
constexpr int32_t kMinNodesPerShadowCasterJob = 4096;

// Starts the caster culling of the first shadowLightCount shadowed lights of the results: per
// light, the camera's parameters with the light's caster planes, then for each of the five
// renderer lists with nodes parallel jobs (the light's planes, then the caster rule) and a
// combine, all after dependency; the record's fence covers them and the merge of the caster
// bounds. A light without nodes to cull gets dependency as its fence. Nothing without the
// camera's shadow cull info, with caster culling off or on the vertex-lit path.
void ScheduleShadowCasterCulling(int32_t shadowLightCount, const CullingParameters& cameraParameters, CullResults& results, const JobFence& dependency = JobFence());
// The same for the shadowed lights [first, end) that light culling added later, whose jobs also
// keep only the casters inside a point light's range or a spot light's cone.
void ScheduleShadowCasterCullingRange(size_t first, size_t end, CullResults& results, const JobFence& dependency = JobFence());
