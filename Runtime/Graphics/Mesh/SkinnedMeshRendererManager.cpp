/*
 * Gives skinned renderers a slot and, where it can, a record that flattens their bones into index
 * arrays, so jobs can compute matrices and bounds without walking Transform objects. A slot starts
 * invalid; the main thread builds its record at the start of a transform update, and hierarchy
 * events or changed settings drop it again. Transform jobs then update renderers with a valid
 * record and put the others on a deferred list. The finish step handles that list on the main
 * thread, followed by pending renderers the jobs did not reach. Bit sets indexed by slot hold the
 * state these steps share.
 */
#include "Runtime/Graphics/Mesh/SkinnedMeshRendererManager.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/OpenHashMap.h"
#include "Runtime/Camera/Culling/CullingGeometry.h"
#include "Runtime/Camera/Culling/RendererScene.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshSkinningData.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshSkinning.h"
#include "Runtime/Graphics/Mesh/SkinningScratch.h"
#include "Runtime/Graphics/Mesh/Vertices/MeshVertexFormat.h"
#include "Runtime/Graphics/RendererUpdateManager.h"
#include "Runtime/Jobs/JobBatch.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Jobs/WorkRanges.h"
#include "Runtime/Math/Matrix3x3f.h"
#include "Runtime/Math/PseudoInverse.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformJobUtilities.h"

namespace
{
// The static callbacks receive no manager argument and reach it through this pointer, so it must
// stay set for as long as they are registered.
SkinnedMeshRendererManager* s_SkinnedManager = nullptr;

// A renderer's own transform only matters by its place in a hierarchy, so a move is enough. A
// record root also reports child, parent and destroy events, because those can change the
// transforms that the record's node indices refer to.
const uint32_t kRendererSystemEvents = kHierarchyMoved;
const uint32_t kRootSystemEvents = kHierarchyMoved | kHierarchyChildrenChanged | kHierarchyParentChanged | kHierarchyDestroyed;
const float kBoxInfinity = std::numeric_limits<float>::infinity();

// The renderer type's transform-job data: one tracking array per transform job (a touched word,
// then one bit per slot), the renderers left to the main thread and whether slots are tracked.
struct SkinnedTransformJobData : RendererJobData
{
    // Separate arrays let the jobs mark slots without atomics; FinishTransformUpdate combines them
    // once the jobs are done.
    uint32_t* tracking[16] = {};
    SkinnedMeshRenderer** deferred = nullptr;
    // Several jobs append at once, so each takes its index with fetch_add. The count can run past
    // capacity, which is why the reader clamps it.
    std::atomic<int32_t> deferredCount { 0 };
    int32_t capacity = 0;
    // The slot count when the update began. The tracking arrays are sized by it, so a slot index
    // must be tested against it before its bit is read or written.
    int32_t slotCapacity = 0;
    uint8_t trackSlots = 0;
};

// One range job of UpdateDirtyRenderers: renderers of hierarchies no other range touches.
struct SkinnedRangeJobData
{
    SkinnedMeshRendererManager* manager;
    AABB* sceneBounds;
    int32_t frame;
    // Points into an array owned by UpdateDirtyRenderers, which waits for the range jobs before it
    // returns.
    SkinnedMeshRenderer** renderers;
    int32_t count;
};

// Goes from a hierarchy slot to its Transform, its game object and then the component; a gap at
// any of these steps gives null, and callers skip the entry.
SkinnedMeshRenderer* SkinnedRendererOf(const TransformAccess& access)
{
    Transform* transform = access.hierarchy->transforms[access.index];
    GameObject* gameObject = transform != nullptr ? transform->GetGameObjectPtr() : nullptr;
    return gameObject != nullptr ? static_cast<SkinnedMeshRenderer*>(gameObject->QueryComponentByType(&SkinnedMeshRenderer::s_TypeRecord)) : nullptr;
}

Transform* OwnTransform(const SkinnedMeshRenderer& renderer)
{
    GameObject* gameObject = renderer.GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->QueryTransform() : nullptr;
}

bool HasBoneIndices(const Mesh* mesh)
{
    return mesh != nullptr && mesh->GetVertexData().channels.channels[kVertexChannelBlendIndices].IsValid();
}

// Climbs the parent links from slot until it meets ancestor or runs past the topmost transform,
// whose parent is -1. A slot counts as its own ancestor.
bool IsAncestorOrSelf(const TransformHierarchy& hierarchy, int32_t ancestor, int32_t slot)
{
    for (int32_t s = slot; s != -1; s = hierarchy.parentIndices[s])
    {
        if (s == ancestor)
            return true;
    }
    return false;
}

// The one block of a record: header, arrays, then the animator job when asked for.
SkinnedHierarchyRecord* AllocateRecord(uint32_t nodeCount, uint32_t boneCount, uint32_t boxCapacity, bool withJob)
{
    // Rounds up to a multiple of 16, so 20 becomes 32 and 32 stays 32. The parts that follow in
    // the block therefore keep the 16-byte alignment it starts with.
    auto align16 = [](size_t size) { return (size + 15) & ~size_t(15); };
    const size_t header = align16(sizeof(SkinnedHierarchyRecord));
    // Two ints per node (parent and transform), one per bone and one per box. With 4 nodes, 2
    // bones and 2 boxes that is 12 ints, or 48 bytes.
    const size_t ints = align16(sizeof(int32_t) * (2 * size_t(nodeCount) + boneCount + boxCapacity));
    const size_t boxes = align16(sizeof(AABB) * boxCapacity);
    const size_t job = withJob ? align16(sizeof(AnimatorSkinJobData)) : 0;
    uint8_t* block = static_cast<uint8_t*>(NewWithLabel(header + ints + boxes + job, kMemDefault, 16, __FILE__, __LINE__));
    // The record sits at the start of the block, so freeing the record pointer frees its arrays
    // and job too. The arrays are not filled here; the builders write the entries that the counts
    // cover.
    SkinnedHierarchyRecord* record = new (block) SkinnedHierarchyRecord();
    int32_t* cursor = reinterpret_cast<int32_t*>(block + header);
    record->nodeParent = cursor;
    record->nodeTransform = cursor + nodeCount;
    record->boneNode = cursor + 2 * nodeCount;
    record->boneBoxNode = cursor + 2 * nodeCount + boneCount;
    record->boneBoxes = reinterpret_cast<AABB*>(block + header + ints);
    if (withJob)
        record->animatorJob = new (block + header + ints + boxes) AnimatorSkinJobData();
    return record;
}

void FreeRecord(SkinnedHierarchyRecord* record)
{
    if (record != nullptr)
        DeleteWithLabel(record, kMemDefault);
}

// The header fields both builders fill, for the record root X.
void FillRecordHeader(SkinnedHierarchyRecord& record, SkinnedMeshRenderer& renderer, const TransformAccess& rendererAccess, const TransformAccess& rootBone,
    Transform* recordRoot)
{
    Mesh* mesh = renderer.GetCachedMesh();
    // A mesh without bone indices is drawn with the root bone's full matrix, scale included.
    // Bone-skinned meshes, and renderers with no mesh, get rotation and position only.
    record.rigidRenderMatrix = mesh == nullptr || HasBoneIndices(mesh);
    record.multiBone = renderer.GetBonesPerVertex(true) != 1;
    record.boundsFromBones = renderer.m_UpdateWhenOffscreen && record.rigidRenderMatrix;
    record.rendererAccess = rendererAccess;
    // Only the index is kept; UpdateTransformInfoFromRecord looks it up in the hierarchy of
    // rendererAccess.
    record.rootBoneIndex = rootBone.index;
    record.localBounds = renderer.m_AABB;
    GameObject* rootObject = recordRoot != nullptr ? recordRoot->GetGameObjectPtr() : nullptr;
    // The id, not a pointer, is stored because the root can be destroyed before the record is. An
    // id of 0 means no root, and SetRootInterest ignores it.
    record.rootID = rootObject != nullptr ? rootObject->GetInstanceID() : 0;
}

// False when the mesh's bone boxes cannot serve boneCount bones.
bool BoneBoxesFit(Mesh& mesh, int32_t boneCount)
{
    // The size test lets the builders index the boxes by bone number without further range checks.
    return mesh.VerifyBoneIndices(boneCount) && mesh.GetCachedBoneBounds().size() == static_cast<size_t>(boneCount);
}

// Turns minimum and maximum into centre and half size: 1 to 5 becomes centre 3, extent 2. There is
// no capacity check, so a builder may store at most one box per bone it reserved room for.
void StoreBoneBox(SkinnedHierarchyRecord& record, int32_t node, const MinMaxAABB& box)
{
    record.boneBoxNode[record.boneBoxCount] = node;
    record.boneBoxes[record.boneBoxCount] = AABB((box.m_Min + box.m_Max) * 0.5f, (box.m_Max - box.m_Min) * 0.5f);
    ++record.boneBoxCount;
}

Matrix4x4f ToMatrix(const TransformAffineColumns& columns)
{
    Matrix4x4f matrix;
    // The copy is only valid while both types are the same 16 floats in the same column order; the
    // assertion guards the size for ToColumns as well.
    static_assert(sizeof(matrix.m_Data) == sizeof(columns.column));
    std::memcpy(matrix.m_Data, columns.column, sizeof(matrix.m_Data));
    return matrix;
}

TransformAffineColumns ToColumns(const Matrix4x4f& matrix)
{
    TransformAffineColumns columns;
    std::memcpy(columns.column, matrix.m_Data, sizeof(matrix.m_Data));
    return columns;
}

// The inverse of the upper 3x3 of m, normalised first by the mean squared column length; the
// pseudo-inverse when the normalised matrix is (nearly) singular.
Float3x3 InverseUpper3x3(const Matrix4x4f& m)
{
    const float* d = m.m_Data;
    // For a uniform scale of 2 the squares sum to 12, the mean is 4 and s becomes 0.5, which
    // brings the columns back to unit length.
    const float mean = (d[0] * d[0] + d[1] * d[1] + d[2] * d[2] + d[4] * d[4] + d[5] * d[5] + d[6] * d[6] + d[8] * d[8] + d[9] * d[9] + d[10] * d[10]) / 3.0f;
    Float3x3 result { Float4{0, 0, 0, 0}, Float4{0, 0, 0, 0}, Float4{0, 0, 0, 0} };
    // A matrix scaled to almost nothing has no usable inverse. The zero result turns the local
    // bounds into a point at the origin instead of infinities.
    if (mean < 1e-30f)
        return result;
    const float s = 1.0f / std::sqrt(mean);
    const float a = d[0] * s, b = d[4] * s, c = d[8] * s;
    const float e = d[1] * s, f = d[5] * s, g = d[9] * s;
    const float h = d[2] * s, i = d[6] * s, j = d[10] * s;
    const float determinant = a * (f * j - g * i) - b * (e * j - g * h) + c * (e * i - f * h);
    // The fixed threshold works because the matrix was normalised. A uniform scale of 0.001 has a
    // determinant of 1e-9 but normalises to 1, so it still takes the exact branch; a matrix
    // flattened along one axis does not.
    if (std::fabs(determinant) <= 1e-6f)
    {
        const Float3x3 normalised { Float4{a, e, h, 0}, Float4{b, f, i, 0}, Float4{c, g, j, 0} };
        result = PseudoInverse3x3(normalised);
    }
    else
    {
        // The inverse is the matrix of cofactors, transposed and divided by the determinant,
        // written out one column at a time.
        const float r = 1.0f / determinant;
        result.c0 = Float4{(f * j - g * i) * r, (g * h - e * j) * r, (e * i - f * h) * r, 0};
        result.c1 = Float4{(c * i - b * j) * r, (a * j - c * h) * r, (b * h - a * i) * r, 0};
        result.c2 = Float4{(b * g - c * f) * r, (c * e - a * g) * r, (a * f - b * e) * r, 0};
    }
    // inverse(s M) = inverse(M) / s, so inverse(M) = s inverse(sM).
    result.c0 = result.c0 * s;
    result.c1 = result.c1 * s;
    result.c2 = result.c2 * s;
    return result;
}
}

