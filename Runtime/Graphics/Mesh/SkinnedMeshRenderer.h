#pragma once

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Jobs/JobFence.h"
#include "Runtime/Math/Geometry/AABB.h"
#include "Runtime/SerializedData/UserList.h"

class Animator;
class Mesh;
class RenderNodeQueue;
struct GfxBuffer;
struct GPUSkinPoseBuffer;
struct Matrix4x4f;

// Draws a mesh deformed every frame by bones and blend shapes. The bones are the transforms of
// m_Bones, one per bind pose, or, with m_Bones empty, the skeleton of the nearest animator at or
// above the renderer. The renderer is drawn in its root bone's space: skin matrices bring the
// vertices there and the world matrix is the root bone's rotation and position (its full matrix
// for a mesh that only has blend shapes). Main thread, except the node draw.
class SkinnedMeshRenderer : public Renderer
{
    DECLARE_OBJECT_CLASS(SkinnedMeshRenderer, Renderer)
public:
    explicit SkinnedMeshRenderer(MemLabelId label);
    ~SkinnedMeshRenderer() override;

    // Version 2, stored after the Renderer part.
    DECLARE_OBJECT_SERIALIZE()

    void CleanupBeforeDestroy() override;
    void AwakeFromLoad(int32_t mode) override;
    void Reset() override;
    void Deactivate(int32_t mode) override;
    void BecameVisible() override;
    void BecameInvisible() override;
    void OnEnterRendererScene() override;
    void OnLeaveRendererScene() override;
    // -1 without a mesh or when skinning cannot be prepared; the node draws the skinned buffer.
    int32_t AddAsRenderNode(RenderNodeQueue& queue, const RenderNodeContext& context) override;
    // With skinned motion vectors the skinned and previous skinned buffers swap too.
    void StorePreviousMatrix() override;

    // m_Mesh dereferenced (loading it when needed).
    Mesh* GetMesh() const;
    void SetMesh(Mesh* mesh);
    Mesh* GetCachedMesh() const { return m_CachedMesh; }
    // Caches GetMesh, moving the link into its user list, and unbinds from the animator.
    void UpdateCachedMesh();
    // m_RootBone when it is loaded (never loads), else the transform for rendering.
    Transform* GetRootBoneTransform() const;
    // Of the cached mesh; 0 without one.
    int32_t GetBindposeCount() const;
    // The bones each vertex uses: m_Quality, or with 0 the quality level's (followQuality) or
    // 4; never more than the mesh's blend-index dimension.
    int32_t GetBonesPerVertex(bool followQuality) const;
    // One past the last channel whose weight exceeds 0.0001; later weights are never applied.
    int32_t GetActiveBlendShapeCount() const;
    float GetBlendShapeWeight(uint32_t index) const;
    // Grows the weights to the mesh's channel count when needed; an index outside the mesh's
    // channels is refused with an error.
    void SetBlendShapeWeight(uint32_t index, float weight);
    void SetBones(const PPtr<Transform>* bones, uint32_t count);
    void SetRootBone(Transform* bone);
    void SetUpdateWhenOffscreen(bool value);

    // Finds the animator and the skeleton node of every bone name hash of the mesh. Stops early
    // (logging when the hashes do not match the bind poses); an animator stored without nodes
    // keeps the bones unavailable until the renderer is unbound.
    void BindToAnimator();
    void UnbindFromAnimator();
    Animator* GetAnimator() const { return m_Animator; }
    const dynamic_array<uint16_t>& GetSkeletonIndices() const { return m_SkeletonIndices; }
    uint16_t GetRootSkeletonIndex() const { return m_RootSkeletonIndex; }
    // Bound to an animator that supplies the bones.
    bool HasAnimatorBones() const;

    // A mesh with bind poses and bone indices and no active blend shape.
    bool CanSkinOnGPU() const;
    // Main-thread update of world matrix, transform type and bounds, for renderers without a
    // valid hierarchy record.
    void UpdateTransformInfo();
    // Bounds of the posed vertices in root-bone space; false when the bone matrices or the bone
    // boxes are not available.
    bool CalculateLocalAABBFromBones(MinMaxAABB& out);
    // The box of every non-empty bone box of the mesh moved by its bone's matrix.
    bool CalculateBoneBounds(const Matrix4x4f* bones, int32_t count, MinMaxAABB& out);

    // Node draw callbacks: the skinned buffer replaces stream 0; the second form adds the
    // previous skinned buffer as previous positions.
    static bool DrawNode(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t channels, int32_t subMesh);
    static bool DrawNodeWithPreviousPositions(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t channels, int32_t subMesh);

    static void InitializeClass();
    static void CleanupClass();

    int32_t m_Quality = 0;
    bool m_UpdateWhenOffscreen = false;
    bool m_SkinnedMotionVectors = true;
    PPtr<Mesh> m_Mesh;
    dynamic_array<PPtr<Transform> > m_Bones { kMemRenderer };   // empty: animator bones
    dynamic_array<float> m_BlendShapeWeights { kMemRenderer };
    PPtr<Transform> m_RootBone;
    AABB m_AABB = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));   // root-bone space
    bool m_DirtyAABB = true;                                     // m_AABB must be recomputed

    // Skinning state, kept by the skinning pass.
    JobFence m_SkinMatrixFence;             // the last animator skin-matrix job
    uint32_t m_PendingSkinningJob = 0;      // device geometry job writing the skinned buffer; 0 none
    GfxBuffer* m_SkinnedBuffer = nullptr;   // stream 0's stride and vertex count
    GfxBuffer* m_PreviousSkinnedBuffer = nullptr;
    uint32_t m_SkinnedChannels = 0;         // channels of the mesh data last prepared for CPU skinning
    bool m_SkinOnRender = false;            // skin before the next node use
    GPUSkinPoseBuffer* m_GPUPoseBuffer = nullptr;
    GfxBuffer* m_ComputePoseBuffer = nullptr;
    int32_t m_ManagerSlot = -1;             // -1: not in the manager

private:
    static void OnAnimatorEvent(void* userData, Object* object, int32_t kind);
    // Rigid (rotation and position) or full root-bone matrix, by the mesh's kind.
    bool IsBoneSkinned() const;
    void ReleaseDeviceBuffers();

    Mesh* m_CachedMesh = nullptr;
    UserListNode m_MeshLink { this };
    Animator* m_Animator = nullptr;
    dynamic_array<uint16_t> m_SkeletonIndices { kMemRenderer };
    uint16_t m_RootSkeletonIndex = 0;
};

// The "gpuSkinning" player setting and a device that can skin.
bool IsGPUSkinningEnabled();

void RegisterSkinnedMeshRendererType();
