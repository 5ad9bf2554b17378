/*
 * Puts particle renderers into the render queue and draws them from it. Preparation copies a
 * renderer's render data into memory from the queue's allocator and picks the draw callbacks by
 * mesh mode and mask. At draw time single and batched callbacks meet in DrawBatch, which draws the
 * trail entries first and the particle entries after them. Both passes gather ranges in a
 * ChunkDrawRun, which merges neighbours sharing chunk, format and stride; instanced meshes are
 * drawn one by one instead. The callbacks read the node's copy, never the renderer itself.
 */
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"

#include <algorithm>

#include "Runtime/Camera/Culling/RendererScene.h"
#include "Runtime/Camera/RenderLayers/GUITexture.h"
#include "Runtime/Camera/RenderNodePreparation.h"
#include "Runtime/GfxDevice/Drawing/DrawUtil.h"
#include "Runtime/GfxDevice/ComputeBuffer.h"
#include "Runtime/GfxDevice/Drawing/DynamicBatching.h"
#include "Runtime/GfxDevice/Drawing/Instancing.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Mesh/MeshBuffers.h"
#include "Runtime/Graphics/Mesh/RenderNode.h"
#include "Runtime/Graphics/Mesh/Vertices/MeshVertexFormat.h"
#include "Runtime/Graphics/Sprites/MaskInteractionStencil.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
// A node's own copy of the renderer's render data: later frames may rewrite the renderer's
// while this node is drawn.
struct ParticleNodeData
{
    // Placed by value in FillParticleNode, so offsets, counts and chunk handles stay as they were
    // when the node was made.
    ParticleRenderData data;
    // Kept beside the data because a system in mode none still draws its trails: DrawParticles
    // tests the mode, DrawTrails does not.
    uint32_t renderMode;
};

// Entries with this submesh index draw trails and those with another index draw particles. A node
// can thus appear in a batch once for each part, and each pass skips the other's entries.
const uint32_t kTrailMaterialIndex = 1;

// Gives null for an index beyond the queue and for a node without custom data, and both callers
// skip on null. The cast is unchecked, so these callbacks must only see nodes filled by
// FillParticleNode.
const ParticleNodeData* ParticleNodeDataOf(const RenderNodeQueue& queue, uint32_t nodeIndex)
{
    return nodeIndex < queue.nodeCount ? static_cast<const ParticleNodeData*>(queue.nodes[nodeIndex].customData) : nullptr;
}

bool SameParticleChunk(const DynamicVBOChunkHandle& a, const DynamicVBOChunkHandle& b)
{
    // Both words must match: an equal chunk id with another frame word counts as a different chunk
    // and ends the run.
    return a.chunkId == b.chunkId && a.frameWord == b.frameWord;
}

// Lit trail vertices: position, normal, tangent, colour, one texture coordinate (52 bytes).
MeshVertexFormat& GetLitTrailVertexFormat()
{
    // Offsets follow from the sizes before them: 12, 12, 16 and 4 bytes put the texture coordinate
    // at 44, and its 8 bytes end the vertex at 52. DrawTrails reads these vertices with
    // kParticleLitTrailVertexSize as stride, so the two must change together.
    VertexChannelsInfo layout = {};
    layout.channels[kVertexChannelPosition] = ChannelInfo{0, 0, kChannelFormatFloat32, 3};
    layout.channels[kVertexChannelNormal] = ChannelInfo{0, 12, kChannelFormatFloat32, 3};
    layout.channels[kVertexChannelTangent] = ChannelInfo{0, 24, kChannelFormatFloat32, 4};
    layout.channels[kVertexChannelColor] = ChannelInfo{0, 40, kChannelFormatUNorm8, 4};
    layout.channels[kVertexChannelTexCoord0] = ChannelInfo{0, 44, kChannelFormatFloat32, 2};
    // ChunkDrawRun compares formats by address, so lit trails merge only as long as equal layouts
    // give the same object.
    return GetMeshVertexFormat(layout);
}

// Consecutive batch entries drawn from one chunk in one vertex format: one chunk draw, read with
// that format's stride. The render loop batches nodes of other layouts together, so an entry that
// cannot join the open run draws it and starts the next; entries keep their order.
class ChunkDrawRun
{
public:
    // Starts with no format and no ranges, so the first entry opens a run without drawing
    // anything. There is no draw on destruction: the owner must call Draw after its loop or the
    // last run is lost.
    ChunkDrawRun(GfxDevice& device, uint32_t channels) : m_Device(device), m_Channels(channels) {}

