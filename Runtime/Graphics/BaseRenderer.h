#pragma once

#include <cstdint>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Math/Geometry/AABB.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Vector4f.h"

class PageBumpAllocator;
class RenderNodeQueue;
class ShaderPropertySheet;
struct RenderSettingsSnapshot;
struct RenderNode;

// The kind of a drawable; indexes every per-type table (kRendererTypeCount entries).
enum RendererType : uint32_t
{
    kRendererUnknown = 0,
    kRendererMesh = 1,
    kRendererSkinnedMesh = 2,
    kRendererSprite = 3,
    kRendererTilemap = 4,
    kRendererParticle = 5,
    kRendererTrail = 6,
    kRendererLine = 7,
    kRendererParticleSystem = 8,
    kRendererBillboard = 9,
    kRendererSpriteMask = 10,
    kRendererSpriteShape = 11,
    kRendererIntermediate = 12,
    kRendererTypeCount = 13,
};

// "MeshRenderer" for kRendererMesh and so on; "Unknown" outside the table.
const char* GetRendererTypeName(uint32_t type);

// Bits of the renderer flags word.
enum RendererFlagBits : uint32_t
{
    kRendererTypeMask = 0x3F,
    kCastShadowsShift = 6,          // 2 bits
    kReceiveShadowsShift = 8,       // 1 bit
    kMotionVectorsShift = 10,       // 2 bits
    kVisibleShift = 12,             // 1 bit
    kReflectionProbeUsageShift = 13,  // 2 bits
    kLightProbeUsageShift = 15,     // 3 bits
    kDynamicOccludeeShift = 18,     // 1 bit
};

enum : uint32_t
{
    kNoSortingGroup = 0xFFFFF,
    kNoLightmap = 0xFFFF,
};

// The sorting key of a layer value and an order: an unsigned compare orders by layer, then order.
uint32_t MakeSortingKey(int16_t sortingLayer, int16_t sortingOrder);

// Where a renderer's node is filled: the node, its LOD fade and the queue's per-frame pages.
struct RenderNodeContext
{
    float lodFade = 0.0f;
    int32_t nodeIndex = 0;
    PageBumpAllocator* allocator = nullptr;
    const RenderSettingsSnapshot* lightProbeContext = nullptr;   // the camera's; null: no probe look-up
};

// The rendering half of every drawable, shared by renderer components and intermediate
// renderers: what a render loop needs per drawable, and the steps that copy it into a
// RenderNode. The world data is written by the renderer type's transform update.
class BaseRenderer
{
public:
    explicit BaseRenderer(RendererType type);
    virtual ~BaseRenderer();

    BaseRenderer(const BaseRenderer&) = delete;
    BaseRenderer& operator=(const BaseRenderer&) = delete;

    // Fills node context.nodeIndex of the queue and returns its index; -1 when nothing is drawn.
    virtual int32_t AddAsRenderNode(RenderNodeQueue& queue, const RenderNodeContext& context) = 0;
    virtual void InvokeWillRenderCallbacks() {}
    virtual int32_t GetLayer() const = 0;
    virtual int32_t GetMaterialCount() const = 0;
    // Unchecked; callers keep index below GetMaterialCount.
    virtual int32_t GetMaterialID(int32_t index) const = 0;
    // The combined mesh of a statically batched renderer; 0 otherwise.
    virtual int32_t GetStaticBatchMeshID() const { return 0; }
    // Non-zero when the drawable carries extra vertex channels (its own lightmap UVs), whose
    // lightmap scale-offset is then already in m_LightmapTilingOffset.
    virtual int32_t HasAdditionalVertexChannels() const { return 0; }
    virtual int32_t GetSortingEntryCount() const { return 1; }
    virtual uint32_t GetSortingGroupID(int32_t entry) const;
    virtual void SetSortingGroupID(uint32_t id, int32_t entry);
    virtual uint32_t GetSortingGroupOrder(int32_t entry) const;
    virtual void SetSortingGroupOrder(uint32_t order, int32_t entry);
    // The sorting key (high word) and the sorting-group word (low word) together.
    virtual uint64_t GetSortingWords(int32_t entry) const;
    virtual void SetSortingWords(uint64_t words, int32_t entry);