// Bit sets

void SkinnedSlotBits::Set(int32_t slot, bool value)
{
    // Slot 37 is bit 5 of word 1: 37 >> 5 is 1 and 37 & 31 is 5.
    uint32_t& word = m_Words[slot >> 5];
    const uint32_t bit = 1u << (slot & 31);
    // Leaving when the bit already has the wanted value keeps m_Count exact when a slot is set or
    // cleared twice. Past this point the bit must change, so the xor is enough.
    if (((word & bit) != 0) == value)
        return;
    word ^= bit;
    m_Count += value ? 1 : -1;
}

void SkinnedSlotBits::Resize(int32_t slotCount)
{
    // Rounds up to whole words: 32 slots need one, 33 need two. Added words start at zero and
    // m_Count is left alone, which is right because the callers here only grow the set.
    m_Words.resize_initialized((slotCount + 31) / 32, 0u);
}

void SkinnedSlotBits::ClearAll()
{
    std::fill(m_Words.begin(), m_Words.end(), 0u);
    m_Count = 0;
}

// Manager

SkinnedMeshRendererManager::SkinnedMeshRendererManager()
{
    // -1 ends a chain, so the buckets start out empty.
    std::fill(std::begin(m_Buckets), std::end(m_Buckets), -1);
    if (gTransformHierarchyChangeDispatch != nullptr)
    {
        m_RendererSystem = TransformHierarchyChangeDispatch::RegisterSystem("SkinnedMeshRendererManager::kHierarchySystemInvalidationRenderer", kRendererSystemEvents,
            OnRendererHierarchyChanged);
        m_RootSystem = TransformHierarchyChangeDispatch::RegisterSystem("SkinnedMeshRendererManager::kHierarchySystemInvalidationRoot", kRootSystemEvents, OnRootHierarchyChanged);
    }
}

SkinnedMeshRendererManager::~SkinnedMeshRendererManager()
{
    if (gTransformHierarchyChangeDispatch != nullptr)
    {
        // The callbacks are removed before the records they would invalidate are freed.
        TransformHierarchyChangeDispatch::UnregisterSystem(m_RendererSystem);
        TransformHierarchyChangeDispatch::UnregisterSystem(m_RootSystem);
    }
    for (SkinnedHierarchyRecord* record : m_Records)
        FreeRecord(record);
    for (SkinnedMeshRenderer* renderer : m_Renderers)
    {
        // The renderers outlive the manager. With the slot back at -1, later calls on them do
        // nothing and another manager can add them again.
        if (renderer != nullptr)
            renderer->m_ManagerSlot = -1;
    }
}

int32_t SkinnedMeshRendererManager::AllocateSlot()
{
    // Freed slots are used again first, the latest one before the others. Otherwise the per-slot
    // arrays and bit sets grow together, since one index must be valid in them all.
    if (!m_FreeSlots.empty())
    {
        const int32_t slot = m_FreeSlots.back();
        m_FreeSlots.pop_back();
        return slot;
    }
    const int32_t slot = static_cast<int32_t>(m_Renderers.size());
    m_Renderers.push_back(nullptr);
    m_Records.push_back(nullptr);
    m_NextInBucket.push_back(-1);
    for (SkinnedSlotBits* bits : { &m_Invalid, &m_Visible, &m_Offscreen, &m_NeedsUpdate, &m_Pending })
        bits->Resize(slot + 1);
    return slot;
}

