/*
 * Holds what one camera render shares between its passes and turns the node queue into
 * sorted-ready object lists. SetupCameraData must run first, because BuildObjectLists takes each
 * node's distances from the camera state it stores. Each usable material of a visible node then
 * becomes one entry, with its keys packed for sorting and batching, and its render queue decides
 * between the opaque and transparent list. The context keeps a reference to its scene and clears
 * its owner's slot when destroyed.
 */
#include "Runtime/Camera/RenderLoops/RenderLoopContext.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraStack.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Settings/GraphicsSettings.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/SharedMaterialData.h"
#include "Runtime/Shaders/Tintrix/RuntimeShader.h"

namespace
{
enum : uint32_t
{
    kShadowsOnly = 3,
    kCastShadowsShiftInNode = 6,
    // All twenty bits set, the largest value left once the group word is shifted right by 12.
    kNoSortingGroupIndex = 0xFFFFF,
};
}

uint32_t GetNodeSubMeshIndex(const RenderNode& node, int32_t materialIndex)
{
    uint32_t offset = static_cast<uint32_t>(materialIndex);
    // Materials beyond the last sub-mesh reuse it: with firstSubMesh 4, two sub-meshes and
    // material 5, the offset becomes 1 and the result 5. A count of zero skips the clamp, as
    // subtracting one would wrap around.
    if (node.subMeshCount != 0)
        offset = std::min<uint32_t>(offset, node.subMeshCount - 1u);
    return node.firstSubMesh + offset;
}

int32_t GetShaderRenderQueue(const Shader* shader, int32_t subShader)
{
    const Tintrix::RuntimeShader* runtime = shader != nullptr ? shader->GetRuntime() : nullptr;
    if (runtime == nullptr)
        return Tintrix::kDefaultRenderQueue;
    // A negative sub-shader index asks for the queue of the shader as a whole.
    return subShader >= 0 ? runtime->GetSubShaderQueue(subShader) : runtime->m_RenderQueue;
}

RenderLoopContext::RenderLoopContext(MemLabelId label)
    : ThreadSharedObject<RenderLoopContext>(label)
{
}

RenderLoopContext::~RenderLoopContext()
{
    // The slot may have been cleared or given another context since, so it is reset only while it
    // still points here.
    if (m_OwnerSlot != nullptr && *m_OwnerSlot == this)
        *m_OwnerSlot = nullptr;
    SetScene(nullptr);
}

void RenderLoopContext::SetScene(SharedRendererScene* scene)
{
    if (scene == m_Scene)
        return;
    if (scene != nullptr)
    {
        // The new scene is retained before the old one is released. Setting the scene already held
        // returns above and leaves the count unchanged.
        scene->Retain();
        // Only an empty queue pointer is filled in, so queues passed to Create are kept.
        if (m_NodeQueue == nullptr)
            m_NodeQueue = &scene->nodes;
        if (m_CommandBufferQueue == nullptr)
            m_CommandBufferQueue = &scene->secondNodes;
    }
    if (m_Scene != nullptr)
        m_Scene->Release();
    m_Scene = scene;
}

RenderLoopContext* RenderLoopContext::Create(Camera& camera, RenderNodeQueue& nodeQueue, RenderNodeQueue* commandBufferQueue, RenderLoopContext** slot)
{
    RenderLoopContext* context = NewObjectWithLabel<RenderLoopContext>(kMemTempJobAlloc, kMemTempJobAlloc);
    if (context == nullptr)
        return nullptr;
    context->m_Camera = &camera;
    context->m_NodeQueue = &nodeQueue;
    context->m_CommandBufferQueue = commandBufferQueue;
    if (const CameraStackState* stack = GetRenderManager().GetCurrentStackState())
        context->m_StackMode = stack->GetTargetKind();
    // Remembered so that the destructor can clear the owner's pointer.
    context->m_OwnerSlot = slot;
    if (slot != nullptr)
        *slot = context;
    return context;
}

void RenderLoopContext::SetupCameraData(const Camera& camera)
{
    m_WorldToCamera = camera.GetWorldToCameraMatrix();
    const Rectf rect = camera.GetScreenViewportRect();
    m_CameraRect[0] = rect.x;
    m_CameraRect[1] = rect.y;
    m_CameraRect[2] = rect.width;
    m_CameraRect[3] = rect.height;
    m_CameraPosition = camera.GetPosition();
    m_CameraType = camera.GetCameraType();

    int32_t mode = camera.GetTransparencySortMode();
    m_SortAxis = camera.GetTransparencySortAxis();
    const GraphicsSettings* settings = GetGraphicsSettings();
    // Mode and axis are taken from the same source, so a custom-axis mode is paired with its own
    // axis.
    if (camera.GetUseGraphicsSettingsSort() && settings != nullptr)
    {
        mode = settings->GetTransparencySortMode();
        m_SortAxis = settings->GetTransparencySortAxis();
    }
    // Mode 0 leaves the choice to the projection, and it is settled here because
    // CalculateSortValues has no case for it.
    if (mode == 0)
        mode = camera.GetOrthographic() ? kSortOrthographic : kSortPerspective;
    m_SortMode = mode;
}