    // The open run's ranges, after drawing it when the entry's chunk, format or stride differ.
    dynamic_array<DrawBuffersRange>& RangesFor(const DynamicVBOChunkHandle& chunk, MeshVertexFormat* format, uint32_t stride)
    {
        if (!SameParticleChunk(chunk, m_Chunk) || format != m_Format || stride != m_Stride)
        {
            // The pending ranges belong to the old chunk, so they must be drawn before the three
            // members below are overwritten.
            Draw();
            m_Chunk = chunk;
            m_Format = format;
            m_Stride = stride;
        }
        // The caller appends to this list directly. It should do so before the next call, which
        // may draw and empty the list.
        return m_Ranges;
    }

    void Draw()
    {
        DynamicVBO* vbo = m_Device.GetDynamicVBO();
        // Without a dynamic vertex buffer or a format the ranges are dropped without drawing.
        if (!m_Ranges.empty() && vbo != nullptr && m_Format != nullptr)
            vbo->DrawChunk(m_Chunk, m_Format->GetVertexDeclaration(m_Device, m_Channels), m_Ranges.data(), static_cast<int32_t>(m_Ranges.size()), m_Stride);
        // Emptied in either case, so ranges never carry over into a run on another chunk, and a
        // second Draw in a row does nothing.
        m_Ranges.resize_uninitialized(0);
    }

private:
    GfxDevice& m_Device;
    uint32_t m_Channels;
    DynamicVBOChunkHandle m_Chunk;
    MeshVertexFormat* m_Format = nullptr;
    uint32_t m_Stride = 0;
    dynamic_array<DrawBuffersRange> m_Ranges { kMemTempAlloc };
};

// The trails of the batch's trail entries, plain and lit in runs of their own.
void DrawTrails(GfxDevice& device, const RenderNodeQueue& queue, const RenderNodeBatch& batch, uint32_t channels)
{
    // Trail vertices are taken as world positions, which is why one matrix can serve the trails of
    // several systems in one draw.
    device.SetWorldMatrix(Matrix4x4f::identity);
    ChunkDrawRun run(device, channels);
    for (uint32_t i = 0; i < batch.entryCount; ++i)
    {
        // An entry for the particle part is treated like a missing node, so one test below skips
        // both.
        const ParticleNodeData* node = batch.entries[i].subMeshIndex == kTrailMaterialIndex ? ParticleNodeDataOf(queue, batch.entries[i].nodeIndex) : nullptr;
        if (node == nullptr || node->data.particleCount == 0 || node->data.trailVertexCount == 0)
            continue;
        // Plain trail vertices are laid out as the GUI's: position, colour, one texture coordinate.
        const ParticleRenderData& data = node->data;
        // Format and stride are chosen by the same condition and must stay paired, since the
        // stride also turns the byte offset into a vertex index.
        MeshVertexFormat& format = data.trailLightingData ? GetLitTrailVertexFormat() : GetGUIVertexFormat();
        const uint32_t stride = data.trailLightingData ? kParticleLitTrailVertexSize : kParticleTrailVertexSize;
        DrawBuffersRange range;
        // Each node gets a strip range of its own, so the trails of neighbouring systems are not
        // joined by stray triangles.
        range.topology = kPrimitiveTriangleStrip;
        // The offset is in bytes and the range wants vertices: byte 520 in the 52-byte lit layout
        // is vertex 10. The division truncates, so the offset has to be a multiple of the stride.
        range.firstVertex = static_cast<int32_t>(data.trailVertexOffset / stride);
        range.vertexCount = static_cast<int32_t>(data.trailVertexCount);
        run.RangesFor(data.trailChunk, &format, stride).push_back(range);
    }
    run.Draw();
}

// The names the instanced draws set, interned once.
struct InstancedPropertyNames
{
    // The strings are the property names a shader declares, so renaming one here means renaming it
    // there.
    InstancedPropertyNames()
    {
        uvShift.Init("vorel_ParticleUVShiftData");
        useMeshColors.Init("vorel_ParticleUseMeshColors");
        instanceData.Init("vorel_ParticleInstanceData");
    }
    FastPropertyName uvShift;
    FastPropertyName useMeshColors;
    FastPropertyName instanceData;
};

const InstancedPropertyNames& GetInstancedPropertyNames()
{
    // Built on the first call and kept; the language makes this initialisation happen once even
    // when threads race for it.
    static const InstancedPropertyNames names;
    return names;
}

