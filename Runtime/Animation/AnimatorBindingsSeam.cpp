/*
 * Connects transform curves to the scene by turning hashed paths into instance ids once, then
 * copying values between those transforms and typed value arrays. Binding walks the hierarchy
 * under the root and keeps a flat channel list; the read and write functions run over that list
 * without looking at names again. A channel holds an id, not a pointer, so each pass looks the
 * transform up anew and tolerates one that is gone. The list is not updated here when objects are
 * renamed or reparented, so it must be bound again after such a change.
 */
#include "Runtime/Animation/AnimatorBindingsSeam.h"

#include <algorithm>

#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/Blobs/ValueArray.h"
#include "Runtime/Animation/ControllerBindingSet.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// One transform with its hashed path. The list is in depth-first order, parents before children,
// and the lookup relies on that order when hashes collide.
struct PathEntry
{
    uint32_t hash;
    InstanceID transform;
};

// Every transform under parent, with the hash of its path; prefix is the parent's path.
void CollectPaths(const Transform& parent, const core::string& prefix, dynamic_array<PathEntry>& paths)
{
    for (uint32_t i = 0; i < parent.GetChildCount(); ++i)
    {
        const Transform* child = parent.GetChild(int32_t(i));
        // Skipping a child here also skips everything below it, since the recursion is not
        // reached.
        if (child == nullptr || child->GetGameObjectPtr() == nullptr)
            continue;
        core::string path(prefix);
        // No separator goes before a top-level name: Hips under the root hashes as "Hips", and its
        // child Spine as "Hips/Spine".
        if (!path.empty())
            path += "/";
        path += child->GetGameObjectPtr()->GetName();
        paths.push_back({ HashParameterName(path.c_str()), child->GetInstanceID() });
        CollectPaths(*child, path, paths);
    }
}

// Linear search in which the first match wins. Of two siblings with the same name, the one with
// the lower child index is found and the other can't be reached by path. An id of 0 means no
// match.
InstanceID FindPath(const dynamic_array<PathEntry>& paths, uint32_t hash)
{
    for (const PathEntry& entry : paths)
        if (entry.hash == hash)
            return entry.transform;
    return 0;
}

Vector3f ToVector3(const Float4& value)
{
    return Vector3f(value[0], value[1], value[2]);
}
}

void BindAnimatorTransforms(const ControllerBindingSet& set, Transform& root, AnimatorBoundTransforms& bound)
{
    // Cleared before the early return, so a set without a value layout leaves no channels of an
    // earlier binding behind.
    bound.channels.clear();
    const ValueArrayConstant* layout = set.table != nullptr ? set.table->values : nullptr;
    if (layout == nullptr || layout->m_ValueArray.IsNull())
        return;
    dynamic_array<PathEntry> paths(kMemTempAlloc);
    // The root is entered by hand with hash 0, because the walk below adds only its descendants.
    paths.push_back({ 0, root.GetInstanceID() });
    CollectPaths(root, core::string(), paths);
    for (uint32_t i = 0; i < layout->m_Count; ++i)
    {
        // The layout also lists values that belong to no transform; the type test drops them. The
        // slot stored below is the index within the value's own kind, not i: the third value of
        // the layout may be rotation 0.
        const ValueConstant& value = layout->m_ValueArray[i];
        if (value.m_Type != kPositionType && value.m_Type != kQuaternionType && value.m_Type != kScaleType)
            continue;
        const InstanceID transform = FindPath(paths, value.m_ID);
        if (transform != 0)
            bound.channels.push_back({ transform, value.m_Type, value.m_Index });
    }
}

Transform* FindAnimatorTransform(Transform& root, uint32_t pathHash)
{
    // Answers the root without walking the hierarchy; the collected paths below do not contain it.
    if (pathHash == 0)
        return &root;
    dynamic_array<PathEntry> paths(kMemTempAlloc);
    CollectPaths(root, core::string(), paths);
    return static_cast<Transform*>(Object::IDToPointer(FindPath(paths, pathHash)));
}

void ReadAnimatorTransformValues(const AnimatorBoundTransforms& bound, ValueArray& values)
{
    for (const AnimatorBoundChannel& channel : bound.channels)
    {
        const Transform* transform = static_cast<Transform*>(Object::IDToPointer(channel.transform));
        if (transform == nullptr)
            continue;
        // Slots are checked against the array passed in, which may have been made from another
        // layout than the one bound. A channel that does not fit is left alone.
        if (channel.kind == kPositionType && channel.slot < values.m_PositionCount)
        {
            const Vector3f p = transform->GetLocalPosition();
            values.m_PositionValues[channel.slot] = Float4 { p.x, p.y, p.z, 0.0f };
        }
        else if (channel.kind == kQuaternionType && channel.slot < values.m_QuaternionCount)
        {
            const Quaternionf q = transform->GetLocalRotation();
            values.m_QuaternionValues[channel.slot] = Float4 { q.x, q.y, q.z, q.w };
        }
        else if (channel.kind == kScaleType && channel.slot < values.m_ScaleCount)
        {
            const Vector3f s = transform->GetLocalScale();
            values.m_ScaleValues[channel.slot] = Float4 { s.x, s.y, s.z, 0.0f };
        }
    }
}

