/*
 * Creates, copies, checks and streams skeletons, their poses and masks, and converts poses between
 * local and global space. Nodes are stored with parents before children, which lets one forward
 * pass compute all globals and makes each walk towards the root end; IsSkeletonValid tests for
 * that order. Index arrays match nodes of two skeletons by id, with -1 for no match, and feed
 * SkeletonPoseCopyByIndex. The chain functions update only the path from a node up to a stop node.
 * Records and their arrays must go back to the allocator that created them.
 */
#include "Runtime/Animation/Pose/Skeleton.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>

#include "Runtime/Animation/Blobs/BlobStreamTransfer.h"
#include "Runtime/Transform/TransformHierarchy.h"

namespace
{
// Gives -1 for a root. Walks upwards rely on the parent being below the node, since the index then
// falls with each step; the asserts check this only in builds that keep them.
int32_t ParentOf(const Skeleton& skeleton, int32_t node)
{
    assert(node >= 0 && static_cast<uint32_t>(node) < skeleton.m_Count);
    const int32_t parent = skeleton.m_Node[node].m_ParentId;
    assert(parent < node);
    return parent;
}

// The last column is the translation, with w at 0 as in a direction, so this is not the usual 4x4
// identity.
const Float4 kIdentityColumns[4] = {
    {1.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 0.0f},
};
}

Skeleton* CreateSkeleton(uint32_t nodeCount, uint32_t axesCount, RuntimeBaseAllocator& allocator)
{
    Skeleton* skeleton = NewRuntimeRecord<Skeleton>(allocator, 8);
    if (skeleton == nullptr)
        return nullptr;
    skeleton->m_Count = nodeCount;
    // Nodes start as roots without axes and with id 0; the caller fills in the hierarchy and ids
    // afterwards.
    skeleton->m_Node.Set(NewRuntimeArray(allocator, nodeCount, 4, SkeletonNode { -1, -1 }));
    skeleton->m_ID.Set(NewRuntimeArray(allocator, nodeCount, 4, 0u));
    skeleton->m_AxesCount = axesCount;
    skeleton->m_AxesArray.Set(NewRuntimeArray(allocator, axesCount, 16, SkeletonAxes()));
    return skeleton;
}

void DestroySkeleton(Skeleton* skeleton, RuntimeBaseAllocator& allocator)
{
    if (skeleton == nullptr)
        return;
    // The arrays are released before the record, because the pointers to them are stored in it.
    if (!skeleton->m_Node.IsNull())
        allocator.Deallocate(skeleton->m_Node.Get());
    if (!skeleton->m_ID.IsNull())
        allocator.Deallocate(skeleton->m_ID.Get());
    if (!skeleton->m_AxesArray.IsNull())
        allocator.Deallocate(skeleton->m_AxesArray.Get());
    allocator.Deallocate(skeleton);
}

// Allocates nothing: the destination's arrays must already hold at least as many nodes, ids and
// axes as the source has, whatever its counts said before.
void SkeletonCopy(const Skeleton& source, Skeleton& destination)
{
    destination.m_Count = source.m_Count;
    for (uint32_t i = 0; i < source.m_Count; ++i)
    {
        destination.m_Node[i] = source.m_Node[i];
        destination.m_ID[i] = source.m_ID[i];
    }
    destination.m_AxesCount = source.m_AxesCount;
    for (uint32_t i = 0; i < source.m_AxesCount; ++i)
        destination.m_AxesArray[i] = source.m_AxesArray[i];
}

// A linear search that returns the first match, so with duplicate ids the later nodes are never
// found.
int32_t SkeletonFindNode(const Skeleton& skeleton, uint32_t nodeId)
{
    for (uint32_t i = 0; i < skeleton.m_Count; ++i)
    {
        if (skeleton.m_ID[i] == nodeId)
            return static_cast<int32_t>(i);
    }
    return -1;
}

// Writes a.m_Count entries, each the position in b of a's node. With ids {10, 20, 30} in a and
// {30, 10} in b the result is {1, -1, 0}. Each entry costs a search through b.
void SkeletonBuildIndexArray(int32_t* indices, const Skeleton& a, const Skeleton& b)
{
    for (uint32_t i = 0; i < a.m_Count; ++i)
        indices[i] = SkeletonFindNode(b, a.m_ID[i]);
}

