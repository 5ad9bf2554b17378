/*
 * Connects a mesh, its bones and blend-shape weights to the skinning code, keeps the renderer's
 * bounds, and adds render nodes that draw the skinned vertices. Setters store their value and tell
 * the manager or the update manager what became stale. UpdateTransformInfo derives the world
 * matrix and boxes, and AddAsRenderNode skins if needed, waits for the job and records the buffers
 * for the draw callbacks. The bone poses come from m_Bones or, when that is empty, from an
 * animator's skeleton. m_SkinMatrixFence must be completed before the animator binding changes.
 */
#include "Runtime/Graphics/Mesh/SkinnedMeshRenderer.h"

#include <algorithm>
#include <new>

#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/Bindings/BlendshapePropertyBinding.h"
#include "Runtime/Animation/IAnimation.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Messaging/MessageHandler.h"
#include "Runtime/BaseClasses/Messaging/MessageIdentifiers.h"
#include "Runtime/BaseClasses/Registration/ClassRegistration.h"
#include "Runtime/BaseClasses/Registration/ModuleInterfaceSlots.h"
#include "Runtime/Camera/Culling/CullingGeometry.h"
#include "Runtime/GfxDevice/Drawing/DrawUtil.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshBuffers.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Mesh/MeshSkinningData.h"
#include "Runtime/Graphics/Mesh/RenderNode.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshRendererManager.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshSkinning.h"
#include "Runtime/Graphics/Mesh/SkinningScratch.h"
#include "Runtime/Graphics/Mesh/Vertices/MeshVertexFormat.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Misc/PlayerLoop/PlayerLoop.h"
#include "Runtime/Misc/Settings/PlayerSettings.h"
#include "Runtime/SerializedData/SerializeImplementation.h"
#include "Runtime/SerializedData/TypeTrees/RenamedFieldTable.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/Crc32.h"

TypeRecord SkinnedMeshRenderer::s_TypeRecord {};

namespace
{
// A weight must be above this to count as active; zero and negative weights do not.
const float kActiveBlendShapeWeight = 0.0001f;
const uint32_t kSkinnedMotionVectorsNodeFlag = 1u << 9;

// Does nothing while no manager exists, so callers need not check during start-up or shutdown.
void MarkDirtyInManager(SkinnedMeshRenderer& renderer)
{
    if (SkinnedMeshRendererManager* manager = GetSkinnedMeshRendererManager())
        manager->MarkDirty(renderer);
}

// From min -1 and max 3 it gives centre 1 and extent 2. An inverted, empty box must not come here:
// adding its opposite infinities gives NaN, which is why callers test IsEmptyBoneBox first.
AABB ToCenterExtent(const MinMaxAABB& box)
{
    return AABB((box.m_Min + box.m_Max) * 0.5f, (box.m_Max - box.m_Min) * 0.5f);
}

// Shared by both draw callbacks. It returns false, with nothing drawn, when the node has no mesh
// data, its buffers cannot be prepared or the mesh has no submeshes.
bool DrawSkinnedNode(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t channels, int32_t subMesh, bool withPreviousPositions)
{
    const RenderNode& node = queue.nodes[nodeIndex];
    if (node.meshData == nullptr || node.meshData->sharedData == nullptr)
        return false;
    GfxDevice& device = GetGfxDevice();
    MeshBuffers buffers;
    if (!PrepareMeshBuffers(buffers, device, *node.meshData, channels, false, withPreviousPositions))
        return false;
    const SharedMeshData& data = *node.meshData->sharedData;
    const int32_t subMeshCount = static_cast<int32_t>(data.subMeshes.size());
    if (subMeshCount == 0)
        return false;
    // An index past the end draws the last submesh. The zero test has to come first, since
    // clamping to an upper bound of -1 is undefined.
    subMesh = std::clamp(subMesh, 0, subMeshCount - 1);
    const DrawBuffersRange range = GetSubMeshDrawRange(data, subMesh, IsTessellationActive(device));
    DrawUtil::ApplySubMeshProperties(device, node, subMesh);
    device.DrawBuffersWithIndexStride(buffers.indexBuffer, buffers.streams, static_cast<int32_t>(buffers.streamCount), &range, 1, buffers.declaration);
    return true;
}
}

SkinnedMeshRenderer::SkinnedMeshRenderer(MemLabelId label) : Renderer(label, kRendererSkinnedMesh)
{
}

