/*
 * Turns mesh renderers into render nodes, draws those nodes and keeps the renderers' bounds and
 * matrices current. Cached mesh pointers are refreshed from ids on the main object paths; node
 * preparation uploads changed meshes and puts a counted draw record on each node. The draw
 * callbacks read only the queue and these records, merging neighbouring entries into static or
 * dynamic batches where they match, and the release callbacks drop the references afterwards.
 * Transform updates run as a begin, job and finish sequence, in which renderers tied to another
 * hierarchy wait for the finish step.
 */
#include "Runtime/Graphics/Mesh/MeshRenderer.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <new>

#include "Runtime/BaseClasses/Registration/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Messaging/MessageIdentifiers.h"
#include "Runtime/Camera/Culling/RendererScene.h"
#include "Runtime/Camera/Lighting/LightProbeProxyVolumeManager.h"
#include "Runtime/Camera/RenderNodePreparation.h"
#include "Runtime/GfxDevice/Drawing/DrawUtil.h"
#include "Runtime/GfxDevice/Drawing/DynamicBatching.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshBuffers.h"
#include "Runtime/Graphics/Mesh/RenderNode.h"
#include "Runtime/Graphics/Mesh/Vertices/MeshVertexFormat.h"
#include "Runtime/Graphics/Mesh/Vertices/TransformVertices.h"
#include "Runtime/Graphics/RendererUpdateManager.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/SerializedData/SerializeImplementation.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformHierarchy.h"

TypeRecord MeshRenderer::s_TypeRecord {};

namespace
{

// Mesh renderers in the scene: the room a transform update needs for deferred renderers.
std::atomic<int32_t> s_LiveMeshRenderers { 0 };

// The transform update's job data: the common fields, then the renderers whose static-batch
// root lives in another hierarchy, finished on the main thread.
struct MeshTransformJobData : RendererJobData
{
    // Holds capacity slots, allocated by the begin step and freed by FinishTransformUpdate. It
    // stays null when capacity is 0.
    MeshRenderer** deferred = nullptr;
    // Jobs claim slots by incrementing this, so it can run past capacity. Readers must clamp it.
    std::atomic<uint32_t> deferredCount { 0 };
    uint32_t capacity = 0;
};

// A mesh whose changes have not reached the device yet.
bool IsDirty(const Mesh& mesh)
{
    return (mesh.GetDirtyFlags() & (Mesh::kVertexDataDirty | Mesh::kIndexDataDirty)) != 0;
}

AABB Union(const AABB& a, const AABB& b)
{
    // Works on corners because centres and extents cannot be merged directly. On one axis, centre
    // 0 extent 1 and centre 4 extent 2 span -1 to 1 and 2 to 6, giving -1 to 6, so centre 2.5 and
    // extent 3.5.
    const Vector3f aLow = a.m_Center - a.m_Extent, aHigh = a.m_Center + a.m_Extent;
    const Vector3f bLow = b.m_Center - b.m_Extent, bHigh = b.m_Center + b.m_Extent;
    const Vector3f low(std::fmin(aLow.x, bLow.x), std::fmin(aLow.y, bLow.y), std::fmin(aLow.z, bLow.z));
    const Vector3f high(std::fmax(aHigh.x, bHigh.x), std::fmax(aHigh.y, bHigh.y), std::fmax(aHigh.z, bHigh.z));
    return AABB((low + high) * 0.5f, (high - low) * 0.5f);
}

// Consecutive nodes of a preparation row mostly draw one mesh: the references their draw
// records hold on its blocks are added once for the whole run when it ends, not one atomic add
// per node on counts that every worker's rows share. Nothing releases a node's references
// before its row has ended.
class MeshReferenceRun
{
public:
    ~MeshReferenceRun() { End(); }

    // The record's blocks for the renderer's mesh and stream mesh, counted in the run.
    void Fill(MeshRenderingData& record, const Mesh& mesh, const Mesh* streamMesh, int32_t instanceID)
    {
        // Both meshes must match, since the stored record names the blocks of the pair.
        if (&mesh != m_Mesh || streamMesh != m_StreamMesh)
        {
            End();
            // This call takes the reference of the run's first node directly, so only later nodes
            // are counted. Five nodes on one mesh make one reference here and four added in End.
            FillMeshRenderingData(m_Record, mesh, streamMesh, instanceID, nullptr, nullptr);
            m_Mesh = &mesh;
            m_StreamMesh = streamMesh;
        }
        else
        {
            ++m_Uncounted;
        }
        // The copy brings the pointers but no references of its own; they are owed through
        // m_Uncounted until End. The instance id differs per node and is set again.
        record = m_Record;
        record.instanceID = instanceID;
    }

