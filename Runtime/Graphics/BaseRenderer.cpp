/*
 * Holds the state that renderers share and flattens it into render nodes. FlattenBasicData comes
 * first: it resets the node and copies the renderer's fields, and the steps for properties, probes
 * and materials then build on those values. Property sheets and material records are reference
 * counted, and a flattened node holds its own references to them. Materials can be flattened on a
 * job or on the main thread, and the job version gives up when a record is not ready.
 */
#include "Runtime/Graphics/BaseRenderer.h"

#include <cstring>

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Camera/Lighting/LightProbes.h"
#include "Runtime/Camera/ReflectionProbes/ReflectionProbeAnchorManager.h"
#include "Runtime/Graphics/Mesh/RenderNode.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/SharedMaterialData.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// Indexed by the renderer type's value, so the order must follow the enum.
const char* const kRendererTypeNames[kRendererTypeCount] = {
    "Unknown", "MeshRenderer", "SkinnedMeshRenderer", "SpriteRenderer", "TilemapRenderer", "ParticleRenderer", "TrailRenderer",
    "LineRenderer", "ParticleSystemRenderer", "BillboardRenderer", "SpriteMask", "SpriteShapeRenderer", "IntermediateRenderer",
};

// The sorting group word keeps the id in the upper 20 bits and the order in the lower 12: id 5
// with order 3 is 0x5003.
const uint32_t kGroupIDShift = 12;
const uint32_t kGroupOrderMask = 0xFFF;

const uint32_t kLightProbeUsageMask = 7;
const uint32_t kReflectionAndLightProbeBits = (3u << kReflectionProbeUsageShift) | (kLightProbeUsageMask << kLightProbeUsageShift);

uint32_t NodeLightProbeUsage(const RenderNode& node)
{
    return (node.rendererFlags >> kLightProbeUsageShift) & kLightProbeUsageMask;
}
}

const char* GetRendererTypeName(uint32_t type)
{
    return type < kRendererTypeCount ? kRendererTypeNames[type] : kRendererTypeNames[0];
}

uint32_t MakeSortingKey(int16_t sortingLayer, int16_t sortingOrder)
{
    // Adding 32768 maps the signed range to 0..65535 without changing its order, so keys compare
    // as plain unsigned numbers. Layer -1 with order 5 gives 0x7FFF8005, below every key of layer
    // 0, which start at 0x80000000.
    const uint32_t layer = static_cast<uint16_t>(static_cast<int32_t>(sortingLayer) + 32768);
    const uint32_t order = static_cast<uint16_t>(static_cast<int32_t>(sortingOrder) + 32768);
    return (layer << 16) | order;
}

BaseRenderer::BaseRenderer(RendererType type)
    : m_RendererFlags(static_cast<uint32_t>(type) & kRendererTypeMask)
{
    m_WorldMatrix.SetIdentity();
    m_PreviousWorldMatrix.SetIdentity();
    SetFlagBits(kCastShadowsShift, 3, 1);
    SetFlagBits(kReceiveShadowsShift, 1, 1);
    SetFlagBits(kMotionVectorsShift, 3, 1);
    SetFlagBits(kDynamicOccludeeShift, 1, 1);
}

BaseRenderer::~BaseRenderer()
{
    if (m_CustomProperties != nullptr)
        m_CustomProperties->Release();
}

uint32_t BaseRenderer::GetSortingGroupID(int32_t) const
{
    // There is one sorting word for the whole renderer, so the argument is ignored here and in the
    // accessors below.
    return m_SortingGroupWord >> kGroupIDShift;
}

void BaseRenderer::SetSortingGroupID(uint32_t id, int32_t)
{
    // Only 20 bits are left for the id; higher bits are shifted out. The order is kept.
    m_SortingGroupWord = (id << kGroupIDShift) | (m_SortingGroupWord & kGroupOrderMask);
}

uint32_t BaseRenderer::GetSortingGroupOrder(int32_t) const
{
    return m_SortingGroupWord & kGroupOrderMask;
}

