#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Containers/DynamicArray.h"

class Transform;
struct ControllerBindingSet;
struct ValueArray;

// The animator's narrow way into the curve bindings: the transform channels of a binding set
// found under the animator's root, read as defaults and written back from the evaluated values.
// Property curves and skeleton poses are not bound here.

struct AnimatorBoundChannel
{
    InstanceID transform;   // the bound transform; a destroyed one is skipped
    uint32_t kind;          // kPositionType, kQuaternionType or kScaleType
    uint32_t slot;          // index among the values of that kind
};

struct AnimatorBoundTransforms
{
    dynamic_array<AnimatorBoundChannel> channels { kMemAnimation };
};

// Binds every transform binding of set whose path names a transform under root (root included);
// a path that names nothing stays unbound. A path hashes as the CRC-32 of the names below root
// joined by "/"; root itself hashes to 0.
void BindAnimatorTransforms(const ControllerBindingSet& set, Transform& root, AnimatorBoundTransforms& bound);
// The transform under root (root included) whose path hashes to pathHash, or null.
Transform* FindAnimatorTransform(Transform& root, uint32_t pathHash);
// The bound channels' current local values into values: what a slot holds when nothing animates it.
void ReadAnimatorTransformValues(const AnimatorBoundTransforms& bound, ValueArray& values);
// The values of the transform bindings that are constant in every clip, which the clips do not
// sample: the set keeps them in order after its varying bindings.
void ReadConstantTransformValues(const ControllerBindingSet& set, ValueArray& values);
// Writes each bound channel from values, except on exclude; a channel whose value did not change
// queues no transform change. extraSystems joins the change mask of every write.
void WriteAnimatorTransformValues(const AnimatorBoundTransforms& bound, const ValueArray& values, const Transform* exclude, uint64_t extraSystems);
// Writes the channels bound to root itself (only its scale with scaleOnly); whether it has any.
bool WriteAnimatorRootValues(const AnimatorBoundTransforms& bound, const ValueArray& values, Transform& root, bool scaleOnly, uint64_t extraSystems);
