#pragma once

#include <cstddef>
#include <cstdint>

class BaseRenderer;
class ShadowMapJobHeader;
struct CameraShadowCullInfo;
struct CullResults;
struct CulledLightRecord;
struct IndexList;
struct Matrix4x4f;
struct MinMaxAABB;
struct SceneNode;

// What a renderer type does when a light's shadow map is prepared, either entry null.
// notifyCasters sees the light's caster lists, one per renderer list with the scene nodes they
// index, before the casters are prepared; castShadows gets the renderers of its type among the
// casters, with the camera's shadow culling data and the light's world-to-light matrix. Main
// thread.
struct RendererTypeShadowCallbacks
{
    void (*notifyCasters)(const IndexList* casterLists, const SceneNode* const* nodes) = nullptr;
    void (*castShadows)(BaseRenderer* const* renderers, size_t count, const CameraShadowCullInfo& cullData, const Matrix4x4f& worldToLight) = nullptr;
};
// Stores the callbacks of one renderer type (a type past the table is ignored), replacing what it had.
void RegisterRendererTypeShadowCallbacks(int32_t rendererType, const RendererTypeShadowCallbacks& callbacks);

// Prepares one shadowed light's map for one camera render: completes the light's caster culling,
// makes the caster nodes, decides the map's size, format, shape and cascades, and schedules the
// set-up job that fits the matrices. Returns the header with one reference (the caller's) and its
// set-up fence to complete before reading it; null, with nothing logged, when the light gets no
// map this time: empty receiver bounds, no shadowed-light record or no casters, or a point light
// the device cannot render a cube map for. receiverBounds must outlive the set-up job.
ShadowMapJobHeader* BeginShadowMapSetup(CullResults& results, const CulledLightRecord& light, const MinMaxAABB& receiverBounds);
