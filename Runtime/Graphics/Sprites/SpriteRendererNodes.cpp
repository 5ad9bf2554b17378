/*
 * Turns sprite renderers into render nodes and draws those nodes. Preparation makes the mesh
 * ready, takes a reference to it and copies colour, flips and mask interaction into the node, so
 * the drawing functions work from the queue and not from the renderer. Worker threads only test
 * whether data is ready and hand renderers that are not over to the main thread. Drawing writes
 * geometry into dynamic buffers, one node at a time or as a merged run of small meshes, unless the
 * batch is instanced. ReleaseNodeData finally gives back the references taken for the node.
 */
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/Animation/Bindings/GenericBinding.h"
#include "Runtime/Animation/IAnimation.h"
#include "Runtime/Animation/Bindings/IAnimationBinding.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Registration/ModuleInterfaceSlots.h"
#include "Runtime/Camera/Culling/RendererScene.h"
#include "Runtime/Camera/Lighting/LightProbeProxyVolumeManager.h"
#include "Runtime/Camera/RenderNodePreparation.h"
#include "Runtime/GfxDevice/Drawing/DrawUtil.h"
#include "Runtime/GfxDevice/Drawing/DynamicBatching.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Mesh/DynamicVBO/DynamicVBO.h"
#include "Runtime/Graphics/Mesh/MeshBuffers.h"
#include "Runtime/Graphics/Mesh/RenderNode.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Graphics/Mesh/Vertices/MeshVertexFormat.h"
#include "Runtime/Graphics/Mesh/Vertices/TransformVertices.h"
#include "Runtime/Graphics/Mesh/Vertices/VertexData.h"
#include "Runtime/Graphics/RendererUpdateManager.h"
#include "Runtime/Graphics/Sprites/MaskInteractionStencil.h"
#include "Runtime/Graphics/Sprites/SpriteRenderer.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Math/Color/ColorSpaceConversion.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformHierarchy.h"