SkinnedMeshRenderer::~SkinnedMeshRenderer()
{
    // A job behind this fence may still be using the renderer's data, so the members cannot be
    // destroyed earlier.
    CompleteJobFence(m_SkinMatrixFence);
}

// Meshes

Mesh* SkinnedMeshRenderer::GetMesh() const
{
    return m_Mesh;
}

void SkinnedMeshRenderer::SetMesh(Mesh* mesh)
{
    m_Mesh = PPtr<Mesh>(mesh);
    UpdateCachedMesh();
}

// Keeps the raw pointer that the other methods use in step with m_Mesh. It must run after m_Mesh
// changes, whether through SetMesh or loading.
void SkinnedMeshRenderer::UpdateCachedMesh()
{
    Mesh* mesh = GetMesh();
    if (mesh != m_CachedMesh)
    {
        m_CachedMesh = mesh;
        NotifyRendererUpdateManager();
        // The link enters this renderer in the mesh's user list, through which the mesh's change
        // and delete messages arrive.
        if (mesh != nullptr)
            m_MeshLink.SetTarget(mesh->GetUserList());
        else
            m_MeshLink.Clear();
        MarkDirtyInManager(*this);
    }
    // Outside the test above, so assigning the same mesh again also drops the binding, whose
    // indices were matched against the mesh's bone names.
    UnbindFromAnimator();
}

// Falls back to the renderer's own transform when no root bone is set, its object is not found, or
// the object is not a transform. The result can still be null, so callers check it.
Transform* SkinnedMeshRenderer::GetRootBoneTransform() const
{
    const InstanceID id = m_RootBone.GetInstanceID();
    if (id != 0)
    {
        Object* object = Object::IDToPointer(id);
        if (object != nullptr && object->GetTypeRecord()->IsDerivedFrom(&Transform::s_TypeRecord))
            return static_cast<Transform*>(object);
    }
    return GetTransformForRendering();
}

int32_t SkinnedMeshRenderer::GetBindposeCount() const
{
    return m_CachedMesh != nullptr ? static_cast<int32_t>(m_CachedMesh->GetSharedData().bindPose.size()) : 0;
}

// Answers true without a mesh, which sends such a renderer down the rigid-matrix branch of
// UpdateTransformInfo.
bool SkinnedMeshRenderer::IsBoneSkinned() const
{
    return m_CachedMesh == nullptr || m_CachedMesh->GetVertexData().channels.channels[kVertexChannelBlendIndices].IsValid();
}

// Counts

int32_t SkinnedMeshRenderer::GetBonesPerVertex(bool followQuality) const
{
    // The low three bits of the channel's dimension give the influences stored per vertex, 0
    // without a mesh.
    const int32_t available = m_CachedMesh != nullptr ? m_CachedMesh->GetVertexData().channels.channels[kVertexChannelBlendIndices].dimension & 7 : 0;
    int32_t quality = m_Quality;
    // Quality 0 means automatic: the current quality setting if the caller wants it followed,
    // otherwise 4. The result is capped by the mesh, so quality 4 on a mesh with two influences
    // gives 2.
    if (quality == 0)
    {
        const QualitySettings* settings = followQuality ? GetQualitySettings() : nullptr;
        quality = settings != nullptr ? settings->GetCurrent().blendWeights : 4;
    }
    return std::min(quality, available);
}

int32_t SkinnedMeshRenderer::GetActiveBlendShapeCount() const
{
    const int32_t channels = m_CachedMesh != nullptr ? static_cast<int32_t>(m_CachedMesh->m_Shapes.channels.size()) : 0;
    // Weights can outlast a change of mesh; entries beyond the new mesh's channels are ignored.
    const int32_t count = std::min(static_cast<int32_t>(m_BlendShapeWeights.size()), channels);
    // Finds the last active shape, not the number of active ones. Weights 0, 50, 0, 30, 0 give 4,
    // so a loop over the result covers both active shapes and the idle ones between them.
    for (int32_t i = count - 1; i >= 0; --i)
    {
        if (m_BlendShapeWeights[i] > kActiveBlendShapeWeight)
            return i + 1;
    }
    return 0;
}