// In every mode a larger bias lowers sortDistance, as greater distance does in perspective. On a
// custom axis of (0, 1, 0), a centre at y 3 with bias 0.5 gives -3.5.
void RenderLoopContext::CalculateSortValues(const Vector3f& center, float sortBias, float& sortDistance, float& viewDepth) const
{
    const float z = GetCameraSpaceDepth(m_WorldToCamera, center);
    viewDepth = -z;
    switch (m_SortMode)
    {
        case kSortOrthographic:
            sortDistance = z - sortBias;
            return;
        case kSortCustomAxis:
            sortDistance = -(Dot(center, m_SortAxis) + sortBias);
            return;
        default:
        {
            const float squared = SqrMagnitude(center - m_CameraPosition);
            // Without a bias the squared distance is enough, which saves the square root.
            if (sortBias == 0.0f)
            {
                sortDistance = -squared;
                return;
            }
            // A bias past the camera puts the object nearest of all.
            const float biased = std::sqrt(squared) + sortBias;
            // Squaring loses the sign, so it is put back by hand. At distance 5 a bias of 1 gives
            // -36, while a bias of -7 gives -2 and so a value of 4.
            sortDistance = biased >= 0.0f ? -(biased * biased) : biased * biased;
            return;
        }
    }
}

void RenderLoopContext::BuildObjectLists(const ShaderReplaceData& replace)
{
    m_HasReplacementShader = replace.replacementShader != nullptr ? 1 : 0;
    // Cleared before the queue check, so a context without nodes ends with empty lists rather than
    // those of an earlier build.
    m_OpaqueObjects.clear();
    m_TransparentObjects.clear();
    if (m_NodeQueue == nullptr)
        return;
    for (uint32_t nodeIndex = 0; nodeIndex < m_NodeQueue->m_PreparedCount; ++nodeIndex)
    {
        const RenderNode& node = m_NodeQueue->nodes[nodeIndex];
        // The shadow mode takes two bits from bit 6 up; nodes that only cast shadows have no place
        // in the colour lists.
        if (((node.rendererFlags >> kCastShadowsShiftInNode) & 3) == kShadowsOnly)
            continue;
        AABB bounds = node.worldAABB;
        int32_t sortingKey = static_cast<int32_t>(node.sortingKey);
        const uint32_t group = node.sortingGroupWord >> 12;
        // Members of a known group sort by the group's bounds and key instead of their own, which
        // keeps them together; each node's own bias still applies.
        if (group != kNoSortingGroupIndex && group < m_SortingGroupCount)
        {
            bounds = m_SortingGroups[group].bounds;
            sortingKey = m_SortingGroups[group].sortingKey;
        }
        float sortDistance = 0.0f;
        float viewDepth = 0.0f;
        CalculateSortValues(bounds.m_Center, node.sortBias, sortDistance, viewDepth);

        for (int32_t slot = 0; slot < node.materialCount; ++slot)
        {
            const RenderNodeMaterial& material = node.materials[slot];
            const SharedMaterialData* data = material.sharedData;
            // A material that did not load has nothing to draw with.
            if (data == nullptr)
                continue;
            Shader* materialShader = data->shader;
            int32_t subShader = -1;
            if (replace.replacementShader != nullptr)
            {
                subShader = FindReplacementSubShader(materialShader, replace, data);
                // With a replacement shader, materials that have no matching sub-shader are left
                // out of both lists.
                if (subShader < 0)
                    continue;
            }
            const bool instancing = (data->flags & SharedMaterialData::kInstancingVariants) != 0;
            // A queue set on the material wins; a negative value means none was set and the
            // shader's applies.
            int32_t queue = material.customRenderQueue;
            if (queue < 0)
                queue = replace.replacementShader != nullptr ? GetShaderRenderQueue(replace.replacementShader, subShader) : GetShaderRenderQueue(materialShader, -1);

            ObjectListEntry entry;
            entry.shader = replace.replacementShader != nullptr ? replace.replacementShader : materialShader;
            // The low 12 bits of the material id sit above 20 bits of property hash: id 0x1234
            // with hash 6 gives 0x23400003. Ids 4096 apart share these bits, so the key groups
            // entries but does not identify a material.
            entry.materialKey = (static_cast<uint32_t>(material.materialID) & 0xFFFu) << 20;
            // Instanced materials leave the hash out, so nodes that differ only in custom
            // properties keep the same key.
            if (!instancing)
                entry.materialKey |= (node.customPropertiesHash >> 1) & 0xFFFFFu;
            entry.nodeIndex = nodeIndex;
            entry.renderQueue = static_cast<int16_t>(queue);
            const uint32_t subMesh = GetNodeSubMeshIndex(node, slot);
            entry.subMeshIndex = static_cast<uint16_t>(subMesh);
            entry.subShaderIndex = static_cast<int16_t>(subShader);
            // The slot is shifted to leave bit 0 for the flag, which starts clear: slot 3 is
            // stored as 6.
            entry.materialIndexAndFlag = static_cast<uint16_t>(slot << 1);
            entry.sortDistance = sortDistance;
            entry.viewDepth = viewDepth;
            // Mesh 5 with sub-mesh 2 gives 0x00050002. Only the low 16 bits of each part survive,
            // and 0 stands for no instancing.
            entry.instancingKey = instancing ? (static_cast<uint32_t>(node.meshID) << 16) | (subMesh & 0xFFFFu) : 0;
            entry.sortingKey = sortingKey;
            entry.sortingGroup = node.sortingGroupWord;
            (queue <= kLastOpaqueRenderQueue ? m_OpaqueObjects : m_TransparentObjects).push_back(entry);
        }
    }
}
