#pragma once

#include <cstdint>

#include "Runtime/Animation/Blobs/OffsetPtr.h"
#include "Runtime/Animation/Pose/Xform.h"

class RuntimeBaseAllocator;

// Skeletons and their poses are blobs made through the caller's allocator. Parents precede their
// children (node 0 is the root), so the whole-pose conversions are one forward pass. Indices,
// parent links and counts are trusted; a destination must be at least as large as its source.

struct SkeletonNode
{
    int32_t m_ParentId = -1;   // -1 for the root
    int32_t m_AxesId = -1;     // -1 for a node without muscle axes
};

struct SkeletonAxes
{
    Float4 m_PreQ = kIdentityQuaternion;
    Float4 m_PostQ = kIdentityQuaternion;
    Float4 m_Sgn = kUnitScale;
    Float4 m_Min = kUnitScale;     // with m_Max: the limit, x y z used
    Float4 m_Max = -kUnitScale;
    float m_Length = 1.0f;
    uint32_t m_Type = 3;
};
static_assert(sizeof(SkeletonAxes) == 96);

struct Skeleton
{
    uint32_t m_Count = 0;
    OffsetPtr<SkeletonNode> m_Node;
    OffsetPtr<uint32_t> m_ID;
    uint32_t m_AxesCount = 0;
    OffsetPtr<SkeletonAxes> m_AxesArray;
};
static_assert(sizeof(Skeleton) == 40);

// One xform per skeleton node, local (to the parent) or global (to the skeleton root).
struct SkeletonPose
{
    uint32_t m_Count = 0;
    OffsetPtr<xform> m_X;   // null when m_Count is 0
};

// An affine matrix: three rotation columns scaled by the matching scale component, then the
// translation column.
struct SkeletonMatrix
{
    Float4 m_Column[4];
};

struct SkeletonMatrixPose
{
    uint32_t m_Count = 0;
    OffsetPtr<SkeletonMatrix> m_X;
};

struct SkeletonMaskElement
{
    uint32_t m_PathHash;
    float m_Weight;
};

struct SkeletonMask
{
    uint32_t m_Count = 0;
    OffsetPtr<SkeletonMaskElement> m_Data;
};

Skeleton* CreateSkeleton(uint32_t nodeCount, uint32_t axesCount, RuntimeBaseAllocator& allocator);
void DestroySkeleton(Skeleton* skeleton, RuntimeBaseAllocator& allocator);
void SkeletonCopy(const Skeleton& source, Skeleton& destination);
int32_t SkeletonFindNode(const Skeleton& skeleton, uint32_t nodeId);
// For each node i of a: the index in b of the first node with a's id i, else -1.
void SkeletonBuildIndexArray(int32_t* indices, const Skeleton& a, const Skeleton& b);
// output[index[i]] = i for every node i of a with index[i] != -1; the other entries for b's nodes -1.
void SkeletonBuildReverseIndexArray(int32_t* output, const int32_t* index, const Skeleton& a, const Skeleton& b);

SkeletonPose* CreateSkeletonPose(const Skeleton& skeleton, RuntimeBaseAllocator& allocator);
void DestroySkeletonPose(SkeletonPose* pose, RuntimeBaseAllocator& allocator);
void SkeletonPoseCopy(const SkeletonPose& source, SkeletonPose& destination);
void SkeletonPoseCopyByIndex(const SkeletonPose& source, SkeletonPose& destination, uint32_t count, const int32_t* index);
void SkeletonPoseComputeGlobal(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global);
// The global transforms of node and its ancestors up to stopNode, whose parent's global transform
// is taken as valid.
void SkeletonPoseComputeGlobalChain(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global, int32_t node, int32_t stopNode);
// Local transforms from global ones, from node up its parent chain to stopNode.
void SkeletonPoseComputeLocalChain(const Skeleton& skeleton, const SkeletonPose& global, SkeletonPose& local, int32_t node, int32_t stopNode);
void SkeletonPoseComputeGlobalRotationChain(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global, int32_t node, int32_t stopNode);
void SkeletonPoseComputeLocalRotationChain(const Skeleton& skeleton, const SkeletonPose& global, SkeletonPose& local, int32_t node, int32_t stopNode);
// The node's global rotation, each ancestor's negative scale mirroring what lies below it; not
// renormalised.
Float4 SkeletonNodeGlobalRotation(const Skeleton& skeleton, const SkeletonPose& local, int32_t node);

SkeletonMatrixPose* CreateSkeletonMatrixPose(const Skeleton& skeleton, RuntimeBaseAllocator& allocator);
void DestroySkeletonMatrixPose(SkeletonMatrixPose* pose, RuntimeBaseAllocator& allocator);
void SkeletonPoseToMatrices(const SkeletonPose& pose, SkeletonMatrixPose& matrices);
void SkeletonMatrixPoseComputeGlobal(const Skeleton& skeleton, const SkeletonMatrixPose& local, SkeletonMatrixPose& global);

// Parents precede their children and every axes id names an axes entry (or is -1); the
// precondition of every operation above.
bool IsSkeletonValid(const Skeleton& skeleton);

// Stored forms, for the stream serializers: "Skeleton" (m_Node, m_ID, m_AxesArray), "SkeletonPose"
// (m_X) and "SkeletonMask" (m_Data); arrays are made in the serializer's blob allocator. Skeleton
// and SkeletonPose records made for a null offset pointer are empty and 8-aligned.
template<class TransferFunction>
void TransferSkeletonStream(TransferFunction& transfer, Skeleton& skeleton);
template<class TransferFunction>
void TransferSkeletonPoseStream(TransferFunction& transfer, SkeletonPose& pose);
template<class TransferFunction>
void TransferSkeletonMaskStream(TransferFunction& transfer, SkeletonMask& mask);
// An offset pointer field to a skeleton or a pose, in the stored form above.
template<class TransferFunction>
void TransferSkeletonField(TransferFunction& transfer, OffsetPtr<Skeleton>& skeleton, const char* name);
template<class TransferFunction>
void TransferSkeletonPoseField(TransferFunction& transfer, OffsetPtr<SkeletonPose>& pose, const char* name);

SkeletonMask* CreateSkeletonMask(uint32_t count, const SkeletonMaskElement* elements, RuntimeBaseAllocator& allocator);
void DestroySkeletonMask(SkeletonMask* mask, RuntimeBaseAllocator& allocator);
