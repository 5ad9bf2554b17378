#pragma once

#include <atomic>
#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Graphics/Mesh/AnimatorSkinJobData.h"
#include "Runtime/Math/Geometry/AABB.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Transform/TransformHierarchy.h"
#include "Runtime/Transform/TransformHierarchyChangeDispatch.h"

class GameObject;
class Renderer;
class RendererScene;
class SkinnedMeshRenderer;
struct RendererJobData;

// The flattened bones of one renderer: its root bone, bones and their ancestors as slots of the
// renderer's transform hierarchy, so bone matrices and bounds come from one forward pass over
// the hierarchy's local arrays. One allocation: this header, then the arrays it points to.
struct SkinnedHierarchyRecord
{
    uint8_t animatorDriven = 0;     // bones from the animator's skeleton, not m_Bones
    uint8_t rigidRenderMatrix = 0;  // drawn with rotation and position only (bone-skinned mesh)
    uint8_t multiBone = 0;          // more than one bone per vertex
    uint8_t anyBone = 0;            // some m_Bones entry resolved to a transform
    uint8_t boundsFromBones = 0;    // update-when-offscreen bounds from the bone boxes
    int32_t rootID = 0;             // instance id of the record root's game object; 0 none
    TransformAccess rendererAccess; // the renderer's own transform
    uint32_t rootBoneIndex = 0;     // slot of the root bone for rendering
    uint32_t nodeCount = 0;         // including node 0, the space above the hierarchy
    uint32_t boneCount = 0;
    uint32_t boneBoxCount = 0;
    int32_t* nodeParent = nullptr;      // nodeCount; always an earlier node, node 0's is 0
    int32_t* nodeTransform = nullptr;   // nodeCount; hierarchy slot, node 0's ignored
    int32_t* boneNode = nullptr;        // boneCount; 0 for a missing bone
    int32_t* boneBoxNode = nullptr;     // boneBoxCount
    AABB* boneBoxes = nullptr;          // boneBoxCount; bind-pose space
    AABB localBounds;                   // copy of the renderer's m_AABB
    AnimatorSkinJobData* animatorJob = nullptr;   // animator-driven records only
};

// Bits over the manager's slots with the number set; setting a set bit keeps the count.
class SkinnedSlotBits
{
public:
    bool Test(int32_t slot) const { return (m_Words[slot >> 5] >> (slot & 31)) & 1u; }
    void Set(int32_t slot, bool value);
    void Resize(int32_t slotCount);
    void ClearAll();
    int32_t Count() const { return m_Count; }
    const dynamic_array<uint32_t>& Words() const { return m_Words; }

private:
    dynamic_array<uint32_t> m_Words { kMemRenderer };
    int32_t m_Count = 0;
};

// The one manager of skinned mesh renderers in the renderer scene: a slot with state bits per
// renderer, a cached hierarchy record per slot, and the renderer type's transform update. A
// renderer without a valid record is updated on the main thread until its record can be built.
// Slots, records and bits change on the main thread only, never while transform jobs run.
class SkinnedMeshRendererManager
{
public:
    SkinnedMeshRendererManager();
    ~SkinnedMeshRendererManager();
    SkinnedMeshRendererManager(const SkinnedMeshRendererManager&) = delete;
    SkinnedMeshRendererManager& operator=(const SkinnedMeshRendererManager&) = delete;

    // Slots and state. A new slot is invalid (no record).
    void AddRenderer(SkinnedMeshRenderer& renderer);
    void RemoveRenderer(SkinnedMeshRenderer& renderer);
    void SetVisible(SkinnedMeshRenderer& renderer, bool visible);
    void UpdateNeedsUpdate(SkinnedMeshRenderer& renderer);
    // Drops the record; it is rebuilt at the next transform update.
    void MarkDirty(SkinnedMeshRenderer& renderer);
    // MarkDirty and the offscreen state again, after loading.
    void RefreshRenderer(SkinnedMeshRenderer& renderer);
    void UpdateLocalAABB(SkinnedMeshRenderer& renderer, const AABB& bounds);

    // Records.
    void RebuildInvalidRecords();
    // No record while the renderer's stored bounds are stale; false when the build failed.
    bool RebuildRecord(int32_t slot);
    // Drops every record whose root is the game object's.
    void InvalidateRoot(GameObject& root);

