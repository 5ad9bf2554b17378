/*
 * Holds the drawing settings of a particle system and prepares what drawing needs from them:
 * cached meshes, a vertex layout and world bounds. Loading runs through Transfer, which reads and
 * upgrades the fields, and then AwakeFromLoad, which fills the mesh cache from the mesh
 * references. The layout is built on demand by BuildVertexLayout, and m_LayoutHash ties these
 * steps together: code that changes an input of the layout sets it to 0, which asks for a rebuild.
 * Bounds are refreshed in batches by a callback that InitializeClass registers, using the state of
 * the ParticleSystem on the same GameObject.
 */
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Messaging/MessageHandler.h"
#include "Runtime/BaseClasses/Messaging/MessageIdentifiers.h"
#include "Runtime/GfxDevice/ComputeBuffer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/BaseClasses/Registration/ClassRegistration.h"
#include "Runtime/Camera/Culling/CullingGeometry.h"
#include "Runtime/Camera/RenderNodePreparation.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Graphics/Mesh/Vertices/MeshVertexFormat.h"
#include "Runtime/Graphics/RendererUpdateManager.h"
#include "Runtime/Graphics/TriangleStripToList.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Math/Stored/StoredVector4.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Misc/PlayerLoop/PlayerLoop.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemMainSettings.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"
#include "Runtime/SerializedData/SerializeImplementation.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/Tintrix/RuntimeShader.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformHierarchy.h"

// Its address serves as the type's identity in component queries and message registration.
TypeRecord ParticleSystemRenderer::s_TypeRecord {};

namespace
{
// Raise this together with a new step in UpgradeOlderVersion when stored data changes its meaning.
const int32_t kCurrentVersion = 6;
const uint8_t kDefaultStreams[] = { kParticleStreamPosition, kParticleStreamNormal, kParticleStreamColor, kParticleStreamUV, kParticleStreamEnd };
// 27 is binary 11011, so bits 0, 1, 3 and 4 are set. Through the table below they give the kinds
// 0, 1, 3, 4 and 5.
const int32_t kOldDefaultStreamMask = 27;
const uint32_t kAlignBoolFlags = 0x800000;

// Kinds each bit of the stream mask of versions 2 and older stood for; 255 ends a row.
const uint8_t kOldStreamMaskKinds[14][3] = {
    { 0, 255, 255 }, { 1, 255, 255 }, { 2, 255, 255 }, { 3, 255, 255 }, { 4, 5, 255 }, { 5, 8, 9 }, { 10, 11, 255 },
    { 14, 12, 255 }, { 16, 15, 255 }, { 19, 31, 255 }, { 21, 22, 255 }, { 34, 255, 255 }, { 38, 255, 255 }, { 25, 27, 255 },
};

// Writes the kinds in bit order and closes the list. The list needs room for
// kParticleStreamMaxEntries kinds plus the end marker; bits from 14 up are ignored.
void StreamsFromOldMask(int32_t mask, uint8_t* list)
{
    uint32_t count = 0;
    for (uint32_t bit = 0; bit < 14; ++bit)
    {
        if ((mask & (1 << bit)) == 0)
            continue;
        for (uint8_t kind : kOldStreamMaskKinds[bit])
        {
            // The count check keeps the last place free for the end marker.
            if (kind != 255 && count < kParticleStreamMaxEntries)
                list[count++] = kind;
        }
    }
    list[count] = kParticleStreamEnd;
}

// The limit is tested before the element is read, so a list without an end marker is not read past
// its maximum.
uint32_t CountStreams(const uint8_t* list)
{
    uint32_t count = 0;
    while (count < kParticleStreamMaxEntries && list[count] != kParticleStreamEnd)
        ++count;
    return count;
}

// Highest texture coordinate among 0-3 present in the mesh, plus 1.
uint32_t MeshUVSetCount(const Mesh& mesh)
{
    const VertexChannelsInfo& channels = mesh.GetSharedData().vertexData.channels;
    // Searches from the top, so gaps count as well: a mesh with sets 0 and 2 gives 3.
    for (int32_t set = 3; set >= 0; --set)
    {
        if (channels.channels[kVertexChannelTexCoord0 + set].IsValid())
            return static_cast<uint32_t>(set) + 1;
    }
    return 0;
}

bool MeshHasChannel(const Mesh& mesh, int32_t channel)
{
    return mesh.GetSharedData().vertexData.channels.channels[channel].IsValid();
}

// Returns null for an object without a particle system, which the callers have to check.
ParticleSystem* FindSystem(GameObject& gameObject)
{
    return static_cast<ParticleSystem*>(gameObject.QueryComponentByType(&ParticleSystem::s_TypeRecord));
}

// The particle bounds of the system in world terms and in the system's own terms.
void ComputeParticleBounds(ParticleSystem& system, int32_t renderAlignment, AABB& world, AABB& local)
{
    const ParticleSystemState& state = system.GetState();
    // Turns the corners into centre and half size: from -1 to 3 on one axis gives centre 1 and
    // extent 2.
    const AABB particles((state.boundsMin + state.boundsMax) * 0.5f, (state.boundsMax - state.boundsMin) * 0.5f);
    // World-space particles already have world positions, so the local box is the derived one. In
    // the other spaces it is the reverse: the local box is given and the world box comes from the
    // emitter matrix.
    if (system.GetMainSettings().moveWithTransform == kSimulationSpaceWorld)
    {
        world = particles;
        local = TransformAABB(particles, state.m_WorldToSimulation);
        return;
    }
    local = particles;
    // A copy, because the scaling below must not reach the system's state.
    Matrix4x4f emitter = state.m_EmitterMatrix;
    if (renderAlignment == kParticleSpaceView)
    {
        // View-facing quads turn with the camera, so the box grows with the largest scale on every axis.
        const Vector3f& scale = state.m_EmitterScale;
        const float largest = std::max(scale.x, std::max(scale.y, scale.z));
        const float axes[3] = { scale.x, scale.y, scale.z };
        for (int axis = 0; axis < 3; ++axis)
        {
            // Dividing by a scale near zero would give a huge factor, so such a column stays as it
            // is.
            if (axes[axis] <= 1e-9f)
                continue;
            // With scales 1, 2 and 4 the columns are multiplied by 4, 2 and 1, which brings them
            // all to scale 4.
            for (int row = 0; row < 3; ++row)
                emitter.Get(row, axis) *= largest / axes[axis];
        }
    }
    world = TransformAABB(particles, emitter);
}
}