// Clears the slot's bits so that its next owner inherits no state. It only forgets the record
// pointer and does not unlink it from its bucket, so RemoveRecord must run first.
void SkinnedMeshRendererManager::FreeSlot(int32_t slot)
{
    for (SkinnedSlotBits* bits : { &m_Invalid, &m_Visible, &m_Offscreen, &m_NeedsUpdate, &m_Pending })
        bits->Set(slot, false);
    m_Renderers[slot] = nullptr;
    m_Records[slot] = nullptr;
    m_NextInBucket[slot] = -1;
    m_FreeSlots.push_back(slot);
}

void SkinnedMeshRendererManager::AddRenderer(SkinnedMeshRenderer& renderer)
{
    if (renderer.m_ManagerSlot >= 0)
        return;
    const int32_t slot = AllocateSlot();
    renderer.m_ManagerSlot = slot;
    m_Renderers[slot] = &renderer;
    // The new slot has no record yet. Until one is built, the renderer is updated on the main
    // thread.
    m_Invalid.Set(slot, true);
    m_Offscreen.Set(slot, renderer.m_UpdateWhenOffscreen);
    UpdateNeedsUpdate(renderer);
}

void SkinnedMeshRendererManager::RemoveRenderer(SkinnedMeshRenderer& renderer)
{
    const int32_t slot = renderer.m_ManagerSlot;
    if (slot < 0)
        return;
    // The record goes first, while m_Renderers[slot] and the bucket links still exist;
    // RemoveRecord needs them to withdraw the event interest and mend the chain.
    RemoveRecord(slot);
    FreeSlot(slot);
    renderer.m_ManagerSlot = -1;
}

void SkinnedMeshRendererManager::SetVisible(SkinnedMeshRenderer& renderer, bool visible)
{
    if (renderer.m_ManagerSlot < 0)
        return;
    m_Visible.Set(renderer.m_ManagerSlot, visible);
    UpdateNeedsUpdate(renderer);
}

void SkinnedMeshRendererManager::UpdateNeedsUpdate(SkinnedMeshRenderer& renderer)
{
    const int32_t slot = renderer.m_ManagerSlot;
    if (slot < 0)
        return;
    // A root bone can move without any change to the renderer's own transform, so a renderer with
    // one is updated every frame even when hidden. The test reads the link's id, so a link to an
    // object that is not loaded counts too.
    m_NeedsUpdate.Set(slot, renderer.m_RootBone.GetInstanceID() != 0 || m_Visible.Test(slot) || m_Offscreen.Test(slot));
}

void SkinnedMeshRendererManager::MarkDirty(SkinnedMeshRenderer& renderer)
{
    const int32_t slot = renderer.m_ManagerSlot;
    if (slot < 0)
        return;
    // Keeps the pairing that other methods rely on: an invalid slot has no record. The record is
    // built again at the next transform update that covers the renderer.
    m_Invalid.Set(slot, true);
    RemoveRecord(slot);
}

void SkinnedMeshRendererManager::RefreshRenderer(SkinnedMeshRenderer& renderer)
{
    if (renderer.m_ManagerSlot < 0)
        return;
    // The record has copied settings such as m_UpdateWhenOffscreen, so it must be dropped as well
    // as the bits refreshed.
    MarkDirty(renderer);
    m_Offscreen.Set(renderer.m_ManagerSlot, renderer.m_UpdateWhenOffscreen);
    UpdateNeedsUpdate(renderer);
}

void SkinnedMeshRendererManager::UpdateLocalAABB(SkinnedMeshRenderer& renderer, const AABB& bounds)
{
    const int32_t slot = renderer.m_ManagerSlot;
    // The bounds do not affect the nodes, so the record can be patched in place. An invalid slot
    // needs nothing, because its next record copies the renderer's own bounds.
    if (slot >= 0 && !m_Invalid.Test(slot) && m_Records[slot] != nullptr)
        m_Records[slot]->localBounds = bounds;
}

void SkinnedMeshRendererManager::CollectRenderersToSkin(dynamic_array<SkinnedMeshRenderer*>& out) const
{
    // An upper estimate: a renderer that is both visible and updated offscreen is counted twice
    // here but added once below.
    out.reserve(out.size() + m_Visible.Count() + m_Offscreen.Count());
    for (int32_t slot = 0; slot < GetSlotCount(); ++slot)
    {
        if (m_Renderers[slot] != nullptr && (m_Visible.Test(slot) || m_Offscreen.Test(slot)))
            out.push_back(m_Renderers[slot]);
    }
}

// Records

int32_t SkinnedMeshRendererManager::BucketOf(int32_t rootID)
{
    // Masking by kBucketCount - 1 reaches all buckets only when that count is a power of two.
    return static_cast<int32_t>(openhash::HashInteger(static_cast<uint32_t>(rootID)) & (kBucketCount - 1));
}

void SkinnedMeshRendererManager::SetRootInterest(int32_t rootID, TransformHierarchySystemHandle system, bool interested)
{
    // Looks the root up by id because it may be gone by now, in which case there is no interest
    // left to change.
    GameObject* root = rootID != 0 ? static_cast<GameObject*>(Object::IDToPointer(rootID)) : nullptr;
    Transform* transform = root != nullptr ? root->QueryTransform() : nullptr;
    if (transform == nullptr || system < 0 || !transform->HasHierarchy())
        return;
    const TransformAccess access = transform->GetTransformAccessNoSync();
    TransformHierarchyChangeDispatch::SetSystemInterested(*access.hierarchy, access.index, system, interested);
}

void SkinnedMeshRendererManager::InsertRecord(int32_t slot, SkinnedHierarchyRecord* record)
{
    // The transform jobs that read the slots are scheduled after the rebuild that stores it,
    // which publishes the record to them.
    m_Records[slot] = record;
    const int32_t bucket = BucketOf(record->rootID);
    // The search runs before this slot is linked, or it would find itself. Records with the same
    // root share one interest, switched on with the first and off again by RemoveRecord with the
    // last.
    bool rootKnown = false;
    for (int32_t other = m_Buckets[bucket]; other != -1 && !rootKnown; other = m_NextInBucket[other])
        rootKnown = m_Records[other] != nullptr && m_Records[other]->rootID == record->rootID;
    if (!rootKnown)
        SetRootInterest(record->rootID, m_RootSystem, true);
    if (m_RendererSystem >= 0)
        TransformHierarchyChangeDispatch::SetSystemInterested(*record->rendererAccess.hierarchy, record->rendererAccess.index, m_RendererSystem, true);
    // Linked at the head of the chain. The slot must not be in a chain already; the builders meet
    // this because they run only for invalid slots, whose record has been removed.
    m_NextInBucket[slot] = m_Buckets[bucket];
    m_Buckets[bucket] = slot;
}

bool SkinnedMeshRendererManager::UnlinkFromBucket(int32_t slot, int32_t rootID)
{
    // Following a pointer to the link treats the head and later entries alike. To take 3 out of 7,
    // 3, 9, link ends at the next field of 7, which then becomes 9.
    int32_t* link = &m_Buckets[BucketOf(rootID)];
    while (*link != -1 && *link != slot)
        link = &m_NextInBucket[*link];
    if (*link == slot)
        *link = m_NextInBucket[slot];
    m_NextInBucket[slot] = -1;
    // Tells the caller whether another record still needs events from this root.
    for (int32_t other = m_Buckets[BucketOf(rootID)]; other != -1; other = m_NextInBucket[other])
    {
        if (m_Records[other] != nullptr && m_Records[other]->rootID == rootID)
            return true;
    }
    return false;
}

