#pragma once

#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Graphics/BaseRenderer.h"

class Camera;

// A drawable queued for one frame only, without a component behind it: a world matrix, local
// bounds, one material and a layer. It lives in a camera's list of the intermediate-renderer
// registry, which destroys it after the camera rendered. Main thread only.
class IntermediateRenderer : public BaseRenderer
{
public:
    IntermediateRenderer() : BaseRenderer(kRendererIntermediate) {}

    // Bounds are in the matrix' source space; a layer outside 0..31 becomes 0. The cast-shadows
    // mode is 0-3; motion vectors end off.
    void Initialize(const Matrix4x4f& matrix, const AABB& bounds, InstanceID material, int32_t layer, uint32_t castShadowsMode, bool receiveShadows);

    // Fills the node with the renderer's data and its one material; no LOD fade, no instance id
    // and no light or reflection probes.
    int32_t AddAsRenderNode(RenderNodeQueue& queue, const RenderNodeContext& context) override;
    int32_t GetLayer() const override { return m_Layer; }
    int32_t GetMaterialCount() const override { return 1; }
    int32_t GetMaterialID(int32_t) const override { return m_Material; }

protected:
    InstanceID m_Material = 0;
    int32_t m_Layer = 0;
};

// Hands the renderer to the camera's list, which then owns it; false, with the list's error, when
// the camera has already been culled this frame or no list can be made (the caller keeps it).
bool AddIntermediateRendererForCamera(const Camera& camera, IntermediateRenderer* renderer);