// An instanced system: once its instance-data job is done and its records are in the buffer,
// each mesh draws its share of the instances, numbered on from the meshes before it.
void DrawInstancedMeshes(GfxDevice& device, const ParticleRenderData& data, uint32_t channels)
{
    // Must come before the draws, which read the records this job produces. The caller has already
    // checked that the instance buffer exists, as it is used below without a test.
    device.EndGeometryJob(data.asyncJobIndex);
    const InstancedPropertyNames& names = GetInstancedPropertyNames();
    ShaderPropertySheet sheet(kMemTempAlloc);
    sheet.SetVector(names.uvShift.index, data.meshSection.uvShift, 0);
    sheet.SetFloat(names.useMeshColors.index, data.meshSection.useMeshColors ? 1.0f : 0.0f, 0);
    sheet.SetBuffer(names.instanceData.index, data.instanceBuffer->GetBufferID(), 0);
    // Instances handed out so far, which is also the index of the next mesh's first record in the
    // shared instance buffer.
    uint32_t drawn = 0;
    // At most four meshes are drawn, even if the section reports more.
    for (int32_t mesh = 0; mesh < data.meshSection.meshCount && mesh < 4; ++mesh)
    {
        const ParticleMeshSection::MeshRecord& record = data.meshSection.meshes[mesh];
        MeshBuffers buffers;
        DrawBuffersRange range;
        if (!MeshBuffers::PrepareSubMeshDraw(buffers, range, device, record.rendering, channels, 0))
            continue;
        // The base travels as a float, and the half keeps it midway between two integers, so
        // truncation returns the exact count. Meshes with 10 and 6 instances get 0.5 and 10.5.
        sheet.SetFloat(Instancing::GetBaseInstanceIDName(), float(drawn) + 0.5f, 0);
        // The base differs for each mesh, so the sheet is handed over again before each draw.
        device.SetShaderPropertiesCopied(sheet);
        range.instanceCount = static_cast<int32_t>(record.instanceCount);
        device.DrawBuffersWithIndexStride(buffers.indexBuffer, buffers.streams, int32_t(buffers.streamCount), &range, 1, buffers.declaration);
        drawn += record.instanceCount;
    }
}

// The particle part of a batch: consecutive entries drawing particles from one chunk in one
// layout go into one chunk draw, read with that layout's stride whatever stride the chunk was
// asked with.
template<bool Meshes>
void DrawParticles(GfxDevice& device, const RenderNodeQueue& queue, const RenderNodeBatch& batch, uint32_t channels)
{
    // The next statement reads entry 0, so an empty batch has to leave here.
    if (batch.entryCount == 0)
        return;
    // The first entry's properties stand for the whole batch; they are not applied again for later
    // entries.
    DrawUtil::ApplySubMeshProperties(device, queue.nodes[batch.entries[0].nodeIndex], static_cast<int32_t>(batch.entries[0].subMeshIndex));
    ChunkDrawRun run(device, channels);
    for (uint32_t i = 0; i < batch.entryCount; ++i)
    {
        // DrawTrails has handled these entries already.
        if (batch.entries[i].subMeshIndex == kTrailMaterialIndex)
            continue;
        const ParticleNodeData* node = ParticleNodeDataOf(queue, batch.entries[i].nodeIndex);
        if (node == nullptr || node->renderMode == kParticleRenderNone || node->data.particleCount == 0)
            continue;
        const ParticleRenderData& data = node->data;
        // Instanced systems read their records from a buffer instead of chunk vertices, so they
        // have no range to add to the run. One without a buffer is skipped.
        if (Meshes && data.meshSection.instanced)
        {
            if (data.instanceBuffer != nullptr)
                DrawInstancedMeshes(device, data, channels);
            continue;
        }
        if (Meshes && data.meshSection.indexTotal == 0)
            continue;
        if (Meshes)
        {
            // The chunk's indices are read in the size it was asked with.
            const uint32_t indexSize = data.meshSection.outputIndexFormat == 1 ? 4 : 2;
            // A chunk read in the wrong size would take two 16-bit indices for one 32-bit index or
            // split one in two, so such a node is left out.
            if (indexSize != data.particleChunkIndexSize)
                continue;
            DrawBuffersRange range;
            // The index start stays in bytes, while the base vertex two lines down is counted in
            // vertices: a vertex offset of 720 at a stride of 36 gives 20.
            range.firstIndexByte = static_cast<int32_t>(data.indexOffset);
            range.indexCount = static_cast<int32_t>(data.meshSection.indexTotal);
            range.baseVertex = static_cast<int32_t>(data.vertexOffset / data.vertexStride);
            range.vertexCount = static_cast<int32_t>(data.meshSection.vertexTotal);
            run.RangesFor(data.particleChunk, data.vertexFormat, data.vertexStride).push_back(range);
        }
        else
        {
            // This may draw and empty the list, so the size is read only afterwards; what is in it
            // then belongs to earlier nodes of the same run and must be kept.
            dynamic_array<DrawBuffersRange>& ranges = run.RangesFor(data.particleChunk, data.vertexFormat, data.vertexStride);
            const size_t before = ranges.size();
            // One index block covers a limited number of quads, so a large system needs several
            // ranges. Room is made for the quotient plus one: exactly one block's worth of
            // particles reserves 2 slots.
            ranges.resize_initialized(before + data.particleCount / kParticleQuadsPerIndexBlock + 1);
            // Cuts the list back to the ranges really written, since a leftover slot would be
            // drawn as a range. The data pointer is taken after the growth above, which may have
            // moved the storage.
            ranges.resize_uninitialized(before + size_t(BuildQuadDrawRanges(data, ranges.data() + before)));
        }
    }
    // Draws the run still open after the last entry.
    run.Draw();
}