void SkeletonBuildReverseIndexArray(int32_t* output, const int32_t* index, const Skeleton& a, const Skeleton& b)
{
    // Nodes of b that nothing maps to keep this -1. The index {1, -1, 0} becomes {2, 0}; if two
    // nodes of a map to the same node of b, the later one wins.
    std::fill(output, output + b.m_Count, -1);
    for (uint32_t i = 0; i < a.m_Count; ++i)
    {
        if (index[i] != -1)
            output[index[i]] = static_cast<int32_t>(i);
    }
}

SkeletonPose* CreateSkeletonPose(const Skeleton& skeleton, RuntimeBaseAllocator& allocator)
{
    SkeletonPose* pose = NewRuntimeRecord<SkeletonPose>(allocator, 8);
    if (pose == nullptr)
        return nullptr;
    pose->m_Count = skeleton.m_Count;
    pose->m_X.Set(NewRuntimeArray(allocator, skeleton.m_Count, 16, xform()));
    return pose;
}

void DestroySkeletonPose(SkeletonPose* pose, RuntimeBaseAllocator& allocator)
{
    DeleteRuntimeArrayRecord(pose, &SkeletonPose::m_X, allocator);
}

// Copies only as many nodes as both poses have; further nodes of the destination keep their
// values.
void SkeletonPoseCopy(const SkeletonPose& source, SkeletonPose& destination)
{
    const uint32_t count = std::min(source.m_Count, destination.m_Count);
    for (uint32_t i = 0; i < count; ++i)
        destination.m_X[i] = source.m_X[i];
}

// The index has the form made by SkeletonBuildIndexArray, from source node to destination node.
// Destination nodes that no entry names are left as they were, so they should hold sensible values
// beforehand.
void SkeletonPoseCopyByIndex(const SkeletonPose& source, SkeletonPose& destination, uint32_t count, const int32_t* index)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        if (index[i] != -1)
            destination.m_X[index[i]] = source.m_X[i];
    }
}

void SkeletonPoseComputeGlobal(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global)
{
    if (skeleton.m_Count == 0)
        return;
    // Node 0 is taken as the root without looking at its parent. The nodes after it need a parent
    // of 0 or more, because the loop uses that parent as an index.
    global.m_X[0] = local.m_X[0];
    for (uint32_t i = 1; i < skeleton.m_Count; ++i)
        global.m_X[i] = XformMul(global.m_X[ParentOf(skeleton, static_cast<int32_t>(i))], local.m_X[i]);
}

// Recurses up to stopNode or the root first and multiplies on the way back, so each parent is
// ready before its child. stopNode itself is recomputed, from a parent global that must already be
// current. In a chain 0-1-2-3 with node 3 and stop 2, nodes 2 and 3 are written and the global of
// 1 is only read.
void SkeletonPoseComputeGlobalChain(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global, int32_t node, int32_t stopNode)
{
    const int32_t parent = ParentOf(skeleton, node);
    if (parent == -1)
    {
        global.m_X[node] = local.m_X[node];
        return;
    }
    if (node != stopNode)
        SkeletonPoseComputeGlobalChain(skeleton, local, global, parent, stopNode);
    global.m_X[node] = XformMul(global.m_X[parent], local.m_X[node]);
}

// The counterpart of the global chain: each local is the inverse of the parent's global times the
// node's own. The globals of all nodes on the path, and of stopNode's parent, must be current. A
// stopNode that is not on the path lets the walk run to the root.
void SkeletonPoseComputeLocalChain(const Skeleton& skeleton, const SkeletonPose& global, SkeletonPose& local, int32_t node, int32_t stopNode)
{
    for (;;)
    {
        const int32_t parent = ParentOf(skeleton, node);
        if (parent == -1)
        {
            local.m_X[node] = global.m_X[node];
            return;
        }
        local.m_X[node] = XformInvMul(global.m_X[parent], global.m_X[node]);
        if (node == stopNode)
            return;
        node = parent;
    }
}

// Updates rotations alone and leaves translation and scale in the global pose stale. Scale is not
// read either, so a mirroring parent has no effect here, unlike in SkeletonNodeGlobalRotation.
void SkeletonPoseComputeGlobalRotationChain(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global, int32_t node, int32_t stopNode)
{
    const int32_t parent = ParentOf(skeleton, node);
    if (parent == -1)
    {
        global.m_X[node].q = local.m_X[node].q;
        return;
    }
    if (node != stopNode)
        SkeletonPoseComputeGlobalRotationChain(skeleton, local, global, parent, stopNode);
    // Normalized at each level so that rounding errors do not build up along a long chain.
    global.m_X[node].q = NormalizeFloat4(QuaternionMultiplyFloat4(global.m_X[parent].q, local.m_X[node].q));
}