void SkinnedMeshRendererManager::RemoveRecord(int32_t slot)
{
    SkinnedHierarchyRecord* record = m_Records[slot];
    if (record == nullptr)
        return;
    // Withdrawing the interest earlier would silence events for the other records under the same
    // root.
    if (!UnlinkFromBucket(slot, record->rootID))
        SetRootInterest(record->rootID, m_RootSystem, false);
    // The record's access may be stale after a hierarchy move; the transform knows its place.
    Transform* own = m_Renderers[slot] != nullptr ? OwnTransform(*m_Renderers[slot]) : nullptr;
    if (own != nullptr && own->HasHierarchy() && m_RendererSystem >= 0)
    {
        const TransformAccess access = own->GetTransformAccessNoSync();
        TransformHierarchyChangeDispatch::SetSystemInterested(*access.hierarchy, access.index, m_RendererSystem, false);
    }
    m_Records[slot] = nullptr;
    FreeRecord(record);
}

void SkinnedMeshRendererManager::InvalidateRoot(GameObject& root)
{
    const int32_t rootID = root.GetInstanceID();
    const int32_t bucket = BucketOf(rootID);
    for (int32_t slot = m_Buckets[bucket]; slot != -1;)
    {
        // Read before RemoveRecord, which resets this slot's link to -1 and would end the walk
        // early.
        const int32_t next = m_NextInBucket[slot];
        if (m_Records[slot] != nullptr && m_Records[slot]->rootID == rootID)
        {
            m_Invalid.Set(slot, true);
            RemoveRecord(slot);
        }
        slot = next;
    }
    // Covers a root that had no matching record, for which RemoveRecord never ran.
    SetRootInterest(rootID, m_RootSystem, false);
}

void SkinnedMeshRendererManager::RebuildInvalidRecords()
{
    if (m_Invalid.Count() == 0)
        return;
    for (int32_t slot = 0; slot < GetSlotCount(); ++slot)
    {
        // A slot whose record cannot be built stays invalid, so it is tried again on the next call
        // and falls to the main thread meanwhile.
        if (m_Invalid.Test(slot))
            RebuildRecord(slot);
    }
}

bool SkinnedMeshRendererManager::RebuildRecord(int32_t slot)
{
    SkinnedMeshRenderer* renderer = m_Renderers[slot];
    // The record copies m_AABB, so none is built while those bounds wait to be recomputed.
    if (renderer == nullptr || renderer->m_DirtyAABB)
        return false;
    // Explicit bones come first. A mesh without bind poses also goes this way and, with no bones
    // set, gets a record holding only node 0. What is left takes its bones from the animator.
    if (!renderer->m_Bones.empty() || renderer->GetBindposeCount() < 1)
        return BuildRecordFromBones(slot);
    return BuildRecordFromAnimator(slot);
}

bool SkinnedMeshRendererManager::BuildRecordFromBones(int32_t slot)
{
    SkinnedMeshRenderer& renderer = *m_Renderers[slot];
    Transform* own = OwnTransform(renderer);
    Transform* rootBone = renderer.GetRootBoneTransform();
    if (own == nullptr || rootBone == nullptr)
        return false;
    const TransformAccess rendererAccess = own->GetTransformAccess();
    const TransformAccess rootAccess = rootBone->GetTransformAccess();
    TransformHierarchy& hierarchy = *rendererAccess.hierarchy;
    // Nodes are plain indices into one hierarchy, so the root bone and the bones must share the
    // renderer's. The failure exits come before the record is allocated and leave the slot
    // invalid.
    if (rootAccess.hierarchy != &hierarchy)
        return false;

    const uint32_t boneCount = static_cast<uint32_t>(renderer.m_Bones.size());
    SkinningScratch<int32_t> boneSlots(boneCount + 1);
    // Starts at the root bone and climbs until it is above the bones too, ending at their lowest
    // common ancestor. Structural changes reported there drop the record.
    int32_t recordRoot = static_cast<int32_t>(rootAccess.index);
    for (uint32_t j = 0; j < boneCount; ++j)
    {
        Transform* bone = renderer.m_Bones[j];
        // A missing bone keeps -1 and is later mapped to node 0.
        boneSlots[j] = -1;
        if (bone == nullptr)
            continue;
        const TransformAccess access = bone->GetTransformAccess();
        if (access.hierarchy != &hierarchy)
            return false;
        boneSlots[j] = static_cast<int32_t>(access.index);
        // Ends at the latest at the topmost transform, an ancestor of everything in the hierarchy.
        // With root bone 5 and bone 7, both children of 2, recordRoot goes from 5 to 2.
        while (!IsAncestorOrSelf(hierarchy, recordRoot, boneSlots[j]))
            recordRoot = hierarchy.parentIndices[recordRoot];
    }

    // Each bone with its not yet visited ancestors, topmost first: every node's parent is an
    // earlier node or the space above the hierarchy (node 0).
    SkinningScratch<int32_t> nodeOfSlot(hierarchy.capacity);
    // No transform is ever numbered 0, because node 0 is the space above the hierarchy, so 0 can
    // mean not yet visited.
    std::fill(nodeOfSlot.data(), nodeOfSlot.data() + hierarchy.capacity, 0);
    dynamic_array<int32_t> nodeSlots(kMemTempAlloc);
    nodeSlots.push_back(0);
    SkinningScratch<int32_t> chain(hierarchy.capacity);
    for (uint32_t j = 0; j < boneCount; ++j)
    {
        int32_t length = 0;
        // The climb collects the bone first and stops at a transform an earlier bone has covered.
        // Take slots 0, 1 and 3 as a chain, with 4 also under 1, and bones 3 and 4: the first pass
        // makes nodes 1, 2 and 3 from slots 0, 1 and 3, and the second adds only slot 4 as node 4.
        for (int32_t s = boneSlots[j]; s != -1 && nodeOfSlot[s] == 0; s = hierarchy.parentIndices[s])
        {
            chain[length++] = s;
            nodeOfSlot[s] = -1;   // visited; numbered below
        }
        while (length > 0)
        {
            // Taking the chain from its end numbers parents before children, which
            // ComputeNodeMatrices needs.
            const int32_t s = chain[--length];
            nodeOfSlot[s] = static_cast<int32_t>(nodeSlots.size());
            nodeSlots.push_back(s);
        }
    }

    Mesh* mesh = renderer.GetCachedMesh();
    // Room for boxes is reserved only when the bounds follow the bones. A mesh without bone
    // indices keeps 0 and uses its stored local bounds.
    uint32_t boxCapacity = 0;
    if (renderer.m_UpdateWhenOffscreen)
    {
        if (mesh == nullptr)
            return false;
        if (HasBoneIndices(mesh))
        {
            if (!BoneBoxesFit(*mesh, static_cast<int32_t>(boneCount)))
                return false;
            boxCapacity = boneCount;
        }
    }

    const uint32_t nodeCount = static_cast<uint32_t>(nodeSlots.size());
    SkinnedHierarchyRecord* record = AllocateRecord(nodeCount, boneCount, boxCapacity, false);
    FillRecordHeader(*record, renderer, rendererAccess, rootAccess, hierarchy.transforms[recordRoot]);
    record->nodeCount = nodeCount;
    record->boneCount = boneCount;
    // Node 0 receives the caller's base matrix, so its transform entry is only a filler and the
    // loops start at 1.
    record->nodeParent[0] = record->nodeTransform[0] = 0;
    for (uint32_t k = 1; k < nodeCount; ++k)
    {
        const int32_t parent = hierarchy.parentIndices[nodeSlots[k]];
        record->nodeTransform[k] = nodeSlots[k];
        // A topmost transform hangs from node 0. Any other parent was numbered in the same chain
        // or an earlier one, so its node is known.
        record->nodeParent[k] = parent == -1 ? 0 : nodeOfSlot[parent];
    }
    for (uint32_t j = 0; j < boneCount; ++j)
    {
        // A missing bone gets the base matrix itself. With an identity base that gives identity,
        // as in the branch of CalculateBoneWorldMatrices that has no record.
        record->boneNode[j] = boneSlots[j] == -1 ? 0 : nodeOfSlot[boneSlots[j]];
        record->anyBone |= boneSlots[j] != -1 ? 1 : 0;
    }
    if (record->boundsFromBones && boxCapacity != 0)
    {
        const dynamic_array<MinMaxAABB>& boxes = mesh->GetCachedBoneBounds();
        for (uint32_t j = 0; j < boneCount; ++j)
        {
            // Empty boxes are left out, so boneBoxCount can be lower than the bone count. If it
            // ends at 0, the bounds come from the stored local box.
            if (!IsEmptyBoneBox(boxes[j]))
                StoreBoneBox(*record, record->boneNode[j], boxes[j]);
        }
    }
    InsertRecord(slot, record);
    // Cleared last, once the record is complete and linked; until then the slot still counts as
    // having none.
    m_Invalid.Set(slot, false);
    return true;
}