template<bool Meshes, int32_t Mask>
void DrawBatch(const RenderNodeQueue& queue, const RenderNodeBatch& batch, uint32_t channels)
{
    GfxDevice& device = GetGfxDevice();
    // Mask 0 leaves the stencil state alone. For 1 and 2 it must be set before the trails, as it
    // applies to both parts.
    if (Mask != 0)
        ApplyMaskInteractionStencilState(device, CreateMaskInteractionStencilState(device, Mask));
    // Trails go first whatever the order of the entries, so batch order holds within each part but
    // not between them.
    DrawTrails(device, queue, batch, channels);
    DrawParticles<Meshes>(device, queue, batch, channels);
}

// Wraps one node as a batch of one, so single and batched draws share the same path. The entry
// lives on the stack, which is enough because DrawBatch finishes with it before returning.
template<bool Meshes, int32_t Mask>
bool DrawSingle(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t channels, int32_t subMesh)
{
    const BatchDrawEntry entry { nodeIndex, static_cast<uint32_t>(subMesh) };
    RenderNodeBatch batch;
    batch.entries = &entry;
    batch.entryCount = 1;
    DrawBatch<Meshes, Mask>(queue, batch, channels);
    return true;
}

// Indexed by mesh mode, then by mask 0, 1 or 2. The table below uses the same order, so a node's
// two callbacks agree.
const RenderNodeDrawCallback kSingleCallbacks[2][3] = {
    { DrawSingle<false, 0>, DrawSingle<false, 1>, DrawSingle<false, 2> },
    { DrawSingle<true, 0>, DrawSingle<true, 1>, DrawSingle<true, 2> },
};
const RenderNodeBatchedDrawCallback kBatchCallbacks[2][3] = {
    { ParticleSystemRenderer::DrawQuadParticles, ParticleSystemRenderer::DrawQuadParticlesInsideMask, ParticleSystemRenderer::DrawQuadParticlesOutsideMask },
    { ParticleSystemRenderer::DrawMeshParticles, ParticleSystemRenderer::DrawMeshParticlesInsideMask, ParticleSystemRenderer::DrawMeshParticlesOutsideMask },
};
}

// This and the next two draw quads with mask 0, 1 and 2. They are plain members so that the batch
// table can hold their addresses.
void ParticleSystemRenderer::DrawQuadParticles(const RenderNodeQueue& queue, const RenderNodeBatch& batch, uint32_t channels) { DrawBatch<false, 0>(queue, batch, channels); }
void ParticleSystemRenderer::DrawQuadParticlesInsideMask(const RenderNodeQueue& queue, const RenderNodeBatch& batch, uint32_t channels) { DrawBatch<false, 1>(queue, batch, channels); }
void ParticleSystemRenderer::DrawQuadParticlesOutsideMask(const RenderNodeQueue& queue, const RenderNodeBatch& batch, uint32_t channels) { DrawBatch<false, 2>(queue, batch, channels); }
// The mesh versions of the three above; only these reach the instanced and indexed paths of
// DrawParticles.
void ParticleSystemRenderer::DrawMeshParticles(const RenderNodeQueue& queue, const RenderNodeBatch& batch, uint32_t channels) { DrawBatch<true, 0>(queue, batch, channels); }
void ParticleSystemRenderer::DrawMeshParticlesInsideMask(const RenderNodeQueue& queue, const RenderNodeBatch& batch, uint32_t channels) { DrawBatch<true, 1>(queue, batch, channels); }
void ParticleSystemRenderer::DrawMeshParticlesOutsideMask(const RenderNodeQueue& queue, const RenderNodeBatch& batch, uint32_t channels) { DrawBatch<true, 2>(queue, batch, channels); }