namespace
{
// What a sprite node draws: the mesh records (referenced for the node), then the renderer's
// colour, flips and mask interaction baked into the vertices and stencil state.
struct SpriteNodeData : MeshRenderingData
{
    // A copy of the renderer's value, so later changes to the renderer do not affect a node
    // already queued.
    ColorRGBAf color;
    uint8_t flipX;
    uint8_t flipY;
    int32_t maskInteraction;
};

// Curves on "m_Sprite" switch the renderer's sprite; nothing else of it is animated here.
class SpriteRendererAnimationBinding : public IAnimationBinding
{
public:
    float GetFloatValue(const BoundValue&) const override { return 0.0f; }
    void SetFloatValue(const BoundValue&, float) const override {}
    // Goes through SetAnimatedSprite instead of writing m_Sprite, so that size, link, shader
    // properties and mesh follow the new sprite.
    void SetPPtrValue(const BoundValue& bound, InstanceID value) const override
    {
        if (bound.targetObject != nullptr)
            static_cast<SpriteRenderer*>(bound.targetObject)->SetAnimatedSprite(value);
    }
    InstanceID GetPPtrValue(const BoundValue& bound) const override
    {
        return bound.targetObject != nullptr ? static_cast<SpriteRenderer*>(bound.targetObject)->m_Sprite.GetInstanceID() : 0;
    }
    bool GenerateBinding(const char* attribute, bool isPPtrCurve, GenericBinding& binding) const override
    {
        if (!isPPtrCurve || attribute == nullptr || std::strcmp(attribute, "m_Sprite") != 0)
            return false;
        // One attribute is supported, so a constant is enough to identify it.
        binding.attribute = 0;
        return true;
    }
    // Stores the target for the later get and set calls and returns the type of object the curve
    // refers to. A null result rejects float curves.
    const TypeRecord* BindValue(Object& target, const GenericBinding& binding, BoundValue& bound) const override
    {
        if (binding.isPPtrCurve == 0)
            return nullptr;
        bound.targetObject = &target;
        return &Sprite::s_TypeRecord;
    }
};

SpriteRendererAnimationBinding* s_AnimationBinding = nullptr;

const uint32_t kMaxBatchedVertices = 300;
// Limits vertices times channels, so wider vertices lower the vertex limit: 3 channels allow the
// full 300 vertices, 4 allow 225 and 5 allow 180.
const uint32_t kMaxBatchedVertexChannelProduct = 900;
const uint32_t kMaxBatchedIndices = 32000;
// Merged runs use 16-bit indices, so the vertices of a run must stay addressable by them.
const uint32_t kMaxBatchVertexTotal = 65535;
// Bits 3 to 11 of the channel mask, the range in which DrawNodesBatched counts gaps as used
// channels.
const uint32_t kBatchMiddleChannels = 0xFF8;

const SpriteNodeData* GetSpriteNodeData(const RenderNode& node)
{
    // The downcast relies on FillSpriteNode having filled the node, since it stores a
    // SpriteNodeData there. The result may be null.
    return static_cast<const SpriteNodeData*>(node.meshData);
}

uint32_t IndexCountOf(const SharedMeshData& mesh)
{
    // The buffer is held as bytes, so 12 bytes are 6 indices in the 16-bit format and 3 in the
    // 32-bit one.
    return static_cast<uint32_t>(mesh.indexBuffer.size() / (mesh.indexFormat == kIndexFormat32 ? 4 : 2));
}

// A sprite mesh is drawn only whole: one submesh and at least one index.
bool IsCompleteMesh(const SharedMeshData& mesh)
{
    return mesh.subMeshes.size() == 1 && IndexCountOf(mesh) != 0;
}

void ApplyMaskStencil(GfxDevice& device, int32_t maskInteraction)
{
    // For any other value the device's stencil state is left exactly as the caller set it.
    if (maskInteraction != kSpriteMaskVisibleInside && maskInteraction != kSpriteMaskVisibleOutside)
        return;
    ApplyMaskInteractionStencilState(device, CreateMaskInteractionStencilState(device, maskInteraction));
}

uint32_t PackNodeColor(const ColorRGBAf& color)
{
    ColorRGBAf value = color;
    // Only red, green and blue are converted; alpha is not a gamma-encoded quantity and stays
    // linear.
    if (GetActiveColorSpace() == 1)
    {
        value.r = GammaToLinearSpace(value.r);
        value.g = GammaToLinearSpace(value.g);
        value.b = GammaToLinearSpace(value.b);
    }
    auto byte = [](float v) { return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    // Red lands in the lowest byte and alpha in the highest. Without conversion, (1, 0.5, 0, 1)
    // gives the bytes 255, 128, 0 and 255, which is 0xFF0080FF.
    return byte(value.r) | (byte(value.g) << 8) | (byte(value.b) << 16) | (byte(value.a) << 24);
}

// The output channels of a sprite draw: position, colour and first coordinate always, normal
// and tangent generated when the pass needs them.
uint32_t NodeVertexFlags(const SpriteNodeData& data, uint32_t channels)
{
    uint32_t flags = kSpriteVertexColor;
    flags |= (channels & (1u << kVertexChannelNormal)) != 0 ? uint32_t(kSpriteVertexNormal) : 0u;
    flags |= (channels & (1u << kVertexChannelTangent)) != 0 ? uint32_t(kSpriteVertexTangent) : 0u;
    flags |= data.flipX != 0 ? uint32_t(kSpriteVertexFlipX) : 0u;
    flags |= data.flipY != 0 ? uint32_t(kSpriteVertexFlipY) : 0u;
    return flags;
}

uint32_t OutputChannelMask(uint32_t flags)
{
    // Flips do not influence the mask, so flipped and unflipped nodes share one vertex layout.
    // DrawSpriteNodeRun depends on that.
    uint32_t mask = (1u << kVertexChannelPosition) | (1u << kVertexChannelColor) | (1u << kVertexChannelTexCoord0);
    mask |= (flags & kSpriteVertexNormal) != 0 ? 1u << kVertexChannelNormal : 0;
    mask |= (flags & kSpriteVertexTangent) != 0 ? 1u << kVertexChannelTangent : 0;
    return mask;
}

// Writes the node's vertices (through the matrix) and indices (moved by baseVertex).
void WriteNodeGeometry(const SpriteNodeData& data, const Matrix4x4f& matrix, uint32_t flags, uint8_t* vertices, uint16_t* indices, uint32_t baseVertex)
{
    const SharedMeshData& mesh = *data.sharedData;
    const VertexData& vertexData = mesh.vertexData;
    uint32_t positionStride = 0, uvStride = 0;
    const uint8_t* positions = vertexData.GetChannelPointer(kVertexChannelPosition, 0, positionStride);
    const uint8_t* uvs = vertexData.GetChannelPointer(kVertexChannelTexCoord0, 0, uvStride);
    TransformSpriteVertices(vertices, matrix, vertexData.vertexCount, positions, positionStride, uvs, uvStride, flags, PackNodeColor(data.color));
    const uint16_t* source = reinterpret_cast<const uint16_t*>(mesh.indexBuffer.data());
    const uint32_t indexCount = IndexCountOf(mesh);
    // With baseVertex 4, the source indices 0, 1, 2 become 4, 5, 6 and refer to this node's own
    // vertices within the shared chunk. The caller keeps the sum within 16 bits.
    for (uint32_t i = 0; i < indexCount; ++i)
        indices[i] = static_cast<uint16_t>(source[i] + baseVertex);
}

// Draws nodes [first, end) of a batch into one chunk of dynamic geometry.
bool DrawSpriteNodeRun(GfxDevice& device, const RenderNodeQueue& queue, const RenderNodeBatch& batch, uint32_t first, uint32_t end, uint32_t channels,
    uint32_t vertexTotal, uint32_t indexTotal)
{
    const SpriteNodeData& firstData = *GetSpriteNodeData(queue.nodes[batch.entries[first].nodeIndex]);
    // Flips differ from node to node, so they are taken out of the shared flags and added again in
    // the loop. Normal and tangent depend only on the channels and are the same for the whole run.
    const uint32_t flags = NodeVertexFlags(firstData, channels) & ~(kSpriteVertexFlipX | kSpriteVertexFlipY);
    VertexChannelsInfo layout = {};
    const uint32_t stride = BuildVertexChannelsLayout(layout, OutputChannelMask(flags), 0);
    DynamicVBO* vbo = device.GetDynamicVBO();
    DynamicVBOChunkHandle chunk;
    // Failing here means nothing has been drawn yet, so the caller can still draw every node of
    // the run on its own.
    if (vbo == nullptr || !vbo->GetChunk16(stride, vertexTotal, indexTotal, kPrimitiveTriangles, &chunk))
        return false;
    uint8_t* vertices = static_cast<uint8_t*>(chunk.vbPtr);
    uint16_t* indices = static_cast<uint16_t*>(chunk.ibPtr);
    uint32_t vertexCount = 0, indexCount = 0;
    for (uint32_t e = first; e < end; ++e)
    {
        const RenderNode& node = queue.nodes[batch.entries[e].nodeIndex];
        const SpriteNodeData& data = *GetSpriteNodeData(node);
        const uint32_t nodeFlags = flags | (NodeVertexFlags(data, channels) & (kSpriteVertexFlipX | kSpriteVertexFlipY));
        // The running vertex count serves both as the write position and as the offset added to
        // this node's indices.
        WriteNodeGeometry(data, node.worldMatrix, nodeFlags, vertices + size_t(vertexCount) * stride, indices + indexCount, vertexCount);
        vertexCount += data.sharedData->vertexData.vertexCount;
        indexCount += IndexCountOf(*data.sharedData);
    }
    // The chunk is handed back with the counts actually written before it is drawn.
    vbo->ReleaseChunk(chunk, vertexCount, indexCount);
    Matrix4x4f identity;
    identity.SetIdentity();
    // The vertices went through each node's world matrix already, so an object matrix here would
    // transform them twice.
    SetupObjectMatrix(identity, 0);
    // The run's nodes share their sprite, so the first node's properties (its texture) serve all.
    DrawUtil::ApplySubMeshProperties(device, queue.nodes[batch.entries[first].nodeIndex], 0);
    vbo->DrawChunk(chunk, device.GetVertexDeclarationForChannels(layout, 2), nullptr, 0);
    return true;
}

void DrawNodeAlone(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t channels)
{
    const RenderNode& node = queue.nodes[nodeIndex];
    // DrawNode writes vertices in local space and sets no object matrix, so it has to be set
    // first.
    SetupObjectMatrix(node.worldMatrix, node.transformFlags);
    SpriteRenderer::DrawNode(queue, nodeIndex, channels, 0);
}

// Whether a node can start or join a dynamic batch of `channelCount` channels.
bool IsBatchable(const SpriteNodeData& data, uint32_t channelCount)
{
    const SharedMeshData& mesh = *data.sharedData;
    const uint32_t vertexCount = mesh.vertexData.vertexCount;
    const uint32_t indexCount = IndexCountOf(mesh);
    // A quad with 4 vertices and 6 indices passes easily with 4 channels, at 16 out of 900. A mesh
    // of 300 vertices with 4 channels gives 1200 and is drawn alone.
    return vertexCount <= kMaxBatchedVertices && indexCount != 0 && vertexCount * channelCount <= kMaxBatchedVertexChannelProduct
        && indexCount < kMaxBatchedIndices;
}

// Takes over the caller's reference to the mesh: it is stored in the node, or released if the node
// data cannot be allocated. In that case the node gets no sprite data or callbacks from here.
void FillSpriteNode(RenderNode& node, const SpriteRenderer& renderer, SharedMeshData* mesh, SpriteRenderData& drawData, PageBumpAllocator& allocator)
{
    void* memory = AllocateRenderNodeData(allocator, sizeof(SpriteNodeData));
    SpriteNodeData* data = memory != nullptr ? new (memory) SpriteNodeData() : nullptr;
    if (data == nullptr)
    {
        mesh->Release();
        return;
    }
    data->sharedData = mesh;
    data->renderingData = drawData.GetGpuMesh();
    // The node holds its own reference to the GPU mesh, next to the one to the shared mesh;
    // ReleaseNodeData drops what was taken.
    if (data->renderingData != nullptr)
        data->renderingData->AddRef();
    data->instanceID = renderer.GetInstanceID();
    data->color = renderer.m_Color;
    data->flipX = renderer.m_FlipX ? 1 : 0;
    data->flipY = renderer.m_FlipY ? 1 : 0;
    data->maskInteraction = renderer.m_MaskInteraction;
    node.meshData = data;
    const Sprite* sprite = renderer.GetCachedSprite();
    // Nodes of the same sprite get equal keys. DrawSpriteNodeRun needs this, as it applies the
    // first node's texture to a whole run.
    node.batchingKey = sprite != nullptr ? static_cast<int32_t>(sprite->GetSpriteID()) : 0;
    node.drawCallback = SpriteRenderer::DrawNode;
    node.drawBatchedCallback = SpriteRenderer::DrawNodesBatched;
    node.releaseCallback = SpriteRenderer::ReleaseNodeData;
    node.capabilityFlags = kRenderNodeDynamicBatching;
}

// Bounds centred on the sprite's pivot, for sorting by the pivot.
void ApplyPivotSortBounds(RenderNode& node, const SpriteRenderer& renderer)
{
    const Sprite* sprite = renderer.GetCachedSprite();
    if (sprite == nullptr)
        return;
    const AABB local = sprite->GetBounds(renderer.m_FlipX, renderer.m_FlipY, true);
    node.localAABB = local;
    const Matrix4x4f& m = node.worldMatrix;
    // The translation column is where the renderer's local origin lies in the world, and it
    // becomes the centre used for sorting.
    Vector3f centre(m.Get(0, 3), m.Get(1, 3), m.Get(2, 3));
    Vector3f extent(0.0f, 0.0f, 0.0f);
    for (int32_t r = 0; r < 3; ++r)
        extent[r] = std::fabs(m.Get(r, 0)) * local.m_Extent.x + std::fabs(m.Get(r, 1)) * local.m_Extent.y + std::fabs(m.Get(r, 2)) * local.m_Extent.z;
    node.worldAABB = AABB(centre, extent);
}
}

SpriteRenderData* SpriteRenderer::GetDrawRenderData()
{
    Sprite* sprite = GetCachedSprite();
    if (m_DrawMode != 0 && m_OwnedRenderData != nullptr)
    {
        // The mesh may be read only after the job has finished. On a worker, PrepareDrawData has
        // already required that the fence holds no job.
        CompleteJobFence(m_TilingFence);
        const SharedMeshData* mesh = m_OwnedRenderData->GetMeshData();
        if (mesh != nullptr && mesh->subMeshes.size() == 1 && mesh->subMeshes[0].indexCount != 0)
            return m_OwnedRenderData;
    }
    // Reached in draw mode 0, and also when the owned mesh came out without a single drawable
    // submesh, so the plain sprite is shown then.
    return sprite != nullptr ? &sprite->GetRenderData() : nullptr;
}

bool SpriteRenderer::PrepareDrawData(bool mainThread)
{
    Sprite* sprite = GetCachedSprite();
    if (sprite == nullptr)
        return false;
    if (m_DrawMode == 0)
        return mainThread ? sprite->PrepareRenderData(true) : sprite->IsRenderDataUploaded();
    if (m_OwnedRenderData == nullptr)
        return false;
    if (mainThread)
    {
        // The job must have filled the mesh before its content is uploaded.
        CompleteJobFence(m_TilingFence);
        m_OwnedRenderData->UploadIfDirty();
        return true;
    }
    // A worker changes nothing here. It needs an existing GPU mesh, no pending coordinate or
    // upload work and no outstanding tiling job; otherwise the renderer is deferred.
    return m_OwnedRenderData->GetGpuMesh() != nullptr && !m_OwnedRenderData->m_UVsDirty && !m_OwnedRenderData->m_GpuDirty
        && m_TilingFence.group == nullptr;
}

// Adds a node for each drawable sprite renderer in the row. AcquireMeshData takes a reference, and
// every way out after it either releases that reference or passes it to FillSpriteNode. Keep this
// balance when adding an exit.
void SpriteRenderer::NodesFromRow(RenderNodeJobRow& row, bool mainThread)
{
    for (; row.position < row.end; ++row.position)
    {
        const SceneNode& sceneNode = row.GetSceneNode();
        if (sceneNode.renderer->GetRendererType() != kRendererSprite)
            return;
        SpriteRenderer& renderer = static_cast<SpriteRenderer&>(static_cast<Renderer&>(*sceneNode.renderer));
        if ((sceneNode.flags & kSceneNodeRemovalPending) != 0 || renderer.GetCachedSprite() == nullptr)
            continue;
        if (!renderer.PrepareDrawData(mainThread))
        {
            // A worker passes the renderer on to be prepared later, whereas on the main thread a
            // failure means it is skipped.
            if (!mainThread)
                row.DeferRendererToMainThread();
            continue;
        }
        SpriteRenderData* drawData = renderer.GetDrawRenderData();
        if (drawData == nullptr)
            continue;
        SharedMeshData* mesh = drawData->AcquireMeshData();
        // An empty mesh is a normal state, for example from unusable tiling input, so it is
        // skipped without the warning given below.
        if (mesh == nullptr || mesh->vertexData.vertexCount == 0)
        {
            if (mesh != nullptr)
                mesh->Release();
            continue;
        }
        if (!IsCompleteMesh(*mesh))
        {
            mesh->Release();
            LogFormatted(kLogModeScriptingWarning, renderer.GetInstanceID(), __LINE__, "Incomplete mesh data in Sprite. Please reimport or recreate the Sprite.");
            continue;
        }
        // The node is added only after the mesh checks, so those exits have nothing to undo in the
        // queue.
        const uint32_t nodeIndex = row.AddNode();
        RenderNode& node = row.GetQueue().nodes[nodeIndex];
        renderer.FlattenBasicData(node, 0.0f);
        // Exactly one source is used: per-material properties if there are any, otherwise the
        // renderer's single sheet.
        if (!renderer.GetPerMaterialCustomProperties().empty())
            renderer.FlattenPerMaterialCustomProperties(row.allocator, node);
        else
            FlattenCustomProperties(&renderer.m_CustomProperties, 1, row.allocator, node);
        node.instanceID = renderer.GetInstanceID();
        // Pivot sorting applies in draw mode 0 only; the other modes keep the bounds from
        // FlattenBasicData.
        if (renderer.m_DrawMode == 0 && renderer.m_SpriteSortPoint == kSpriteSortPivot)
            ApplyPivotSortBounds(node, renderer);
        if ((row.GetFlags() & kPrepareProbeData) != 0)
            FlattenProbeData(renderer.m_ProbeAnchor.GetInstanceID(), renderer.m_LightProbeIndex, GetRendererLightProbeProxyVolumeIndex(renderer),
                row.GetLightProbeContext(), node);
        const bool materialsReady = mainThread ? renderer.FlattenMaterials(row.allocator, node) : renderer.FlattenMaterialsThreaded(row.allocator, node);
        if (!materialsReady)
        {
            mesh->Release();
            // No other node has been added since AddNode above, so the last node is certainly this
            // one.
            row.RemoveLastNode();
            if (!mainThread)
                row.DeferRendererToMainThread();
            continue;
        }
        FillSpriteNode(node, renderer, mesh, *drawData, row.allocator);
    }
}

void SpriteRenderer::PrepareRenderNodes(RenderNodeJobRow& row)
{
    NodesFromRow(row, true);
}

void SpriteRenderer::PrepareRenderNodesThreaded(RenderNodeJobRow& row)
{
    NodesFromRow(row, false);
}

// Main-thread counterpart of NodesFromRow for a single renderer. Everything that can yield -1 is
// checked before the base class adds the node, so a refusal leaves no half-filled node in the
// queue.
int32_t SpriteRenderer::AddAsRenderNode(RenderNodeQueue& queue, const RenderNodeContext& context)
{
    if (GetMaterialCount() >= 2)
    {
        LogFormatted(kLogModeScriptingWarning, GetInstanceID(), __LINE__,
            "%s has more than 1 material attached to its SpriteRenderer. Use Debug Inspector to reset the SpriteRenderer's material list.",
            GetGameObjectPtr() != nullptr ? GetGameObject().GetName() : "");
        return -1;
    }
    if (!PrepareDrawData(true))
        return -1;
    SpriteRenderData* drawData = GetDrawRenderData();
    if (drawData == nullptr)
        return -1;
    SharedMeshData* mesh = drawData->AcquireMeshData();
    if (mesh == nullptr || mesh->vertexData.vertexCount == 0 || !IsCompleteMesh(*mesh))
    {
        if (mesh != nullptr)
            mesh->Release();
        return -1;
    }
    const int32_t index = Renderer::AddAsRenderNode(queue, context);
    RenderNode& node = queue.nodes[index];
    ResetProbeData(node);
    FillSpriteNode(node, *this, mesh, *drawData, *context.allocator);
    return index;
}

// Writes the mesh afresh into a dynamic chunk on each call, with colour and flips applied to the
// vertices. Returns false, having drawn nothing, if the node has no mesh or no chunk is available.
bool SpriteRenderer::DrawNode(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t channels, int32_t subMesh)
{
    const RenderNode& node = queue.nodes[nodeIndex];
    const SpriteNodeData* data = GetSpriteNodeData(node);
    if (data == nullptr || data->sharedData == nullptr)
        return false;
    const SharedMeshData& mesh = *data->sharedData;
    const uint32_t vertexCount = mesh.vertexData.vertexCount;
    const uint32_t indexCount = IndexCountOf(mesh);
    const uint32_t flags = NodeVertexFlags(*data, channels);
    VertexChannelsInfo layout = {};
    const uint32_t stride = BuildVertexChannelsLayout(layout, OutputChannelMask(flags), 0);
    GfxDevice& device = GetGfxDevice();
    DynamicVBO* vbo = device.GetDynamicVBO();
    DynamicVBOChunkHandle chunk;
    if (vbo == nullptr || !vbo->GetChunk16(stride, vertexCount, indexCount, kPrimitiveTriangles, &chunk))
        return false;
    Matrix4x4f identity;
    identity.SetIdentity();
    // The identity matrix keeps the vertices in local space; the object matrix set by the caller
    // places them in the world.
    WriteNodeGeometry(*data, identity, flags, static_cast<uint8_t*>(chunk.vbPtr), static_cast<uint16_t*>(chunk.ibPtr), 0);
    vbo->ReleaseChunk(chunk, vertexCount, indexCount);
    DrawUtil::ApplySubMeshProperties(device, node, subMesh);
    ApplyMaskStencil(device, data->maskInteraction);
    vbo->DrawChunk(chunk, device.GetVertexDeclarationForChannels(layout, 2), nullptr, 0);
    return true;
}

// Draws a batch in order, joining neighbouring small nodes into runs. Each pass of the main loop
// handles the nodes from i up to end and moves on by at least one, so every entry is visited once.
void SpriteRenderer::DrawNodesBatched(const RenderNodeQueue& queue, const RenderNodeBatch& batch, uint32_t channels)
{
    if (batch.entryCount == 0)
        return;
    GfxDevice& device = GetGfxDevice();
    if (batch.instancingLayout != nullptr)
    {
        DrawInstancedRenderNodes(device, queue, batch, channels, FillSpriteInstanceDraw);
        return;
    }
    // The vertices carry colour and flips.
    static FastPropertyName s_RendererColor, s_Flip;
    if (s_RendererColor.index < 0)
    {
        s_RendererColor.Init("_RendererColor");
        s_Flip.Init("_Flip");
    }
    // White and an unflipped 1 replace whatever an earlier draw left in these properties, so that
    // colour and flips are not applied a second time.
    ShaderPropertySheet neutral(kMemTempAlloc);
    neutral.SetVector(s_RendererColor.index, Vector4f(1.0f, 1.0f, 1.0f, 1.0f), 0);
    neutral.SetVector(s_Flip.index, Vector4f(1.0f, 1.0f, 1.0f, 1.0f), 0);
    device.SetShaderPropertiesCopied(neutral);

    uint32_t batchChannels = channels;
    // Channels lying between the lowest and highest used middle channel are counted too. Bits 4
    // and 6 give 0x50, which widens to 0x70 and counts as three. The test for zero is needed
    // because the bit scans are undefined for it.
    if (const uint32_t middle = channels & kBatchMiddleChannels)
    {
        const uint32_t low = static_cast<uint32_t>(__builtin_ctz(middle));
        const uint32_t high = 31u - static_cast<uint32_t>(__builtin_clz(middle));
        batchChannels |= ((2u << high) - 1u) & ~((1u << low) - 1u);
    }
    // The widened mask serves only for this count, and so for the size limits; the drawing calls
    // still receive the original channels.
    const uint32_t channelCount = static_cast<uint32_t>(__builtin_popcount(batchChannels));

    for (uint32_t i = 0; i < batch.entryCount;)
    {
        const RenderNode& node = queue.nodes[batch.entries[i].nodeIndex];
        const SpriteNodeData* data = GetSpriteNodeData(node);
        if (data == nullptr || data->sharedData == nullptr || !batch.dynamicBatching || !IsBatchable(*data, channelCount))
        {
            DrawNodeAlone(queue, batch.entries[i].nodeIndex, channels);
            ++i;
            continue;
        }
        uint32_t vertexTotal = data->sharedData->vertexData.vertexCount;
        uint32_t indexTotal = IndexCountOf(*data->sharedData);
        uint32_t end = i + 1;
        for (; end < batch.entryCount; ++end)
        {
            const SpriteNodeData* next = GetSpriteNodeData(queue.nodes[batch.entries[end].nodeIndex]);
            // The stencil state is set once per run, so a node with a different mask interaction
            // has to start a new one.
            if (next == nullptr || next->sharedData == nullptr || next->maskInteraction != data->maskInteraction || !IsBatchable(*next, channelCount))
                break;
            const uint32_t nextVertices = next->sharedData->vertexData.vertexCount;
            const uint32_t nextIndices = IndexCountOf(*next->sharedData);
            // Quads with 4 vertices and 6 indices reach the index limit first: 5333 of them make
            // 31998 indices but only 21332 vertices.
            if (vertexTotal + nextVertices > kMaxBatchVertexTotal || indexTotal + nextIndices > kMaxBatchedIndices)
                break;
            vertexTotal += nextVertices;
            indexTotal += nextIndices;
        }
        ApplyMaskStencil(device, data->maskInteraction);
        // A run of one gains nothing from merging, and a run for which no chunk was available
        // falls back to separate draws. Those draws apply the mask stencil themselves.
        if (end - i < 2 || !DrawSpriteNodeRun(device, queue, batch, i, end, channels, vertexTotal, indexTotal))
        {
            for (uint32_t e = i; e < end; ++e)
                DrawNodeAlone(queue, batch.entries[e].nodeIndex, channels);
        }
        i = end;
    }
}

void SpriteRenderer::GetInstanceFlipAndColor(const RenderNode& node, float outValues[6])
{
    const SpriteNodeData* data = GetSpriteNodeData(node);
    // The colour is passed on as stored, without the colour space conversion that PackNodeColor
    // does for baked vertices.
    const ColorRGBAf color = data != nullptr ? data->color : ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    outValues[0] = data != nullptr && data->flipX != 0 ? -1.0f : 1.0f;
    outValues[1] = data != nullptr && data->flipY != 0 ? -1.0f : 1.0f;
    outValues[2] = color.r;
    outValues[3] = color.g;
    outValues[4] = color.b;
    outValues[5] = color.a;
}

bool SpriteRenderer::FillSpriteInstanceDraw(const MeshRenderingData& data, int32_t channels, int32_t subMesh, MeshBuffers& buffers, DrawBuffersRange& range)
{
    // Unlike DrawNode, which reads the CPU copy of the mesh, this path draws from the uploaded
    // buffers and cannot do without them.
    if (data.renderingData == nullptr || data.sharedData == nullptr || data.sharedData->vertexData.vertexCount == 0)
        return false;
    return MeshBuffers::PrepareSubMeshDraw(buffers, range, GetGfxDevice(), data, static_cast<uint32_t>(channels), subMesh);
}

// Gives back the mesh references taken for the node. The node data itself came from the page
// allocator and is not freed here.
void SpriteRenderer::ReleaseNodeData(const RenderNodeQueue& queue, uint32_t nodeIndex)
{
    MeshRenderingData* data = queue.nodes[nodeIndex].meshData;
    if (data != nullptr)
        ReleaseMeshRenderingDataRefs(*data);
}

void SpriteRenderer::UpdateTransformJob(RendererJobData* jobData, uint32_t, const TransformAccess* transforms, const uint64_t*, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        const TransformAccess& access = transforms[i];
        Transform* transform = access.hierarchy->transforms[access.index];
        // The job receives transforms, so the renderer is found through the game object; entries
        // without one are skipped.
        GameObject* gameObject = transform != nullptr ? transform->GetGameObjectPtr() : nullptr;
        SpriteRenderer* renderer = gameObject != nullptr ? static_cast<SpriteRenderer*>(gameObject->QueryComponentByType(&SpriteRenderer::s_TypeRecord)) : nullptr;
        if (renderer == nullptr)
            continue;
        Matrix4x4f world;
        ComputeWorldMatrix(*access.hierarchy, access.index, world);
        // Bit 2 of the scale kind is masked off before it is stored, so a kind of 6 is written as
        // 2.
        WriteRendererTransform(*renderer, world, TransformAccess::GetWorldScaleKind(access) & ~4u, *jobData);
    }
}