    void End()
    {
        if (m_Uncounted != 0)
        {
            for (SharedMeshData* data : { m_Record.sharedData, m_Record.additionalSharedData })
                if (data != nullptr)
                    data->AddRef(m_Uncounted);
            for (SharedMeshRenderingData* data : { m_Record.renderingData, m_Record.additionalRenderingData })
                if (data != nullptr)
                    data->AddRef(m_Uncounted);
        }
        m_Uncounted = 0;
        // Forgetting the meshes forces the next Fill to take fresh references, so the object can
        // be used again after End.
        m_Mesh = nullptr;
        m_StreamMesh = nullptr;
    }

private:
    const Mesh* m_Mesh = nullptr;
    const Mesh* m_StreamMesh = nullptr;
    MeshRenderingData m_Record;
    int32_t m_Uncounted = 0;     // nodes of the run holding a reference not yet added
};

// The per-type part of a mesh renderer's node: the mesh id, a draw record holding the mesh's
// data blocks (its references counted through run when given), the mesh flags and the callbacks.
void FillMeshNodeData(RenderNode& node, const MeshRenderer& renderer, uint8_t nodeFlag, PageBumpAllocator& allocator, MeshReferenceRun* run = nullptr)
{
    const Mesh& mesh = *renderer.GetCachedMesh();
    // A statically batched node draws the combined mesh alone.
    const Mesh* streamMesh = renderer.m_StaticBatchSubMeshCount == 0 ? renderer.GetCachedStreamMesh() : nullptr;
    void* memory = AllocateRenderNodeData(allocator, sizeof(MeshRenderingData));
    // The allocator hands out raw memory, so the record is constructed in place to start with null
    // pointers. Its references are dropped through the node's release callback, not by a
    // destructor.
    MeshRenderingData* record = memory != nullptr ? new (memory) MeshRenderingData() : nullptr;
    if (record != nullptr && run != nullptr)
        run->Fill(*record, mesh, streamMesh, renderer.GetInstanceID());
    else if (record != nullptr)
        FillMeshRenderingData(*record, mesh, streamMesh, renderer.GetInstanceID(), nullptr, nullptr);
    node.meshID = renderer.GetMeshID();
    // Stays null when the allocation failed. The draw and release callbacks check for that and
    // skip the node.
    node.meshData = record;
    // Bit 0 is set when nodeFlag is 0 and bit 1 when the renderer is not statically batched, so a
    // plain renderer gets 3. Bit 2, which kMeshFlagNeverBatched tests, is not set here.
    node.meshFlags = static_cast<uint8_t>((nodeFlag == 0 ? 1 : 0) | (renderer.m_StaticBatchSubMeshCount == 0 ? 2 : 0));
    node.drawCallback = MeshRenderer::DrawNode;
    node.drawBatchedCallback = MeshRenderer::DrawNodesInstanced;
    node.releaseCallback = MeshRenderer::ReleaseNodeData;
    node.capabilityFlags = kRenderNodeDynamicBatching | kRenderNodeInstancing;
}

// Batched drawing.

const uint8_t kMeshFlagNeverBatched = 1 << 2;
const uint32_t kBatchMiddleChannels = 0xFF8;   // colour and texture coordinates 0 to 7
const uint32_t kDynamicBatchMaxTotalVertices = 65535;
const uint32_t kDynamicBatchMaxTotalIndices = 32000;
const uint32_t kStripJoinIndices = 3;
const uint32_t kTransformOddNegativeScale = 1 << 2;   // the winding flips

// One draw entry resolved to its node, mesh data and submesh (clamped to the last).
struct BatchedSubMesh
{
    const RenderNode* node = nullptr;
    const MeshRenderingData* record = nullptr;
    const SubMesh* subMesh = nullptr;
};

// False when the node has no mesh data or its mesh no submesh.
bool ResolveEntry(const RenderNodeQueue& queue, const BatchDrawEntry& entry, BatchedSubMesh& out)
{
    out.node = &queue.nodes[entry.nodeIndex];
    out.record = out.node->meshData;
    out.subMesh = nullptr;
    if (out.record == nullptr || out.record->sharedData == nullptr)
        return false;
    const dynamic_array<SubMesh>& subMeshes = out.record->sharedData->subMeshes;
    if (subMeshes.empty())
        return false;
    // The clamp relies on the empty check above; with no submeshes, size minus one would wrap to a
    // huge index.
    out.subMesh = &subMeshes[std::min<size_t>(entry.subMeshIndex, subMeshes.size() - 1)];
    return true;
}

// Colour and texture coordinates are taken as one span from the lowest requested to the highest,
// so meshes asked for different channels in between still share a batch layout.
uint32_t WidenBatchChannels(uint32_t channels)
{
    const uint32_t middle = channels & kBatchMiddleChannels;
    // The bit scans below are undefined for zero, so a request without middle channels must leave
    // here.
    if (middle == 0)
        return channels;
    const uint32_t low = static_cast<uint32_t>(__builtin_ctz(middle));
    const uint32_t high = 31u - static_cast<uint32_t>(__builtin_clz(middle));
    // For channels 0x91 the middle bits are 4 and 7: 0xFF with the low four bits removed gives
    // 0xF0, and the result is 0xF1. Bits outside the middle span pass through unchanged.
    return channels | (((2u << high) - 1u) & ~((1u << low) - 1u));
}

bool SameBuffers(const MeshBuffers& a, const MeshBuffers& b)
{
    if (a.indexBuffer != b.indexBuffer || a.streamCount != b.streamCount)
        return false;
    for (uint32_t s = 0; s < a.streamCount; ++s)
    {
        if (a.streams[s].buffer != b.streams[s].buffer)
            return false;
    }
    return true;
}

bool HasVertexBuffer(const MeshBuffers& buffers)
{
    return buffers.streamCount != 0 && buffers.streams[0].buffer != nullptr;
}

uint32_t BatchIndexCount(const SubMesh& subMesh)
{
    // A strip is charged three more indices for joining it to its neighbour, so a strip of 10
    // counts as 13 while a triangle list of 10 stays 10.
    return subMesh.indexCount + (subMesh.topology == kPrimitiveTriangleStrip ? kStripJoinIndices : 0);
}

// One node through its own draw callback, with its matrix and winding.
void DrawEntryAlone(const RenderNodeQueue& queue, const BatchDrawEntry& entry, uint32_t channels)
{
    const RenderNode& node = queue.nodes[entry.nodeIndex];
    // The matrix is set before the callback because DrawNode itself only binds buffers and submesh
    // properties.
    SetupObjectMatrix(node.worldMatrix, node.transformFlags);
    const RenderNodeDrawCallback draw = node.drawCallback != nullptr ? node.drawCallback : MeshRenderer::DrawNode;
    draw(queue, entry.nodeIndex, channels, static_cast<int32_t>(entry.subMeshIndex));
}

// Draws the static-batch run that starts at `first` with one call; returns the entry after it.
uint32_t DrawStaticBatchRun(GfxDevice& device, const RenderNodeQueue& queue, const RenderNodeBatch& batch, uint32_t first,
    const BatchedSubMesh& start, const MeshBuffers& buffers, uint32_t channels)
{
    const SharedMeshData& data = *start.record->sharedData;
    // The first entry is taken without testing the limit, so even a submesh larger than the limit
    // is drawn and the caller's loop moves on.
    uint32_t indexTotal = BatchIndexCount(*start.subMesh);
    uint32_t end = first + 1;
    for (; end < batch.entryCount; ++end)
    {
        BatchedSubMesh next;
        // The whole run is drawn with the first node's matrix and submesh table, so a different
        // mesh has to end it.
        if (!ResolveEntry(queue, batch.entries[end], next) || next.node->meshID != start.node->meshID)
            break;
        MeshBuffers nextBuffers;
        // Buffers are compared as prepared for these channels, since one call can bind only one
        // set.
        if (!PrepareMeshBuffers(nextBuffers, device, *next.record, channels, false, false) || !SameBuffers(nextBuffers, buffers))
            break;
        // The exclusive or leaves the channels that only one of the two meshes has. With masks
        // 0x13 and 0x03 it is 0x10, which ends the run only if the shader asks for that channel.
        const uint32_t channelDifference = next.record->sharedData->vertexData.channelMask ^ data.vertexData.channelMask;
        if ((channelDifference & channels) != 0 || next.subMesh->topology != start.subMesh->topology)
            break;
        indexTotal += BatchIndexCount(*next.subMesh);
        // The entry that crosses the limit is not part of the run, because end has not moved past
        // it. It starts the next run.
        if (indexTotal > GetStaticBatchIndexLimit())
            break;
    }
    DrawStaticBatch(device, start.node->worldMatrix, data.subMeshes.data(), static_cast<int32_t>(data.subMeshes.size()), buffers, batch.entries + first,
        static_cast<int32_t>(end - first));
    return end;
}

// The first mesh of a dynamic batch and what every other one must match.
struct DynamicBatchKey
{
    // Points into the first mesh's shared data, so the key is valid only while that node's record
    // holds its reference.
    const VertexChannelsInfo* layout;
    uint32_t batchSet;        // the widened requested channels
    uint32_t batchChannels;   // the part of them the first mesh has
    int32_t topology;
    uint32_t transformFlags;
};

bool MatchesBatchLayout(const VertexChannelsInfo& layout, const DynamicBatchKey& key)
{
    // Having more of the requested channels than the first mesh is as much a mismatch as having
    // fewer, because the batch vertex has one fixed set.
    if ((GetChannelMask(layout) & key.batchSet) != key.batchChannels)
        return false;
    for (int32_t c = kVertexChannelColor; c <= kVertexChannelTexCoord0 + 7; ++c)
    {
        if ((key.batchSet & (1u << c)) == 0)
            continue;
        const ChannelInfo& mine = layout.channels[c];
        const ChannelInfo& first = key.layout->channels[c];
        // Vertices are packed into the first mesh's layout, so format and component count must
        // agree. Only the low three bits of the dimension take part in the comparison.
        if (mine.format != first.format || (mine.dimension & 7) != (first.dimension & 7))
            return false;
    }
    return true;
}

// The end of the dynamic run that starts at `first`, and the meshes and totals it holds.
uint32_t FindDynamicBatchRun(GfxDevice& device, const RenderNodeQueue& queue, const RenderNodeBatch& batch, uint32_t first, const BatchedSubMesh& start,
    const DynamicBatchKey& key, uint32_t channels, uint32_t& meshCount, uint32_t& vertexTotal, uint32_t& indexTotal)
{
    // The totals start with the first entry, which the caller has already checked for batching.
    meshCount = 1;
    vertexTotal = start.subMesh->vertexCount;
    indexTotal = BatchIndexCount(*start.subMesh);
    uint32_t end = first + 1;
    for (; end < batch.entryCount; ++end)
    {
        const RenderNode& node = queue.nodes[batch.entries[end].nodeIndex];
        const uint32_t type = node.rendererFlags & kRendererTypeMask;
        const bool carriesMesh = type == kRendererMesh || type >= kRendererIntermediate;
        // A node with a submesh count belongs to a static batch and is left for
        // DrawStaticBatchRun. Ending the run here keeps the entries in their given order.
        if (node.subMeshCount != 0 || (node.meshFlags & kMeshFlagNeverBatched) != 0 || !carriesMesh || node.meshData == nullptr)
            break;
        // Additional streams end the run because merging reads vertices from the mesh's own data
        // alone. The winding must match too, since it is passed once for the whole batch.
        if (node.meshData->additionalSharedData != nullptr || (node.transformFlags & kTransformOddNegativeScale) != key.transformFlags)
            break;
        BatchedSubMesh next;
        // An entry that cannot be resolved draws nothing, so it stays inside the range without
        // being counted. DrawDynamicBatchRun passes over it by the same test.
        if (!ResolveEntry(queue, batch.entries[end], next))
            continue;
        const SharedMeshData& data = *next.record->sharedData;
        const SubMesh& subMesh = *next.subMesh;
        if (subMesh.topology != key.topology || !IsMeshBatchable(data, subMesh, key.batchSet))
            break;
        // Tested before adding, so the totals stay within the limits when a mesh is refused. With
        // 60000 vertices gathered, a mesh of 5535 still fits exactly and one of 5536 ends the run.
        if (vertexTotal + subMesh.vertexCount > kDynamicBatchMaxTotalVertices || indexTotal + BatchIndexCount(subMesh) > kDynamicBatchMaxTotalIndices)
            break;
        MeshBuffers buffers;
        // The buffers are not used for drawing here; the call only shows that the mesh has
        // vertices to draw for these channels.
        if (!PrepareMeshBuffers(buffers, device, *next.record, channels, false, false) || !HasVertexBuffer(buffers))
            break;
        if (!MatchesBatchLayout(data.vertexData.channels, key))
            break;
        ++meshCount;
        vertexTotal += subMesh.vertexCount;
        indexTotal += BatchIndexCount(subMesh);
    }
    return end;
}

// Transforms the run's meshes into one chunk of dynamic geometry and draws it once.
void DrawDynamicBatchRun(GfxDevice& device, const RenderNodeQueue& queue, const RenderNodeBatch& batch, uint32_t first, uint32_t end,
    const DynamicBatchKey& key, uint32_t vertexTotal, uint32_t indexTotal)
{
    // The batch vertex: the batch channels of the first mesh, packed into stream 0.
    VertexChannelsInfo batchLayout = {};
    uint32_t batchStride = 0;
    for (int32_t c = 0; c < kShaderChannelCount; ++c)
    {
        if ((key.batchChannels & (1u << c)) == 0)
            continue;
        const ChannelInfo& source = key.layout->channels[c];
        // Each channel is placed at the running stride, so the packed vertex has no gaps. Three
        // floats, three floats and two floats get offsets 0, 12 and 24 and a stride of 32.
        batchLayout.channels[c] = ChannelInfo{0, static_cast<uint8_t>(batchStride), source.format, source.dimension};
        batchStride += GetChannelByteSize(source);
    }
    VertexDeclaration* declaration = device.GetVertexDeclarationForChannels(batchLayout, 0);
    // The totals must be those FindDynamicBatchRun gathered for this same range, because the
    // device is told the size before any mesh is added.
    device.BeginDynamicBatching(0, key.batchChannels, batchStride, declaration, static_cast<int32_t>(vertexTotal), static_cast<int32_t>(indexTotal), key.topology);
    for (uint32_t e = first; e < end; ++e)
    {
        BatchedSubMesh mesh;
        if (!ResolveEntry(queue, batch.entries[e], mesh))
            continue;
        SharedMeshData& data = *mesh.record->sharedData;
        const SubMesh& subMesh = *mesh.subMesh;
        const VertexChannelsInfo& layout = data.vertexData.channels;
        // A submesh that starts past the end of the index data passes no indices, so no pointer
        // outside the buffer is formed.
        const bool indicesInside = subMesh.firstByte < data.indexBuffer.size();
        const uint16_t* indices = indicesInside ? reinterpret_cast<const uint16_t*>(data.indexBuffer.data() + subMesh.firstByte) : nullptr;
        const int32_t indexCount = indicesInside ? static_cast<int32_t>(subMesh.indexCount) : 0;
        // Each mesh is described by its own channel layout and stride next to the batch stride,
        // since source vertices may be arranged differently even when the channel formats match.
        device.DynamicBatchMesh(mesh.node->worldMatrix, data.vertexData.bytes.data(), static_cast<int32_t>(subMesh.firstVertex),
            static_cast<int32_t>(subMesh.vertexCount), indices, indexCount, PackBatchChannels(layout, key.batchChannels),
            PackBatchStrides(data.vertexData.streams[0].stride, batchStride));
        // The device may read the vertices after this call returns: it holds them until then.
        data.AddRef();
        device.ReleaseSharedMeshData(&data);
    }
    device.EndDynamicBatching(key.transformFlags);
}

void OnMeshModified(void* receiver, int32_t, MessageData&)
{
    // The cached pointer is still right when only the mesh's content changed, so recomputing the
    // bounds is enough.
    static_cast<MeshRenderer*>(receiver)->UpdateLocalBounds();
}

void ComputeRenderingMatrix(const TransformAccess& access, Matrix4x4f& matrix, uint32_t& transformType)
{
    // Matrix and scale kind are taken from the same access, so both describe the transform used
    // for drawing, which may be a static-batch root.
    ComputeWorldMatrix(*access.hierarchy, access.index, matrix);
    transformType = TransformAccess::GetWorldScaleKind(access);
}
}