void BaseRenderer::SetSortingGroupOrder(uint32_t order, int32_t)
{
    // An order above 4095 is cut to its low 12 bits, so it cannot spill into the id: 4097 is
    // stored as 1.
    m_SortingGroupWord = (m_SortingGroupWord & ~kGroupOrderMask) | (order & kGroupOrderMask);
}

uint64_t BaseRenderer::GetSortingWords(int32_t) const
{
    // The sorting key takes the upper half, so comparing two results compares the keys first and
    // the group words only when the keys are equal. SetSortingWords splits the value the same way.
    return (static_cast<uint64_t>(m_SortingKey) << 32) | m_SortingGroupWord;
}

void BaseRenderer::SetSortingWords(uint64_t words, int32_t)
{
    m_SortingKey = static_cast<uint32_t>(words >> 32);
    m_SortingGroupWord = static_cast<uint32_t>(words);
}

void BaseRenderer::FlattenBasicData(RenderNode& node, float lodFade) const
{
    node.sheetFlags = 0;
    node.sheet = nullptr;
    node.sheetCount = 0;
    node.customPropertiesHash = 0;
    node.customPropertiesLayoutHash = 0;
    node.lodMask = 0;
    node.sortBias = 0.0f;
    node.materialCount = 0;
    node.materials = nullptr;
    // The same value that a proxy volume index of -1 takes when FlattenProbeData narrows it to 16
    // bits.
    node.lightProbeProxyVolumeIndex = 0xFFFF;
    node.reflectionProbeIndices[0] = -1;
    node.reflectionProbeIndices[1] = -1;
    node.lightProbeSample = ProbeBlendCoordinates();
    node.meshData = nullptr;
    node.meshID = 0;
    node.meshFlags = 0;
    node.drawCallback = nullptr;
    node.drawBatchedCallback = nullptr;
    node.releaseCallback = nullptr;
    node.drawAlternativeCallback = nullptr;
    node.capabilityFlags = 0;
    node.customData = nullptr;
    node.canvasSortOrder = 0;
    node.instanceID = 0;
    node.batchingKey = 0;

    node.worldMatrix = m_WorldMatrix;
    node.previousWorldMatrix = m_PreviousWorldMatrix;
    node.worldAABB = m_WorldAABB;
    node.localAABB = m_LocalAABB;
    node.transformFlags = m_TransformType;
    node.firstSubMesh = m_StaticBatchFirstSubMesh;
    node.subMeshCount = m_StaticBatchSubMeshCount;
    node.sortingKey = m_SortingKey;
    node.sortingGroupWord = m_SortingGroupWord;
    node.lightmapST = m_LightmapTilingOffset;
    node.lightmapSTDynamic = m_LightmapTilingOffsetDynamic;
    node.lightmapIndex = m_LightmapIndex;
    node.lightmapIndexDynamic = m_LightmapIndexDynamic;
    // The node gets its own copy of the flags, so the probe steps can change the usage bits
    // without touching the renderer.
    node.rendererFlags = m_RendererFlags;
    node.renderingLayerMask = m_RenderingLayerMask;
    node.lodFade = lodFade;
    node.layer = static_cast<uint32_t>(GetLayer());
    node.renderer = this;
}