// A shape without a stored weight reads as 0, as does an index beyond the mesh's channels.
float SkinnedMeshRenderer::GetBlendShapeWeight(uint32_t index) const
{
    const uint32_t channels = m_CachedMesh != nullptr ? static_cast<uint32_t>(m_CachedMesh->m_Shapes.channels.size()) : 0;
    return index < std::min(channels, static_cast<uint32_t>(m_BlendShapeWeights.size())) ? m_BlendShapeWeights[index] : 0.0f;
}

void SkinnedMeshRenderer::SetBlendShapeWeight(uint32_t index, float weight)
{
    // The limit is the mesh's channel count, not the length of the weight array. Without a mesh it
    // is 0, so every index is reported and ignored.
    const uint32_t size = m_CachedMesh != nullptr ? static_cast<uint32_t>(m_CachedMesh->m_Shapes.channels.size()) : 0;
    if (index >= size)
    {
        LogFormatted(kLogModeError, GetInstanceID(), __LINE__, "Array index (%d) is out of bounds (size=%d)", static_cast<int32_t>(index), static_cast<int32_t>(size));
        return;
    }
    // Grows straight to the full channel count. With five channels and an empty array, setting
    // index 2 makes five weights, the others 0.
    if (index >= m_BlendShapeWeights.size())
        m_BlendShapeWeights.resize_initialized(size, 0.0f);
    m_BlendShapeWeights[index] = weight;
}

void SkinnedMeshRenderer::SetBones(const PPtr<Transform>* bones, uint32_t count)
{
    // With count 0 the list stays empty, and HasAnimatorBones then looks to the animator for the
    // poses if the mesh has bind poses.
    m_Bones.resize_uninitialized(0);
    for (uint32_t i = 0; i < count; ++i)
        m_Bones.push_back(bones[i]);
    MarkDirtyInManager(*this);
}

void SkinnedMeshRenderer::SetRootBone(Transform* bone)
{
    m_RootBone = PPtr<Transform>(bone);
    MarkDirtyInManager(*this);
    if (SkinnedMeshRendererManager* manager = GetSkinnedMeshRendererManager())
        manager->UpdateNeedsUpdate(*this);
    NotifyRendererUpdateManager();
}

void SkinnedMeshRenderer::SetUpdateWhenOffscreen(bool value)
{
    m_UpdateWhenOffscreen = value;
    if (SkinnedMeshRendererManager* manager = GetSkinnedMeshRendererManager())
        manager->RefreshRenderer(*this);
    NotifyRendererUpdateManager();
}

// The per-renderer half of the decision; IsGPUSkinningEnabled is the global half. One active blend
// shape is enough to rule the device path out.
bool SkinnedMeshRenderer::CanSkinOnGPU() const
{
    return m_CachedMesh != nullptr && GetBindposeCount() > 0 && m_CachedMesh->GetVertexData().channels.channels[kVertexChannelBlendIndices].IsValid()
        && GetActiveBlendShapeCount() == 0;
}

bool IsGPUSkinningEnabled()
{
    const PlayerSettings* settings = GetPlayerSettings();
    // The device is tested before the capability flag below is read.
    if (settings == nullptr || !settings->gpuSkinning || !IsGfxDevice())
        return false;
    return GetGraphicsCaps().gles.featureFlags[kGLESTransformFeedbackSkinning] != 0;
}

// Animator binding

bool SkinnedMeshRenderer::HasAnimatorBones() const
{
    // Bind poses without bone transforms mean that the skeleton lives inside the animator.
    return m_Bones.empty() && GetBindposeCount() >= 1;
}