// The two calls cover separate state: the stored settings, and the cache derived from the mesh
// references.
ParticleSystemRenderer::ParticleSystemRenderer(MemLabelId label) : Renderer(label, kRendererParticleSystem)
{
    ResetParticleFields();
    ClearMeshCache();
}

ParticleSystemRenderer::~ParticleSystemRenderer()
{
    // Does nothing if CleanupBeforeDestroy has already released the buffer, since the pointer is
    // null by then.
    ReleaseInstanceBuffer();
}

void ParticleSystemRenderer::ReleaseInstanceBuffer()
{
    if (m_InstanceBuffer == nullptr)
        return;
    // The geometry job is ended before its buffer is deleted, so the job isn't left with a buffer
    // that is gone.
    if (m_RenderData.asyncJobIndex != 0 && IsGfxDevice())
        GetGfxDevice().EndGeometryJob(m_RenderData.asyncJobIndex);
    m_RenderData.asyncJobIndex = 0;
    // The render data holds the same pointer and would dangle after the delete.
    m_RenderData.instanceBuffer = nullptr;
    DeleteObjectWithLabel(m_InstanceBuffer, kMemParticles);
    m_InstanceBuffer = nullptr;
}

// Shared by the constructor, Reset and ResetDefaults. It drops the mesh references but not the
// cache made from them, which UpdateCachedMeshes rebuilds.
void ParticleSystemRenderer::ResetParticleFields()
{
    m_RenderMode = kParticleRenderBillboard;
    m_SortMode = kParticleSortNone;
    m_MinParticleSize = 0.0f;
    m_MaxParticleSize = 0.5f;
    m_CameraVelocityScale = 0.0f;
    m_VelocityScale = 0.0f;
    m_LengthScale = 2.0f;
    m_SortingFudge = 0.0f;
    m_NormalDirection = 1.0f;
    m_RenderAlignment = kParticleSpaceView;
    m_Pivot = Vector3f(0.0f, 0.0f, 0.0f);
    m_UseCustomVertexStreams = false;
    m_EnableGPUInstancing = true;
    m_ApplyActiveColorSpace = true;
    // Passes 4 kinds out of the 5 bytes; SetVertexStreams adds the end marker itself.
    SetVertexStreams(kDefaultStreams, sizeof(kDefaultStreams) - 1);
    for (PPtr<Mesh>& mesh : m_Meshes)
        mesh = PPtr<Mesh>();
    m_MaskInteraction = 0;
    m_LayoutHash = 0;
}