// With at most one sheet, the node points straight at it; with more, it gets an array with one
// entry per sheet. Relies on sheetFlags having been reset, as only the one bit is changed here.
void BaseRenderer::FlattenCustomProperties(ShaderPropertySheet* const* sheets, int32_t count, PageBumpAllocator& allocator, RenderNode& node)
{
    if (count <= 1)
    {
        ShaderPropertySheet* sheet = count == 1 ? sheets[0] : nullptr;
        node.sheetFlags &= static_cast<uint8_t>(~RenderNode::kSheetPerSubMesh);
        node.sheet = sheet;
        node.sheetCount = sheet != nullptr ? 1 : 0;
        node.customPropertiesHash = 0;
        node.customPropertiesLayoutHash = 0;
        if (sheet == nullptr)
            return;
        sheet->Retain();
        // Clearing the lowest bit keeps a single sheet from ever having hash 1, the value used
        // below for a node with several sheets: 0x1235 becomes 0x1234.
        node.customPropertiesHash = sheet->GetFullHash() & ~1u;
        node.customPropertiesLayoutHash = sheet->GetLayoutHash();
        return;
    }
    ShaderPropertySheet** entries = static_cast<ShaderPropertySheet**>(AllocateRenderNodeData(allocator, sizeof(ShaderPropertySheet*) * count));
    if (entries == nullptr)
    {
        // Without memory for the array the node goes on with no custom properties. The nested call
        // takes the branch above, which allocates nothing, so it cannot recurse further.
        FlattenCustomProperties(nullptr, 0, allocator, node);
        return;
    }
    for (int32_t i = 0; i < count; ++i)
    {
        entries[i] = sheets[i];
        // Empty entries are kept, so that the position in the array still matches the position in
        // sheets.
        if (entries[i] != nullptr)
            entries[i]->Retain();
    }
    node.sheetFlags |= RenderNode::kSheetPerSubMesh;
    node.sheets = entries;
    node.sheetCount = count;
    node.customPropertiesHash = 1;
    node.customPropertiesLayoutHash = 0;
}

// Reads the node's world bounds and usage bits, so FlattenBasicData must have run. lightProbeIndex
// goes both ways: it is handed to the look-up and then replaced by the cell in the resulting
// sample.
void BaseRenderer::FlattenProbeData(int32_t anchorID, int32_t& lightProbeIndex, int32_t proxyVolumeIndex, const RenderSettingsSnapshot* lightProbeContext,
    RenderNode& node)
{
    // A destroyed or unloaded anchor reads as none.
    Object* anchorObject = anchorID != 0 ? Object::IDToPointerThreadSafe(anchorID, kIDToPointerNoLoad) : nullptr;
    // The id may name an object of another type, so the type is checked before the cast.
    const Transform* anchor = anchorObject != nullptr && anchorObject->IsDerivedFrom(&Transform::s_TypeRecord) ? static_cast<Transform*>(anchorObject) : nullptr;
    GetReflectionProbeAnchorManager().GetProbeBounds(anchor, node.worldAABB, node.reflectionProbeSamplingAABB, node.reflectionProbeIndices[0],
        node.reflectionProbeIndices[1]);
    node.lightProbeProxyVolumeIndex = static_cast<uint16_t>(proxyVolumeIndex);

    uint32_t usage = NodeLightProbeUsage(node);
    // The usage field has three bits; 0 and the values 5 to 7 need no light probe sample, and
    // lightProbeIndex stays as it was.
    if (usage == 0 || usage > 4)
        return;
    // Usage 2 depends on a proxy volume. Without one it falls back to usage 1, and the node's
    // flags are rewritten so that later readers see the usage that was really applied.
    if (usage == 2 && proxyVolumeIndex == -1)
    {
        usage = 1;
        node.rendererFlags = (node.rendererFlags & ~(kLightProbeUsageMask << kLightProbeUsageShift)) | (usage << kLightProbeUsageShift);
    }
    node.lightProbeSample = ProbeBlendCoordinates();
    // Usage 3 takes the caller's cell as it is, with no search, and leaves lightProbeIndex
    // unchanged.
    if (usage == 3)
    {
        node.lightProbeSample.cell = lightProbeIndex;
        return;
    }
    // Without a light-probe context the look-up finds no cell.
    if (lightProbeContext != nullptr)
    {
        // The anchor decides where the probes are sampled; without one it is the centre of the
        // world bounds.
        const Vector3f position = anchor != nullptr ? anchor->GetPosition() : node.worldAABB.m_Center;
        FindProbeBlendCoordinates(*lightProbeContext, position, lightProbeIndex, node.lightProbeSample);
    }
    lightProbeIndex = node.lightProbeSample.cell;
}

void BaseRenderer::ResetProbeData(RenderNode& node)
{
    // Clears the two reflection bits and the three light probe bits together, so both usages read
    // as 0.
    node.rendererFlags &= ~kReflectionAndLightProbeBits;
    node.lightProbeProxyVolumeIndex = 0xFFFF;
    node.reflectionProbeIndices[0] = -1;
    node.reflectionProbeIndices[1] = -1;
}