// Finds the nearest animator and translates the mesh's bone name hashes into its skeleton indices.
// It can stop halfway: the animator is then remembered, but m_SkeletonIndices stays empty.
void SkinnedMeshRenderer::BindToAnimator()
{
    UnbindFromAnimator();
    if (m_CachedMesh == nullptr)
        return;
    const dynamic_array<uint32_t>& hashes = m_CachedMesh->m_BoneNameHashes;
    // The two arrays run in parallel, one hash for each bind pose; with different lengths an index
    // would pair the wrong bone and pose.
    if (hashes.size() != m_CachedMesh->GetSharedData().bindPose.size())
    {
        LogFormatted(kLogModeError, m_CachedMesh->GetInstanceID(), __LINE__, "Bones do not match bindpose.");
        return;
    }
    Transform* own = GetGameObjectPtr() != nullptr ? GetGameObjectPtr()->QueryTransform() : nullptr;
    // Starts at the renderer's own object and climbs, so the closest animator wins. The loop
    // relies on m_Animator being null, which the unbind above ensured.
    for (Transform* t = own; t != nullptr && m_Animator == nullptr; t = t->GetParent())
    {
        if (GameObject* gameObject = t->GetGameObjectPtr())
            m_Animator = static_cast<Animator*>(gameObject->QueryComponentByType(&Animator::s_TypeRecord));
    }
    IAnimation* animation = GetIAnimation();
    if (m_Animator == nullptr || animation == nullptr)
        return;
    // The indices written below may be in use by a running matrix job.
    CompleteJobFence(m_SkinMatrixFence);
    // Subscribed so that the raw animator pointer is dropped before the animator goes away.
    m_Animator->AddEvent(OnAnimatorEvent, this);

    // Index 0 holds when the renderer sits on the animator's own object; otherwise the root has to
    // be looked up.
    m_RootSkeletonIndex = 0;
    if (m_Animator->GetGameObjectPtr() != GetGameObjectPtr())
    {
        uint32_t rootHash = m_CachedMesh->m_RootBoneNameHash;
        // A mesh without a root bone hash uses the renderer's own place: the CRC-32 of its path
        // below the animator, in the same form as the hashes being matched.
        if (rootHash == 0 && own != nullptr)
        {
            const core::string path = own->BuildPath(m_Animator->GetGameObjectPtr()->QueryTransform());
            rootHash = Crc32End(Crc32Update(Crc32Begin(), path.c_str(), path.size()));
        }
        int16_t rootNode = -1;
        if (rootHash == 0 || !animation->MatchSkeletonBones(*m_Animator, &rootHash, 1, &rootNode))
            return;
        m_RootSkeletonIndex = static_cast<uint16_t>(rootNode);
    }
    dynamic_array<int16_t> nodes(kMemTempAlloc);
    // Entries start at -1, meaning not matched.
    nodes.resize_initialized(hashes.size(), -1);
    if (hashes.empty() || !animation->MatchSkeletonBones(*m_Animator, hashes.data(), static_cast<int32_t>(hashes.size()), nodes.data()))
    {
        m_SkeletonIndices.clear_dealloc();
        return;
    }
    m_SkeletonIndices.resize_uninitialized(nodes.size());
    // The unsigned cast turns a remaining -1 into 65535, so readers must treat that value as no
    // bone.
    for (size_t i = 0; i < nodes.size(); ++i)
        m_SkeletonIndices[i] = static_cast<uint16_t>(nodes[i]);
}

// Safe to repeat: without an animator it returns at once and marks nothing dirty. Otherwise it
// stops the events, then waits for the job, and only then frees the indices that job may read.
void SkinnedMeshRenderer::UnbindFromAnimator()
{
    if (m_Animator == nullptr)
        return;
    m_Animator->RemoveEvent(OnAnimatorEvent, this);
    CompleteJobFence(m_SkinMatrixFence);
    m_SkeletonIndices.clear_dealloc();
    m_Animator = nullptr;
    MarkDirtyInManager(*this);
}

void SkinnedMeshRenderer::OnAnimatorEvent(void* userData, Object*, int32_t kind)
{
    // In the first case the pointer would dangle, in the second the skeleton indices may no longer
    // fit. The user data is the renderer passed to AddEvent.
    if (kind == kObjectEventWillDestroy || kind == kObjectEventAnimatorBindingsReset)
        static_cast<SkinnedMeshRenderer*>(userData)->UnbindFromAnimator();
}

// Bounds and transforms

bool SkinnedMeshRenderer::CalculateBoneBounds(const Matrix4x4f* bones, int32_t count, MinMaxAABB& out)
{
    // Merges the per-bone boxes after moving each by its matrix. The result is in whatever space
    // the matrices lead to: world matrices give a world box, matrices relative to the root give a
    // root-local one.
    if (m_CachedMesh == nullptr || !m_CachedMesh->VerifyBoneIndices(count))
        return false;
    const dynamic_array<MinMaxAABB>& boxes = m_CachedMesh->GetCachedBoneBounds();
    if (boxes.size() < static_cast<size_t>(count))
        return false;
    const float infinity = __builtin_inff();
    // Starts inverted, so the first real box replaces it. If every bone box is empty the function
    // still returns true with this inverted box, and callers have to test for that.
    MinMaxAABB merged(Vector3f(infinity, infinity, infinity), Vector3f(-infinity, -infinity, -infinity));
    for (int32_t i = 0; i < count; ++i)
    {
        if (IsEmptyBoneBox(boxes[i]))
            continue;
        const AABB moved = TransformAABB(ToCenterExtent(boxes[i]), bones[i]);
        const Vector3f low = moved.m_Center - moved.m_Extent, high = moved.m_Center + moved.m_Extent;
        merged.m_Min = Vector3f(std::min(merged.m_Min.x, low.x), std::min(merged.m_Min.y, low.y), std::min(merged.m_Min.z, low.z));
        merged.m_Max = Vector3f(std::max(merged.m_Max.x, high.x), std::max(merged.m_Max.y, high.y), std::max(merged.m_Max.z, high.z));
    }
    out = merged;
    return true;
}

