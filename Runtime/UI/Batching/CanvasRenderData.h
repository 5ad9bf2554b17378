#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Core/SharedObject.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Jobs/JobFence.h"
#include "Runtime/Math/Color/ColorRGBAf.h"
#include "Runtime/Math/Geometry/AABB.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Vector4f.h"

// The records a canvas keeps for its renderers and the records its batch jobs produce from them.
// Records are plain: the mesh-data pointers they carry are counted references released by hand
// (ReleaseCanvasRecords, the geometry writer), never by a destructor.

class ShaderPropertySheet;
struct CanvasRenderDataBlock;

enum
{
    kMaxCanvasSubMeshes = 8,           // submeshes and materials a renderer draws
    kMaxCanvasDrawCallVertices = 65535, // 16-bit indices address one draw call's vertices
};

// Bits of a canvas' render-data flag word.
enum CanvasRenderDataFlags : uint16_t
{
    kCanvasBatchesDirty = 2,
    kCanvasOrderDirty = 4,
};

// A box with nothing in it: minimum +infinity, maximum -infinity.
MinMaxAABB EmptyMinMaxAABB();
bool IsEmptyMinMaxAABB(const MinMaxAABB& box);
void EncapsulateMinMaxAABB(MinMaxAABB& box, const MinMaxAABB& other);

// One entry of a canvas: a renderer's main or pop entry, or the placeholder of a nested canvas.
struct CanvasRenderData
{
    CanvasRenderData();

    InstanceID materials[kMaxCanvasSubMeshes];
    SubMesh subMeshes[kMaxCanvasSubMeshes];
    int32_t subMeshCount;                 // min(submeshes, materials, 8)
    TextureID texture;
    TextureID alphaTexture;
    Vector4f texelSize;
    SharedMeshData* meshData;             // counted reference, may be null
    int32_t ownIndex;                     // position in the record list
    Matrix4x4f matrix;                    // renderer (or nested canvas) space to canvas space
    MinMaxAABB localBounds;
    MinMaxAABB canvasBounds;
    float lanes[8];                       // (minX, minY, -maxX, -maxY), (maxX, maxY, -minX, -minY)
    ColorRGBAf color;
    float inheritedAlpha;
    float clipRect[4];                    // x, y, width, height
    uint8_t alpha8;
    uint8_t clipping;
    uint8_t nestedCanvas;                 // placeholder where a child canvas is drawn
    uint8_t flat;                         // both z bounds within 0.001 of the canvas plane
    uint8_t cull;
    uint8_t cullTransparent;
};

// Canvas-space bounds, lanes and flat flag of a record from its local bounds and matrix.
void UpdateCanvasBounds(CanvasRenderData& record);

// A renderer's place in a canvas. Detached: null block and -1 everywhere.
struct CanvasRendererHandle
{
    CanvasRenderDataBlock* renderData = nullptr;
    int32_t recordIndex = -1;
    int32_t handleIndex = -1;
    int32_t absoluteDepth = -1;           // depth-first place over the whole nested canvas tree

    bool IsAttached() const { return renderData != nullptr; }
    void Detach() { *this = CanvasRendererHandle(); }
};

// What a canvas holds for its entries, in hierarchy order.
struct CanvasRenderDataBlock
{
    CanvasRenderDataBlock();

    Matrix4x4f worldToCanvas;
    dynamic_array<CanvasRendererHandle*> handles;
    dynamic_array<CanvasRenderData> records;
    uint32_t vertexTotal = 0;
    uint32_t indexTotal = 0;
    uint16_t flags = 0;                   // CanvasRenderDataFlags
};

// Appends a zeroed record and a handle-list entry for the handle and fills the handle.
void AttachCanvasHandle(CanvasRenderDataBlock& block, CanvasRendererHandle& handle);
// Takes one handle out of its canvas: its record's mesh reference is released and the record
// draws nothing; its list entry stops pointing at the handle; the order becomes dirty so the
// next rebuild drops the entry. A detached handle is left alone.
void DetachCanvasHandle(CanvasRendererHandle& handle);
// Detaches every handle, releases every record's mesh reference and empties both lists (their
// storage is freed when freeStorage is set); totals and flags become 0. The caller first
// completes the canvas' batch fence.
void ReleaseCanvasRecords(CanvasRenderDataBlock& block, bool freeStorage);

