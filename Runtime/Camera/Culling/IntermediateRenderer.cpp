/*
 * Fills in a renderer from a matrix, bounds and a material, adds it to the list kept under one
 * camera's id, and writes it into a render node whose index the context gives. Initialize must
 * come before the node is written, which draws on the values it stores.
 */
#include "Runtime/Camera/Culling/IntermediateRenderer.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling/CullingGeometry.h"
#include "Runtime/Camera/Culling/IntermediateRendererList.h"
#include "Runtime/Camera/Culling/IntermediateRendererRegistry.h"
#include "Runtime/Graphics/Mesh/RenderNode.h"

void IntermediateRenderer::Initialize(const Matrix4x4f& matrix, const AABB& bounds, InstanceID material, int32_t layer, uint32_t castShadowsMode, bool receiveShadows)
{
    m_Material = material;
    // A layer outside 0 to 31 becomes 0, as both -1 and 32 do.
    m_Layer = layer >= 0 && layer < 32 ? layer : 0;
    // Bits 6-12 (shadows, motion vectors, visible) are all this renderer's to set.
    SetFlagBits(kCastShadowsShift, 0x7F, 0);
    SetFlagBits(kCastShadowsShift, 3, castShadowsMode);
    SetFlagBits(kReceiveShadowsShift, 1, receiveShadows ? 1 : 0);
    SetFlagBits(kVisibleShift, 1, 1);
    m_WorldMatrix = matrix;
    m_PreviousWorldMatrix = matrix;
    m_TransformType = static_cast<uint32_t>(ClassifyMatrixScale(matrix, 1e-5f));
    m_LocalAABB = bounds;
    m_WorldAABB = TransformAABB(bounds, matrix);
}

int32_t IntermediateRenderer::AddAsRenderNode(RenderNodeQueue& queue, const RenderNodeContext& context)
{
    RenderNode& node = queue.nodes[context.nodeIndex];
    // Receives context.lodFade, so the LOD fields must be zeroed after this call.
    FlattenBasicData(node, context.lodFade);
    // The count tells whether there are properties, because the address of the member is never
    // null.
    FlattenCustomProperties(&m_CustomProperties, m_CustomProperties != nullptr ? 1 : 0, *context.allocator, node);
    // Never part of a LOD group.
    node.lodFade = 0.0f;
    node.lodMask = 0;
    node.instanceID = 0;
    ResetProbeData(node);
    FlattenMaterials(*context.allocator, node);
    return context.nodeIndex;
}

// Returns true once the renderer has been passed to the camera's unlocked list. On false it stays
// the caller's, and a null registry or list is not logged here.
bool AddIntermediateRendererForCamera(const Camera& camera, IntermediateRenderer* renderer)
{
    IntermediateRendererRegistry* registry = GetIntermediateRendererManager();
    IntermediateRendererList* list = registry != nullptr ? registry->GetOrCreateList(camera.GetInstanceID()) : nullptr;
    if (list == nullptr || list->IsLocked())
    {
        if (list != nullptr)
            list->Add(renderer);  // logs the refusal; the renderer stays the caller's
        return false;
    }
    list->Add(renderer);
    return true;
}