// Gives the box in the root bone's own space, with the root's scale divided out, so that it can
// later be moved by the root's full matrix.
bool SkinnedMeshRenderer::CalculateLocalAABBFromBones(MinMaxAABB& out)
{
    SkinnedMeshRendererManager* manager = GetSkinnedMeshRendererManager();
    Transform* root = GetRootBoneTransform();
    const int32_t count = GetBindposeCount();
    if (manager == nullptr || root == nullptr || count < 1)
        return false;
    SkinningScratch<Matrix4x4f> bones(count);
    if (!manager->CalculateBoneWorldMatrices(*this, bones.data(), count))
        return false;
    const Matrix4x4f worldToRoot = root->GetWorldToLocalMatrix();
    // Turns each world matrix into one relative to the root, in place.
    for (int32_t i = 0; i < count; ++i)
        MultiplyMatrices4x4(worldToRoot, bones[i], &bones[i]);
    return CalculateBoneBounds(bones.data(), count, out);
}

// Produces the world matrix, transform type and both boxes in one go. Without a root transform the
// previous values stay.
void SkinnedMeshRenderer::UpdateTransformInfo()
{
    Transform* root = GetRootBoneTransform();
    if (root == nullptr)
        return;
    Vector3f position;
    Quaternionf rotation;
    root->GetPositionAndRotation(position, rotation);
    const uint32_t scaleKind = TransformAccess::GetWorldScaleKind(root->GetTransformAccess());
    const bool boneSkinned = IsBoneSkinned();
    Matrix4x4f rigid;
    rigid.SetRotationTranslation(position, rotation);
    const Matrix4x4f full = root->GetLocalToWorldMatrix();
    // Remembers the case where the world matrix leaves out a scale that the root really has; the
    // local box is corrected for it at the end.
    const bool rigidUnderScale = boneSkinned && scaleKind != 0;
    // Bone-skinned meshes get position and rotation only and keep just the mirroring bit. An
    // unskinned mesh under scale needs the full matrix, since no bone matrix brings the scale in.
    if (boneSkinned || scaleKind == 0)
    {
        m_WorldMatrix = rigid;
        m_TransformType = scaleKind & kMirroredScale;
    }
    else
    {
        m_WorldMatrix = full;
        m_TransformType = scaleKind;
    }
    // Also set for zero bones, as when there is no mesh or no blend-index channel.
    if (GetBonesPerVertex(true) != 1)
        m_TransformType |= 2;

    // Follows the current pose on each call: the world box comes first and the local box is
    // derived from it. The stored m_AABB and its dirty flag are left alone; if the bones cannot be
    // evaluated, the stored box below is used.
    if (m_UpdateWhenOffscreen && boneSkinned)
    {
        SkinnedMeshRendererManager* manager = GetSkinnedMeshRendererManager();
        const int32_t count = GetBindposeCount();
        MinMaxAABB box;
        if (manager != nullptr && count >= 1)
        {
            SkinningScratch<Matrix4x4f> bones(count);
            if (manager->CalculateBoneWorldMatrices(*this, bones.data(), count) && CalculateBoneBounds(bones.data(), count, box) && !IsEmptyBoneBox(box))
            {
                m_WorldAABB = ToCenterExtent(box);
                m_LocalAABB = InverseTransformAABBByQuaternion(m_WorldAABB, position, rotation);
                return;
            }
        }
    }

    // Resolved once and then kept: from the mesh for unskinned renderers, from the bones
    // otherwise.
    if (m_DirtyAABB)
    {
        MinMaxAABB box;
        if (!boneSkinned && m_CachedMesh != nullptr)
        {
            m_AABB = m_CachedMesh->GetBounds();
            m_DirtyAABB = false;
        }
        else if (CalculateLocalAABBFromBones(box) && !IsEmptyBoneBox(box))
        {
            m_AABB = ToCenterExtent(box);
            m_DirtyAABB = false;
        }
        else
        {
            // The flag stays set here, so the next call tries again, and the manager is not told
            // of this placeholder.
            m_AABB = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
        }
        if (!m_DirtyAABB)
        {
            if (SkinnedMeshRendererManager* manager = GetSkinnedMeshRendererManager())
                manager->UpdateLocalAABB(*this, m_AABB);
        }
    }
    m_LocalAABB = m_AABB;
    if (scaleKind == 0)
    {
        m_WorldAABB = TransformAABBByQuaternion(m_LocalAABB, position, rotation);
        return;
    }
    // The scale is needed for the world box even when the world matrix omits it.
    m_WorldAABB = TransformAABB(m_LocalAABB, full);
    if (rigidUnderScale)
    {
        // The local box in the rigid matrix's space, so that it and the world matrix agree.
        Matrix4x4f inverseRigid, rigidToFull;
        inverseRigid.SetInverseRotationTranslation(position, rotation);
        // With rigid matrix R and full matrix R * S, the product is S: under a scale of 2, an
        // extent of 1 becomes 2, and moving it by R gives the true world size.
        MultiplyMatrices4x4(inverseRigid, full, &rigidToFull);
        m_LocalAABB = TransformAABB(m_AABB, rigidToFull);
    }
}