bool SkinnedMeshRendererManager::BuildRecordFromAnimator(int32_t slot)
{
    SkinnedMeshRenderer& renderer = *m_Renderers[slot];
    const int32_t bindPoses = renderer.GetBindposeCount();
    // Made without an output array, because ComputeNodeMatrices supplies one on its own copy of
    // the job for each evaluation. From here on, the early exits must destroy this job.
    AnimatorSkinJobData* job = CreateAnimatorSkinJob(renderer, nullptr, bindPoses, false, true, false);
    if (job == nullptr)
        return false;
    Transform* own = OwnTransform(renderer);
    Transform* rootBone = renderer.GetRootBoneTransform();
    Transform* animatorTransform = renderer.GetAnimator() != nullptr && renderer.GetAnimator()->GetGameObjectPtr() != nullptr
        ? renderer.GetAnimator()->GetGameObjectPtr()->QueryTransform()
        : nullptr;
    const TransformAccess rendererAccess = own != nullptr ? own->GetTransformAccess() : TransformAccess();
    if (own == nullptr || rootBone == nullptr || animatorTransform == nullptr || animatorTransform->GetTransformAccess().hierarchy != rendererAccess.hierarchy)
    {
        DestroyAnimatorSkinJob(job);
        return false;
    }
    Mesh* mesh = renderer.GetCachedMesh();
    uint32_t boxCapacity = 0;
    if (renderer.m_UpdateWhenOffscreen && (mesh == nullptr || HasBoneIndices(mesh)))
    {
        if (mesh == nullptr || !BoneBoxesFit(*mesh, bindPoses))
        {
            DestroyAnimatorSkinJob(job);
            return false;
        }
        boxCapacity = static_cast<uint32_t>(bindPoses);
    }
    // Holds no bone list: the job yields the matrices. Nodes exist only for bounds, one per bind
    // pose after node 0, so 20 bind poses with bounds from bones give 21 nodes and otherwise there
    // are none.
    SkinnedHierarchyRecord* record = AllocateRecord(boxCapacity != 0 ? boxCapacity + 1 : 0, 0, boxCapacity, true);
    // The animator's transform is the record root, so hierarchy changes reported there drop the
    // record.
    FillRecordHeader(*record, renderer, rendererAccess, rootBone->GetTransformAccess(), animatorTransform);
    record->animatorDriven = 1;
    record->nodeCount = record->boundsFromBones ? boxCapacity + 1 : 0;
    *record->animatorJob = *job;
    DestroyAnimatorSkinJob(job);
    if (record->boundsFromBones && boxCapacity != 0)
    {
        const dynamic_array<MinMaxAABB>& boxes = mesh->GetCachedBoneBounds();
        for (uint32_t i = 0; i < boxCapacity; ++i)
        {
            if (!IsEmptyBoneBox(boxes[i]))
                StoreBoneBox(*record, static_cast<int32_t>(i + 1), boxes[i]);
        }
    }
    InsertRecord(slot, record);
    m_Invalid.Set(slot, false);
    return true;
}

// Matrices

void SkinnedMeshRendererManager::ComputeNodeMatrices(const SkinnedHierarchyRecord& record, const Matrix4x4f& base, TransformAffineColumns* nodes)
{
    if (record.nodeCount == 0)
        return;
    // Seeding the base here carries it down the parent links into the nodes built from transforms,
    // without a further multiplication per bone.
    nodes[0] = ToColumns(base);
    if (record.animatorDriven)
    {
        if (record.animatorJob == nullptr || SkinPoseJobHook == nullptr || record.nodeCount < 2)
            return;
        SkinningScratch<Matrix4x4f> skeleton(record.nodeCount - 1);
        // Works on a copy so the shared record stays unchanged and each call can write to its own
        // output.
        AnimatorSkinJobData job = *record.animatorJob;
        job.output = skeleton.data();
        job.boneCount = static_cast<int32_t>(record.nodeCount - 1);
        job.release = 0;
        SkinPoseJobHook(&job);
        for (uint32_t k = 1; k < record.nodeCount; ++k)
            nodes[k] = ToColumns(skeleton[k - 1]);
        return;
    }
    const TransformHierarchy& hierarchy = *record.rendererAccess.hierarchy;
    // One pass is enough because a parent always has a lower node number than its child. A child
    // of node 2 multiplies node 2's finished matrix by its own local transform.
    for (uint32_t k = 1; k < record.nodeCount; ++k)
        nodes[k] = MultiplyColumns(nodes[record.nodeParent[k]], LevelColumns(hierarchy.localTransforms[record.nodeTransform[k]]));
}

bool SkinnedMeshRendererManager::CalculateBoneWorldMatrices(SkinnedMeshRenderer& renderer, Matrix4x4f* out, int32_t count)
{
    // There are three sources, tried in order: the animator, then a valid record, then the bone
    // transforms themselves. The result tells whether out holds a usable pose.
    if (renderer.HasAnimatorBones())
    {
        AnimatorSkinJobData* job = CreateAnimatorSkinJob(renderer, out, count, false, true, true);
        if (job == nullptr)
            return false;
        // Called directly, so the matrices are computed on this thread before the method returns.
        SkinPoseJobHook(job);
        return true;
    }
    const int32_t slot = renderer.m_ManagerSlot;
    const SkinnedHierarchyRecord* record = slot >= 0 && !m_Invalid.Test(slot) ? m_Records[slot] : nullptr;
    if (record == nullptr)
    {
        if (count < 1 || static_cast<size_t>(count) > renderer.m_Bones.size())
            return false;
        bool anyBone = false;
        for (int32_t j = 0; j < count; ++j)
        {
            Transform* bone = renderer.m_Bones[j];
            if (bone != nullptr)
                bone->WriteLocalToWorldMatrix(out[j]);
            else
                out[j] = Matrix4x4f::identity;
            anyBone |= bone != nullptr;
        }
        // With no bone present the result is false, even though out has been filled with
        // identities.
        return anyBone;
    }
    if (record->boneCount < static_cast<uint32_t>(count))
        return false;
    SkinningScratch<TransformAffineColumns> nodes(record->nodeCount);
    // An identity base leaves the nodes in world space.
    ComputeNodeMatrices(*record, Matrix4x4f::identity, nodes.data());
    for (int32_t j = 0; j < count; ++j)
        out[j] = ToMatrix(nodes[record->boneNode[j]]);
    return record->anyBone != 0;
}