// Works from the set alone and not from bound channels, so a slot is filled even when its path
// names no transform. Where this and the transform read fill the same slot, the later call wins.
void ReadConstantTransformValues(const ControllerBindingSet& set, ValueArray& values)
{
    const ClipBindingTable* table = set.table;
    if (table == nullptr || table->values == nullptr || set.defaultValues == nullptr)
        return;
    // Transform values follow the float and int values in the table. With 2 floats, 1 int and 3
    // varying transform bindings, the first constant binding is i = 3 and its value is entry 6,
    // while its kept floats start at offset 0.
    const uint32_t first = table->floatCount + table->intCount;
    uint64_t next = 0;
    for (uint64_t i = uint64_t(std::max(set.varyingTransformCount, 0)); i < set.transformBindingCount; ++i)
    {
        const TransformBindingRecord& binding = set.transformBindings[i];
        const uint32_t count = TransformBindingValueCount(binding.attribute);
        // Each offset depends on the counts before it, so data that runs short ends the whole read
        // instead of skipping one binding.
        if (next + count > set.defaultValueCount || first + i >= table->values->m_Count)
            return;
        const float* kept = set.defaultValues + next;
        // Advances for every binding, also one whose attribute or slot stores nothing below;
        // otherwise later bindings would read their neighbour's floats. A position of 3 floats
        // followed by a rotation of 4 puts the next binding at offset 7.
        next += count;
        const ValueConstant& value = table->values->m_ValueArray[first + i];
        if (binding.attribute == 1 && value.m_Index < values.m_PositionCount)
            values.m_PositionValues[value.m_Index] = Float4 { kept[0], kept[1], kept[2], 0.0f };
        else if (binding.attribute == 2 && value.m_Index < values.m_QuaternionCount)
            values.m_QuaternionValues[value.m_Index] = Float4 { kept[0], kept[1], kept[2], kept[3] };
        else if (binding.attribute == 3 && value.m_Index < values.m_ScaleCount)
            values.m_ScaleValues[value.m_Index] = Float4 { kept[0], kept[1], kept[2], 0.0f };
    }
}

namespace
{
void WriteChannel(const AnimatorBoundChannel& channel, Transform& transform, const ValueArray& values, uint64_t extraSystems)
{
    if (channel.kind == kPositionType && channel.slot < values.m_PositionCount)
    {
        transform.SetLocalPositionInternal(ToVector3(values.m_PositionValues[channel.slot]), extraSystems);
    }
    else if (channel.kind == kQuaternionType && channel.slot < values.m_QuaternionCount)
    {
        const Float4& q = values.m_QuaternionValues[channel.slot];
        transform.SetLocalRotationInternal(Quaternionf(q[0], q[1], q[2], q[3]), extraSystems);
    }
    else if (channel.kind == kScaleType && channel.slot < values.m_ScaleCount)
    {
        transform.SetLocalScaleInternal(ToVector3(values.m_ScaleValues[channel.slot]), extraSystems);
    }
}
}

void WriteAnimatorTransformValues(const AnimatorBoundTransforms& bound, const ValueArray& values, const Transform* exclude, uint64_t extraSystems)
{
    for (const AnimatorBoundChannel& channel : bound.channels)
    {
        // The write pass can run in a job, hence the thread-safe lookup that does not load
        // objects. A transform that is not in memory is skipped.
        Transform* transform = static_cast<Transform*>(Object::IDToPointerThreadSafe(channel.transform, kIDToPointerNoLoad));
        if (transform != nullptr && transform != exclude)
            WriteChannel(channel, *transform, values, extraSystems);
    }
}

// The counterpart to the exclude argument above: a caller can leave the root out of the general
// write and decide here which of its channels to apply.
bool WriteAnimatorRootValues(const AnimatorBoundTransforms& bound, const ValueArray& values, Transform& root, bool scaleOnly, uint64_t extraSystems)
{
    bool any = false;
    for (const AnimatorBoundChannel& channel : bound.channels)
    {
        if (channel.transform != root.GetInstanceID() || (scaleOnly && channel.kind != kScaleType))
            continue;
        WriteChannel(channel, root, values, extraSystems);
        // Reports that a matching channel exists, not that a value changed. With scaleOnly, a root
        // bound only by position and rotation answers false.
        any = true;
    }
    return any;
}
