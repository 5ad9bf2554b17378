#pragma once

#include <cstdint>

#include "Runtime/Animation/Bindings/GenericBinding.h"
#include "Runtime/Animation/Pose/Xform.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Containers/DynamicArray.h"

class RuntimeBaseAllocator;
class Transform;
struct AvatarConstant;
struct ControllerBindingSet;
struct SkeletonPose;
struct SkeletonValueIndex;
struct TransformHierarchy;
struct ValueArray;
struct ValueArrayConstant;

// How an animator reaches the objects it animates: the transforms of its avatar's skeleton nodes,
// and the transforms and properties its controller's curves name. Built on the main thread when
// the animator binds, read by its write steps, freed when it unbinds. Every bound object carries a
// destroy listener that clears what points at it, so the writers skip destroyed objects.

// Path hash of a transform: the CRC-32 of its path below the animator root, names joined by "/";
// the root's hash is 0. The running state starts at kPathHashStart.
enum : uint32_t { kPathHashStart = 0xFFFFFFFFu };
// The state of a child of a transform whose state is parentState.
uint32_t ChildPathHashState(uint32_t parentState, const char* childName);

struct TransformPathEntry
{
    uint32_t pathHash;
    Transform* transform;
    int32_t nodeIndex;   // -1 for none
};

// Appends transform and, depth first in child order, its descendants. bySkeleton: node indices
// are the avatar skeleton's nodes of the path hashes; otherwise the positions in the avatar's
// skeleton name ids. -1 without an avatar or where nothing matches.
void CollectTransformPaths(Transform& transform, uint32_t state, dynamic_array<TransformPathEntry>& entries, const AvatarConstant* avatar, bool bySkeleton);

// An exposed transform of an optimised object: a transform directly under the root that follows
// a skeleton node.
struct ExposedTransform
{
    Transform* transform;        // null once destroyed
    int32_t nodeIndex;
    int32_t followedNodeIndex;
};

struct AnimatorSkeletonBinding
{
    int32_t nodeCount = 0;                   // the avatar skeleton's
    Transform** nodeTransforms = nullptr;    // per node; null where nothing is bound
    InstanceID rootInstanceID = 0;           // the root's game object (full form only)
    uint32_t exposedCount = 0;               // optimised form only
    ExposedTransform* exposed = nullptr;
    SkeletonPose* defaultPose = nullptr;     // the bound transforms' local pose at binding; null without nodes
};

// Full hierarchy: humanoids bind the human bones and the ancestors of the hips node; nothing is
// bound without a human description.
AnimatorSkeletonBinding* CreateSkeletonBinding(Transform& root, const AvatarConstant& avatar, RuntimeBaseAllocator& allocator);
// Optimised object: the transforms directly under the root whose path names a skeleton node.
AnimatorSkeletonBinding* CreateExposedTransformBinding(Transform& root, const AvatarConstant& avatar, RuntimeBaseAllocator& allocator);
// Null does nothing.
void DestroySkeletonBinding(AnimatorSkeletonBinding* binding, RuntimeBaseAllocator& allocator);

// The values of a bound set: a copy of the binding set's value layout with the kept entries,
// values for it, and per avatar skeleton node the value slots of its channels.
struct BoundValues
{
    ValueArrayConstant* layout = nullptr;
    ValueArray* values = nullptr;
    SkeletonValueIndex* nodeIndices = nullptr;   // one per avatar skeleton node; null without skeleton
    const ValueArrayConstant* source = nullptr;  // the binding set's layout the copy was made from
};

// A controller binding set bound to the objects under one animator. One block holds the header
// and every record. Transform records keep their channel (1 position, 2 rotation, 3 scale, 4
// Euler rotation) as the bound type and the transform as the target object; a record of bound
// type 0 is unbound or was cleared by a destroy.
struct BoundBindingSet
{
    uint32_t transformCount = 0;
    BoundValue* transforms = nullptr;
    uint32_t floatCount = 0;
    BoundValue* floats = nullptr;
    uint32_t intCount = 0;
    BoundValue* ints = nullptr;
    uint32_t pptrCount = 0;
    BoundValue* pptrs = nullptr;
    uint32_t exposedCount = 0;
    uint8_t* exposedScaleFlags = nullptr;        // per exposed transform (optimised form only)
    BoundValues bound;
    bool allBindingsKept = false;                // constant skipping dropped every constant binding
    int32_t rootPositionIndex = -1;              // value slots of the root transform's channels
    int32_t rootRotationIndex = -1;
    int32_t rootScaleIndex = -1;
};

// allowConstantSkip drops the trailing constant transform bindings whose value the scene already
// holds. Null without room.
BoundBindingSet* BindControllerBindingSet(const ControllerBindingSet& set, Transform& root, const AvatarConstant* avatar, bool allowConstantSkip,
    RuntimeBaseAllocator& allocator);
BoundBindingSet* BindControllerBindingSetOptimized(const ControllerBindingSet& set, Transform& root, const AvatarConstant& avatar,
    const AnimatorSkeletonBinding& skeletonBinding, bool allowConstantSkip, RuntimeBaseAllocator& allocator);
// Null does nothing.
void DestroyBoundBindingSet(BoundBindingSet* set, RuntimeBaseAllocator& allocator);

// Property writes (main thread): each run of changed records of one object notifies it once.
void WriteFloatBindings(const BoundBindingSet& set, const ValueArray& values);
void WriteIntBindings(const BoundBindingSet& set, const ValueArray& values);
void WriteObjectReferenceBindings(const BoundBindingSet& set, const ValueArray& values);

// Transform writes go straight into the hierarchies, marking only channels whose value changed
// (with extraMask added); they queue nothing. The pose's nodes from firstNode on.
void WriteSkeletonPoseToTransforms(const AnimatorSkeletonBinding& binding, const SkeletonPose& pose, int32_t firstNode, uint64_t extraMask);
// excluded (may be null) is skipped, typically the animator's own transform.
void WriteTransformBindings(const BoundBindingSet& set, const ValueArray& values, const Transform* excluded, uint64_t extraMask);

// Whether a root channel is bound; under root motion only the scale counts.
bool HasRootTransformValues(const BoundBindingSet& set, bool underRootMotion);
// Through the transform setters, then queues the hierarchy.
void WriteRootTransformValues(const BoundBindingSet& set, const ValueArray& values, Transform& transform, bool skipPositionAndRotation, bool addAnimationMask);
// The root scale from the values, position and rotation from the evaluated root.
void WriteRootToHierarchy(const BoundBindingSet& set, const ValueArray& values, const xform& evaluatedRoot, TransformHierarchy& hierarchy, uint32_t index,
    uint64_t extraMask);