void SpriteRenderer::InitializeClass()
{
    IAnimation* animation = GetIAnimation();
    // The null test keeps a repeated call from creating a second binding. Without an animation
    // interface, sprite curves are simply not bound.
    if (animation != nullptr && s_AnimationBinding == nullptr)
    {
        s_AnimationBinding = NewObjectWithLabel<SpriteRendererAnimationBinding>(kMemAnimation);
        animation->RegisterBindingInterface(&s_TypeRecord, kSpriteRendererBindingKind, s_AnimationBinding);
    }
    // The main-thread callback comes first and the worker one second; swapping them would let
    // workers do main-thread preparation.
    RegisterRendererTypeCallbacks(kRendererSprite, PrepareRenderNodes, PrepareRenderNodesThreaded);
    GetRendererUpdateManager().RegisterRendererType(kRendererSprite, 0, UpdateTransformJob, CreateGenericRendererJobData,
        CreateGenericSingleRendererJobData, DestroyGenericRendererJobData);
}

void SpriteRenderer::CleanupClass()
{
    DeleteObjectWithLabel(s_AnimationBinding, kMemAnimation);
    // Cleared so that a later InitializeClass creates and registers a new binding.
    s_AnimationBinding = nullptr;
    GetRendererUpdateManager().UnregisterRendererType(kRendererSprite);
    RegisterRendererTypeCallbacks(kRendererSprite, nullptr, nullptr);
}