bool SkinnedMeshRendererManager::CalculateSkinMatrices(SkinnedMeshRenderer& renderer, const Matrix4x4f& base, const Matrix4x4f* bindPoses, Matrix4x4f* out,
    int32_t count)
{
    const int32_t slot = renderer.m_ManagerSlot;
    const SkinnedHierarchyRecord* record = slot >= 0 && !m_Invalid.Test(slot) ? m_Records[slot] : nullptr;
    // Produces base * bone * bind pose for each bone. An animator-driven renderer with bind poses
    // skips this branch, because its record stores no bones, and goes through
    // CalculateBoneWorldMatrices below.
    if (record != nullptr && (!renderer.m_Bones.empty() || bindPoses == nullptr))
    {
        if (record->boneCount < static_cast<uint32_t>(count))
            return false;
        SkinningScratch<TransformAffineColumns> nodes(record->nodeCount);
        ComputeNodeMatrices(*record, base, nodes.data());
        for (int32_t j = 0; j < count; ++j)
        {
            const TransformAffineColumns& bone = nodes[record->boneNode[j]];
            // The bind pose stands on the right, so it is the first to act on a vertex: mesh space
            // to bone space, then the posed bone, then the base.
            out[j] = ToMatrix(bindPoses != nullptr ? MultiplyColumns(bone, ToColumns(bindPoses[j])) : bone);
        }
        return record->anyBone != 0;
    }
    if (count < 1 || !CalculateBoneWorldMatrices(renderer, out, count))
        return false;
    // The world matrices just written to out are the input here and are replaced in place.
    if (bindPoses != nullptr)
        MultiplyMatrixArraysWithBase(base, out, bindPoses, out, count);
    else
        for (int32_t j = 0; j < count; ++j)
            MultiplyMatrices4x4(base, out[j], &out[j]);
    return true;
}

// Transform updates

void SkinnedMeshRendererManager::UpdateTransformInfoFromRecord(SkinnedMeshRenderer& renderer, AABB* sceneBounds)
{
    // Needs a valid record, which callers check first. It writes only to this renderer and its own
    // scene entry, so jobs may run it for different renderers at the same time.
    const SkinnedHierarchyRecord& record = *m_Records[renderer.m_ManagerSlot];
    const TransformHierarchy& hierarchy = *record.rendererAccess.hierarchy;
    const uint32_t root = record.rootBoneIndex;
    const uint32_t scaleKind = TransformAccess::GetWorldScaleKind(TransformAccess { const_cast<TransformHierarchy*>(&hierarchy), root });
    Matrix4x4f full;
    ComputeWorldMatrix(hierarchy, root, full);
    Matrix4x4f rootToWorld = Matrix4x4f::identity;   // K: from the world matrix's space to the full one
    // A scaled root bone on a mesh without bone indices. The world matrix then already contains
    // the scale, so rootToWorld stays identity.
    if (scaleKind != 0 && !record.rigidRenderMatrix)
    {
        renderer.m_WorldMatrix = full;
        renderer.m_TransformType = scaleKind;
    }
    else
    {
        const Float4 position = ComputeWorldPosition(hierarchy, root);
        const Quaternionf rotation = NormalizeOrIdentity(ToQuaternion(ComputeWorldRotation(hierarchy, root)));
        renderer.m_WorldMatrix.SetRotationTranslation(Vector3f(position[0], position[1], position[2]), rotation);
        // The world matrix built here has no scale, so of the scale flags only the mirrored one is
        // kept.
        renderer.m_TransformType = scaleKind & kMirroredScale;
        if (scaleKind != 0)
        {
            Matrix4x4f inverse;
            inverse.SetInverseRotationTranslation(Vector3f(position[0], position[1], position[2]), rotation);
            // What remains of the full matrix once rotation and position are removed. For a root
            // at x = 5 with scale 2, the world matrix moves by 5 and rootToWorld scales by 2, so a
            // local extent of 1 becomes 2.
            MultiplyMatrices4x4(inverse, full, &rootToWorld);
        }
    }
    if (record.multiBone)
        renderer.m_TransformType |= 2;

    bool boundsDone = false;
    if (record.boundsFromBones && record.boneBoxCount != 0)
    {
        SkinningScratch<TransformAffineColumns> nodes(record.nodeCount);
        ComputeNodeMatrices(record, Matrix4x4f::identity, nodes.data());
        // The range starts inside out, so the first box replaces both ends.
        Float4 low { kBoxInfinity, kBoxInfinity, kBoxInfinity, 0 }, high { -kBoxInfinity, -kBoxInfinity, -kBoxInfinity, 0 };
        for (uint32_t b = 0; b < record.boneBoxCount; ++b)
        {
            // Centre by the matrix, extent by the absolute values of its 3x3 part.
            const TransformAffineColumns& m = nodes[record.boneBoxNode[b]];
            const AABB& box = record.boneBoxes[b];
            // With a scale of 2 and a shift of 3, a box at centre 1 with extent 1 gets centre 5
            // and extent 2, covering 3 to 7. Absolute values keep the extent positive under
            // rotation or mirroring, at the cost of a looser box.
            const Float4 center = m.column[0] * box.m_Center.x + m.column[1] * box.m_Center.y + m.column[2] * box.m_Center.z + m.column[3];
            const Float4 extent = AbsFloat4(m.column[0]) * box.m_Extent.x + AbsFloat4(m.column[1]) * box.m_Extent.y + AbsFloat4(m.column[2]) * box.m_Extent.z;
            low = MinFloat4(low, center - extent);
            high = MaxFloat4(high, center + extent);
        }
        const Float4 worldCenter = (low + high) * 0.5f, worldExtent = (high - low) * 0.5f;
        renderer.m_WorldAABB = AABB(Vector3f(worldCenter[0], worldCenter[1], worldCenter[2]), Vector3f(worldExtent[0], worldExtent[1], worldExtent[2]));
        // The world box in the root bone's full space.
        const Float3x3 inverse = InverseUpper3x3(full);
        // The translation is taken off first because the inverse covers only the 3x3 part. The
        // extent is a size, not a position, so it skips this step.
        const Vector3f d = renderer.m_WorldAABB.m_Center - Vector3f(full.m_Data[12], full.m_Data[13], full.m_Data[14]);
        const Vector3f e = renderer.m_WorldAABB.m_Extent;
        const Float4 center = inverse.c0 * d.x + inverse.c1 * d.y + inverse.c2 * d.z;
        const Float4 extent = AbsFloat4(inverse.c0) * e.x + AbsFloat4(inverse.c1) * e.y + AbsFloat4(inverse.c2) * e.z;
        renderer.m_LocalAABB = AABB(Vector3f(center[0], center[1], center[2]), Vector3f(extent[0], extent[1], extent[2]));
        boundsDone = true;
    }
    if (!boundsDone)
    {
        // Also when every bone box is empty: the stored local bounds keep the box finite.
        renderer.m_LocalAABB = TransformAABB(record.localBounds, rootToWorld);
        // Uses the full matrix directly, which equals the world matrix times rootToWorld.
        renderer.m_WorldAABB = TransformAABB(record.localBounds, full);
    }
    if (sceneBounds != nullptr)
        *sceneBounds = renderer.m_WorldAABB;
}

void SkinnedMeshRendererManager::StorePreviousFrame(SkinnedMeshRenderer& renderer, int32_t frame, const Matrix4x4f& oldWorld)
{
    // Runs at most once per frame for a renderer. A second call would replace the previous matrix
    // with one from the current frame and swap the buffers back.
    if (renderer.GetPreviousMatrixFrame() == frame)
        return;
    // -1 means nothing was stored before. Taking the current matrix then gives no motion from an
    // unset old position.
    renderer.m_PreviousWorldMatrix = renderer.GetPreviousMatrixFrame() == -1 ? renderer.m_WorldMatrix : oldWorld;
    if (renderer.m_SkinnedMotionVectors)
        std::swap(renderer.m_SkinnedBuffer, renderer.m_PreviousSkinnedBuffer);
    renderer.SetPreviousMatrixFrame(frame);
}