    RendererType GetRendererType() const { return static_cast<RendererType>(m_RendererFlags & kRendererTypeMask); }
    uint32_t GetCastShadows() const { return GetFlagBits(kCastShadowsShift, 3); }
    bool GetReceiveShadows() const { return GetFlagBits(kReceiveShadowsShift, 1) != 0; }
    uint32_t GetMotionVectors() const { return GetFlagBits(kMotionVectorsShift, 3); }
    bool IsVisibleInScene() const { return GetFlagBits(kVisibleShift, 1) != 0; }
    uint32_t GetReflectionProbeUsage() const { return GetFlagBits(kReflectionProbeUsageShift, 3); }
    uint32_t GetLightProbeUsage() const { return GetFlagBits(kLightProbeUsageShift, 7); }
    bool GetDynamicOccludee() const { return GetFlagBits(kDynamicOccludeeShift, 1) != 0; }
    // Stores value masked to the field's width.
    void SetFlagBits(uint32_t shift, uint32_t mask, uint32_t value)
    {
        m_RendererFlags = (m_RendererFlags & ~(mask << shift)) | ((value & mask) << shift);
    }
    uint32_t GetFlagBits(uint32_t shift, uint32_t mask) const { return (m_RendererFlags >> shift) & mask; }

    // The Flatten steps of AddAsRenderNode, also called one by one by the renderer types' own
    // node preparation.
    // Writes the defaults of every node field, then the renderer's world data, sorting, lightmap
    // data, flags and layer.
    void FlattenBasicData(RenderNode& node, float lodFade) const;
    // One sheet (count 0 or 1) or an entry per sheet from the allocator; each sheet held takes a
    // reference that the queue drops.
    static void FlattenCustomProperties(ShaderPropertySheet* const* sheets, int32_t count, PageBumpAllocator& allocator, RenderNode& node);
    // Reflection-probe sampling and light-probe sampling by the node's light-probe usage, at the
    // anchor's position or the bounds' centre; the light-probe cell found goes back into
    // lightProbeIndex as the next hint. Without a light-probe context no cell is found.
    static void FlattenProbeData(int32_t anchorID, int32_t& lightProbeIndex, int32_t proxyVolumeIndex, const RenderSettingsSnapshot* lightProbeContext,
        RenderNode& node);
    // For drawables without probes: no probe usage, no proxy volume, no reflection probe.
    static void ResetProbeData(RenderNode& node);
    // One entry per material; an id that names no loaded material gives an empty entry with
    // render queue -1. The job variant fails, so that the node is prepared on the main thread,
    // when a material is not loaded.
    bool FlattenMaterials(PageBumpAllocator& allocator, RenderNode& node) const;
    bool FlattenMaterialsThreaded(PageBumpAllocator& allocator, RenderNode& node) const;

    Matrix4x4f m_WorldMatrix;
    Matrix4x4f m_PreviousWorldMatrix;
    AABB m_WorldAABB = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    AABB m_LocalAABB = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    uint32_t m_TransformType = 0;
    uint16_t m_StaticBatchFirstSubMesh = 0;
    uint16_t m_StaticBatchSubMeshCount = 0;   // 0: not statically batched
    uint32_t m_SortingKey = 0x80008000u;
    uint32_t m_SortingGroupWord = 0xFFFFF000u;  // high 20 bits group id, low 12 bits order
    Vector4f m_LightmapTilingOffset = Vector4f(1, 1, 0, 0);
    Vector4f m_LightmapTilingOffsetDynamic = Vector4f(1, 1, 0, 0);
    uint16_t m_LightmapIndex = kNoLightmap;
    uint16_t m_LightmapIndexDynamic = kNoLightmap;
    uint32_t m_RendererFlags;
    uint32_t m_RenderingLayerMask = 0xFFFFFFFFu;
    ShaderPropertySheet* m_CustomProperties = nullptr;   // one reference held; may be null

private:
    bool FlattenMaterialsImpl(PageBumpAllocator& allocator, RenderNode& node, bool threaded) const;
};

// Copy-on-write of a renderer's custom property sheet, before the renderer changes it: a sheet
// only the slot holds is kept, a shared one is copied under the label (the others keep theirs
// with one reference fewer), an empty slot gets a new empty sheet.
ShaderPropertySheet* MakePropertySheetUnique(ShaderPropertySheet*& slot, MemLabelId label);
