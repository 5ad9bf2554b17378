#pragma once

#include <cstdint>

#include "Runtime/Allocator/Temporary/PageAllocator.h"
#include "Runtime/Camera/Lighting/ProbeBlendCoordinates.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Jobs/JobFence.h"
#include "Runtime/Math/Geometry/AABB.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Vector4f.h"

class BaseRenderer;
class RenderNodeQueue;
class Shader;
class ShaderPropertySheet;
class SharedMaterialData;
struct BatchDrawEntry;
struct MeshRenderingData;
struct RenderNodeBatch;
namespace Instancing { struct PropsLayout; }

// Draws one submesh of a node; false when the node has nothing to draw.
typedef bool (*RenderNodeDrawCallback)(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t channels, int32_t subMesh);
// Draws a run of draw entries that share one material pass.
typedef void (*RenderNodeBatchedDrawCallback)(const RenderNodeQueue& queue, const RenderNodeBatch& batch, uint32_t channels);
// Drops what the renderer type's preparation put into the node.
typedef void (*RenderNodeReleaseCallback)(const RenderNodeQueue& queue, uint32_t nodeIndex);
// Drops what the renderer type's preparation put into nodeCount neighbouring nodes from
// firstNode, all with the release callback this run form was registered for.
typedef void (*RenderNodeRunReleaseCallback)(const RenderNodeQueue& queue, uint32_t firstNode, uint32_t nodeCount);

// Lets a queue that releases many nodes hand each run of neighbours with releaseCallback to
// runRelease, which does for every node what releaseCallback does, but may drop the references
// the run holds on one block together. Registered at start-up, before any queue releases; a
// null runRelease removes the entry.
void RegisterRenderNodeRunRelease(RenderNodeReleaseCallback releaseCallback, RenderNodeRunReleaseCallback runRelease);

// What a node's renderer type lets the batcher do with it (RenderNode::capabilityFlags).
enum RenderNodeCapability : uint32_t
{
    kRenderNodeDynamicBatching = 1u << 0,
    kRenderNodeInstancing = 1u << 1,
    kRenderNodeProceduralInstancing = 1u << 2,
    kRenderNodeInstancingForImmediateDraw = 1u << 3,   // drawn at once, it may still instance
};

// One material of a node: its built data (one reference held by the node; null while the
// material keeps none) and its render queue (-1: the shader's).
struct RenderNodeMaterial
{
    SharedMaterialData* sharedData;
    int32_t customRenderQueue;
    int32_t materialID;   // 0 for a material that did not resolve
};

// One drawable of a render-node queue: the copy of a renderer that a render loop draws for one
// camera. The renderer fills it (AddAsRenderNode and its Flatten steps), its type's preparation
// sets the per-type data and callbacks.
struct RenderNode
{
    enum : uint8_t
    {
        kSheetPerSubMesh = 1,   // `sheets` is indexed by submesh - firstSubMesh
    };

    Matrix4x4f worldMatrix;
    Matrix4x4f previousWorldMatrix;
    AABB worldAABB = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    AABB localAABB = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    uint32_t transformFlags = 0;          // bit 2: odd number of negative scales
    uint16_t firstSubMesh = 0;            // static-batch range; subMeshCount 0: not batched
    uint16_t subMeshCount = 0;
    uint32_t sortingKey = 0;
    uint32_t sortingGroupWord = 0;
    Vector4f lightmapST = Vector4f(1, 1, 0, 0);
    Vector4f lightmapSTDynamic = Vector4f(1, 1, 0, 0);
    uint16_t lightmapIndex = 0xFFFF;
    uint16_t lightmapIndexDynamic = 0xFFFF;
    uint32_t rendererFlags = 0;           // the renderer's flags word
    uint32_t renderingLayerMask = 0;
    uint32_t layer = 0;
    int32_t materialCount = 0;
    float lodFade = 0.0f;
    uint8_t lodMask = 0;
    float sortBias = 0.0f;                // distance the sort adds; set by renderer types
    uint8_t sheetFlags = 0;
    int32_t batchingKey = 0;
    union
    {
        ShaderPropertySheet* sheet;       // may be null
        ShaderPropertySheet* const* sheets;
    };
    int32_t sheetCount = 0;               // entries of `sheets`; one reference held per sheet
    uint32_t customPropertiesHash = 0;    // content hash of the single sheet, bit 0 clear
    uint32_t customPropertiesLayoutHash = 0;
    uint16_t lightProbeProxyVolumeIndex = 0xFFFF;
    int16_t reflectionProbeIndices[2] = {-1, -1};   // the custom probe's data slot (-1 none), then its importance
    AABB reflectionProbeSamplingAABB = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    ProbeBlendCoordinates lightProbeSample;
    RenderNodeMaterial* materials = nullptr;   // materialCount entries; null for none