void SkinnedMeshRendererManager::UpdateInvalidRenderers(SkinnedMeshRenderer* const* renderers, int32_t count, AABB* sceneBounds, int32_t frame)
{
    for (int32_t i = 0; i < count; ++i)
    {
        SkinnedMeshRenderer& renderer = *renderers[i];
        // Copied before the update overwrites it; StorePreviousFrame needs the matrix from before.
        const Matrix4x4f old = renderer.m_WorldMatrix;
        renderer.UpdateTransformInfo();
        StorePreviousFrame(renderer, frame, old);
        if (sceneBounds != nullptr && renderer.IsInScene())
            sceneBounds[renderer.GetSceneHandle()] = renderer.m_WorldAABB;
    }
}

namespace
{
void UpdateRendererRangeJob(void* userData)
{
    const SkinnedRangeJobData& range = *static_cast<const SkinnedRangeJobData*>(userData);
    for (int32_t i = 0; i < range.count; ++i)
    {
        SkinnedMeshRenderer& renderer = *range.renderers[i];
        const Matrix4x4f old = renderer.m_WorldMatrix;
        // Scene bounds are indexed by scene handle, which only a renderer in a scene has; the
        // others pass null and update just themselves.
        AABB* entry = range.sceneBounds != nullptr && renderer.IsInScene() ? &range.sceneBounds[renderer.GetSceneHandle()] : nullptr;
        range.manager->UpdateTransformInfoFromRecord(renderer, entry);
        SkinnedMeshRendererManager::StorePreviousFrame(renderer, range.frame, old);
    }
}
}

void SkinnedMeshRendererManager::UpdateDirtyRenderers(const SkinnedSlotBits& slots, AABB* sceneBounds, int32_t frame)
{
    dynamic_array<SkinnedMeshRenderer*> mainThread(kMemTempAlloc);
    dynamic_array<SkinnedMeshRenderer*> jobRenderers(kMemTempAlloc);
    dynamic_array<TransformHierarchy*> hierarchies(kMemTempAlloc);
    const dynamic_array<uint32_t>& words = slots.Words();
    for (int32_t slot = 0; slot < GetSlotCount() && size_t(slot >> 5) < words.size(); ++slot)
    {
        if (!slots.Test(slot) || m_Renderers[slot] == nullptr)
            continue;
        // Without a valid record the transforms must be read through their objects, which is left
        // to the main thread.
        if (m_Invalid.Test(slot) || m_Records[slot] == nullptr)
            mainThread.push_back(m_Renderers[slot]);
        else
        {
            jobRenderers.push_back(m_Renderers[slot]);
            hierarchies.push_back(m_Records[slot]->rendererAccess.hierarchy);
        }
    }

    const int32_t jobCount = static_cast<int32_t>(jobRenderers.size());
    // These arrays live on the stack while the jobs point into rangeData, so the method must not
    // return before the fences are complete.
    WorkRange ranges[kMaxTransformJobs];
    SkinnedRangeJobData rangeData[kMaxTransformJobs];
    JobFence rangeFences[kMaxTransformJobs];
    int32_t rangeCount = 0;
    if (jobCount != 0)
    {
        dynamic_array<uint32_t> order(kMemTempAlloc);
        order.resize_uninitialized(jobCount);
        for (int32_t i = 0; i < jobCount; ++i)
            order[i] = static_cast<uint32_t>(i);
        // Brings renderers of one hierarchy next to each other, so that a range can hold whole
        // hierarchies. The order of the hierarchies among themselves does not matter.
        std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return hierarchies[a] < hierarchies[b]; });
        // Copies are needed because reordering in place would overwrite entries still to be read.
        const dynamic_array<SkinnedMeshRenderer*> unsortedRenderers(jobRenderers);
        const dynamic_array<TransformHierarchy*> unsortedHierarchies(hierarchies);
        for (int32_t i = 0; i < jobCount; ++i)
        {
            jobRenderers[i] = unsortedRenderers[order[i]];
            hierarchies[i] = unsortedHierarchies[order[i]];
        }

        rangeCount = SplitTransformRangesByHierarchy(hierarchies.data(), static_cast<uint32_t>(jobCount), kMaxTransformJobs, ranges);
        JobBatch batch(kJobScheduleDefault, JobBatch::kNeverPublish);
        dynamic_array<JobFence> hierarchyFences(kMemTempAlloc);
        hierarchyFences.resize_uninitialized(jobCount);
        for (int32_t r = 0; r < rangeCount; ++r)
        {
            const int32_t start = static_cast<int32_t>(ranges[r].startIndex), items = static_cast<int32_t>(ranges[r].itemCount);
            // A range waits for jobs still pending on its hierarchies. The buffer is used again
            // for the next range, so the fences are first combined into one dependency.
            const int32_t fenceCount = CollectHierarchyFences(hierarchies.data() + start, static_cast<uint32_t>(items), hierarchyFences.data());
            JobFence dependency;
            CombineJobFences(dependency, batch, hierarchyFences.data(), fenceCount);
            // The job keeps a pointer into jobRenderers, so that array must not grow or be
            // reordered from here on.
            rangeData[r] = SkinnedRangeJobData { this, sceneBounds, frame, jobRenderers.data() + start, items };
            batch.AddJobAfter(rangeFences[r], UpdateRendererRangeJob, &rangeData[r], dependency);
        }
        // Started before the main thread's own share, so the two run side by side.
        batch.Flush();
    }
    UpdateInvalidRenderers(mainThread.data(), static_cast<int32_t>(mainThread.size()), sceneBounds, frame);
    if (rangeCount != 0)
        CompleteJobFences(rangeFences, rangeCount);
}

// The renderer type's callbacks

void SkinnedMeshRendererManager::MarkPerFrameUpdates(RendererScene&, int32_t)
{
    SkinnedMeshRendererManager* manager = GetSkinnedMeshRendererManager();
    if (manager == nullptr || manager->m_NeedsUpdate.Count() == 0)
        return;
    for (int32_t slot = 0; slot < manager->GetSlotCount(); ++slot)
    {
        if (manager->m_NeedsUpdate.Test(slot))
            manager->m_Pending.Set(slot, true);
    }
}

RendererJobData* SkinnedMeshRendererManager::BeginTransformUpdate(RendererScene& scene, MemLabelId label)
{
    SkinnedMeshRendererManager* manager = GetSkinnedMeshRendererManager();
    if (manager == nullptr)
        return nullptr;
    // Must come before the jobs, which only read the records and cannot build them.
    manager->RebuildInvalidRecords();
    SkinnedTransformJobData* data = NewObjectWithLabel<SkinnedTransformJobData>(label);
    data->sceneBounds = scene.GetBounds();
    // Renderers without a valid record, and any the scene holds without a slot.
    data->capacity = manager->GetSlotCount() + 1;
    data->deferred = static_cast<SkinnedMeshRenderer**>(NewWithLabel(sizeof(SkinnedMeshRenderer*) * data->capacity, label, alignof(void*), __FILE__, __LINE__));
    data->slotCapacity = manager->GetSlotCount();
    // With nothing pending, no leftovers need to be found, so the tracking arrays are not
    // allocated.
    data->trackSlots = manager->m_Pending.Count() != 0 ? 1 : 0;
    if (data->trackSlots)
    {
        // One touched word, then the bits: 40 slots take 1 + 2 = 3 words.
        const size_t words = 1 + (size_t(data->slotCapacity) + 31) / 32;
        for (uint32_t*& tracking : data->tracking)
        {
            tracking = static_cast<uint32_t*>(NewWithLabel(words * sizeof(uint32_t), label, alignof(uint32_t), __FILE__, __LINE__));
            // Only the touched word is cleared here. A job clears the bits when it marks its first
            // slot, so unused arrays cost nothing more.
            tracking[0] = 0;
        }
    }
    return data;
}