void SkeletonPoseComputeLocalRotationChain(const Skeleton& skeleton, const SkeletonPose& global, SkeletonPose& local, int32_t node, int32_t stopNode)
{
    for (;;)
    {
        const int32_t parent = ParentOf(skeleton, node);
        if (parent == -1)
        {
            local.m_X[node].q = global.m_X[node].q;
            return;
        }
        // The conjugate stands in for the inverse, which holds only for unit quaternions, so the
        // global rotations must be normalized.
        local.m_X[node].q = NormalizeFloat4(QuaternionMultiplyFloat4(QuaternionConjugateFloat4(global.m_X[parent].q), global.m_X[node].q));
        if (node == stopNode)
            return;
        node = parent;
    }
}

// Works directly from local transforms, without a global pose, by applying each ancestor's
// rotation in turn from the node upwards. The node's own scale plays no part, and the result is
// not normalized.
Float4 SkeletonNodeGlobalRotation(const Skeleton& skeleton, const SkeletonPose& local, int32_t node)
{
    Float4 rotation = local.m_X[node].q;
    for (int32_t parent = ParentOf(skeleton, node); parent != -1; parent = ParentOf(skeleton, parent))
    {
        const Float4 scale = local.m_X[parent].s;
        const bool negativeX = scale[0] < 0.0f, negativeY = scale[1] < 0.0f, negativeZ = scale[2] < 0.0f;
        // Mirroring a rotation flips the quaternion component of an axis when the scale signs of
        // the other two axes differ. A scale of {-1, 1, 1} keeps x and flips y and z; with two or
        // three equal negative signs the pairs that match cancel out. This happens before the
        // parent's rotation, because the parent's scale acts on the child first.
        if (negativeY != negativeZ)
            rotation[0] = -rotation[0];
        if (negativeX != negativeZ)
            rotation[1] = -rotation[1];
        if (negativeX != negativeY)
            rotation[2] = -rotation[2];
        rotation = QuaternionMultiplyFloat4(local.m_X[parent].q, rotation);
    }
    return rotation;
}

SkeletonMatrixPose* CreateSkeletonMatrixPose(const Skeleton& skeleton, RuntimeBaseAllocator& allocator)
{
    SkeletonMatrixPose* pose = NewRuntimeRecord<SkeletonMatrixPose>(allocator, 8);
    if (pose == nullptr)
        return nullptr;
    pose->m_Count = skeleton.m_Count;
    SkeletonMatrix identity;
    std::copy(kIdentityColumns, kIdentityColumns + 4, identity.m_Column);
    pose->m_X.Set(NewRuntimeArray(allocator, skeleton.m_Count, 16, identity));
    return pose;
}

void DestroySkeletonMatrixPose(SkeletonMatrixPose* pose, RuntimeBaseAllocator& allocator)
{
    DeleteRuntimeArrayRecord(pose, &SkeletonMatrixPose::m_X, allocator);
}

// Rotation and scale end up in the first three columns and the translation in the fourth. Only
// nodes present in both poses are converted.
void SkeletonPoseToMatrices(const SkeletonPose& pose, SkeletonMatrixPose& matrices)
{
    const uint32_t count = std::min(pose.m_Count, matrices.m_Count);
    for (uint32_t i = 0; i < count; ++i)
    {
        const xform& x = pose.m_X[i];
        const TransformAffineColumns columns = LevelColumns(TransformTRS { x.t, x.q, x.s });
        SkeletonMatrix& matrix = matrices.m_X[i];
        std::copy(columns.column, columns.column + 3, matrix.m_Column);
        matrix.m_Column[3] = x.t;
    }
}