void ParticleSystemRenderer::Reset()
{
    Super::Reset();
    ResetParticleFields();
}

void ParticleSystemRenderer::ResetDefaults()
{
    Super::ResetDefaults();
    ResetParticleFields();
}

// Runs after Transfer, when the mesh references and the mask setting hold their loaded values.
void ParticleSystemRenderer::AwakeFromLoad(int32_t mode)
{
    Super::AwakeFromLoad(mode);
    // Keeps at least two material slots: a count of 0 or 1 becomes 2, a larger one stays.
    if (GetMaterialCount() <= 1)
        SetMaterialCount(2);
    UpdateCachedMeshes();
    UpdateMaskInteractionProperty();
    m_LayoutHash = 0;
}

// Unlinks from the meshes and frees the buffer while the base class is still intact, hence the
// base call at the end.
void ParticleSystemRenderer::CleanupBeforeDestroy()
{
    ClearMeshCache();
    ReleaseInstanceBuffer();
    Super::CleanupBeforeDestroy();
}

// The system follows transform changes just while its renderer is enabled, so the interest is
// switched along with it.
void ParticleSystemRenderer::SetRenderingEnabled(bool enabled)
{
    if (GameObject* gameObject = GetGameObjectPtr())
    {
        if (ParticleSystem* system = FindSystem(*gameObject))
            system->SetTransformInterest(enabled);
    }
    Super::SetRenderingEnabled(enabled);
}

// The renderer learns about visibility and passes it on to the system, after the base class has
// handled it.
void ParticleSystemRenderer::BecameVisible()
{
    Super::BecameVisible();
    if (GameObject* gameObject = GetGameObjectPtr())
    {
        if (ParticleSystem* system = FindSystem(*gameObject))
            system->BecameVisible();
    }
}

void ParticleSystemRenderer::BecameInvisible()
{
    Super::BecameInvisible();
    if (GameObject* gameObject = GetGameObjectPtr())
    {
        if (ParticleSystem* system = FindSystem(*gameObject))
            system->BecameInvisible();
    }
}