MeshRenderer::~MeshRenderer()
{
    // Unhooks the links from the meshes' user lists, so that no mesh keeps a link into a destroyed
    // renderer.
    ForgetMeshes();
}

// Meshes

void MeshRenderer::SetMeshID(InstanceID id)
{
    // The id is stored even if the mesh cannot be loaded, and GetMeshID users such as the mesh
    // filter compare against it.
    m_MeshID = id;
    UpdateCachedMesh();
}

void MeshRenderer::SetAdditionalVertexStreams(Mesh* mesh)
{
    m_AdditionalVertexStreams = PPtr<Mesh>(mesh);
    UpdateCachedMesh();
}

void MeshRenderer::LinkMesh(Mesh*& cached, UserListNode& link, Mesh* mesh)
{
    // Pointer and link change together: the link is what brings the mesh's modify and delete
    // messages here, and without it the cached pointer could dangle.
    cached = mesh;
    if (mesh != nullptr)
        link.SetTarget(mesh->GetUserList());
    else
        link.Clear();
}

void MeshRenderer::ForgetMeshes()
{
    LinkMesh(m_CachedMesh, m_MeshLink, nullptr);
    LinkMesh(m_CachedStreamMesh, m_StreamMeshLink, nullptr);
}

void MeshRenderer::UpdateCachedMesh()
{
    Mesh* mesh = PPtr<Mesh>(m_MeshID);
    // An id of 0 means no mesh was chosen and is not an error. Remembering the reported id keeps
    // repeated refreshes from logging the same missing mesh again.
    if (mesh == nullptr && m_MeshID != 0 && m_MeshID != m_ReportedMissingMeshID)
    {
        // Named but not loadable (not in its file): the renderer draws nothing, said once.
        m_ReportedMissingMeshID = m_MeshID;
        const GameObject* gameObject = GetGameObjectPtr();
        LogFormatted(kLogModeError, GetInstanceID(), __LINE__, "The mesh of the renderer of '%s' could not be loaded; it draws nothing",
            gameObject != nullptr ? gameObject->GetName() : "");
    }
    if (mesh != m_CachedMesh)
    {
        // Submesh ranges of a static batch refer to the old mesh and mean nothing in another one.
        // When no mesh was cached yet, as on loading, the stored batch information is kept.
        if (m_CachedMesh != nullptr)
            ClearStaticBatchInfo();
        LinkMesh(m_CachedMesh, m_MeshLink, mesh);
    }
    Mesh* streamMesh = m_AdditionalVertexStreams;
    if (streamMesh != m_CachedStreamMesh)
        LinkMesh(m_CachedStreamMesh, m_StreamMeshLink, streamMesh);
    // Runs even when neither pointer changed, because a reload may have brought different batch
    // information.
    UpdateLocalBounds();
}