    // Set by the renderer type's preparation.
    MeshRenderingData* meshData = nullptr;
    int32_t meshID = 0;
    uint8_t meshFlags = 0;                // bit 0: drawn with its node flag; bit 1: not statically batched; bit 2: never batched
    RenderNodeDrawCallback drawCallback = nullptr;
    RenderNodeBatchedDrawCallback drawBatchedCallback = nullptr;
    RenderNodeReleaseCallback releaseCallback = nullptr;
    // Drawn instead of drawCallback when batching is off; may be null.
    RenderNodeDrawCallback drawAlternativeCallback = nullptr;
    uint32_t capabilityFlags = 0;         // RenderNodeCapability
    void* customData = nullptr;           // the renderer type's own per-node record; may be null
    uint16_t canvasSortOrder = 0;         // order of a canvas batch within its canvas; 0 for other renderers

    int32_t instanceID = 0;               // the renderer's
    const BaseRenderer* renderer = nullptr;

    RenderNode() : sheet(nullptr)
    {
        worldMatrix.SetIdentity();
        previousWorldMatrix.SetIdentity();
    }
};

// The render nodes of one camera's render (or of one light's shadow casters), with a page
// allocator for their per-frame arrays (property-sheet entries, material entries, draw records).
// The queue releases what its nodes hold when it is cleared or destroyed, a large queue on the
// job workers; either way everything is released when the call returns. A queue made over nodes
// it does not own (the second constructor) only lends them to draw callbacks and releases
// nothing.
class RenderNodeQueue
{
public:
    explicit RenderNodeQueue(MemLabelId label);
    RenderNodeQueue(RenderNode* borrowedNodes, uint32_t count);
    ~RenderNodeQueue();

    RenderNodeQueue(const RenderNodeQueue&) = delete;
    RenderNodeQueue& operator=(const RenderNodeQueue&) = delete;

    // Appends a default node and returns its index. Node pointers taken earlier may move.
    uint32_t AddNode();
    // Releases what the last node holds and drops it, for a node whose preparation failed.
    void RemoveLastNode();
    // Runs the node's release callback, then drops its sheet and material references.
    void ReleaseNode(uint32_t index);
    // Sets the node count without constructing nodes: room for jobs that build nodes in place,
    // or a cut after them. Nodes dropped by a cut are not released.
    void ResizeNodes(uint32_t count);
    // Completes the work that still reads the nodes, releases every node, then empties the
    // queue. With keepMemory the node array keeps its storage; the per-frame pages go back
    // either way.
    void Clear(bool keepMemory);

    // Work (particle geometry, instance uploads) that reads the nodes until it completes.
    void AddDependency(const JobFence& fence);
    void SyncDependencies();

    PageBumpAllocator& GetAllocator() { return m_Allocator; }
    PageAllocator& GetPagePool() { return *m_Pages; }

    RenderNode* nodes = nullptr;
    uint32_t nodeCount = 0;
    uint32_t m_PreparedCount = 0;         // nodes made from visible renderers; loops walk [0, this)
    uint32_t m_ProjectorCount = 0;        // projector nodes after them; none in this engine

private:
    // Releases every node, those of a large queue in chunks on the job workers; references that
    // neighbouring nodes hold on one record are dropped together.
    void ReleaseAllNodes();
    void ReleaseNodeRange(uint32_t first, uint32_t count);
    static void ReleaseNodeChunksJob(void* userData, uint32_t jobIndex);

    dynamic_array<RenderNode> m_Storage;
    dynamic_array<JobFence> m_Dependencies { kMemDynamicArray };
    PageAllocator* m_Pages = nullptr;     // null for a borrowing queue
    PageBumpAllocator m_Allocator;
};

// size bytes of per-frame node data; a full page is left for a new one of at least 32 KB.
// Null only when the pages run out.
void* AllocateRenderNodeData(PageBumpAllocator& allocator, uint32_t size);

// Sets the device's world matrix and its front-face winding from bit 2 of the flags.
void SetupObjectMatrix(const Matrix4x4f& matrix, uint32_t transformFlags);

// Replacement rendering: objects draw with the sub-shader of shader whose tag has the value the
// material gives it (none: every object draws with sub-shader 0).
struct ShaderReplaceData
{
    Shader* replacementShader = nullptr;
    int32_t replacementTag = 0;   // interned tag id; 0 or less: no tag
};

// The sub-shader an object draws with: without a replacement shader, the material shader's
// active one; with one, the first of its sub-shaders whose tag matches the material's value of
// it (the material's own override, else its shader's active sub-shader's tag). Negative when
// nothing matches, and the object is not drawn.
int32_t FindReplacementSubShader(const Shader* materialShader, const ShaderReplaceData& replace, const SharedMaterialData* material);

// A run of draw entries that share one material pass, as a render loop hands it to the batched
// draw callback of its first node.
struct RenderNodeBatch
{
    const BatchDrawEntry* entries = nullptr;
    uint32_t entryCount = 0;
    bool dynamicBatching = false;             // the pass may be dynamically batched
    const Instancing::PropsLayout* instancingLayout = nullptr;   // the pass's per-instance property layout; null without instancing
};