// Batch callback without an object of its own: it finds the renderer of each entry through the
// transform. The three steps for an entry are refreshing the emitter, computing the boxes and
// storing them.
void ParticleSystemRenderer::UpdateTransformAndBounds(RendererJobData* data, uint32_t, const TransformAccess* transforms, const uint64_t* changeMasks, uint32_t count)
{
    for (uint32_t entry = 0; entry < count; ++entry)
    {
        const TransformAccess& access = transforms[entry];
        Transform* transform = access.hierarchy->transforms[access.index];
        GameObject* gameObject = transform != nullptr ? transform->GetGameObjectPtr() : nullptr;
        auto* renderer = gameObject != nullptr ? static_cast<ParticleSystemRenderer*>(gameObject->QueryComponentByType(&s_TypeRecord)) : nullptr;
        // An entry whose object or renderer can't be found is skipped, and its stored bounds stay
        // untouched.
        if (renderer == nullptr)
            continue;
        Matrix4x4f world;
        ComputeWorldMatrix(*access.hierarchy, access.index, world);
        // The fallback for an object without a particle system is a box of zero size at the
        // transform's position.
        AABB worldBounds(Vector3f(world.Get(0, 3), world.Get(1, 3), world.Get(2, 3)), Vector3f(0, 0, 0));
        AABB localBounds(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
        if (ParticleSystem* system = FindSystem(*gameObject))
        {
            // In custom simulation space the emitter is not driven by this transform, so a change
            // here must not refresh it.
            const bool followsOwnTransform = system->GetMainSettings().moveWithTransform != kSimulationSpaceCustom;
            // Has to come before ComputeParticleBounds, which reads the emitter matrix and scale
            // from the system's state.
            if ((changeMasks[entry] & ParticleSystem::GetTransformInterestMask()) != 0 && followsOwnTransform)
                system->UpdateEmitterTransform();
            ComputeParticleBounds(*system, renderer->m_RenderAlignment, worldBounds, localBounds);
        }
        renderer->m_LocalAABB = localBounds;
        // The mask clears the bit of value 4 from the scale kind, so 5 would be passed as 1 and 3
        // stays 3.
        WriteRendererTransform(*renderer, world, TransformAccess::GetWorldScaleKind(access) & ~4u, *data);
        // Assigned after the transform is written, so the particle box is the one that remains.
        renderer->m_WorldAABB = worldBounds;
        // The scene handle is used as an array index, so the renderer must be in a scene first.
        if (data->sceneBounds != nullptr && renderer->IsInScene())
            data->sceneBounds[renderer->GetSceneHandle()] = worldBounds;
    }
}

void ParticleSystemRenderer::CheckConsistency()
{
    Super::CheckConsistency();
    ClampSettings();
}

// Called after loading as well as from CheckConsistency, so both paths keep the same ranges:
// minimum size at least 0, maximum not below minimum, normal direction from 0 to 1.
void ParticleSystemRenderer::ClampSettings()
{
    // Written as a negated comparison so that NaN, which fails every comparison, also becomes 0.
    if (!(m_MinParticleSize > 0.0f))
        m_MinParticleSize = 0.0f;
    // Needs the corrected minimum. A minimum of 0.6 with a maximum of 0.5 raises the maximum to
    // 0.6, and a NaN maximum takes the minimum.
    if (!(m_MinParticleSize < m_MaxParticleSize))
        m_MaxParticleSize = m_MinParticleSize;
    m_NormalDirection = std::clamp(m_NormalDirection, 0.0f, 1.0f);
    // std::clamp lets NaN through, so it is replaced separately.
    if (std::isnan(m_NormalDirection))
        m_NormalDirection = 1.0f;
}

// Copies at most kParticleStreamMaxEntries kinds and closes the list; three kinds put the end
// marker at index 3. The source must not point into m_VertexStreams, which is cleared before the
// copy.
void ParticleSystemRenderer::SetVertexStreams(const uint8_t* streams, uint32_t count)
{
    const uint32_t kept = std::min<uint32_t>(count, kParticleStreamMaxEntries);
    std::memset(m_VertexStreams, 0, sizeof(m_VertexStreams));
    // An empty list may come with a null pointer, which memcpy must not be given even for zero
    // bytes.
    if (kept > 0)
        std::memcpy(m_VertexStreams, streams, kept);
    m_VertexStreams[kept] = kParticleStreamEnd;
    m_LayoutHash = 0;
}

// Counts the references that resolve to a mesh, which can be more than the cached ones: a mesh
// with two sub meshes counts here but is not cached.
int32_t ParticleSystemRenderer::GetMeshCount() const
{
    int32_t count = 0;
    for (const PPtr<Mesh>& mesh : m_Meshes)
        count += static_cast<Mesh*>(mesh) != nullptr ? 1 : 0;
    return count;
}

void ParticleSystemRenderer::ClearMeshCache()
{
    const float infinity = std::numeric_limits<float>::infinity();
    // An inside-out box, so the first mesh passed to GrowMeshBounds replaces it completely. It
    // stays inside out while no mesh is cached.
    m_MeshBounds = MinMaxAABB(Vector3f(infinity, infinity, infinity), Vector3f(-infinity, -infinity, -infinity));
    for (int32_t slot = 0; slot < kMeshSlotCount; ++slot)
    {
        m_CachedMeshes[slot] = nullptr;
        m_MeshLinks[slot].Clear();
        m_StripTriangles[slot].clear();
    }
}

// Leaves the slot's list empty when the mesh isn't a strip or its indices don't fit in the buffer.
// The caller has made sure that sub mesh 0 exists.
void ParticleSystemRenderer::CopyStripAsTriangles(const Mesh& mesh, int32_t slot)
{
    const SharedMeshData& data = mesh.GetSharedData();
    const SubMesh& subMesh = data.subMeshes[0];
    if (subMesh.topology != kPrimitiveTriangleStrip)
        return;
    const bool wide = data.indexFormat != kIndexFormat16;
    const size_t indexBytes = wide ? 4 : 2;
    // Widened to size_t before multiplying, so large counts don't wrap in 32 bits. With 16-bit
    // indices, a first byte of 100 and 50 indices need a buffer of at least 200 bytes.
    if (size_t(subMesh.firstByte) + size_t(subMesh.indexCount) * indexBytes > data.indexBuffer.size())
        return;
    const uint8_t* first = data.indexBuffer.data() + subMesh.firstByte;
    if (wide)
        AppendStripAsTriangles32(reinterpret_cast<const uint32_t*>(first), subMesh.indexCount, m_StripTriangles[slot]);
    else
        AppendStripAsTriangles16(reinterpret_cast<const uint16_t*>(first), subMesh.indexCount, m_StripTriangles[slot]);
}

// Packs the usable meshes to the front: references in slots 0 and 2 end up in cache entries 0 and
// 1. Cache indices therefore don't match the indices of m_Meshes.
void ParticleSystemRenderer::UpdateCachedMeshes()
{
    ClearMeshCache();
    int32_t next = 0;
    for (int32_t slot = 0; slot < kMeshSlotCount; ++slot)
    {
        Mesh* mesh = static_cast<Mesh*>(m_Meshes[slot]);
        if (mesh == nullptr)
            continue;
        if (!mesh->m_IsReadable && !mesh->m_KeepVertices && IsInsidePlayerLoop())
        {
            LogFormatted(kLogModeScriptingWarning, GetInstanceID(), __LINE__,
                "No mesh data available for mesh %s on particle system %s. Make sure Read/Write Enabled is set in the importer to work on the particle system renderer",
                mesh->GetName(), GetName());
            // Drops the reference itself, so the warning isn't repeated for this slot on the next
            // update.
            m_Meshes[slot] = PPtr<Mesh>();
            continue;
        }
        if (mesh->GetSubMeshCount() != 1)
        {
            LogFormatted(kLogModeError, GetInstanceID(), __LINE__, "Particle system meshes will only work with exactly one (1) sub mesh");
            // Unlike an unreadable mesh, this one keeps its reference and is just left out of the
            // cache.
            continue;
        }
        m_CachedMeshes[next] = mesh;
        CopyStripAsTriangles(*mesh, next);
        // Joins the mesh's user list under the cache index, the index OnMeshDeleted clears by.
        m_MeshLinks[next].SetTarget(mesh->GetUserList());
        GrowMeshBounds(mesh->GetBounds());
        ++next;
    }
    // Mesh mode without a mesh draws no particle: said once, when the meshes are taken on load.
    if (next == 0 && m_RenderMode == kParticleRenderMesh)
        LogFormatted(kLogModeScriptingWarning, GetInstanceID(), __LINE__, "Particle system %s renders meshes but has no mesh to draw; it draws nothing", GetName());
    m_LayoutHash = 0;
}

// Extends the box to enclose the given one. Centre 1 with extent 2 covers -1 to 3, so an old range
// of 0 to 5 becomes -1 to 5.
void ParticleSystemRenderer::GrowMeshBounds(const AABB& bounds)
{
    const Vector3f low = bounds.m_Center - bounds.m_Extent;
    const Vector3f high = bounds.m_Center + bounds.m_Extent;
    m_MeshBounds.m_Min = Vector3f(std::min(m_MeshBounds.m_Min.x, low.x), std::min(m_MeshBounds.m_Min.y, low.y), std::min(m_MeshBounds.m_Min.z, low.z));
    m_MeshBounds.m_Max = Vector3f(std::max(m_MeshBounds.m_Max.x, high.x), std::max(m_MeshBounds.m_Max.y, high.y), std::max(m_MeshBounds.m_Max.z, high.z));
}

// Keeps the cache from holding a deleted mesh. Later entries don't move down and m_MeshBounds
// keeps its size until UpdateCachedMeshes rebuilds both, so users of the cache must expect null
// entries.
void ParticleSystemRenderer::OnMeshDeleted(Mesh& mesh)
{
    for (int32_t slot = 0; slot < kMeshSlotCount; ++slot)
    {
        // The loop goes on after a match, because the same mesh can be assigned to several slots.
        if (m_CachedMeshes[slot] != &mesh)
            continue;
        m_CachedMeshes[slot] = nullptr;
        m_MeshLinks[slot].Clear();
        m_StripTriangles[slot].clear();
    }
    m_LayoutHash = 0;
}

void ParticleSystemRenderer::UpdateMaskInteractionProperty()
{
    static FastPropertyName s_MaskInteractionEnabled;
    // A negative index means the name isn't looked up yet; the static keeps the result for all
    // renderers.
    if (s_MaskInteractionEnabled.index < 0)
        s_MaskInteractionEnabled.Init("_MaskInteractionEnabled");
    ShaderPropertySheet* sheet = EnsureCustomProperties();
    if (sheet == nullptr)
        return;
    sheet->ReserveProperties(1);
    sheet->SetFloat(s_MaskInteractionEnabled.index, m_MaskInteraction != 0 ? 1.0f : 0.0f, 0);
    // The hash depends on the contents, so it is computed after the value is set.
    sheet->ComputeHash();
}

// Judges by the first material alone. Any missing link from material to shader to runtime shader
// means no instancing.
bool ParticleSystemRenderer::CanUseGPUInstancing() const
{
    if (!m_EnableGPUInstancing || (GetGraphicsCaps().shaderCapabilities & kShaderCapabilityInstancing) == 0 || m_Materials.empty())
        return false;
    const Material* material = static_cast<Material*>(m_Materials[0]);
    const Shader* shader = material != nullptr ? material->GetShader() : nullptr;
    const Tintrix::RuntimeShader* runtime = shader != nullptr ? shader->GetRuntime() : nullptr;
    if (runtime == nullptr)
        return false;
    const int32_t active = shader->GetActiveSubShaderIndex();
    // The index is checked against both ends before use, as there may be no active sub shader.
    if (active < 0 || active >= runtime->GetSubShaderCount())
        return false;
    const Tintrix::SubShader& subShader = runtime->GetSubShader(active);
    for (int32_t pass = 0; pass < subShader.GetPassCount(); ++pass)
    {
        // One pass with the variant is enough for a yes.
        if (subShader.GetPass(pass)->m_HasProceduralInstancingVariant != 0)
            return true;
    }
    return false;
}

// Does nothing while the hash is nonzero, unless forced. Forcing takes in changes that didn't
// reset the hash.
void ParticleSystemRenderer::BuildVertexLayout(bool force)
{
    if (m_LayoutHash != 0 && !force)
        return;
    ParticleVertexLayoutInput input;
    input.userStreams = m_VertexStreams;
    input.customStreams = m_UseCustomVertexStreams;
    input.meshMode = m_RenderMode == kParticleRenderMesh;
    // The first cached mesh stands for all of them: its channels decide the layout even when
    // further meshes are cached.
    if (const Mesh* mesh = m_CachedMeshes[0])
    {
        input.hasMesh = true;
        input.meshHasNormals = MeshHasChannel(*mesh, kVertexChannelNormal);
        input.meshHasTangents = MeshHasChannel(*mesh, kVertexChannelTangent);
        input.meshUVSets = MeshUVSetCount(*mesh);
    }
    // Billboard and other non-mesh modes don't ask about instancing at all.
    input.instanced = input.meshMode && CanUseGPUInstancing();
    BuildParticleVertexLayout(input, m_Layout);
    m_VertexFormat = &GetMeshVertexFormat(BuildParticleChannelsLayout(m_Layout));
    // Set last, since a nonzero hash marks the layout and the format above as ready.
    m_LayoutHash = ComputeParticleLayoutHash(m_Layout.streams);
}

// Reads the streams of m_Layout, so BuildVertexLayout has to run first.
void ParticleSystemRenderer::ComputeInstanceStride(uint32_t& instanceStride, uint32_t& streamBytes) const
{
    ComputeParticleInstanceStride(m_Layout.streams, instanceStride, streamBytes);
}

template<class TransferFunction>
void ParticleSystemRenderer::TransferVertexStreams(TransferFunction& transfer)
{
    // The list goes through a temporary array, so stored data holds the used kinds without the end
    // marker or the unused tail.
    dynamic_array<uint8_t> streams(kMemTempAlloc);
    if constexpr (!TransferFunction::IsReading())
    {
        // An empty list has no storage to copy into.
        streams.resize_uninitialized(CountStreams(m_VertexStreams));
        if (!streams.empty())
            std::memcpy(streams.data(), m_VertexStreams, streams.size());
    }
    transfer.Transfer(streams, "m_VertexStreams");
    transfer.Align();
    if constexpr (TransferFunction::IsReading())
    {
        // Past 45 kinds the rest is dropped: the list area holds 45 and its end.
        SetVertexStreams(streams.data(), static_cast<uint32_t>(streams.size()));
    }
}

// Runs after the fields are read and overrides some of them. The steps add up: version 2 data in
// mesh mode loses instancing and the colour space setting, gets local alignment and has its
// streams rebuilt from the mask.
template<class TransferFunction>
void ParticleSystemRenderer::UpgradeOlderVersion(TransferFunction& transfer)
{
    if (transfer.IsStoredVersionAtMost(4))
        m_EnableGPUInstancing = false;
    if (transfer.IsStoredVersionAtMost(5))
        m_ApplyActiveColorSpace = false;
    if (transfer.IsStoredVersionAtMost(3) && m_RenderMode == kParticleRenderMesh)
        m_RenderAlignment = kParticleSpaceLocal;
    // A stretched pivot of 0.4 from version 3 or older becomes 0.2.
    if (transfer.IsStoredVersionAtMost(3) && m_RenderMode == kParticleRenderStretch)
        m_Pivot = m_Pivot * 0.5f;
    if (transfer.IsStoredVersionAtMost(2))
    {
        // Starts from the default, which holds if the transfer leaves the mask untouched.
        int32_t mask = kOldDefaultStreamMask;
        transfer.Transfer(mask, "m_VertexStreamMask");
        StreamsFromOldMask(mask, m_VertexStreams);
        // For version 1 a mask other than the default is what shows that custom streams were in
        // use; version 2 keeps the flag as it is.
        if (transfer.IsStoredVersionAtMost(1) && mask != kOldDefaultStreamMask)
            m_UseCustomVertexStreams = true;
    }
}

// Reads and writes share this one sequence, so the order and the names of the fields are the
// stored format. Changing either needs an upgrade step.
template<class TransferFunction>
void ParticleSystemRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (TransferFunction::IsTypeTreeBuild() || TransferFunction::IsConvertingRead())
        transfer.SetVersion(kCurrentVersion);
    // Remembered to detect a change below, as both values feed into the vertex layout.
    const uint16_t renderModeBefore = m_RenderMode;
    const bool instancingBefore = m_EnableGPUInstancing;
    transfer.Transfer(m_RenderMode, "m_RenderMode");
    transfer.Transfer(m_SortMode, "m_SortMode");
    transfer.Transfer(m_MinParticleSize, "m_MinParticleSize");
    transfer.Transfer(m_MaxParticleSize, "m_MaxParticleSize");
    transfer.Transfer(m_CameraVelocityScale, "m_CameraVelocityScale");
    transfer.Transfer(m_VelocityScale, "m_VelocityScale");
    transfer.Transfer(m_LengthScale, "m_LengthScale");
    transfer.Transfer(m_SortingFudge, "m_SortingFudge");
    transfer.Transfer(m_NormalDirection, "m_NormalDirection");
    transfer.Transfer(m_RenderAlignment, "m_RenderAlignment", kAlignBoolFlags);
    transfer.Transfer(m_Pivot, "m_Pivot", kTransferMetaFlagMathType);
    transfer.Transfer(m_UseCustomVertexStreams, "m_UseCustomVertexStreams", kAlignBoolFlags);
    transfer.Transfer(m_EnableGPUInstancing, "m_EnableGPUInstancing", kAlignBoolFlags);
    transfer.Transfer(m_ApplyActiveColorSpace, "m_ApplyActiveColorSpace", kAlignBoolFlags);
    transfer.Align();
    TransferVertexStreams(transfer);
    // These are just the references; the cache is filled from them in AwakeFromLoad.
    transfer.Transfer(m_Meshes[0], "m_Mesh");
    transfer.Transfer(m_Meshes[1], "m_Mesh1");
    transfer.Transfer(m_Meshes[2], "m_Mesh2");
    transfer.Transfer(m_Meshes[3], "m_Mesh3");
    transfer.Transfer(m_MaskInteraction, "m_MaskInteraction");
    if constexpr (TransferFunction::IsConvertingRead())
        UpgradeOlderVersion(transfer);
    // Comes after the upgrade, which may itself have switched instancing off.
    if (m_RenderMode != renderModeBefore || m_EnableGPUInstancing != instancingBefore)
        m_LayoutHash = 0;
    // Stored values can be out of range, so they are limited once reading and upgrading are done.
    ClampSettings();
}