void MeshRenderer::UpdateLocalBounds()
{
    // Without a mesh, or with a batch range wholly outside it, the bounds stay a point at the
    // origin.
    AABB bounds(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    if (m_CachedMesh != nullptr)
    {
        const Mesh& mesh = *m_CachedMesh;
        const int32_t subMeshCount = mesh.GetSubMeshCount();
        const int32_t first = m_StaticBatchFirstSubMesh;
        // Cuts the range to the submeshes the mesh really has. First 2 with count 3 in a mesh of 4
        // gives last = min(5, 4) - 1 = 3, so submeshes 2 and 3 are joined.
        const int32_t last = std::min<int32_t>(first + m_StaticBatchSubMeshCount, subMeshCount) - 1;
        if (m_StaticBatchSubMeshCount == 0)
            bounds = mesh.GetBounds();
        else if (first <= last)
        {
            bounds = mesh.GetSubMesh(first).localAABB;
            for (int32_t i = first + 1; i <= last; ++i)
                bounds = Union(bounds, mesh.GetSubMesh(i).localAABB);
        }
    }
    m_LocalAABB = bounds;
    // The world bounds follow from the local ones, so the update manager has to hear of the change
    // even if the transform did not move.
    NotifyRendererUpdateManager();
}

int32_t MeshRenderer::GetStaticBatchMeshID() const
{
    return m_CachedMesh != nullptr && m_StaticBatchSubMeshCount != 0 ? m_CachedMesh->GetInstanceID() : 0;
}

// Object and Renderer

void MeshRenderer::AwakeFromLoad(int32_t mode)
{
    Super::AwakeFromLoad(mode);
    // The ids are only in place after the base class has loaded, so the lookup follows it.
    UpdateCachedMesh();
}

void MeshRenderer::CleanupBeforeDestroy()
{
    // The links are dropped while the object is still whole; the destructor repeats the call,
    // which then finds nothing linked.
    ForgetMeshes();
    Super::CleanupBeforeDestroy();
}

void MeshRenderer::OnEnterRendererScene()
{
    Super::OnEnterRendererScene();
    // Must stay paired with the decrement in OnLeaveRendererScene, since BeginTransformUpdate
    // sizes its deferred array from this count.
    ++s_LiveMeshRenderers;
}

void MeshRenderer::OnLeaveRendererScene()
{
    Super::OnLeaveRendererScene();
    --s_LiveMeshRenderers;
}

int32_t MeshRenderer::AddAsRenderNode(RenderNodeQueue& queue, const RenderNodeContext& context)
{
    if (m_CachedMesh == nullptr)
        return -1;
    // Uploads come before the node is filled, because an upload may change the data blocks and the
    // record must refer to the current ones. A batched renderer ignores its stream mesh.
    for (Mesh* mesh : { m_CachedMesh, m_StaticBatchSubMeshCount == 0 ? m_CachedStreamMesh : nullptr })
    {
        if (mesh != nullptr && IsDirty(*mesh))
            mesh->UploadMeshData(GetGfxDevice());
    }
    const int32_t index = Renderer::AddAsRenderNode(queue, context);
    FillMeshNodeData(queue.nodes[index], *this, m_NodeFlag, *context.allocator);
    return index;
}

// Node preparation

void MeshRenderer::PrepareNodes(RenderNodeJobRow& row, bool threaded)
{
    // Destroyed on every way out of the function, which adds the references still owed to the last
    // run.
    MeshReferenceRun references;
    for (; row.position < row.end; ++row.position)
    {
        // The row position stays on the first node of another type, so the caller can hand the
        // rest to that type's callback.
        const SceneNode& sceneNode = row.GetSceneNode();
        if (sceneNode.renderer->GetRendererType() != kRendererMesh)
            return;
        MeshRenderer& renderer = static_cast<MeshRenderer&>(static_cast<Renderer&>(*sceneNode.renderer));
        Mesh* mesh = renderer.m_CachedMesh;
        // Moves on before AddNode, so a renderer without a mesh or on its way out takes up no
        // node.
        if ((sceneNode.flags & kSceneNodeRemovalPending) != 0 || mesh == nullptr)
            continue;
        const bool batched = renderer.m_StaticBatchSubMeshCount != 0;
        Mesh* streamMesh = batched ? nullptr : renderer.m_CachedStreamMesh;
        const bool needsUpload = IsDirty(*mesh) || (streamMesh != nullptr && IsDirty(*streamMesh));
        // Uploading needs the device, which a job must not use here. The renderer is put off
        // before a node is added, so it does not appear twice.
        if (needsUpload && threaded)
        {
            row.DeferRendererToMainThread();
            continue;
        }
        if (needsUpload)
        {
            // Checked again for each mesh, since needsUpload may have been raised by the other
            // one.
            if (IsDirty(*mesh))
                mesh->UploadMeshData(GetGfxDevice());
            if (streamMesh != nullptr && IsDirty(*streamMesh))
                streamMesh->UploadMeshData(GetGfxDevice());
        }

        // The node is fetched by index right after adding it, because growing the queue may move
        // its nodes.
        const uint32_t nodeIndex = row.AddNode();
        RenderNode& node = row.GetQueue().nodes[nodeIndex];
        if (!renderer.FlattenRowNode(row, node, row.GetLODFade(), threaded))
            continue;
        // The main thread may upload a mesh between nodes, changing its blocks: only jobs run.
        FillMeshNodeData(node, renderer, renderer.m_NodeFlag, row.allocator, threaded ? &references : nullptr);
    }
}

void MeshRenderer::PrepareRenderNodes(RenderNodeJobRow& row)
{
    PrepareNodes(row, false);
}

void MeshRenderer::PrepareRenderNodesThreaded(RenderNodeJobRow& row)
{
    PrepareNodes(row, true);
}

// Drawing

bool MeshRenderer::DrawNode(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t channels, int32_t subMesh)
{
    const RenderNode& node = queue.nodes[nodeIndex];
    // Happens when the record could not be allocated; the caller learns that nothing was drawn.
    if (node.meshData == nullptr)
        return false;
    GfxDevice& device = GetGfxDevice();
    MeshBuffers buffers;
    DrawBuffersRange range;
    // Clamps the submesh only for the range. The properties below are applied with the index as it
    // was passed in.
    if (!MeshBuffers::PrepareSubMeshDraw(buffers, range, device, *node.meshData, channels, subMesh))
        return false;
    DrawUtil::ApplySubMeshProperties(device, node, subMesh);
    device.DrawBuffersWithIndexStride(buffers.indexBuffer, buffers.streams, static_cast<int32_t>(buffers.streamCount), &range, 1, buffers.declaration);
    return true;
}

void MeshRenderer::DrawNodesInstanced(const RenderNodeQueue& queue, const RenderNodeBatch& batch, uint32_t channels)
{
    if (batch.entryCount == 0)
        return;
    GfxDevice& device = GetGfxDevice();
    // With an instancing layout the whole batch goes to the instanced path, which asks
    // PrepareInstancedSubMesh for buffers and range. Everything below is for batches without
    // instancing.
    if (batch.instancingLayout != nullptr)
    {
        DrawInstancedRenderNodes(device, queue, batch, channels, PrepareInstancedSubMesh);
        return;
    }

    const BatchDrawEntry& firstEntry = batch.entries[0];
    // Set once from the first entry and used by the merged draws that follow, so the entries of a
    // batch are expected to share these properties.
    DrawUtil::ApplySubMeshProperties(device, queue.nodes[firstEntry.nodeIndex], static_cast<int32_t>(firstEntry.subMeshIndex));
    const uint32_t batchSet = WidenBatchChannels(channels);
    // Each pass consumes at least one entry: either i is raised by one or a run function returns
    // an end beyond its first entry.
    for (uint32_t i = 0; i < batch.entryCount;)
    {
        BatchedSubMesh start;
        MeshBuffers buffers;
        if (!ResolveEntry(queue, batch.entries[i], start) || !PrepareMeshBuffers(buffers, device, *start.record, channels, false, false))
        {
            ++i;
            continue;
        }
        // A submesh count on the node marks it as statically batched. Its vertices are already
        // combined, so only index ranges need merging.
        if (start.node->subMeshCount != 0)
        {
            i = DrawStaticBatchRun(device, queue, batch, i, start, buffers, channels);
            continue;
        }

        const SubMesh& subMesh = *start.subMesh;
        const SharedMeshData& data = *start.record->sharedData;
        const uint32_t indexCount = subMesh.indexCount + (subMesh.topology == kPrimitiveTriangleStrip ? 1 : 0);
        // Anything that cannot be merged is drawn through its own callback: no first vertex
        // buffer, additional streams, line strips, too many indices, or batching switched off for
        // the batch or the node.
        const bool alone = !HasVertexBuffer(buffers) || start.record->additionalSharedData != nullptr || subMesh.topology == kPrimitiveLineStrip
            || indexCount >= kDynamicBatchMaxTotalIndices || !batch.dynamicBatching || (start.node->meshFlags & kMeshFlagNeverBatched) != 0
            || !IsMeshBatchable(data, subMesh, batchSet);
        if (alone)
        {
            DrawEntryAlone(queue, batch.entries[i], channels);
            ++i;
            continue;
        }

        DynamicBatchKey key;
        key.layout = &data.vertexData.channels;
        key.batchSet = batchSet;
        // Channels that were requested but are missing in the first mesh are left out here. The
        // other meshes must then lack them as well, which MatchesBatchLayout checks.
        key.batchChannels = batchSet & data.vertexData.channelMask;
        key.topology = subMesh.topology;
        key.transformFlags = start.node->transformFlags & kTransformOddNegativeScale;
        uint32_t meshCount = 0, vertexTotal = 0, indexTotal = 0;
        const uint32_t end = FindDynamicBatchRun(device, queue, batch, i, start, key, channels, meshCount, vertexTotal, indexTotal);
        // A single mesh gains nothing from being copied. The range may still hold more entries,
        // but those could not be resolved and draw nothing, so going on from end is right in both
        // cases.
        if (meshCount < 2)
            DrawEntryAlone(queue, batch.entries[i], channels);
        else
            DrawDynamicBatchRun(device, queue, batch, i, end, key, vertexTotal, indexTotal);
        i = end;
    }
}

void MeshRenderer::ReleaseNodeData(const RenderNodeQueue& queue, uint32_t nodeIndex)
{
    MeshRenderingData* data = queue.nodes[nodeIndex].meshData;
    if (data != nullptr)
        ReleaseMeshRenderingDataRefs(*data);
}

void MeshRenderer::ReleaseNodeDataRun(const RenderNodeQueue& queue, uint32_t firstNode, uint32_t nodeCount)
{
    // Neighbouring nodes on the same blocks are released together. The last run is released by the
    // destructor when the function returns.
    MeshRenderingDataRelease release;
    for (uint32_t index = firstNode; index < firstNode + nodeCount; ++index)
    {
        if (MeshRenderingData* data = queue.nodes[index].meshData)
            release.Add(*data);
    }
}

bool MeshRenderer::PrepareInstancedSubMesh(const MeshRenderingData& data, int32_t channels, int32_t subMesh, MeshBuffers& buffers, DrawBuffersRange& range)
{
    return MeshBuffers::PrepareSubMeshDraw(buffers, range, GetGfxDevice(), data, static_cast<uint32_t>(channels), subMesh);
}

// Transform updates

RendererJobData* MeshRenderer::BeginTransformUpdate(RendererScene& scene, MemLabelId label)
{
    MeshTransformJobData* data = NewObjectWithLabel<MeshTransformJobData>(label);
    data->sceneBounds = scene.GetBounds();
    // Each live renderer can be deferred at most once per update, so this count is the room
    // needed. The clamp keeps a negative count from turning into a huge unsigned capacity.
    data->capacity = static_cast<uint32_t>(std::max(s_LiveMeshRenderers.load(), 0));
    if (data->capacity != 0)
        data->deferred = static_cast<MeshRenderer**>(NewWithLabel(sizeof(MeshRenderer*) * data->capacity, label, alignof(MeshRenderer*), __FILE__, __LINE__));
    return data;
}

RendererJobData* MeshRenderer::BeginSingleTransformUpdate(RendererScene& scene, Renderer& renderer, MemLabelId label)
{
    MeshTransformJobData* data = NewObjectWithLabel<MeshTransformJobData>(label);
    // A renderer outside the scene has no scene bounds entry to write, so the job gets null
    // instead.
    data->sceneBounds = renderer.IsInScene() ? scene.GetBounds() : nullptr;
    // One renderer needs one slot. The live count is no use here, as it leaves out renderers that
    // are not in the scene.
    data->capacity = 1;
    data->deferred = static_cast<MeshRenderer**>(NewWithLabel(sizeof(MeshRenderer*), label, alignof(MeshRenderer*), __FILE__, __LINE__));
    return data;
}

void MeshRenderer::UpdateTransformJob(RendererJobData* jobData, uint32_t, const TransformAccess* transforms, const uint64_t*, uint32_t count)
{
    MeshTransformJobData& data = *static_cast<MeshTransformJobData*>(jobData);
    for (uint32_t i = 0; i < count; ++i)
    {
        const TransformAccess& access = transforms[i];
        Transform* transform = access.hierarchy->transforms[access.index];
        GameObject* gameObject = transform != nullptr ? transform->GetGameObjectPtr() : nullptr;
        MeshRenderer* renderer = gameObject != nullptr ? static_cast<MeshRenderer*>(gameObject->QueryComponentByType(&MeshRenderer::s_TypeRecord)) : nullptr;
        // The transform may have lost its game object or carry no mesh renderer; such entries are
        // passed over.
        if (renderer == nullptr)
            continue;
        TransformAccess rendering = access;
        if (renderer->m_StaticBatchSubMeshCount != 0)
        {
            Transform* root = renderer->GetTransformForRendering();
            // A batched renderer is drawn with its batch root's matrix, not its own. The access is
            // taken without synchronising, since this runs inside a transform job.
            rendering = root != nullptr ? root->GetTransformAccessNoSync() : access;
            if (rendering.hierarchy != access.hierarchy)
            {
                // Another tree may be moving in another job: finished on the main thread.
                const uint32_t slot = data.deferredCount.fetch_add(1);
                // The counter grows even when the array is full, so the slot is checked before
                // writing.
                if (slot < data.capacity)
                    data.deferred[slot] = renderer;
                continue;
            }
        }
        Matrix4x4f world;
        uint32_t transformType = 0;
        ComputeRenderingMatrix(rendering, world, transformType);
        WriteRendererTransform(*renderer, world, transformType, data);
    }
}

void MeshRenderer::FinishTransformUpdate(RendererJobData* jobData, MemLabelId label)
{
    MeshTransformJobData* data = static_cast<MeshTransformJobData*>(jobData);
    // Brings the counter back to the slots that were really written. With capacity 4 and a count
    // of 6, four renderers are finished.
    const uint32_t deferredCount = std::min(data->deferredCount.load(), data->capacity);
    for (uint32_t i = 0; i < deferredCount; ++i)
    {
        MeshRenderer& renderer = *data->deferred[i];
        // The root is looked up again, as only the renderer was stored. On this thread the
        // synchronising access can be used.
        Transform* root = renderer.GetTransformForRendering();
        if (root == nullptr)
            continue;
        Matrix4x4f world;
        uint32_t transformType = 0;
        ComputeRenderingMatrix(root->GetTransformAccess(), world, transformType);
        WriteRendererTransform(renderer, world, transformType, *data);
    }
    // Both allocations must be freed with the label the begin step received, and the array goes
    // first because its pointer lives in the job data.
    if (data->deferred != nullptr)
        DeleteWithLabel(data->deferred, label);
    DeleteObjectWithLabel(data, label);
}

// Serialization and class set-up

template<class TransferFunction>
void MeshRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_AdditionalVertexStreams, "m_AdditionalVertexStreams");
    // Brings the stream back to alignment after this class's own field, so it is part of the
    // stored layout.
    transfer.Align();
}