// Render nodes

int32_t SkinnedMeshRenderer::AddAsRenderNode(RenderNodeQueue& queue, const RenderNodeContext& context)
{
    // Returns -1 with no node added when there is no mesh or no skinned buffer. These exits come
    // before the base call, because from then on the queue contains the node.
    Mesh* mesh = m_CachedMesh;
    if (mesh == nullptr)
        return -1;
    // Pending mesh edits go to the device first, so that the skinning and the index buffer see the
    // same data.
    if ((mesh->GetDirtyFlags() & (Mesh::kVertexDataDirty | Mesh::kIndexDataDirty)) != 0)
        mesh->UploadMeshData(GetGfxDevice());
    // Skins on demand when visibility asked for it or no buffer exists yet; otherwise the buffer
    // already filled is used.
    if ((m_SkinOnRender || m_SkinnedBuffer == nullptr) && !SkinForRendering(*this))
        return -1;
    // The job may replace or fill the buffer, so the pointer is tested only after the wait.
    WaitForSkinningJob(*this);
    if (m_SkinnedBuffer == nullptr)
        return -1;

    const int32_t index = Renderer::AddAsRenderNode(queue, context);
    RenderNode& node = queue.nodes[index];
    node.meshID = mesh->GetInstanceID();
    void* memory = AllocateRenderNodeData(*context.allocator, sizeof(MeshRenderingData));
    // Placement new, since the allocator hands out raw memory. If it fails the record stays null,
    // and DrawSkinnedNode then draws nothing.
    MeshRenderingData* record = memory != nullptr ? new (memory) MeshRenderingData() : nullptr;
    if (record != nullptr)
        FillMeshRenderingData(*record, *mesh, nullptr, GetInstanceID(), m_SkinnedBuffer, m_PreviousSkinnedBuffer);
    node.meshData = record;
    node.drawCallback = DrawNode;
    // Drawn alone (the motion-vector pass), the node also feeds last frame's positions.
    node.drawAlternativeCallback = DrawNodeWithPreviousPositions;
    // Gives back what the record holds once the queue drops the node.
    node.releaseCallback = MeshRenderer::ReleaseNodeData;
    if (m_SkinnedMotionVectors)
        node.rendererFlags |= kSkinnedMotionVectorsNodeFlag;
    return index;
}

bool SkinnedMeshRenderer::DrawNode(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t channels, int32_t subMesh)
{
    return DrawSkinnedNode(queue, nodeIndex, channels, subMesh, false);
}

bool SkinnedMeshRenderer::DrawNodeWithPreviousPositions(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t channels, int32_t subMesh)
{
    return DrawSkinnedNode(queue, nodeIndex, channels, subMesh, true);
}