    // Bone matrices of the renderer's n bones: false when they cannot all be computed. The skin
    // form multiplies base x bone x bind pose (bind poses may be null).
    bool CalculateBoneWorldMatrices(SkinnedMeshRenderer& renderer, Matrix4x4f* out, int32_t count);
    bool CalculateSkinMatrices(SkinnedMeshRenderer& renderer, const Matrix4x4f& base, const Matrix4x4f* bindPoses, Matrix4x4f* out, int32_t count);
    // From the record: world matrix, transform type, bounds; the scene entry gets the world
    // bounds (may be null). Any thread owning the renderer's hierarchy.
    void UpdateTransformInfoFromRecord(SkinnedMeshRenderer& renderer, AABB* sceneBounds);
    // Previous world matrix (and skinned buffers) once per update frame.
    static void StorePreviousFrame(SkinnedMeshRenderer& renderer, int32_t frame, const Matrix4x4f& oldWorld);
    // Updates the slots of the set: valid ones in range jobs that never share a hierarchy,
    // invalid ones on the main thread meanwhile. Waits for the jobs.
    void UpdateDirtyRenderers(const SkinnedSlotBits& slots, AABB* sceneBounds, int32_t frame);

    // The renderers whose slot is visible or updated while offscreen, in slot order.
    void CollectRenderersToSkin(dynamic_array<SkinnedMeshRenderer*>& out) const;

    int32_t GetSlotCount() const { return static_cast<int32_t>(m_Renderers.size()); }
    const SkinnedHierarchyRecord* GetRecord(int32_t slot) const { return m_Records[slot]; }
    bool IsInvalid(int32_t slot) const { return m_Invalid.Test(slot); }
    const SkinnedSlotBits& GetPending() const { return m_Pending; }
    const SkinnedSlotBits& GetNeedsUpdate() const { return m_NeedsUpdate; }
    TransformHierarchySystemHandle GetRendererSystem() const { return m_RendererSystem; }
    TransformHierarchySystemHandle GetRootSystem() const { return m_RootSystem; }

    // The renderer type's callbacks of the renderer update manager.
    static void MarkPerFrameUpdates(RendererScene& scene, int32_t frame);
    static RendererJobData* BeginTransformUpdate(RendererScene& scene, MemLabelId label);
    static RendererJobData* BeginSingleTransformUpdate(RendererScene& scene, Renderer& renderer, MemLabelId label);
    static void UpdateTransformJob(RendererJobData* data, uint32_t jobIndex, const TransformAccess* transforms, const uint64_t* changeMasks, uint32_t count);
    static void FinishTransformUpdate(RendererJobData* data, MemLabelId label);

private:
    enum : int32_t { kBucketCount = 1024, kMaxTransformJobs = 16 };

    int32_t AllocateSlot();
    void FreeSlot(int32_t slot);
    bool BuildRecordFromBones(int32_t slot);
    bool BuildRecordFromAnimator(int32_t slot);
    void InsertRecord(int32_t slot, SkinnedHierarchyRecord* record);
    void RemoveRecord(int32_t slot);
    // Unlinks the slot from its root's chain; true when another record keeps that root.
    bool UnlinkFromBucket(int32_t slot, int32_t rootID);
    static int32_t BucketOf(int32_t rootID);
    static void SetRootInterest(int32_t rootID, TransformHierarchySystemHandle system, bool interested);
    // Node matrices of a record into nodes (nodeCount entries), node 0 = base: one forward pass,
    // each node its parent's matrix times its own local TRS.
    static void ComputeNodeMatrices(const SkinnedHierarchyRecord& record, const Matrix4x4f& base, TransformAffineColumns* nodes);
    void UpdateInvalidRenderers(SkinnedMeshRenderer* const* renderers, int32_t count, AABB* sceneBounds, int32_t frame);
    static void OnRendererHierarchyChanged(const TransformAccess* transforms, uint32_t count);
    static void OnRootHierarchyChanged(const TransformAccess* transforms, uint32_t count);

    dynamic_array<SkinnedMeshRenderer*> m_Renderers { kMemRenderer };
    dynamic_array<SkinnedHierarchyRecord*> m_Records { kMemRenderer };
    dynamic_array<int32_t> m_NextInBucket { kMemRenderer };
    dynamic_array<int32_t> m_FreeSlots { kMemRenderer };
    SkinnedSlotBits m_Invalid;
    SkinnedSlotBits m_Visible;
    SkinnedSlotBits m_Offscreen;
    SkinnedSlotBits m_NeedsUpdate;
    SkinnedSlotBits m_Pending;
    int32_t m_Buckets[kBucketCount];
    TransformHierarchySystemHandle m_RendererSystem = -1;
    TransformHierarchySystemHandle m_RootSystem = -1;
};

// Null before the skinned mesh renderer class is initialised and after its clean-up.
SkinnedMeshRendererManager* GetSkinnedMeshRendererManager();
void CreateSkinnedMeshRendererManager();
void DestroySkinnedMeshRendererManager();