IMPLEMENT_OBJECT_SERIALIZE(MeshRenderer)

void MeshRenderer::InitializeClass()
{
    MessageHandler& handler = GetMessageHandler();
    // Changed bounds and changed content end in the same handler, because both can alter the local
    // bounds.
    handler.RegisterMessageCallback(&s_TypeRecord, kDidModifyMeshBounds, OnMeshModified, nullptr);
    handler.RegisterMessageCallback(&s_TypeRecord, kDidModifyMesh, OnMeshModified, nullptr);
    handler.RegisterMessageCallback(&s_TypeRecord, kDidModifyMeshDelete,
        [](void* receiver, int32_t, MessageData&) {
            MeshRenderer& renderer = *static_cast<MeshRenderer*>(receiver);
            // The pointers are dropped first, so the bounds update does not read the mesh that is
            // going away and leaves the renderer with empty bounds.
            renderer.ForgetMeshes();
            renderer.UpdateLocalBounds();
        },
        nullptr);
    RegisterRendererTypeCallbacks(kRendererMesh, PrepareRenderNodes, PrepareRenderNodesThreaded);
    // Ties the run release to ReleaseNodeData, the callback FillMeshNodeData stores in each node,
    // so the two must stay the same function.
    RegisterRenderNodeRunRelease(ReleaseNodeData, ReleaseNodeDataRun);
    // Handing all four steps over together matters: the job casts its data to the type the two
    // begin functions create, and only the finish function frees it.
    GetRendererUpdateManager().RegisterRendererType(kRendererMesh, 0, UpdateTransformJob, BeginTransformUpdate, BeginSingleTransformUpdate, FinishTransformUpdate);
}

void MeshRenderer::CleanupClass()
{
    // Takes back the three registrations of InitializeClass, so that no callback of this class is
    // reached after clean-up.
    GetRendererUpdateManager().UnregisterRendererType(kRendererMesh);
    RegisterRendererTypeCallbacks(kRendererMesh, nullptr, nullptr);
    RegisterRenderNodeRunRelease(ReleaseNodeData, nullptr);
}

void RegisterMeshRendererType()
{
    ClassCallbacks callbacks;
    callbacks.initialize = MeshRenderer::InitializeClass;
    callbacks.cleanup = MeshRenderer::CleanupClass;
    RegisterObjectClass<MeshRenderer>({ "MeshRenderer", "", "Core", 23, kConcreteClass }, callbacks);
}