namespace
{
void ReleaseFlattenedMaterials(RenderNodeMaterial* entries, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
    {
        // An entry may have no record, for an empty slot or a material with a missing texture.
        if (entries[i].sharedData != nullptr)
            entries[i].sharedData->Release();
    }
}
}

// False means that the node was left without materials, because memory ran out or, on a job, a
// record was not ready. A renderer with no materials is a success.
bool BaseRenderer::FlattenMaterialsImpl(PageBumpAllocator& allocator, RenderNode& node, bool threaded) const
{
    const int32_t count = GetMaterialCount();
    node.materialCount = count;
    node.materials = nullptr;
    if (count < 1)
        return true;
    RenderNodeMaterial* entries = static_cast<RenderNodeMaterial*>(AllocateRenderNodeData(allocator, sizeof(RenderNodeMaterial) * count));
    if (entries == nullptr)
    {
        // The count was set before the allocation, so it has to be cleared again to match the null
        // array.
        node.materialCount = 0;
        return false;
    }
    for (int32_t i = 0; i < count; ++i)
    {
        const int32_t id = GetMaterialID(i);
        Object* object = threaded ? Object::IDToPointerThreadSafe(id, kIDToPointerNoLoad) : Object::IDToPointer(id);
        Material* material = object != nullptr && object->IsDerivedFrom(&Material::s_TypeRecord) ? static_cast<Material*>(object) : nullptr;
        RenderNodeMaterial entry { nullptr, -1, material != nullptr ? id : 0 };
        if (threaded)
        {
            // Jobs take only records already built; anything else is prepared on the main thread.
            entry.sharedData = material != nullptr ? material->AcquireSharedMaterialDataThreaded() : nullptr;
            // An empty slot, id 0, is accepted without a record. Any other id without one abandons
            // the whole node, and the references taken so far are given back: a failure at slot 2
            // releases entries 0 and 1.
            if (entry.sharedData == nullptr && id != 0)
            {
                ReleaseFlattenedMaterials(entries, i);
                node.materialCount = 0;
                return false;
            }
        }
        else
        {
            // On the main thread the default material stands in for a missing one, while the
            // entry's id stays 0 and no custom queue is read.
            Material* used = material != nullptr ? material : Material::GetDefaultMaterial();
            entry.sharedData = used != nullptr ? used->EnsurePropertiesUpToDate() : nullptr;
        }
        // A material whose texture could not be loaded draws nothing, as one that did not load.
        if (entry.sharedData != nullptr && (entry.sharedData->flags & SharedMaterialData::kMissingTexture) != 0)
        {
            entry.sharedData->Release();
            entry.sharedData = nullptr;
        }
        if (material != nullptr)
            entry.customRenderQueue = material->GetCustomRenderQueue();
        // Stored only when complete, so the entries before i can be released at any point of the
        // loop.
        entries[i] = entry;
    }
    // Set last, so the node never points at a partly filled array.
    node.materials = entries;
    return true;
}

bool BaseRenderer::FlattenMaterials(PageBumpAllocator& allocator, RenderNode& node) const
{
    return FlattenMaterialsImpl(allocator, node, false);
}

bool BaseRenderer::FlattenMaterialsThreaded(PageBumpAllocator& allocator, RenderNode& node) const
{
    return FlattenMaterialsImpl(allocator, node, true);
}

// Copy on write for a sheet about to be changed. A count of 1 means that only the slot holds it,
// so it is used as it is; otherwise the slot gets its own copy. Nodes that retained the old sheet
// while flattening keep their values.
ShaderPropertySheet* MakePropertySheetUnique(ShaderPropertySheet*& slot, MemLabelId label)
{
    if (slot == nullptr)
        slot = NewObjectWithLabel<ShaderPropertySheet>(label, label);
    else if (slot->GetRefCount() != 1)
    {
        // Copied before the slot's reference is released, since that could be the last one by
        // then.
        ShaderPropertySheet* copy = NewObjectWithLabel<ShaderPropertySheet>(label, label, *slot);
        slot->Release();
        slot = copy;
    }
    return slot;
}