void ParticleSystemRenderer::FillParticleNode(RenderNode& node, PageBumpAllocator& allocator) const
{
    auto* copy = static_cast<ParticleNodeData*>(AllocateRenderNodeData(allocator, sizeof(ParticleNodeData)));
    // Without memory the node is left as the caller passed it, with no particle data or callbacks
    // set here.
    if (copy == nullptr)
        return;
    // The allocator returns raw memory, so the copy is constructed in place; the node holds a bare
    // pointer to it and needs that memory until it is drawn.
    new (copy) ParticleNodeData { m_RenderData, m_RenderMode };
    const bool meshes = m_RenderMode == kParticleRenderMesh;
    // The value indexes tables of three columns, so it is forced into range: -1 becomes 0 and 7
    // becomes 2.
    const int32_t mask = std::clamp(m_MaskInteraction, 0, 2);
    node.sortBias = m_SortingFudge;
    node.customData = copy;
    node.drawCallback = kSingleCallbacks[meshes][mask];
    node.drawBatchedCallback = kBatchCallbacks[meshes][mask];
    // Neighbours batch only when their indices are 16-bit: quads always, meshes by their format.
    const bool batches = !meshes || m_RenderData.meshSection.outputIndexFormat == 0;
    // Assigned, not added, so flags set on the node earlier are replaced; the instancing flag has
    // to be added after this.
    node.capabilityFlags = batches ? uint32_t(kRenderNodeDynamicBatching) : 0u;
    // Tells the render loop to pick the procedural-instancing variant for instanced meshes.
    if (meshes && m_EnableGPUInstancing)
        node.capabilityFlags |= kRenderNodeProceduralInstancing;
    node.batchingKey = static_cast<int32_t>(GetBatchKey());
}

int32_t ParticleSystemRenderer::AddAsRenderNode(RenderNodeQueue& queue, const RenderNodeContext& context)
{
    // The base class creates the node and fills the general part, so it has to run before the
    // particle fields are put on top.
    const int32_t index = Renderer::AddAsRenderNode(queue, context);
    FillParticleNode(queue.nodes[index], *context.allocator);
    return index;
}

// Works through the row from its current position, which is kept in the row itself. On return it
// points at the end or at the first renderer of another type, so the next type can go on from
// there.
void ParticleSystemRenderer::PrepareNodes(RenderNodeJobRow& row, bool threaded)
{
    for (; row.position < row.end; ++row.position)
    {
        // The type test must come before the downcast below, which is valid only for particle
        // renderers.
        const SceneNode& sceneNode = row.GetSceneNode();
        // The visible list is grouped by type: the particle renderers end at the first other one.
        if (sceneNode.renderer->GetRendererType() != kRendererParticleSystem)
            return;
        // The loop still moves past such a renderer, but no node is added for it.
        if ((sceneNode.flags & kSceneNodeRemovalPending) != 0)
            continue;
        ParticleSystemRenderer& renderer = static_cast<ParticleSystemRenderer&>(static_cast<Renderer&>(*sceneNode.renderer));
        const uint32_t nodeIndex = row.AddNode();
        RenderNode& node = row.GetQueue().nodes[nodeIndex];
        // The general part is filled first, because FillParticleNode overwrites some of the node's
        // fields. If it fails, the particle data and callbacks are not set.
        if (!renderer.FlattenRowNode(row, node, row.GetLODFade(), threaded))
            continue;
        renderer.FillParticleNode(node, row.allocator);
    }
}

// The two entry points differ only in the flag, which PrepareNodes merely passes on to
// FlattenRowNode.
void ParticleSystemRenderer::PrepareRenderNodes(RenderNodeJobRow& row)
{
    PrepareNodes(row, false);
}

void ParticleSystemRenderer::PrepareRenderNodesThreaded(RenderNodeJobRow& row)
{
    PrepareNodes(row, true);
}