void SkinnedMeshRenderer::StorePreviousMatrix()
{
    Renderer::StorePreviousMatrix();
    // The buffer just drawn becomes last frame's positions, and the older one is free to be
    // overwritten. Starting from A and null, the swap leaves null and A; the missing current
    // buffer makes AddAsRenderNode skin again.
    if (m_SkinnedMotionVectors)
        std::swap(m_SkinnedBuffer, m_PreviousSkinnedBuffer);
}

// Life cycle

void SkinnedMeshRenderer::AwakeFromLoad(int32_t mode)
{
    Renderer::AwakeFromLoad(mode);
    UpdateCachedMesh();
    if (SkinnedMeshRendererManager* manager = GetSkinnedMeshRendererManager())
        manager->RefreshRenderer(*this);
    // Old positions may belong to a different mesh or vertex count after loading, so motion starts
    // afresh. The wait comes first because a skinning job may still use the buffer.
    if (m_PreviousSkinnedBuffer != nullptr && IsGfxDevice())
    {
        WaitForSkinningJob(*this);
        GetGfxDevice().DeleteBuffer(m_PreviousSkinnedBuffer);
    }
    m_PreviousSkinnedBuffer = nullptr;
}

void SkinnedMeshRenderer::Reset()
{
    MarkDirtyInManager(*this);
    Renderer::Reset();
    // 0 is the automatic choice that GetBonesPerVertex resolves.
    m_Quality = 0;
    m_UpdateWhenOffscreen = false;
    m_SkinnedMotionVectors = true;
    m_AABB = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
}

void SkinnedMeshRenderer::Deactivate(int32_t mode)
{
    Renderer::Deactivate(mode);
    UnbindFromAnimator();
}

void SkinnedMeshRenderer::BecameVisible()
{
    Renderer::BecameVisible();
    // The buffer may date from before the renderer was hidden, so AddAsRenderNode has to skin even
    // though one exists.
    m_SkinOnRender = true;
    if (m_UpdateWhenOffscreen || m_RootBone.GetInstanceID() != 0)
        NotifyRendererUpdateManager();
    if (SkinnedMeshRendererManager* manager = GetSkinnedMeshRendererManager())
        manager->SetVisible(*this, true);
}

void SkinnedMeshRenderer::BecameInvisible()
{
    Renderer::BecameInvisible();
    if (SkinnedMeshRendererManager* manager = GetSkinnedMeshRendererManager())
        manager->SetVisible(*this, false);
}

void SkinnedMeshRenderer::OnEnterRendererScene()
{
    // Entering and leaving the scene pair up: the manager holds the renderer between these two
    // calls.
    Renderer::OnEnterRendererScene();
    if (SkinnedMeshRendererManager* manager = GetSkinnedMeshRendererManager())
        manager->AddRenderer(*this);
}

void SkinnedMeshRenderer::OnLeaveRendererScene()
{
    Renderer::OnLeaveRendererScene();
    if (SkinnedMeshRendererManager* manager = GetSkinnedMeshRendererManager())
        manager->RemoveRenderer(*this);
}

void SkinnedMeshRenderer::ReleaseDeviceBuffers()
{
    // Without a device nothing can be deleted, and the pointers are left as they are.
    if (!IsGfxDevice())
        return;
    // No job may still be writing into a buffer that is about to be deleted.
    WaitForSkinningJob(*this);
    GfxDevice& device = GetGfxDevice();
    if (m_GPUPoseBuffer != nullptr)
        device.DeleteGPUSkinPoseBuffer(m_GPUPoseBuffer);
    // Pointers to the members, so the loop can also clear them; a second call then finds nothing
    // to delete.
    for (GfxBuffer** buffer : { &m_ComputePoseBuffer, &m_SkinnedBuffer, &m_PreviousSkinnedBuffer })
    {
        if (*buffer == nullptr)
            continue;
        // Read before the deletion, after which the description is gone. An id of 0 means that
        // none was assigned.
        const uint32_t id = (*buffer)->desc.bufferID;
        device.DeleteBuffer(*buffer);
        if (id != 0)
            device.FreeComputeBufferID(id);
        *buffer = nullptr;
    }
    m_GPUPoseBuffer = nullptr;
}