void SkeletonMatrixPoseComputeGlobal(const Skeleton& skeleton, const SkeletonMatrixPose& local, SkeletonMatrixPose& global)
{
    if (skeleton.m_Count == 0)
        return;
    global.m_X[0] = local.m_X[0];
    for (uint32_t i = 1; i < skeleton.m_Count; ++i)
    {
        const SkeletonMatrix& parent = global.m_X[ParentOf(skeleton, static_cast<int32_t>(i))];
        const SkeletonMatrix& child = local.m_X[i];
        SkeletonMatrix& result = global.m_X[i];
        for (int c = 0; c < 3; ++c)
        {
            // Copied before the result is written. As the parent has a lower index and is already
            // final, global may be the same object as local.
            const Float4 v = child.m_Column[c];
            result.m_Column[c] = parent.m_Column[0] * v[0] + parent.m_Column[1] * v[1] + parent.m_Column[2] * v[2];
        }
        const Float4 t = child.m_Column[3];
        // The parent's own translation enters only here. The three columns above are directions,
        // which a translation does not move.
        result.m_Column[3] = parent.m_Column[3] + parent.m_Column[0] * t[0] + parent.m_Column[1] * t[1] + parent.m_Column[2] * t[2];
    }
}

// The elements are copied, so the caller keeps its array. Without elements the mask still gets its
// count, with path hash 0 and weight 0 throughout.
SkeletonMask* CreateSkeletonMask(uint32_t count, const SkeletonMaskElement* elements, RuntimeBaseAllocator& allocator)
{
    SkeletonMask* mask = NewRuntimeRecord<SkeletonMask>(allocator, 8);
    if (mask == nullptr)
        return nullptr;
    mask->m_Count = count;
    SkeletonMaskElement* copy = NewRuntimeArray(allocator, count, 4, SkeletonMaskElement { 0, 0.0f });
    if (copy != nullptr && elements != nullptr)
        std::copy(elements, elements + count, copy);
    mask->m_Data.Set(copy);
    return mask;
}

void DestroySkeletonMask(SkeletonMask* mask, RuntimeBaseAllocator& allocator)
{
    DeleteRuntimeArrayRecord(mask, &SkeletonMask::m_Data, allocator);
}

// Checks what the pose functions take for granted: arrays exist where counts are not zero, parents
// precede children, and axes indices lie in range or are -1. Node 0 can therefore only be a root.
// Ids are not compared, so duplicates pass.
bool IsSkeletonValid(const Skeleton& skeleton)
{
    if (skeleton.m_Count != 0 && (skeleton.m_Node.IsNull() || skeleton.m_ID.IsNull()))
        return false;
    if (skeleton.m_AxesCount != 0 && skeleton.m_AxesArray.IsNull())
        return false;
    for (uint32_t i = 0; i < skeleton.m_Count; ++i)
    {
        const SkeletonNode& node = skeleton.m_Node[i];
        if (node.m_ParentId < -1 || node.m_ParentId >= static_cast<int32_t>(i))
            return false;
        if (node.m_AxesId < -1 || (node.m_AxesId >= 0 && static_cast<uint32_t>(node.m_AxesId) >= skeleton.m_AxesCount))
            return false;
    }
    return true;
}

namespace
{
template<class TransferFunction>
void TransferAxesStream(TransferFunction& transfer, SkeletonAxes& axes)
{
    // The order of these calls is the layout in the stream, so fields cannot be moved without
    // changing the format. Signs and limits store three lanes; the fourth is not streamed.
    TransferStreamRecord(transfer, "data", "Axes", &axes, 1, [&] {
        TransferFloat4(transfer, axes.m_PreQ, "m_PreQ");
        TransferFloat4(transfer, axes.m_PostQ, "m_PostQ");
        TransferFloat3(transfer, axes.m_Sgn, "m_Sgn");
        // The stream nests both limits in a record of their own, while SkeletonAxes holds them
        // directly; the address of m_Min stands for that record.
        TransferStreamRecord(transfer, "m_Limit", "Limit", &axes.m_Min, 1, [&] {
            TransferFloat3(transfer, axes.m_Min, "m_Min");
            TransferFloat3(transfer, axes.m_Max, "m_Max");
        });
        transfer.Transfer(axes.m_Length, "m_Length");
        transfer.Transfer(axes.m_Type, "m_Type");
    });
}

template<class TransferFunction>
void TransferNodeStream(TransferFunction& transfer, SkeletonNode& node)
{
    TransferStreamRecord(transfer, "data", "Node", &node, 1, [&] {
        transfer.Transfer(node.m_ParentId, "m_ParentId");
        transfer.Transfer(node.m_AxesId, "m_AxesId");
    });
}
}