IMPLEMENT_OBJECT_SERIALIZE(ParticleSystemRenderer)

void ParticleSystemRenderer::InitializeClass()
{
    // The message carries the mesh being deleted; a null one is ignored.
    GetMessageHandler().RegisterMessageCallback(&s_TypeRecord, kDidModifyMeshDelete, [](void* receiver, int32_t, MessageData& data) {
        if (Mesh* mesh = data.GetData<Mesh*>())
            static_cast<ParticleSystemRenderer*>(receiver)->OnMeshDeleted(*mesh);
    }, nullptr);
    // Registers the same interest mask that UpdateTransformAndBounds tests, so the changes it acts
    // on are the ones it is called for.
    GetRendererUpdateManager().RegisterRendererType(kRendererParticleSystem, ParticleSystem::GetTransformInterestMask(), UpdateTransformAndBounds,
        CreateGenericRendererJobData, CreateGenericSingleRendererJobData, DestroyGenericRendererJobData);
    GetGlobalCallbacks().rendererWillRender[kRendererParticleSystem].Register(ScheduleGeometryJobsForCamera);
    RegisterRendererTypeCallbacks(kRendererParticleSystem, PrepareRenderNodes, PrepareRenderNodesThreaded);
}

// Must name the same renderer type and camera function as InitializeClass for the entries to be
// found.
void ParticleSystemRenderer::CleanupClass()
{
    GetRendererUpdateManager().UnregisterRendererType(kRendererParticleSystem);
    GetGlobalCallbacks().rendererWillRender[kRendererParticleSystem].Unregister(ScheduleGeometryJobsForCamera);
    // Two null functions take the place of the node preparation callbacks.
    RegisterRendererTypeCallbacks(kRendererParticleSystem, nullptr, nullptr);
}

void RegisterParticleSystemRendererType()
{
    // The callbacks are filled in before registration, which receives them together with the class
    // description.
    ClassCallbacks callbacks;
    callbacks.initialize = ParticleSystemRenderer::InitializeClass;
    callbacks.cleanup = ParticleSystemRenderer::CleanupClass;
    RegisterObjectClass<ParticleSystemRenderer>({ "ParticleSystemRenderer", "", "ParticleSystem", 199, kConcreteClass }, callbacks);
}