// One drawn submesh of a renderer, or one nested-canvas placeholder.
struct UIInstruction
{
    InstanceID material;                  // 0 for a nested canvas
    TextureID texture;
    TextureID alphaTexture;
    Vector4f texelSize;
    SharedMeshData* meshData;             // counted reference of a valid instruction
    SubMesh subMesh;
    int32_t index;                        // position in generation order
    Matrix4x4f matrix;
    float lanes[8];
    MinMaxAABB bounds;                    // canvas space
    ColorRGBAf color;
    float inheritedAlpha;
    float clipRect[4];
    uint8_t alpha8;
    uint8_t clipping;
    uint8_t nested;
    uint8_t flat;
    uint8_t valid;
};

enum CanvasBatchKind : int32_t
{
    kCanvasBatchDraw = 0,
    kCanvasBatchNestedCanvas = 1,
};

// A run of draw calls of one material, or the place where a nested canvas is drawn.
struct CanvasBatch
{
    int32_t kind = kCanvasBatchDraw;
    InstanceID material = 0;
    int32_t firstDrawCall = 0;
    int32_t drawCallCount = 0;
};

// One draw of a batch: its property sheet and its range of the canvas' buffers.
struct CanvasDrawCall
{
    ShaderPropertySheet* properties = nullptr;  // counted reference
    DrawBuffersRange range;
};

// What the geometry writer needs of one sorted instruction.
struct UIGeometryRecord
{
    SharedMeshData* meshData;             // the instruction's reference, also on an invalid record
    uint32_t firstVertex;
    uint32_t vertexCount;
    uint32_t firstIndexByte;
    uint32_t indexCount;
    Matrix4x4f matrix;
    ColorRGBAf color;                     // RGB in the active colour space, alpha with the tint
    int32_t baseVertex;                   // of its draw call
    uint8_t valid;
};

namespace UI
{
// The vertex and index buffer shared by every batch of a canvas. Counted without atomics: only
// the main thread takes and drops references.
class CanvasBuffers : public SharedObject<CanvasBuffers, false>
{
public:
    explicit CanvasBuffers(MemLabelId label) : SharedObject<CanvasBuffers, false>(label) {}
    // Deletes both device buffers.
    ~CanvasBuffers() override;

    GfxBuffer* vertexBuffer = nullptr;
    GfxBuffer* indexBuffer = nullptr;
};
}

struct CanvasGeometryJobState;

// A canvas' batched geometry: what its last build produced and the buffers it was written to.
struct CanvasBatchSet
{
    CanvasBatchSet();
    // Releases what the set still holds (ReleaseBatchSet).
    ~CanvasBatchSet();
    CanvasBatchSet(const CanvasBatchSet&) = delete;
    CanvasBatchSet& operator=(const CanvasBatchSet&) = delete;

    dynamic_array<CanvasBatch> batches;
    dynamic_array<CanvasDrawCall> drawCalls;  // records past drawCallCount keep their sheets for reuse
    int32_t drawCallCount = 0;
    MinMaxAABB bounds;
    UI::CanvasBuffers* buffers = nullptr;     // counted reference
    uint32_t channelMask = 0;                 // vertex channels of the buffers
    uint32_t stride = 0;                      // bytes per vertex of the buffers
    JobFence batchFence;                      // the build's batch job
    uint32_t geometryJobID = 0;               // the device's geometry job writing the buffers, 0 none
};

// How a canvas asks for its batches.
struct CanvasBatchSettings
{
    bool screenSpace = true;              // not world space: empty 2D rectangles are skipped
    float bucketSize = 0.1f;              // sort-grid cell relative to the canvas size
    int32_t rectCellSize = 120;           // cell size from the canvas rect
    uint32_t channelFlags = 0;            // additional channels: 1 uv1, 2 uv2, 4 uv3, 8 normal, 16 tangent
};