template<class TransferFunction>
void TransferSkeletonStream(TransferFunction& transfer, Skeleton& skeleton)
{
    // Nodes and ids share one count; a stream that stores two different counts keeps the smaller.
    uint32_t nodeCount = skeleton.m_Count;
    // Each array transfer works on its own count, so reading the ids cannot overwrite the number
    // of nodes just read.
    uint32_t idCount = skeleton.m_Count;
    TransferStreamArray(transfer, nodeCount, skeleton.m_Node, "m_Node", 8, 4, [](SkeletonNode&) {}, [&](SkeletonNode& node) { TransferNodeStream(transfer, node); });
    TransferStoredArray<uint32_t>(transfer, idCount, skeleton.m_ID, "m_ID", 0, 0u);
    // 76 is the stored size of one record: two quaternions of 16 bytes, three vectors of 12, and 8
    // for length and type.
    TransferStreamArray(transfer, skeleton.m_AxesCount, skeleton.m_AxesArray, "m_AxesArray", 76, 16, [](SkeletonAxes&) {},
        [&](SkeletonAxes& axes) { TransferAxesStream(transfer, axes); });
    // Five nodes with four ids give a count of 4, so a loop over m_Count stays inside both arrays.
    // The other transfer kinds leave the count alone.
    if constexpr (TransferFunction::IsReading())
        skeleton.m_Count = std::min(nodeCount, idCount);
}

template<class TransferFunction>
void TransferSkeletonPoseStream(TransferFunction& transfer, SkeletonPose& pose)
{
    // The 40 bytes stored per transform are three floats of translation, four of rotation and
    // three of scale, fewer than its three float4 members take in memory.
    TransferStreamArray(transfer, pose.m_Count, pose.m_X, "m_X", 40, 16, [](xform&) {}, [&](xform& x) { TransferXform(transfer, x, "data"); });
}

template<class TransferFunction>
void TransferSkeletonMaskStream(TransferFunction& transfer, SkeletonMask& mask)
{
    TransferStreamArray(transfer, mask.m_Count, mask.m_Data, "m_Data", 8, 4, [](SkeletonMaskElement&) {}, [&](SkeletonMaskElement& element) {
        TransferStreamRecord(transfer, "data", "SkeletonMaskElement", &element, 1, [&] {
            transfer.Transfer(element.m_PathHash, "m_PathHash");
            transfer.Transfer(element.m_Weight, "m_Weight");
        });
    });
}

template<class TransferFunction>
void TransferSkeletonField(TransferFunction& transfer, OffsetPtr<Skeleton>& skeleton, const char* name)
{
    // Passes two callbacks: one makes an empty record, the other streams its contents, so the
    // arrays inside are handled by TransferSkeletonStream.
    TransferStreamOffsetPtr(transfer, skeleton, name, "Skeleton", 1, [](RuntimeBaseAllocator& allocator) { return NewRuntimeRecord<Skeleton>(allocator, 8); },
        [&](Skeleton& target) { TransferSkeletonStream(transfer, target); });
}

template<class TransferFunction>
void TransferSkeletonPoseField(TransferFunction& transfer, OffsetPtr<SkeletonPose>& pose, const char* name)
{
    TransferStreamOffsetPtr(transfer, pose, name, "SkeletonPose", 1, [](RuntimeBaseAllocator& allocator) { return NewRuntimeRecord<SkeletonPose>(allocator, 8); },
        [&](SkeletonPose& target) { TransferSkeletonPoseStream(transfer, target); });
}

// The templates are defined in this source file, so other translation units can link only against
// the versions listed here. A new transfer type needs its own line below, and a new streaming
// function its own entry in the macro.
#define INSTANTIATE_SKELETON_STREAM(TransferFunction) \
    template void TransferSkeletonStream(TransferFunction&, Skeleton&); \
    template void TransferSkeletonPoseStream(TransferFunction&, SkeletonPose&); \
    template void TransferSkeletonMaskStream(TransferFunction&, SkeletonMask&); \
    template void TransferSkeletonField(TransferFunction&, OffsetPtr<Skeleton>&, const char*); \
    template void TransferSkeletonPoseField(TransferFunction&, OffsetPtr<SkeletonPose>&, const char*);

INSTANTIATE_SKELETON_STREAM(BinaryStreamRead)
INSTANTIATE_SKELETON_STREAM(BinaryStreamWrite)
INSTANTIATE_SKELETON_STREAM(ConvertingBinaryRead)
INSTANTIATE_SKELETON_STREAM(TypeTreeBuild)
INSTANTIATE_SKELETON_STREAM(RemapPPtr)
