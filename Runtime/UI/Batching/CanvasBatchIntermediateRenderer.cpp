/*
 * Turns one batch of a canvas's draw calls into a node of the render queue. Setup copies the
 * batch's draw records, and AddAsRenderNode copies them again into the queue's per-frame memory,
 * where the draw and release callbacks find them. Each of the two copies holds its own references
 * to the property sheets. The renderers live in a shared pool, so StaticInitialize has to run
 * before Create, and StaticCleanup after the last renderer is deleted.
 */
#include "Runtime/UI/Batching/CanvasBatchIntermediateRenderer.h"

#include <new>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Mesh/RenderNode.h"
#include "Runtime/Graphics/Mesh/Vertices/VertexChannelsInfo.h"
#include "Runtime/Graphics/Mesh/Vertices/VertexData.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/Batching/CanvasRenderData.h"
#include "Content/Shaders/UIDefaultShaderNames.h"
#include "Runtime/Utilities/FixedBlockPool.h"

namespace UI
{
namespace
{
// Stream layout kind of one interleaved stream.
const int32_t kCanvasStreamLayout = 2;

// Null before StaticInitialize and after StaticCleanup, which Create and operator delete check
// for.
FixedBlockPool* s_Pool = nullptr;

// What a node carries into its draw: the buffers and a copy of the draw records, in the node
// queue's per-frame memory.
struct CanvasNodeData
{
    GfxBuffer* vertexBuffer;
    GfxBuffer* indexBuffer;
    uint32_t stride;
    uint32_t channelMask;
    uint32_t recordCount;
    // Array of recordCount entries. Each non-null property sheet in it carries a reference that
    // ReleaseCanvasNode gives back.
    CanvasDrawRecord* records;
};

// Draws the records in batch order. A node without data draws nothing and reports false.
bool DrawCanvasNode(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t channels, int32_t)
{
    const CanvasNodeData* data = static_cast<const CanvasNodeData*>(queue.nodes[nodeIndex].customData);
    if (data == nullptr)
        return false;
    for (uint32_t index = 0; index < data->recordCount; ++index)
        DrawCanvasRecord(data->vertexBuffer, data->stride, data->indexBuffer, data->channelMask, channels, data->records[index]);
    return true;
}

// Gives back the references taken in AddAsRenderNode. The memory itself belongs to the frame's
// allocator and is not freed here.
void ReleaseCanvasNode(const RenderNodeQueue& queue, uint32_t nodeIndex)
{
    const CanvasNodeData* data = static_cast<const CanvasNodeData*>(queue.nodes[nodeIndex].customData);
    if (data == nullptr)
        return;
    for (uint32_t index = 0; index < data->recordCount; ++index)
    {
        if (data->records[index].properties != nullptr)
            data->records[index].properties->Release();
    }
}

// A negative index means the name has not been looked up yet, so later calls return the stored
// index.
int32_t UseClipRectName()
{
    static FastPropertyName name;
    if (name.index < 0)
        name.Init("_UseClipRect");
    return name.index;
}
}

// One draw call with a non-zero value is enough to switch clipping on for the whole batch. A
// missing sheet or property counts as off, and so does an empty batch.
bool BatchUsesClipRect(const CanvasBatchSet& batchSet, const CanvasBatch& batch)
{
    for (int32_t index = batch.firstDrawCall; index < batch.firstDrawCall + batch.drawCallCount; ++index)
    {
        const ShaderPropertySheet* sheet = batchSet.drawCalls[static_cast<size_t>(index)].properties;
        const int32_t property = sheet != nullptr ? sheet->FindPropertyIndex(UseClipRectName(), kShaderPropertyFloat) : -1;
        if (property >= 0 && sheet->GetFloatAt(property) != 0.0f)
            return true;
    }
    return false;
}

void DrawCanvasRecord(GfxBuffer* vertexBuffer, uint32_t stride, GfxBuffer* indexBuffer, uint32_t channelMask, uint32_t passChannels,
    const CanvasDrawRecord& record)
{
    GfxDevice& device = GetGfxDevice();
    if (record.properties != nullptr)
        device.SetShaderPropertiesCopied(*record.properties);
    VertexChannelsInfo layout;
    // The last argument holds the channels the pass wants but the buffer lacks: with a buffer mask
    // of 0b0011 and a pass mask of 0b0110 it is 0b0100.
    BuildVertexChannelsLayout(layout, channelMask, passChannels & ~channelMask);
    VertexDeclaration* declaration = device.GetVertexDeclarationForChannels(layout, kCanvasStreamLayout);
    VertexStreamSource stream;
    stream.buffer = vertexBuffer;
    stream.stride = stride;
    device.DrawBuffersWithIndexStride(indexBuffer, &stream, 1, &record.range, 1, declaration);
}

CanvasBatchIntermediateRenderer::CanvasBatchIntermediateRenderer() : m_DrawRecords(kMemRenderer)
{
}

// Returns null when there is no pool or the pool gives no block, so the caller has to check the
// result.
CanvasBatchIntermediateRenderer* CanvasBatchIntermediateRenderer::Create()
{
    void* block = s_Pool != nullptr ? s_Pool->Allocate(sizeof(CanvasBatchIntermediateRenderer)) : nullptr;
    return block != nullptr ? new (block) CanvasBatchIntermediateRenderer() : nullptr;
}

// Pairs with the placement new in Create by handing the block back to the pool. Without a pool it
// does nothing.
void CanvasBatchIntermediateRenderer::operator delete(void* block)
{
    if (s_Pool != nullptr)
        s_Pool->Free(block);
}

CanvasBatchIntermediateRenderer::~CanvasBatchIntermediateRenderer()
{
    // Has to come before ReleaseDrawRecords, which sets m_Canvas to null.
    if (m_Canvas != nullptr)
        m_Canvas->RemoveBatchRenderer(this);
    ReleaseDrawRecords();
    m_DrawRecords.clear_dealloc();
}

// Expects a renderer that holds nothing yet: records are appended and the buffer pointer is
// overwritten without releasing an earlier one.
void CanvasBatchIntermediateRenderer::Setup(Canvas& canvas, const CanvasBatchSet& batchSet, const CanvasBatch& batch, uint16_t subOrder,
    InstanceID cameraID)
{
    m_Canvas = &canvas;
    m_CameraID = cameraID;
    canvas.AddBatchRenderer(this);
    m_SubOrder = subOrder;
    m_UsesClipRect = BatchUsesClipRect(batchSet, batch);
    m_Buffers = batchSet.buffers;
    if (m_Buffers != nullptr)
        m_Buffers->Retain();
    m_ChannelMask = batchSet.channelMask;
    m_Stride = batchSet.stride;
    // The batch is a run of the set's draw calls: first 3 and count 2 cover calls 3 and 4.
    for (int32_t index = batch.firstDrawCall; index < batch.firstDrawCall + batch.drawCallCount; ++index)
    {
        const CanvasDrawCall& drawCall = batchSet.drawCalls[static_cast<size_t>(index)];
        CanvasDrawRecord record;
        record.range = drawCall.range;
        record.properties = drawCall.properties;
        if (record.properties != nullptr)
            record.properties->Retain();
        m_DrawRecords.push_back(record);
    }
}

// Drops the references Setup took and forgets the canvas, so the destructor no longer calls
// RemoveBatchRenderer. A second call finds nothing left to release.
void CanvasBatchIntermediateRenderer::ReleaseDrawRecords()
{
    for (CanvasDrawRecord& record : m_DrawRecords)
    {
        if (record.properties != nullptr)
            record.properties->Release();
        record.properties = nullptr;
    }
    m_DrawRecords.clear();
    if (m_Buffers != nullptr)
        m_Buffers->Release();
    m_Buffers = nullptr;
    m_Canvas = nullptr;
}

int32_t CanvasBatchIntermediateRenderer::AddAsRenderNode(RenderNodeQueue& queue, const RenderNodeContext& context)
{
    Material* material = PPtr<Material>(m_Material);
    if (m_DrawRecords.empty() || m_Buffers == nullptr || material == nullptr)
        return -1;
    // The keyword belongs to the material, which others may share. It is set to this batch's need
    // just for the base call and then put back as it was.
    const bool keywordWas = material->IsKeywordEnabled(kClipRectKeyword);
    if (m_UsesClipRect != keywordWas)
        m_UsesClipRect ? material->EnableKeyword(kClipRectKeyword) : material->DisableKeyword(kClipRectKeyword);
    const int32_t index = IntermediateRenderer::AddAsRenderNode(queue, context);
    if (m_UsesClipRect != keywordWas)
        keywordWas ? material->EnableKeyword(kClipRectKeyword) : material->DisableKeyword(kClipRectKeyword);

    RenderNode& node = queue.nodes[index];
    const uint32_t count = static_cast<uint32_t>(m_DrawRecords.size());
    CanvasNodeData* data = static_cast<CanvasNodeData*>(AllocateRenderNodeData(*context.allocator, sizeof(CanvasNodeData)));
    CanvasDrawRecord* records = static_cast<CanvasDrawRecord*>(AllocateRenderNodeData(*context.allocator, sizeof(CanvasDrawRecord) * count));
    if (data == nullptr || records == nullptr)
        return -1;
    // The node's copies take their own references, so the sheets outlast a ReleaseDrawRecords that
    // happens before the node is drawn.
    for (uint32_t record = 0; record < count; ++record)
    {
        records[record] = m_DrawRecords[record];
        if (records[record].properties != nullptr)
            records[record].properties->Retain();
    }
    data->vertexBuffer = m_Buffers->vertexBuffer;
    data->indexBuffer = m_Buffers->indexBuffer;
    data->stride = m_Stride;
    data->channelMask = m_ChannelMask;
    data->recordCount = count;
    data->records = records;
    node.customData = data;
    node.canvasSortOrder = m_SubOrder;
    // Both callbacks cast customData to CanvasNodeData, so they must be set together with it.
    node.drawCallback = DrawCanvasNode;
    node.releaseCallback = ReleaseCanvasNode;
    return index;
}

// A repeated call keeps the existing pool. Its blocks are exactly the size of one renderer.
void CanvasBatchIntermediateRenderer::StaticInitialize()
{
    if (s_Pool != nullptr)
        return;
    s_Pool = NewObjectWithLabel<FixedBlockPool>(kMemPoolAlloc, kMemPoolAlloc, static_cast<uint32_t>(sizeof(CanvasBatchIntermediateRenderer)),
        static_cast<uint32_t>(sizeof(CanvasBatchIntermediateRenderer)), 16);
}

void CanvasBatchIntermediateRenderer::StaticCleanup()
{
    DeleteObjectWithLabel(s_Pool, kMemPoolAlloc);
    // Cleared so that Create returns null from here on, and a later StaticInitialize can make a
    // new pool.
    s_Pool = nullptr;
}
}