RendererJobData* SkinnedMeshRendererManager::BeginSingleTransformUpdate(RendererScene& scene, Renderer& renderer, MemLabelId label)
{
    SkinnedMeshRendererManager* manager = GetSkinnedMeshRendererManager();
    if (manager == nullptr)
        return nullptr;
    SkinnedMeshRenderer& skinned = static_cast<SkinnedMeshRenderer&>(renderer);
    // Rebuilds just this renderer's record. Slot tracking stays off, so finishing a single update
    // leaves the pending renderers for the full one.
    if (skinned.m_ManagerSlot >= 0 && manager->m_Invalid.Test(skinned.m_ManagerSlot))
        manager->RebuildRecord(skinned.m_ManagerSlot);
    SkinnedTransformJobData* data = NewObjectWithLabel<SkinnedTransformJobData>(label);
    data->sceneBounds = renderer.IsInScene() ? scene.GetBounds() : nullptr;
    // Only one renderer is updated, so at most one can be deferred.
    data->capacity = 1;
    data->deferred = static_cast<SkinnedMeshRenderer**>(NewWithLabel(sizeof(SkinnedMeshRenderer*), label, alignof(void*), __FILE__, __LINE__));
    return data;
}

void SkinnedMeshRendererManager::UpdateTransformJob(RendererJobData* jobData, uint32_t jobIndex, const TransformAccess* transforms, const uint64_t*, uint32_t count)
{
    SkinnedTransformJobData& data = *static_cast<SkinnedTransformJobData*>(jobData);
    SkinnedMeshRendererManager& manager = *GetSkinnedMeshRendererManager();
    uint32_t* tracking = data.trackSlots && jobIndex < 16 ? data.tracking[jobIndex] : nullptr;
    for (uint32_t i = 0; i < count; ++i)
    {
        SkinnedMeshRenderer* renderer = SkinnedRendererOf(transforms[i]);
        if (renderer == nullptr)
            continue;
        const int32_t slot = renderer->m_ManagerSlot;
        if (slot < 0 || manager.m_Invalid.Test(slot) || manager.m_Records[slot] == nullptr)
        {
            // fetch_add gives each job its own index, so no two write the same entry.
            const int32_t index = data.deferredCount.fetch_add(1);
            if (index < data.capacity)
                data.deferred[index] = renderer;
        }
        else
        {
            // Must be read before the update replaces the matrix.
            const Matrix4x4f old = renderer->m_WorldMatrix;
            AABB* entry = data.sceneBounds != nullptr && renderer->IsInScene() ? &data.sceneBounds[renderer->GetSceneHandle()] : nullptr;
            manager.UpdateTransformInfoFromRecord(*renderer, entry);
            StorePreviousFrame(*renderer, data.frame, old);
        }
        // Deferred renderers are marked as well, because FinishTransformUpdate updates them from
        // the list and must not treat them as left over.
        if (tracking != nullptr && slot >= 0 && slot < data.slotCapacity)
        {
            if (tracking[0] == 0)
            {
                std::memset(tracking + 1, 0, ((size_t(data.slotCapacity) + 31) / 32) * sizeof(uint32_t));
                tracking[0] = 1;
            }
            tracking[1 + (slot >> 5)] |= 1u << (slot & 31);
        }
    }
}

void SkinnedMeshRendererManager::FinishTransformUpdate(RendererJobData* jobData, MemLabelId label)
{
    SkinnedTransformJobData* data = static_cast<SkinnedTransformJobData*>(jobData);
    SkinnedMeshRendererManager* manager = GetSkinnedMeshRendererManager();
    if (manager != nullptr)
    {
        // The counter may have passed capacity, but entries beyond it were never written.
        const int32_t deferred = std::min(data->deferredCount.load(), data->capacity);
        manager->UpdateInvalidRenderers(data->deferred, deferred, data->sceneBounds, data->frame);
        if (data->trackSlots)
        {
            SkinnedSlotBits remaining;
            remaining.Resize(manager->GetSlotCount());
            for (int32_t slot = 0; slot < manager->GetSlotCount(); ++slot)
            {
                bool touched = false;
                // A slot counts as touched when any job marked it. Slots added after the update
                // began lie beyond slotCapacity and count as untouched.
                for (uint32_t* tracking : data->tracking)
                    touched |= slot < data->slotCapacity && tracking[0] != 0 && ((tracking[1 + (slot >> 5)] >> (slot & 31)) & 1u) != 0;
                if (manager->m_Pending.Test(slot) && !touched)
                    remaining.Set(slot, true);
            }
            // Pending slots have by now been handled or copied to remaining, so the set can start
            // empty for the next frame.
            manager->m_Pending.ClearAll();
            manager->UpdateDirtyRenderers(remaining, data->sceneBounds, data->frame);
        }
    }
    // Reached even when the manager is gone, so the update data is still freed.
    for (uint32_t* tracking : data->tracking)
    {
        if (tracking != nullptr)
            DeleteWithLabel(tracking, label);
    }
    DeleteWithLabel(data->deferred, label);
    DeleteObjectWithLabel(data, label);
}

// Hierarchy events

void SkinnedMeshRendererManager::OnRendererHierarchyChanged(const TransformAccess* transforms, uint32_t count)
{
    SkinnedMeshRendererManager* manager = GetSkinnedMeshRendererManager();
    for (uint32_t i = 0; i < count && manager != nullptr; ++i)
    {
        if (SkinnedMeshRenderer* renderer = SkinnedRendererOf(transforms[i]))
            manager->MarkDirty(*renderer);
    }
}

void SkinnedMeshRendererManager::OnRootHierarchyChanged(const TransformAccess* transforms, uint32_t count)
{
    SkinnedMeshRendererManager* manager = GetSkinnedMeshRendererManager();
    for (uint32_t i = 0; i < count && manager != nullptr; ++i)
    {
        Transform* transform = transforms[i].hierarchy->transforms[transforms[i].index];
        GameObject* gameObject = transform != nullptr ? transform->GetGameObjectPtr() : nullptr;
        if (gameObject != nullptr)
            manager->InvalidateRoot(*gameObject);
        // Uses the event's own location, which still works when the object has no game object to
        // look up. InsertRecord turns the interest on again when a record for this root is built.
        TransformHierarchyChangeDispatch::SetSystemInterested(*transforms[i].hierarchy, transforms[i].index, manager->m_RootSystem, false);
    }
}

SkinnedMeshRendererManager* GetSkinnedMeshRendererManager()
{
    return s_SkinnedManager;
}

void CreateSkinnedMeshRendererManager()
{
    if (s_SkinnedManager != nullptr)
        return;
    // The manager is created before its callbacks are registered, so they find it from the first
    // call.
    s_SkinnedManager = NewObjectWithLabel<SkinnedMeshRendererManager>(kMemDefault);
    RendererUpdateManager& updates = GetRendererUpdateManager();
    updates.RegisterRendererType(kRendererSkinnedMesh, 0, SkinnedMeshRendererManager::UpdateTransformJob, SkinnedMeshRendererManager::BeginTransformUpdate,
        SkinnedMeshRendererManager::BeginSingleTransformUpdate, SkinnedMeshRendererManager::FinishTransformUpdate);
    updates.SetUpdateCallback(kRendererSkinnedMesh, SkinnedMeshRendererManager::MarkPerFrameUpdates);
}

void DestroySkinnedMeshRendererManager()
{
    if (s_SkinnedManager == nullptr)
        return;
    // Callbacks are unregistered before the manager is deleted, so no transform update can reach
    // freed memory.
    GetRendererUpdateManager().UnregisterRendererType(kRendererSkinnedMesh);
    DeleteObjectWithLabel(s_SkinnedManager, kMemDefault);
    s_SkinnedManager = nullptr;
}