void SkinnedMeshRenderer::CleanupBeforeDestroy()
{
    // Outside ties are cut while the object is still whole: mesh list, animator events, then
    // device buffers, all before the base class cleans up.
    m_MeshLink.Clear();
    UnbindFromAnimator();
    ReleaseDeviceBuffers();
    Renderer::CleanupBeforeDestroy();
    // Leaving the scene gave the slot back; a renderer that never entered it has none.
    if (SkinnedMeshRendererManager* manager = GetSkinnedMeshRendererManager())
        manager->RemoveRenderer(*this);
}

// Serialization and class set-up

template<class TransferFunction>
void SkinnedMeshRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    // A remap pass is interested only in object references, so the plain values are skipped.
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
    {
        transfer.Transfer(m_Mesh, "m_Mesh");
        transfer.Transfer(m_Bones, "m_Bones");
        transfer.Transfer(m_RootBone, "m_RootBone");
        return;
    }
    // The order of the fields and the Align calls defines the stored layout; moving one would
    // misread existing binary data.
    transfer.Transfer(m_Quality, "m_Quality", 0x800000);
    transfer.Transfer(m_UpdateWhenOffscreen, "m_UpdateWhenOffscreen");
    transfer.Transfer(m_SkinnedMotionVectors, "m_SkinnedMotionVectors");
    transfer.Align();
    transfer.Transfer(m_Mesh, "m_Mesh");
    transfer.Transfer(m_Bones, "m_Bones", 1);
    transfer.Align();
    transfer.Transfer(m_BlendShapeWeights, "m_BlendShapeWeights");
    transfer.Align();
    transfer.Transfer(m_RootBone, "m_RootBone");
    transfer.Transfer(m_AABB, "m_AABB");
    transfer.Transfer(m_DirtyAABB, "m_DirtyAABB", 1);
    transfer.Align();
}

IMPLEMENT_OBJECT_SERIALIZE(SkinnedMeshRenderer)

void SkinnedMeshRenderer::InitializeClass()
{
    // Created first, so that a message arriving through the callbacks below finds a manager.
    CreateSkinnedMeshRendererManager();
    MessageHandler& handler = GetMessageHandler();
    handler.RegisterMessageCallback(&s_TypeRecord, kDidModifyMesh,
        [](void* receiver, int32_t, MessageData&) { MarkDirtyInManager(*static_cast<SkinnedMeshRenderer*>(receiver)); }, nullptr);
    handler.RegisterMessageCallback(&s_TypeRecord, kDidModifyMeshDelete,
        [](void* receiver, int32_t, MessageData&) {
            // Only the cached pointer is cleared, which makes the counts and checks above behave
            // as if there were no mesh; m_Mesh keeps its reference.
            SkinnedMeshRenderer& renderer = *static_cast<SkinnedMeshRenderer*>(receiver);
            MarkDirtyInManager(renderer);
            // The user list belongs to the mesh being deleted.
            renderer.m_CachedMesh = nullptr;
        },
        nullptr);
    // Data stored under the first name is read into the field with the second.
    RegisterRenamedField("SkinnedMeshRenderer", "m_LodMesh", "m_Mesh");
    RegisterRenamedField("SkinnedMeshRenderer", "m_Animation", "m_DisableAnimationWhenOffscreen");
    RegisterBlendshapePropertyBinding();
    GetPlayerLoopStepTable().nativeSteps[kPlayerLoopStepUpdateAllSkinnedMeshes] = UpdateAllSkinnedMeshes;
}

void SkinnedMeshRenderer::CleanupClass()
{
    PlayerLoopNativeFunction& step = GetPlayerLoopStepTable().nativeSteps[kPlayerLoopStepUpdateAllSkinnedMeshes];
    // Cleared only if it is still this function, so a step installed by someone else survives.
    if (step == UpdateAllSkinnedMeshes)
        step = nullptr;
    UnregisterBlendshapePropertyBinding();
    // Destroyed last, after the loop step that would update its renderers has been removed.
    DestroySkinnedMeshRendererManager();
}

// Hands over the set-up and clean-up functions as callbacks; neither is called directly here.
void RegisterSkinnedMeshRendererType()
{
    ClassCallbacks callbacks;
    callbacks.initialize = SkinnedMeshRenderer::InitializeClass;
    callbacks.cleanup = SkinnedMeshRenderer::CleanupClass;
    RegisterObjectClass<SkinnedMeshRenderer>({ "SkinnedMeshRenderer", "", "Core", 137, kConcreteClass }, callbacks);
}
