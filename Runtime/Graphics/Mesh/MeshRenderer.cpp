#include "Runtime/Graphics/Mesh/MeshRenderer.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <new>

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Camera/RenderNodePreparation.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/GfxDevice/DrawUtil.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshBuffers.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Graphics/Mesh/RenderNode.h"
#include "Runtime/Graphics/RendererUpdateManager.h"
#include "Runtime/SerializedData/SerializeImplementation.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformHierarchy.h"

TypeRecord MeshRenderer::s_TypeRecord {};

namespace
{
const uint32_t kLODCulledBit = 1u << 29;
const uint32_t kLODGroupMask = 0x0FFFFFFF;

// Mesh renderers in the scene: the room a transform update needs for deferred renderers.
std::atomic<int32_t> s_LiveMeshRenderers { 0 };

// The transform update's job data: the common fields, then the renderers whose static-batch
// root lives in another hierarchy, finished on the main thread.
struct MeshTransformJobData : RendererJobData
{
    MeshRenderer** deferred = nullptr;
    std::atomic<uint32_t> deferredCount { 0 };
    uint32_t capacity = 0;
};

// A mesh whose data has not reached the device yet.
bool NeedsUpload(const Mesh& mesh)
{
    const SharedMeshRenderingData& rendering = mesh.GetRenderingData();
    const bool missingIndices = !mesh.GetIndexBuffer().empty() && rendering.indexBuffer == nullptr;
    const bool missingVertices = !mesh.GetVertexData().bytes.empty() && rendering.streams[0].buffer == nullptr;
    return missingIndices || missingVertices;
}

// The box of the float positions of vertices [first, first + count); the zero box without them.
AABB PositionBounds(const VertexData& vertices, uint32_t first, uint32_t count)
{
    const ChannelInfo& position = vertices.channels.channels[kVertexChannelPosition];
    const AABB zero(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    if (!position.IsValid() || position.stream != 0 || position.format != kChannelFormatFloat32 || (position.dimension & 7) < 3)
        return zero;
    const uint64_t stride = vertices.stride;
    if (count == 0 || first >= vertices.vertexCount || stride == 0 || vertices.bytes.size() < uint64_t(vertices.vertexCount) * stride)
        return zero;
    count = std::min(count, vertices.vertexCount - first);
    Vector3f low(INFINITY, INFINITY, INFINITY), high(-INFINITY, -INFINITY, -INFINITY);
    for (uint32_t i = first; i < first + count; ++i)
    {
        float p[3];
        std::memcpy(p, vertices.bytes.data() + i * stride + position.offset, sizeof(p));
        low = Vector3f(std::fmin(low.x, p[0]), std::fmin(low.y, p[1]), std::fmin(low.z, p[2]));
        high = Vector3f(std::fmax(high.x, p[0]), std::fmax(high.y, p[1]), std::fmax(high.z, p[2]));
    }
    return AABB((low + high) * 0.5f, (high - low) * 0.5f);
}

AABB SubMeshBounds(const Mesh& mesh, int32_t index)
{
    const SubMesh& subMesh = mesh.GetSubMesh(index);
    return PositionBounds(mesh.GetVertexData(), subMesh.firstVertex + subMesh.baseVertex, subMesh.vertexCount);
}

AABB Union(const AABB& a, const AABB& b)
{
    const Vector3f aLow = a.m_Center - a.m_Extent, aHigh = a.m_Center + a.m_Extent;
    const Vector3f bLow = b.m_Center - b.m_Extent, bHigh = b.m_Center + b.m_Extent;
    const Vector3f low(std::fmin(aLow.x, bLow.x), std::fmin(aLow.y, bLow.y), std::fmin(aLow.z, bLow.z));
    const Vector3f high(std::fmax(aHigh.x, bHigh.x), std::fmax(aHigh.y, bHigh.y), std::fmax(aHigh.z, bHigh.z));
    return AABB((low + high) * 0.5f, (high - low) * 0.5f);
}

// The per-type part of a mesh renderer's node: the mesh id, a draw record holding the mesh's
// data blocks, the mesh flags and the callbacks.
void FillMeshNodeData(RenderNode& node, const MeshRenderer& renderer, uint8_t nodeFlag, PageBumpAllocator& allocator)
{
    const Mesh& mesh = *renderer.GetCachedMesh();
    void* memory = AllocateRenderNodeData(allocator, sizeof(MeshRenderingData));
    MeshRenderingData* record = memory != nullptr ? new (memory) MeshRenderingData() : nullptr;
    if (record != nullptr)
        FillMeshRenderingData(*record, mesh, renderer.GetInstanceID());
    node.meshID = renderer.GetMeshID();
    node.meshData = record;
    node.meshFlags = static_cast<uint8_t>((nodeFlag == 0 ? 1 : 0) | (renderer.m_StaticBatchSubMeshCount == 0 ? 2 : 0));
    node.drawCallback = MeshRenderer::DrawNode;
    node.drawBatchedCallback = nullptr;
    node.releaseCallback = MeshRenderer::ReleaseNodeData;
}

void OnMeshModified(void* receiver, int32_t, MessageData&)
{
    static_cast<MeshRenderer*>(receiver)->UpdateLocalBounds();
}

void ComputeRenderingMatrix(const TransformAccess& access, Matrix4x4f& matrix, uint32_t& transformType)
{
    ComputeWorldMatrix(*access.hierarchy, access.index, matrix);
    transformType = TransformAccess::GetWorldScaleKind(access);
}
}

MeshRenderer::~MeshRenderer()
{
    ForgetMeshes();
}

// Meshes

void MeshRenderer::SetMeshID(InstanceID id)
{
    m_MeshID = id;
    UpdateCachedMesh();
}

void MeshRenderer::SetAdditionalVertexStreams(Mesh* mesh)
{
    m_AdditionalVertexStreams = PPtr<Mesh>(mesh);
    UpdateCachedMesh();
}

void MeshRenderer::LinkMesh(Mesh*& cached, Mesh* mesh)
{
    Mesh* other = &cached == &m_CachedMesh ? m_CachedStreamMesh : m_CachedMesh;
    if (cached != nullptr && cached != other)
        cached->RemoveEvent(OnMeshEvent, this);
    cached = mesh;
    if (mesh != nullptr && !mesh->HasEvent(OnMeshEvent, this))
        mesh->AddEvent(OnMeshEvent, this);
}

void MeshRenderer::ForgetMeshes()
{
    LinkMesh(m_CachedMesh, nullptr);
    LinkMesh(m_CachedStreamMesh, nullptr);
}

void MeshRenderer::OnMeshEvent(void* userData, Object*, int32_t kind)
{
    if (kind != kObjectEventWillDestroy)
        return;
    // The mesh is going: it is never drawn again through this renderer.
    MeshRenderer& renderer = *static_cast<MeshRenderer*>(userData);
    renderer.ForgetMeshes();
    renderer.UpdateLocalBounds();
}

void MeshRenderer::UpdateCachedMesh()
{
    Mesh* mesh = PPtr<Mesh>(m_MeshID);
    if (mesh != m_CachedMesh)
    {
        if (m_CachedMesh != nullptr)
            ClearStaticBatchInfo();
        LinkMesh(m_CachedMesh, mesh);
    }
    Mesh* streamMesh = m_AdditionalVertexStreams;
    if (streamMesh != m_CachedStreamMesh)
        LinkMesh(m_CachedStreamMesh, streamMesh);
    UpdateLocalBounds();
}

void MeshRenderer::UpdateLocalBounds()
{
    AABB bounds(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    if (m_CachedMesh != nullptr)
    {
        const Mesh& mesh = *m_CachedMesh;
        const int32_t subMeshCount = mesh.GetSubMeshCount();
        const int32_t first = m_StaticBatchFirstSubMesh;
        const int32_t last = std::min<int32_t>(first + m_StaticBatchSubMeshCount, subMeshCount) - 1;
        if (m_StaticBatchSubMeshCount == 0)
            bounds = PositionBounds(mesh.GetVertexData(), 0, mesh.GetVertexCount());
        else if (first <= last)
        {
            bounds = SubMeshBounds(mesh, first);
            for (int32_t i = first + 1; i <= last; ++i)
                bounds = Union(bounds, SubMeshBounds(mesh, i));
        }
    }
    m_LocalAABB = bounds;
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
    UpdateCachedMesh();
}

void MeshRenderer::CleanupBeforeDestroy()
{
    ForgetMeshes();
    Super::CleanupBeforeDestroy();
}

void MeshRenderer::OnEnterRendererScene()
{
    Super::OnEnterRendererScene();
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
    if (NeedsUpload(*m_CachedMesh))
        m_CachedMesh->UploadMeshData(GetGfxDevice());
    const int32_t index = Renderer::AddAsRenderNode(queue, context);
    FillMeshNodeData(queue.nodes[index], *this, m_NodeFlag, *context.allocator);
    return index;
}

// Node preparation

void MeshRenderer::PrepareNodes(RenderNodeJobContext& context, bool threaded)
{
    for (; context.position < context.end; ++context.position)
    {
        const RenderNodeVisibleEntry& entry = context.entries[context.position];
        if (entry.renderer->GetRendererType() != kRendererMesh)
            return;
        MeshRenderer& renderer = static_cast<MeshRenderer&>(static_cast<Renderer&>(*entry.renderer));
        Mesh* mesh = renderer.m_CachedMesh;
        if ((entry.lodWord & kLODCulledBit) != 0 || mesh == nullptr)
            continue;
        const bool batched = renderer.m_StaticBatchSubMeshCount != 0;
        Mesh* streamMesh = batched ? nullptr : renderer.m_CachedStreamMesh;
        const bool needsUpload = NeedsUpload(*mesh) || (streamMesh != nullptr && NeedsUpload(*streamMesh));
        if (needsUpload && threaded)
        {
            context.DeferRendererToMainThread();
            continue;
        }
        if (needsUpload)
        {
            if (NeedsUpload(*mesh))
                mesh->UploadMeshData(GetGfxDevice());
            if (streamMesh != nullptr && NeedsUpload(*streamMesh))
                streamMesh->UploadMeshData(GetGfxDevice());
        }

        const float fade = (entry.lodWord & kLODGroupMask) != 0 && entry.lodFadeMode != 0 ? entry.lodFade : 0.0f;
        const uint32_t nodeIndex = context.queue.AddNode();
        RenderNode& node = context.queue.nodes[nodeIndex];
        renderer.FlattenBasicData(node, fade);
        if (!renderer.GetPerMaterialCustomProperties().empty())
            renderer.FlattenPerMaterialCustomProperties(context.allocator, node);
        else
            FlattenCustomProperties(&renderer.m_CustomProperties, 1, context.allocator, node);
        node.instanceID = renderer.GetInstanceID();
        if ((context.flags & kPrepareProbeData) != 0)
            FlattenProbeData(renderer.m_ProbeAnchor.GetInstanceID(), renderer.m_LightProbeIndex, -1, node);
        const bool materialsReady = threaded ? renderer.FlattenMaterialsThreaded(context.allocator, node) : renderer.FlattenMaterials(context.allocator, node);
        if (!materialsReady)
        {
            context.queue.RemoveLastNode();
            if (threaded)
                context.DeferRendererToMainThread();
            continue;
        }
        FillMeshNodeData(node, renderer, renderer.m_NodeFlag, context.allocator);
    }
}

void MeshRenderer::PrepareRenderNodes(RenderNodeJobContext& context)
{
    PrepareNodes(context, false);
}

void MeshRenderer::PrepareRenderNodesThreaded(RenderNodeJobContext& context)
{
    PrepareNodes(context, true);
}

// Drawing

bool MeshRenderer::DrawNode(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t channels, int32_t subMesh)
{
    const RenderNode& node = queue.nodes[nodeIndex];
    if (node.meshData == nullptr)
        return false;
    GfxDevice& device = GetGfxDevice();
    MeshBuffers buffers;
    DrawBuffersRange range;
    if (!MeshBuffers::PrepareSubMeshDraw(buffers, range, device, *node.meshData, channels, subMesh))
        return false;
    DrawUtil::ApplySubMeshProperties(device, node, subMesh);
    device.DrawBuffersWithIndexStride(buffers.indexBuffer, buffers.streams, static_cast<int32_t>(buffers.streamCount), &range, 1, buffers.declaration);
    return true;
}

void MeshRenderer::ReleaseNodeData(const RenderNodeQueue& queue, uint32_t nodeIndex)
{
    MeshRenderingData* data = queue.nodes[nodeIndex].meshData;
    if (data != nullptr)
        ReleaseMeshRenderingDataRefs(*data);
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
    data->capacity = static_cast<uint32_t>(std::max(s_LiveMeshRenderers.load(), 0));
    if (data->capacity != 0)
        data->deferred = static_cast<MeshRenderer**>(NewWithLabel(sizeof(MeshRenderer*) * data->capacity, label, alignof(MeshRenderer*), __FILE__, __LINE__));
    return data;
}

RendererJobData* MeshRenderer::BeginSingleTransformUpdate(RendererScene& scene, Renderer& renderer, MemLabelId label)
{
    MeshTransformJobData* data = NewObjectWithLabel<MeshTransformJobData>(label);
    data->sceneBounds = renderer.IsInScene() ? scene.GetBounds() : nullptr;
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
        if (renderer == nullptr)
            continue;
        TransformAccess rendering = access;
        if (renderer->m_StaticBatchSubMeshCount != 0)
        {
            Transform* root = renderer->GetTransformForRendering();
            rendering = root != nullptr ? root->GetTransformAccessNoSync() : access;
            if (rendering.hierarchy != access.hierarchy)
            {
                // Another tree may be moving in another job: finished on the main thread.
                const uint32_t slot = data.deferredCount.fetch_add(1);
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
    const uint32_t deferredCount = std::min(data->deferredCount.load(), data->capacity);
    for (uint32_t i = 0; i < deferredCount; ++i)
    {
        MeshRenderer& renderer = *data->deferred[i];
        Transform* root = renderer.GetTransformForRendering();
        if (root == nullptr)
            continue;
        Matrix4x4f world;
        uint32_t transformType = 0;
        ComputeRenderingMatrix(root->GetTransformAccess(), world, transformType);
        WriteRendererTransform(renderer, world, transformType, *data);
    }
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
    transfer.Align();
}

IMPLEMENT_OBJECT_SERIALIZE(MeshRenderer)

void MeshRenderer::InitializeClass()
{
    MessageHandler& handler = GetMessageHandler();
    handler.RegisterMessageCallback(&s_TypeRecord, kDidModifyMeshBounds, OnMeshModified, nullptr);
    handler.RegisterMessageCallback(&s_TypeRecord, kDidModifyMesh, OnMeshModified, nullptr);
    handler.RegisterMessageCallback(&s_TypeRecord, kDidModifyMeshDelete,
        [](void* receiver, int32_t, MessageData&) {
            MeshRenderer& renderer = *static_cast<MeshRenderer*>(receiver);
            renderer.ForgetMeshes();
            renderer.UpdateLocalBounds();
        },
        nullptr);
    RegisterRendererTypeCallbacks(kRendererMesh, PrepareRenderNodes, PrepareRenderNodesThreaded);
    GetRendererUpdateManager().RegisterRendererType(kRendererMesh, 0, UpdateTransformJob, BeginTransformUpdate, BeginSingleTransformUpdate, FinishTransformUpdate);
}

void MeshRenderer::CleanupClass()
{
    GetRendererUpdateManager().UnregisterRendererType(kRendererMesh);
    RegisterRendererTypeCallbacks(kRendererMesh, nullptr, nullptr);
}

void RegisterMeshRendererType()
{
    ClassCallbacks callbacks;
    callbacks.initialize = MeshRenderer::InitializeClass;
    callbacks.cleanup = MeshRenderer::CleanupClass;
    RegisterObjectClass<MeshRenderer>({ "MeshRenderer", "", "Core", 23, kConcreteClass }, callbacks);
}
