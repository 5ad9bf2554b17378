/*
 * Flattens a queue of render nodes into a list of casters and a list of their shadow passes, and
 * measures the box the shadow map is fitted to. CollectShadowCasterPasses walks the nodes,
 * AddSlotPass appends passes slot by slot, and an index range ties a node to its passes. Bounds
 * start inverted, so the first box needs no special case. Both lists are appended to, so a caller
 * that reuses them clears them first.
 */
#include "Runtime/Camera/Lighting/Shadows/ShadowCasterPasses.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Camera/Culling/CullingGeometry.h"
#include "Runtime/Camera/Lighting/Shadows/CameraShadowCullInfo.h"
#include "Runtime/Camera/Lighting/SharedLightData.h"
#include "Runtime/Graphics/Mesh/RenderNode.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/SharedMaterialData.h"

namespace
{

// Appends the shadow-caster pass of one material slot, when its sub-shader has one.
void AddSlotPass(const RenderNode& node, int32_t slotIndex, const ShaderReplaceData& replace, dynamic_array<ShadowCasterPassItem>& passes)
{
    SharedMaterialData* material = node.materials[slotIndex].sharedData;
    if (material == nullptr || material->shader == nullptr)
        return;
    // The index counts the sub-shaders of the replacement shader when there is one, so the shader
    // picked below has to follow the same choice.
    const int32_t subShader = FindReplacementSubShader(material->shader, replace, material);
    if (subShader < 0)
        return;
    Shader* shader = replace.replacementShader != nullptr ? replace.replacementShader : material->shader;
    int32_t passIndex = -1;
    if (shader->GetShadowCasterPass(subShader, passIndex) == nullptr)
        return;
    // Surplus slots fall on the last sub-mesh: with firstSubMesh 4 and subMeshCount 2, slot 2
    // becomes 1 and gives sub-mesh 5. A count of zero leaves the slot as it is.
    const int32_t slot = node.subMeshCount != 0 && slotIndex >= node.subMeshCount ? node.subMeshCount - 1 : slotIndex;
    passes.push_back(ShadowCasterPassItem {node.firstSubMesh + slot, subShader, shader, material});
}
}

void GrowShadowCasterBounds(MinMaxAABB& bounds, const AABB& box)
{
    const Vector3f low = box.m_Center - box.m_Extent, high = box.m_Center + box.m_Extent;
    bounds.m_Min = Vector3f(std::min(bounds.m_Min.x, low.x), std::min(bounds.m_Min.y, low.y), std::min(bounds.m_Min.z, low.z));
    bounds.m_Max = Vector3f(std::max(bounds.m_Max.x, high.x), std::max(bounds.m_Max.y, high.y), std::max(bounds.m_Max.z, high.z));
}

MinMaxAABB EmptyShadowCasterBounds()
{
    return MinMaxAABB(Vector3f::infinity, -Vector3f::infinity);
}

bool IsEmptyShadowCasterBounds(const MinMaxAABB& bounds)
{
    // Negated so that a NaN corner also counts as empty; one inverted axis is enough.
    return !(bounds.m_Min.x <= bounds.m_Max.x && bounds.m_Min.y <= bounds.m_Max.y && bounds.m_Min.z <= bounds.m_Max.z);
}

MinMaxAABB CollectShadowCasterPasses(const RenderNodeQueue& casters, const CameraShadowCullInfo& cullInfo, int32_t lightType, dynamic_array<ShadowCasterItem>& items, dynamic_array<ShadowCasterPassItem>& passes)
{
    const ShaderReplaceData replace {cullInfo.replacementShader, cullInfo.replacementTag};
    MinMaxAABB inView = EmptyShadowCasterBounds(), outOfView = EmptyShadowCasterBounds();
    // Most casters have one pass: the arrays grow at most once more.
    items.reserve(items.size() + casters.nodeCount);
    passes.reserve(passes.size() + casters.nodeCount);
    for (uint32_t nodeIndex = 0; nodeIndex < casters.nodeCount; ++nodeIndex)
    {
        const RenderNode& node = casters.nodes[nodeIndex];
        const uint64_t firstPass = passes.size();
        for (int32_t slot = 0; slot < node.materialCount; ++slot)
            AddSlotPass(node, slot, replace, passes);
        if (passes.size() == firstPass)
            continue;
        // Points at the queue's own box, so the queue must outlive the items. The mask starts as
        // tile 0 alone.
        items.push_back(ShadowCasterItem {0, &node.worldAABB, nodeIndex, 1u, firstPass, passes.size()});
        // Other light types never count as seen, so their casters all land in the out-of-view box,
        // which is then returned.
        const bool seen = lightType == kLightDirectional && IntersectAABBFrustumFull(node.worldAABB, cullInfo.viewPlanes);
        GrowShadowCasterBounds(seen ? inView : outOfView, node.worldAABB);
    }
    // With no caster at all both boxes are empty, and so is the result.
    return IsEmptyShadowCasterBounds(inView) ? UnionOfShadowCasterBounds(inView, outOfView) : inView;
}

MinMaxAABB UnionOfShadowCasterBounds(const MinMaxAABB& a, const MinMaxAABB& b)
{
    return MinMaxAABB(Vector3f(std::min(a.m_Min.x, b.m_Min.x), std::min(a.m_Min.y, b.m_Min.y), std::min(a.m_Min.z, b.m_Min.z)),
                      Vector3f(std::max(a.m_Max.x, b.m_Max.x), std::max(a.m_Max.y, b.m_Max.y), std::max(a.m_Max.z, b.m_Max.z)));
}
