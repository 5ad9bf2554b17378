/*
 * Binds a controller's animation curves to the transforms and component properties of a live
 * object tree, and writes evaluated values back to them. Binding hashes each transform's path,
 * matches the curve descriptions against those hashes, and builds records, a value layout, default
 * values and per-node slot indices in allocator memory. Transform value slots follow from counting
 * channels in binding order, so records, layout and constants must keep one common order. Destroy
 * listeners hold pointers to the bindings and clear targets that go away, so a binding must stay
 * at its address and be released through its own destroy function.
 */
#include "Runtime/Animation/Bindings/AnimatorBindings.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <utility>

#include "Runtime/Animation/Bindings/AnimationBindingRegistry.h"
#include "Runtime/Animation/Bindings/ControllerBindingSet.h"
#include "Runtime/Animation/Blobs/RuntimeBaseAllocator.h"
#include "Runtime/Animation/Blobs/ValueArray.h"
#include "Runtime/Animation/Pose/AvatarConstant.h"
#include "Runtime/Animation/Pose/AvatarEvaluation.h"
#include "Runtime/Animation/Pose/ClipSampler.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Math/EulerAngles.h"
#include "Runtime/Math/Float4Conversion.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Utilities/Crc32.h"

namespace
{
// Applied to each component in the channel's own unit, so an Euler channel is compared in degrees
// and a position in local units.
constexpr float kConstantTolerance = 1e-5f;
constexpr float kRadiansToDegrees = 57.295776f;
// Compared with a squared length, so it corresponds to a quaternion length of 1e-15.
constexpr float kRotationEpsilon = 1e-30f;

// These values are matched against a transform binding's attribute and are also stored as the
// boundType of its record. Rotation and Euler are two source forms of one target and share the
// quaternion slots.
enum TransformChannel : int32_t
{
    kChannelPosition = 1,
    kChannelRotation = 2,
    kChannelScale = 3,
    kChannelEuler = 4,
};

// Several records can target one object. The HasEvent test keeps a single registration per
// callback and userData, so binding code can call this for every record without counting.
void AddListenerOnce(Object* object, ObjectEventCallback callback, void* userData)
{
    if (object != nullptr && !object->HasEvent(callback, userData))
        object->AddEvent(callback, userData);
}

// A null object is a target that was never matched or that a destroy listener has already cleared.
void RemoveListener(Object* object, ObjectEventCallback callback, void* userData)
{
    if (object != nullptr)
        object->RemoveEvent(callback, userData);
}

// ---------------------------------------------------------------------------------------------
// Path look-up

// The first collected entry of each path hash, by binary search over the hashes.
class PathLookup
{
public:
    explicit PathLookup(const dynamic_array<TransformPathEntry>& entries) : m_Entries(entries)
    {
        m_Order.resize_uninitialized(entries.size());
        for (size_t i = 0; i < entries.size(); ++i)
            m_Order[i] = uint32_t(i);
        // The sort has to be stable: equal hashes then stay in collection order and the lower
        // bound lands on the earliest one. Hashes 7, 3, 7 give the order 1, 0, 2, so looking up 7
        // finds entry 0 and not entry 2.
        std::stable_sort(m_Order.begin(), m_Order.end(), [&](uint32_t a, uint32_t b) { return entries[a].pathHash < entries[b].pathHash; });
    }

    // The result indexes the collected entries, not the sorted order, and is -1 when no entry has
    // the hash.
    int32_t Find(uint32_t hash) const
    {
        const uint32_t* found = std::lower_bound(m_Order.begin(), m_Order.end(), hash, [&](uint32_t at, uint32_t h) { return m_Entries[at].pathHash < h; });
        return found != m_Order.end() && m_Entries[*found].pathHash == hash ? int32_t(*found) : -1;
    }

private:
    // Held by reference and read on every look-up, so the entries must outlive this object and
    // keep their order while it is in use.
    const dynamic_array<TransformPathEntry>& m_Entries;
    dynamic_array<uint32_t> m_Order { kMemTempAlloc };
};

// Null covers both a missing avatar and an avatar without a skeleton, so callers need a single
// test.
const Skeleton* AvatarSkeletonOf(const AvatarConstant* avatar)
{
    return avatar != nullptr && !avatar->m_AvatarSkeleton.IsNull() ? avatar->m_AvatarSkeleton.Get() : nullptr;
}

// Callers treat a negative result as "no node", which is also the answer when there is no skeleton
// to search.
int32_t FindNode(const AvatarConstant* avatar, uint32_t hash)
{
    const Skeleton* skeleton = AvatarSkeletonOf(avatar);
    return skeleton != nullptr ? SkeletonFindNode(*skeleton, hash) : -1;
}

// Whether an avatar node carries a human bone, which the humanoid pose drives.
bool IsHumanNode(const AvatarConstant* avatar, int32_t node)
{
    // An avatar without a populated human skeleton has no human nodes, so all of its transform
    // curves stay bindable.
    if (avatar == nullptr || node < 0 || avatar->m_Human.IsNull() || avatar->m_Human->m_Skeleton.IsNull() || avatar->m_Human->m_Skeleton->m_Count == 0)
        return false;
    // The range test has to come first because the reverse index carries its own count. An entry
    // of -1 marks an avatar node with no counterpart in the human skeleton.
    return uint32_t(node) < avatar->m_HumanSkeletonReverseIndexCount && avatar->m_HumanSkeletonReverseIndexArray[node] != -1;
}

// ---------------------------------------------------------------------------------------------
// Transform channel writes

Float4 NormalizedRotation(Float4 q)
{
    const float squared = q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3];
    // Written as a negated comparison so that a NaN length, for which every comparison is false,
    // also takes the identity branch. An all-zero quaternion ends here too, while (0, 0, 0, 2) has
    // the squared length 4 and is scaled by 0.5 to (0, 0, 0, 1).
    if (!(squared > kRotationEpsilon))
        return Float4{0.0f, 0.0f, 0.0f, 1.0f};
    return q * (1.0f / std::sqrt(squared));
}

// Reports whether the stored value changed, which callers use to decide what to mark. The
// comparison is exact, without a tolerance, so small movements are not lost. The fourth lane is
// ignored when comparing and set to zero when storing.
bool StoreXYZ(Float4& stored, Float4 value)
{
    if (stored[0] == value[0] && stored[1] == value[1] && stored[2] == value[2])
        return false;
    stored = Float4{value[0], value[1], value[2], 0.0f};
    return true;
}

// Compares all four lanes exactly. A quaternion and its negation describe the same rotation but
// count as a change here.
bool StoreXYZW(Float4& stored, Float4 value)
{
    if (stored[0] == value[0] && stored[1] == value[1] && stored[2] == value[2] && stored[3] == value[3])
        return false;
    stored = value;
    return true;
}

// Marks the changed channels of a slot for the systems watching them; its sub-tree also moves
// with a rotation, and moves and turns with a scale.
void MarkChannels(TransformHierarchy& h, uint32_t slot, bool position, bool rotation, bool scale, uint64_t extraMask)
{
    // Without this exit an unchanged slot would still be marked for the local-TRS systems, which
    // are added below whatever channel changed.
    if (!position && !rotation && !scale)
        return;
    const uint64_t positionSystems = h.kindSystemMasks[kKindMaskPosition];
    const uint64_t rotationSystems = h.kindSystemMasks[kKindMaskRotation];
    const uint64_t scaleSystems = h.kindSystemMasks[kKindMaskScale];
    // The slot itself also notifies the systems watching local values. Its descendants do not get
    // that mask, because their own local values stay as they were and only their place in the
    // world changes.
    uint64_t self = h.kindSystemMasks[kKindMaskLocalTRS] | extraMask;
    uint64_t descendants = extraMask;
    if (position)
        self |= positionSystems, descendants |= positionSystems;
    if (rotation)
        self |= rotationSystems, descendants |= rotationSystems | positionSystems;
    if (scale)
        self |= scaleSystems, descendants |= scaleSystems | rotationSystems | positionSystems;
    TransformHierarchy::MarkChanged(h, slot, self, descendants);
}

// The access of the first transform, waiting for its hierarchy's jobs once for the whole write.
template<class Next>
void WaitForFirstHierarchy(uint32_t count, Next transformAt)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        // Null targets are passed over, since the first records may be unmatched or cleared. The
        // write loops afterwards use GetTransformAccessNoSync for each transform, which relies on
        // this call having come first and on the targets having been collected beneath one root.
        if (Transform* transform = transformAt(i))
        {
            transform->GetTransformAccess();
            return;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Destroy listeners

void OnSkeletonBoundObjectDestroyed(void* userData, Object* object, int32_t kind)
{
    // The listener receives other event kinds as well, and only the coming destruction may drop
    // the pointer. Clearing it makes later writes skip the node and keeps DestroySkeletonBinding
    // from touching a dead object.
    if (kind != kObjectEventWillDestroy)
        return;
    AnimatorSkeletonBinding& binding = *static_cast<AnimatorSkeletonBinding*>(userData);
    // One callback serves both kinds of skeleton binding, so both arrays are scanned. The array a
    // given binding does not use has a count of zero.
    for (int32_t node = 0; node < binding.nodeCount; ++node)
    {
        if (binding.nodeTransforms[node] == object)
            binding.nodeTransforms[node] = nullptr;
    }
    for (uint32_t i = 0; i < binding.exposedCount; ++i)
    {
        if (binding.exposed[i].transform == object)
            binding.exposed[i].transform = nullptr;
    }
}

// Resets whole records in place, so the write loop passes over them as unbound. Nothing is moved
// up, because a generic record's index is also its value slot.
void ClearRecordsOf(BoundValue* records, uint32_t count, const Object* object)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        if (records[i].targetObject == object)
            records[i] = BoundValue();
    }
}

void OnBoundSetObjectDestroyed(void* userData, Object* object, int32_t kind)
{
    if (kind != kObjectEventWillDestroy)
        return;
    BoundBindingSet& set = *static_cast<BoundBindingSet*>(userData);
    // Transform records keep their channel so that the later records keep their value slots.
    for (uint32_t i = 0; i < set.transformCount; ++i)
    {
        if (set.transforms[i].targetObject == object)
            set.transforms[i].targetObject = nullptr;
    }
    ClearRecordsOf(set.floats, set.floatCount, object);
    ClearRecordsOf(set.ints, set.intCount, object);
    ClearRecordsOf(set.pptrs, set.pptrCount, object);
}

// Also visits records that are unbound or cleared, so the visitor must accept a null targetObject.
template<class Visit>
void ForEachBoundRecord(BoundBindingSet& set, Visit visit)
{
    const std::pair<BoundValue*, uint32_t> arrays[] = {
        {set.transforms, set.transformCount}, {set.floats, set.floatCount}, {set.ints, set.intCount}, {set.pptrs, set.pptrCount}};
    for (const auto& [records, count] : arrays)
    {
        for (uint32_t i = 0; i < count; ++i)
            visit(records[i]);
    }
}

// ---------------------------------------------------------------------------------------------
// Binding

// Slots of the transform bindings, counted per value kind in binding order.
struct SlotCounter
{
    int32_t positions = 0;
    int32_t rotations = 0;
    int32_t scales = 0;

    // Must be called once for each binding from the first one on, including bindings that are then
    // skipped, or the later slots shift. Position, rotation, position, Euler yields 0, 0, 1, 1. An
    // unknown channel yields -1 and uses up no slot.
    int32_t Next(uint32_t channel)
    {
        switch (channel)
        {
            case kChannelPosition: return positions++;
            case kChannelScale: return scales++;
            case kChannelRotation:
            case kChannelEuler: return rotations++;
            default: return -1;
        }
    }
};

// If two bindings drive the same kind on one node, the later one's slot replaces the earlier.
// Unknown channels leave the node unchanged.
void StoreNodeSlot(SkeletonValueIndex& index, uint32_t channel, int32_t slot)
{
    if (channel == kChannelPosition)
        index.m_Position = slot;
    else if (channel == kChannelScale)
        index.m_Scale = slot;
    else if (channel == kChannelRotation || channel == kChannelEuler)
        index.m_Rotation = slot;
}

// Hands the count back so that ChannelValue can fill the lanes and return the width in one
// expression.
uint32_t CopyLanes(const Float4& value, uint32_t count, float out[4])
{
    for (uint32_t lane = 0; lane < count; ++lane)
        out[lane] = value[lane];
    return count;
}

// A channel's current value as stored among the binding set's constants: a position, a scale,
// a quaternion, or Euler angles in degrees.
uint32_t ChannelValue(uint32_t channel, const Float4& position, const Float4& rotation, const Float4& scale, float out[4])
{
    // Returns the number of floats written. Zero for an unknown channel tells the callers that
    // there is nothing to compare.
    switch (channel)
    {
        case kChannelPosition: return CopyLanes(position, 3, out);
        case kChannelScale: return CopyLanes(scale, 3, out);
        case kChannelRotation: return CopyLanes(rotation, 4, out);
        case kChannelEuler:
        {
            // The ZXY order must match the one ReadConstantTransformDefaults uses to turn the
            // constants back into quaternions, or equal rotations would compare as different. The
            // angles come back in radians: 0.5 becomes about 28.65 degrees.
            const Vector3f euler = QuaternionToEuler(Quaternionf(rotation[0], rotation[1], rotation[2], rotation[3]), kEulerOrderZXY);
            out[0] = euler.x * kRadiansToDegrees, out[1] = euler.y * kRadiansToDegrees, out[2] = euler.z * kRadiansToDegrees;
            return 3;
        }
        default: return 0;
    }
}

// The number of transform bindings to keep: every binding up to the last constant one whose value
// differs from what the scene holds. currentValue fills a binding's current value and answers
// false when the binding has no object to compare.
template<class CurrentValue>
uint32_t KeptTransformCount(const ControllerBindingSet& set, CurrentValue currentValue)
{
    // The bindings before this index vary in the clips and are kept without a test. The constants
    // describe only the bindings after them, which is why offset starts at zero here and not at
    // the first binding.
    const uint32_t leading = uint32_t(std::max(0, set.varyingTransformCount));
    // Only a tail can be dropped, because removing a binding from the middle would renumber the
    // slots behind it. With two varying bindings out of six and only binding 4 differing from the
    // scene, the result is 5: bindings 2 and 3 stay although they match, and binding 5 goes.
    uint32_t kept = leading;
    uint64_t offset = 0;
    for (uint32_t i = leading; i < set.transformBindingCount; ++i)
    {
        const uint32_t channel = set.transformBindings[i].attribute;
        const uint32_t width = TransformBindingValueCount(channel);
        float current[4];
        if (currentValue(i, current))
        {
            // The constants end before this binding, so nothing shows that it matches the scene
            // and it is kept.
            if (offset + width > set.defaultValueCount)
                kept = i + 1;
            else
            {
                for (uint32_t c = 0; c < width; ++c)
                {
                    // One differing component is enough. As i only rises, a later difference can
                    // only raise the result.
                    if (std::fabs(current[c] - set.defaultValues[offset + c]) > kConstantTolerance)
                        kept = i + 1;
                }
            }
        }
        // Advances for bindings without an object as well, otherwise the next binding would be
        // compared with constants that belong to this one.
        offset += width;
    }
    return kept;
}

// The block of a bound set: the header, transformCount transform records, the generic records and
// exposedCount scale flags, carved in place.
BoundBindingSet* AllocateBoundSet(uint32_t transformCount, const ControllerBindingSet& set, uint32_t exposedCount, RuntimeBaseAllocator& allocator)
{
    const uint32_t floatCount = uint32_t(set.floatBindingCount);
    const uint32_t intCount = uint32_t(set.intBindingCount);
    const uint32_t pptrCount = uint32_t(set.pptrBindingCount);
    // The sizing mirrors the carving below: same arrays, same 8-byte rounding. An array added in
    // one place must be added in the other. The byte flags come last because they need no
    // alignment.
    size_t size = AlignUpRuntime(sizeof(BoundBindingSet), 8);
    for (uint32_t count : {transformCount, floatCount, intCount, pptrCount})
        size += AlignUpRuntime(sizeof(BoundValue) * count, 8);
    size += exposedCount;
    // Header, records and flags share this one allocation, so a single Deallocate releases them
    // together. The layout, the values and the node indices are allocated separately and have to
    // be freed one by one.
    void* block = allocator.Allocate(size, 64);
    if (block == nullptr)
        return nullptr;
    // The record arrays are used without running constructors, and the scale flags also count on
    // starting at zero.
    std::memset(block, 0, size);
    anvora::memory::InPlaceAllocator carve(block, size);
    // Constructed after the clear, so that any initialisers of the header's members win over the
    // zero bytes.
    BoundBindingSet* bound = new (carve.Allocate(sizeof(BoundBindingSet), 8)) BoundBindingSet();
    // Zeroed memory is a cleared record.
    auto records = [&](uint32_t count) { return count != 0 ? static_cast<BoundValue*>(carve.Allocate(sizeof(BoundValue) * count, 8)) : nullptr; };
    bound->transformCount = transformCount;
    bound->transforms = records(transformCount);
    bound->floatCount = floatCount;
    bound->floats = records(floatCount);
    bound->intCount = intCount;
    bound->ints = records(intCount);
    bound->pptrCount = pptrCount;
    bound->pptrs = records(pptrCount);
    bound->exposedCount = exposedCount;
    bound->exposedScaleFlags = exposedCount != 0 ? static_cast<uint8_t*>(carve.Allocate(exposedCount, 1)) : nullptr;
    return bound;
}

// Binds the float, integer and object-reference descriptions; entryOf answers the collected entry
// a description's path binds against, or -1 to leave it unbound.
template<class EntryOf>
void BindGenericRecords(BoundBindingSet& bound, const ControllerBindingSet& set, const dynamic_array<TransformPathEntry>& entries, EntryOf entryOf)
{
    // Record i belongs to description i. A description without a match leaves a gap instead of
    // moving the later records up, which keeps the record index equal to the value slot.
    auto bind = [&](const GenericBinding* bindings, BoundValue* records, uint32_t count, bool pptr) {
        for (uint32_t i = 0; i < count; ++i)
        {
            const int32_t at = entryOf(bindings[i].path);
            if (at < 0)
                continue;
            Transform& target = *entries[at].transform;
            const TypeRecord* type = pptr ? BindGenericPPtr(bindings[i], target, records[i]) : BindGeneric(bindings[i], target, records[i]);
            // Whatever the failed attempt left in the record is wiped, so that no listener is
            // added for it and no write reaches it.
            if (type == nullptr)
                records[i] = BoundValue();
        }
    };
    bind(set.floatBindings, bound.floats, bound.floatCount, false);
    bind(set.intBindings, bound.ints, bound.intCount, false);
    bind(set.pptrBindings, bound.pptrs, bound.pptrCount, true);
}

// The copied layout (without the dropped trailing transform entries), its values and the
// per-node slot triples. False without room.
bool CreateBoundValues(BoundBindingSet& bound, const ControllerBindingSet& set, uint32_t keptTransformCount, const AvatarConstant* avatar, RuntimeBaseAllocator& allocator)
{
    const ValueArrayConstant* source = set.table != nullptr ? set.table->values : nullptr;
    bound.bound.source = source;
    if (source == nullptr)
        return true;
    // Transform entries sit at the end of the layout, so dropping trailing transform bindings just
    // shortens it. With 20 entries, 8 transform bindings and 5 of them kept, 3 are dropped and 17
    // copied. The comparison in the next statement keeps the unsigned subtraction from wrapping.
    const uint32_t dropped = uint32_t(set.transformBindingCount) - keptTransformCount;
    const uint32_t keptCount = source->m_Count > dropped ? source->m_Count - dropped : 0;
    bound.bound.layout = CopyValueArrayConstant(*source, keptCount, allocator);
    bound.bound.values = CreateValueArray(bound.bound.layout, allocator);
    if (const Skeleton* skeleton = AvatarSkeletonOf(avatar))
        bound.bound.nodeIndices = NewRuntimeArray(allocator, skeleton->m_Count, 4, SkeletonValueIndex());
    // A missing node index array is not a failure, since the code that uses it tests it for null.
    return bound.bound.layout != nullptr && bound.bound.values != nullptr;
}

// Runs after all records are bound. The set's address is registered as the listeners' userData.
void AddBoundSetListeners(BoundBindingSet& bound)
{
    ForEachBoundRecord(bound, [&](BoundValue& record) { AddListenerOnce(record.targetObject, OnBoundSetObjectDestroyed, &bound); });
}

// The bound values, each kept transform binding's slot stored at its node (nodeOf answers a
// binding's node, -1 for none), and the destroy listeners. False without room.
template<class NodeOf>
bool FinishBoundSet(BoundBindingSet& bound, const ControllerBindingSet& set, uint32_t keptCount, const AvatarConstant* avatar, RuntimeBaseAllocator& allocator,
    NodeOf nodeOf)
{
    // Listeners are added last, so on this early return none is registered yet. The callers then
    // hand the set to DestroyBoundBindingSet.
    if (!CreateBoundValues(bound, set, keptCount, avatar, allocator))
        return false;
    SlotCounter slots;
    for (uint32_t i = 0; i < keptCount; ++i)
    {
        const uint32_t channel = set.transformBindings[i].attribute;
        // Counted before the node test, because a binding without a node still owns a slot in the
        // layout.
        const int32_t slot = slots.Next(channel);
        const int32_t node = nodeOf(i);
        if (bound.bound.nodeIndices != nullptr && node >= 0)
            StoreNodeSlot(bound.bound.nodeIndices[node], channel, slot);
    }
    AddBoundSetListeners(bound);
    return true;
}

// The kept bindings constant in every clip take the constant as their default: the clips do not
// sample them, so the default is what the animator writes.
void ReadConstantTransformDefaults(const BoundBindingSet& bound, const ControllerBindingSet& set, uint32_t keptCount)
{
    ValueArray& values = *bound.bound.values;
    const uint32_t leading = uint32_t(std::max(0, set.varyingTransformCount));
    SlotCounter slots;
    uint64_t offset = 0;
    for (uint32_t i = 0; i < keptCount; ++i)
    {
        const uint32_t channel = set.transformBindings[i].attribute;
        const int32_t slot = slots.Next(channel);
        // Varying bindings pass through the slot counter but own no constants. If binding 0 is a
        // varying position and binding 1 a constant one, binding 1 gets slot 1 yet reads its value
        // from offset 0.
        if (i < leading)
            continue;
        const uint32_t width = TransformBindingValueCount(channel);
        // When the constants run out, the remaining slots keep the defaults that the caller filled
        // in beforehand.
        if (set.defaultValues == nullptr || offset + width > set.defaultValueCount)
            return;
        const float* kept = set.defaultValues + offset;
        offset += width;
        // Tested only after offset has advanced, so a binding without a slot still steps over its
        // constants.
        if (slot < 0)
            continue;
        // Each slot is checked against the array of its own kind. Euler constants are converted
        // from degrees, because both rotation channels end up in the quaternion array.
        if (channel == kChannelPosition && uint32_t(slot) < values.m_PositionCount)
            values.m_PositionValues[slot] = Float4 { kept[0], kept[1], kept[2], 0.0f };
        else if (channel == kChannelScale && uint32_t(slot) < values.m_ScaleCount)
            values.m_ScaleValues[slot] = Float4 { kept[0], kept[1], kept[2], 0.0f };
        else if (channel == kChannelRotation && uint32_t(slot) < values.m_QuaternionCount)
            values.m_QuaternionValues[slot] = Float4 { kept[0], kept[1], kept[2], kept[3] };
        else if (channel == kChannelEuler && uint32_t(slot) < values.m_QuaternionCount)
            values.m_QuaternionValues[slot] = EulerDegreesToQuaternion(Float4 { kept[0], kept[1], kept[2], 0.0f }, kEulerOrderZXY);
    }
}

// Reads the current property values through the bound records. Slots of unbound records keep the
// value they got when the array was created.
void ReadGenericDefaults(const BoundBindingSet& bound)
{
    ValueArray& values = *bound.bound.values;
    for (uint32_t i = 0; i < bound.floatCount && i < values.m_FloatCount; ++i)
    {
        if (bound.floats[i].boundType != kUnbound)
            values.m_FloatValues[i] = GetBoundFloat(bound.floats[i]);
    }
    for (uint32_t i = 0; i < bound.intCount && i < values.m_IntCount; ++i)
    {
        // Integer properties go through the same float accessor as float ones and are cast back
        // here, matching WriteIntBindings in the other direction.
        if (bound.ints[i].boundType != kUnbound)
            values.m_IntValues[i] = int32_t(GetBoundFloat(bound.ints[i]));
    }
    // Object references share the integer array and follow the integers: with an intCount of 2,
    // the first reference is stored at index 2. The bound therefore tests the combined index.
    for (uint32_t i = 0; i < bound.pptrCount && bound.intCount + i < values.m_IntCount; ++i)
    {
        if (bound.pptrs[i].boundType != kUnbound)
            values.m_IntValues[bound.intCount + i] = GetBoundPPtr(bound.pptrs[i]);
    }
}


// Writes one kind of generic record; each run of changed records of one object notifies it once.
template<class Write>
void WriteGenericRecords(const BoundValue* records, uint32_t count, Write write)
{
    // The object whose changes have not been announced yet. If all records change and target A, A,
    // B, A, the notifications go to A, B and A: runs are merged, separate runs of the same object
    // are not.
    Object* dirty = nullptr;
    for (uint32_t i = 0; i < count; ++i)
    {
        const BoundValue& record = records[i];
        // The write callback must return whether the property changed. An unchanged record neither
        // starts nor ends a run.
        if (record.boundType == kUnbound || !write(i, record))
            continue;
        if (dirty != nullptr && dirty != record.targetObject)
            NotifyBoundTarget(*dirty);
        dirty = record.targetObject;
    }
    // The last run has no following record to trigger its notification.
    if (dirty != nullptr)
        NotifyBoundTarget(*dirty);
}
}

// -------------------------------------------------------------------------------------------------
// Paths

uint32_t ChildPathHashState(uint32_t parentState, const char* childName)
{
    // Works on the running CRC state rather than the finished hash, so a child's path can continue
    // from its parent's. Children of the root add no slash, and the root's own name is not part of
    // the path: for B below A below the root, the bytes hashed are "A/B".
    uint32_t state = parentState;
    if (state != kPathHashStart)
        state = Crc32Update(state, "/", 1);
    return Crc32Update(state, childName, std::strlen(childName));
}

// Adds the transform before its children and the siblings in order, which is what makes "first
// entry" meaningful to the look-ups. The flag decides what nodeIndex means: a node of the avatar
// skeleton, or a position in the avatar's name-ID array.
void CollectTransformPaths(Transform& transform, uint32_t state, dynamic_array<TransformPathEntry>& entries, const AvatarConstant* avatar, bool bySkeleton)
{
    // Inverting the state finishes the CRC. The uninverted state is what the children continue
    // from.
    const uint32_t hash = ~state;
    int32_t node = -1;
    if (bySkeleton)
        node = FindNode(avatar, hash);
    else if (avatar != nullptr && !avatar->m_SkeletonNameIDArray.IsNull())
    {
        const uint32_t* ids = avatar->m_SkeletonNameIDArray.Get();
        const uint32_t* found = std::find(ids, ids + avatar->m_SkeletonNameIDCount, hash);
        node = found != ids + avatar->m_SkeletonNameIDCount ? int32_t(found - ids) : -1;
    }
    entries.push_back(TransformPathEntry { hash, &transform, node });
    for (Transform* child : transform.m_Children)
    {
        if (child != nullptr)
            CollectTransformPaths(*child, ChildPathHashState(state, child->GetName()), entries, avatar, bySkeleton);
    }
}

// -------------------------------------------------------------------------------------------------
// Skeleton bindings

AnimatorSkeletonBinding* CreateSkeletonBinding(Transform& root, const AvatarConstant& avatar, RuntimeBaseAllocator& allocator)
{
    // Collected by skeleton, so each entry's nodeIndex can index the node arrays below directly.
    dynamic_array<TransformPathEntry> entries(kMemTempAlloc);
    CollectTransformPaths(root, kPathHashStart, entries, &avatar, true);

    AnimatorSkeletonBinding* binding = NewRuntimeRecord<AnimatorSkeletonBinding>(allocator, 8);
    if (binding == nullptr)
        return nullptr;
    binding->rootInstanceID = root.GetGameObjectPtr() != nullptr ? root.GetGameObjectPtr()->GetInstanceID() : 0;
    const Skeleton* skeleton = AvatarSkeletonOf(&avatar);
    const uint32_t count = skeleton != nullptr ? skeleton->m_Count : 0;
    binding->nodeTransforms = NewRuntimeArray<Transform*>(allocator, count, 8, nullptr);
    // The count drops to zero when the array could not be allocated, so loops over nodeCount never
    // reach a null array. The caller then gets a valid but empty binding.
    binding->nodeCount = binding->nodeTransforms != nullptr ? int32_t(count) : 0;
    if (binding->nodeCount == 0)
        return binding;
    binding->defaultPose = CreateSkeletonPose(*skeleton, allocator);

    // The hips node with its ancestors and every human bone's node.
    dynamic_array<uint8_t> wanted(kMemTempAlloc);
    // One flag per avatar node. Without human data it stays zero throughout, and every node
    // transform remains null.
    wanted.resize_initialized(count, 0);
    const Human* human = !avatar.m_Human.IsNull() ? avatar.m_Human.Get() : nullptr;
    if (human != nullptr && !avatar.m_HumanSkeletonIndexArray.IsNull())
    {
        // Goes from bone to human skeleton node to avatar node, and answers -1 if either step is
        // missing or out of range.
        auto avatarNodeOfBone = [&](int32_t bone) {
            const int32_t humanNode = human->m_HumanBoneIndex[bone];
            if (humanNode < 0 || uint32_t(humanNode) >= avatar.m_HumanSkeletonIndexCount)
                return -1;
            const int32_t node = avatar.m_HumanSkeletonIndexArray[humanNode];
            return node >= 0 && uint32_t(node) < count ? node : -1;
        };
        // Bone 0 is the hips. The walk follows parent indices until one is negative: for hips at
        // node 2 with parent 1, whose parent is the top node 0, it marks 2, 1 and 0.
        for (int32_t node = avatarNodeOfBone(0); node >= 0 && uint32_t(node) < count; node = skeleton->m_Node[node].m_ParentId)
            wanted[node] = 1;
        // Only the bones' own nodes are marked. A node lying between two bones stays unbound
        // unless the walk above has marked it.
        for (int32_t bone = 0; bone < kHumanBoneCount; ++bone)
        {
            const int32_t node = avatarNodeOfBone(bone);
            if (node >= 0)
                wanted[node] = 1;
        }
    }
    for (const TransformPathEntry& entry : entries)
    {
        // When several transforms share a path, the first one collected takes the node and the
        // others are ignored.
        if (entry.nodeIndex >= 0 && wanted[entry.nodeIndex] != 0 && binding->nodeTransforms[entry.nodeIndex] == nullptr)
            binding->nodeTransforms[entry.nodeIndex] = entry.transform;
    }
    for (int32_t node = 0; node < binding->nodeCount; ++node)
    {
        Transform* transform = binding->nodeTransforms[node];
        if (transform == nullptr)
            continue;
        if (binding->defaultPose != nullptr)
        {
            // Only position and rotation are taken from the scene. Scale, and nodes without a
            // transform, keep what CreateSkeletonPose set up.
            binding->defaultPose->m_X[node].t = ToFloat4(transform->GetLocalPosition());
            binding->defaultPose->m_X[node].q = ToFloat4(transform->GetLocalRotation());
        }
        AddListenerOnce(transform, OnSkeletonBoundObjectDestroyed, binding);
    }
    return binding;
}

// Binds the direct children of the root that the avatar knows by name. Unlike
// CreateSkeletonBinding it fills only the exposed list and leaves the node arrays unused.
AnimatorSkeletonBinding* CreateExposedTransformBinding(Transform& root, const AvatarConstant& avatar, RuntimeBaseAllocator& allocator)
{
    dynamic_array<TransformPathEntry> entries(kMemTempAlloc);
    CollectTransformPaths(root, kPathHashStart, entries, &avatar, false);
    dynamic_array<ExposedTransform> kept(kMemTempAlloc);
    for (const TransformPathEntry& entry : entries)
    {
        // The parent test also excludes the root's own entry and anything deeper than one level.
        if (entry.transform->GetParent() == &root && entry.nodeIndex != -1)
            kept.push_back(ExposedTransform { entry.transform, entry.nodeIndex, entry.nodeIndex });
    }

    AnimatorSkeletonBinding* binding = NewRuntimeRecord<AnimatorSkeletonBinding>(allocator, 8);
    if (binding == nullptr)
        return nullptr;
    // If no array comes back, the binding is still returned, just without exposed transforms, so a
    // null result means only that the record itself could not be allocated.
    binding->exposed = NewRuntimeArray(allocator, uint32_t(kept.size()), 8, ExposedTransform { nullptr, -1, -1 });
    if (binding->exposed == nullptr)
        return binding;
    binding->exposedCount = uint32_t(kept.size());
    std::copy(kept.begin(), kept.end(), binding->exposed);
    for (const ExposedTransform& exposed : kept)
        AddListenerOnce(exposed.transform, OnSkeletonBoundObjectDestroyed, binding);
    return binding;
}

void DestroySkeletonBinding(AnimatorSkeletonBinding* binding, RuntimeBaseAllocator& allocator)
{
    if (binding == nullptr)
        return;
    // The listeners must go first: they hold the binding's address, and an object destroyed later
    // would otherwise write into freed memory.
    for (int32_t node = 0; node < binding->nodeCount; ++node)
        RemoveListener(binding->nodeTransforms[node], OnSkeletonBoundObjectDestroyed, binding);
    for (uint32_t i = 0; i < binding->exposedCount; ++i)
        RemoveListener(binding->exposed[i].transform, OnSkeletonBoundObjectDestroyed, binding);
    if (binding->nodeTransforms != nullptr)
        allocator.Deallocate(binding->nodeTransforms);
    if (binding->exposed != nullptr)
        allocator.Deallocate(binding->exposed);
    DestroySkeletonPose(binding->defaultPose, allocator);
    allocator.Deallocate(binding);
}

// -------------------------------------------------------------------------------------------------
// Bound binding sets

BoundBindingSet* BindControllerBindingSet(const ControllerBindingSet& set, Transform& root, const AvatarConstant* avatar, bool allowConstantSkip,
    RuntimeBaseAllocator& allocator)
{
    // Collected by skeleton, because IsHumanNode and the per-node slot table both expect skeleton
    // node indices.
    dynamic_array<TransformPathEntry> entries(kMemTempAlloc);
    CollectTransformPaths(root, kPathHashStart, entries, avatar, true);
    const PathLookup lookup(entries);

    // Each transform binding's entry; human bones are left to the humanoid pose.
    const uint32_t transformTotal = uint32_t(set.transformBindingCount);
    dynamic_array<int32_t> mapped(kMemTempAlloc);
    mapped.resize_uninitialized(transformTotal);
    for (uint32_t i = 0; i < transformTotal; ++i)
    {
        const int32_t at = lookup.Find(set.transformBindings[i].path);
        // Unmatched bindings and human bones become -1 rather than being removed, so that the
        // index still lines up with set.transformBindings.
        mapped[i] = at >= 0 && !IsHumanNode(avatar, entries[at].nodeIndex) ? at : -1;
    }

    uint32_t keptCount = transformTotal;
    if (allowConstantSkip)
    {
        keptCount = KeptTransformCount(set, [&](uint32_t i, float current[4]) {
            // A binding with no target gives no reason to keep it, though it stays if a later
            // binding has to be kept.
            if (mapped[i] < 0)
                return false;
            Transform& transform = *entries[mapped[i]].transform;
            return ChannelValue(set.transformBindings[i].attribute, ToFloat4(transform.GetLocalPosition()), ToFloat4(transform.GetLocalRotation()),
                ToFloat4(transform.GetLocalScale()), current) != 0;
        });
    }

    BoundBindingSet* bound = AllocateBoundSet(keptCount, set, 0, allocator);
    if (bound == nullptr)
        return nullptr;
    SlotCounter slots;
    for (uint32_t i = 0; i < keptCount; ++i)
    {
        const uint32_t channel = set.transformBindings[i].attribute;
        const int32_t slot = slots.Next(channel);
        Transform* target = mapped[i] >= 0 ? entries[mapped[i]].transform : nullptr;
        // The channel is stored even without a target, because WriteTransformBindings recounts the
        // slots from these records.
        bound->transforms[i].boundType = int32_t(channel);
        bound->transforms[i].targetObject = target;
        // Slots that drive the root itself are noted separately, so the root can be written apart
        // from the other transforms. With a valid slot, the last branch below can only be a
        // rotation or Euler channel.
        if (target != &root || slot < 0)
            continue;
        if (channel == kChannelPosition)
            bound->rootPositionIndex = slot;
        else if (channel == kChannelScale)
            bound->rootScaleIndex = slot;
        else
            bound->rootRotationIndex = slot;
    }
    // Uses the plain look-up instead of the mapped array, so properties of components on human
    // bones are still bound although the bones' transforms are not.
    BindGenericRecords(*bound, set, entries, [&](uint32_t path) { return lookup.Find(path); });

    if (!FinishBoundSet(*bound, set, keptCount, avatar, allocator, [&](uint32_t i) { return mapped[i] >= 0 ? entries[mapped[i]].nodeIndex : -1; }))
    {
        DestroyBoundBindingSet(bound, allocator);
        return nullptr;
    }

    // The scene's current values are the defaults.
    ValueArray& values = *bound->bound.values;
    SlotCounter valueSlots;
    for (uint32_t i = 0; i < keptCount; ++i)
    {
        const uint32_t channel = set.transformBindings[i].attribute;
        const int32_t slot = valueSlots.Next(channel);
        Transform* target = static_cast<Transform*>(bound->transforms[i].targetObject);
        // Slots without a target keep the value from array creation, unless a constant replaces it
        // below.
        if (target == nullptr || slot < 0)
            continue;
        if (channel == kChannelPosition && uint32_t(slot) < values.m_PositionCount)
            values.m_PositionValues[slot] = ToFloat4(target->GetLocalPosition());
        else if (channel == kChannelScale && uint32_t(slot) < values.m_ScaleCount)
            values.m_ScaleValues[slot] = ToFloat4(target->GetLocalScale());
        else if ((channel == kChannelRotation || channel == kChannelEuler) && uint32_t(slot) < values.m_QuaternionCount)
            values.m_QuaternionValues[slot] = ToFloat4(target->GetLocalRotation());
    }
    // Has to follow the scene read above, since the constants overwrite the scene values in the
    // slots of constant bindings.
    ReadConstantTransformDefaults(*bound, set, keptCount);
    ReadGenericDefaults(*bound);
    // True only if skipping was allowed and every constant binding matched the scene. With 4
    // varying bindings out of 10, a kept count of 4 sets the flag and 7 does not.
    bound->allBindingsKept = allowConstantSkip && keptCount == uint32_t(std::max(0, set.varyingTransformCount));
    return bound;
}

BoundBindingSet* BindControllerBindingSetOptimized(const ControllerBindingSet& set, Transform& root, const AvatarConstant& avatar,
    const AnimatorSkeletonBinding& skeletonBinding, bool allowConstantSkip, RuntimeBaseAllocator& allocator)
{
    // Here nodeIndex is a position in the name-ID array, and -1 for transforms whose path the
    // avatar does not list.
    dynamic_array<TransformPathEntry> entries(kMemTempAlloc);
    CollectTransformPaths(root, kPathHashStart, entries, &avatar, false);
    const Skeleton* skeleton = AvatarSkeletonOf(&avatar);
    const SkeletonPose* avatarPose = !avatar.m_AvatarSkeletonPose.IsNull() ? avatar.m_AvatarSkeletonPose.Get() : nullptr;
    const uint32_t transformTotal = uint32_t(set.transformBindingCount);
    // Resolves the path against the skeleton rather than the live transforms, so a binding can
    // have a node without any transform existing for it.
    auto nodeOf = [&](uint32_t i) { return FindNode(&avatar, set.transformBindings[i].path); };

    uint32_t keptCount = transformTotal;
    if (allowConstantSkip)
    {
        keptCount = KeptTransformCount(set, [&](uint32_t i, float current[4]) {
            const int32_t node = nodeOf(i);
            // The avatar's stored pose takes the place of the scene in the comparison. A node that
            // the pose does not cover cannot be compared.
            if (node < 0 || avatarPose == nullptr || uint32_t(node) >= avatarPose->m_Count)
                return false;
            const xform& x = avatarPose->m_X[node];
            return ChannelValue(set.transformBindings[i].attribute, x.t, x.q, x.s, current) != 0;
        });
    }

    // No transform records are made. Transform values reach the skeleton through the per-node
    // slots, and the record block carries scale flags for the exposed transforms instead.
    BoundBindingSet* bound = AllocateBoundSet(0, set, skeletonBinding.exposedCount, allocator);
    if (bound == nullptr)
        return nullptr;

    // Scale flags: nodes with a scale curve and their non-human descendants.
    if (skeleton != nullptr && skeleton->m_Count != 0)
    {
        dynamic_array<uint8_t> scaled(kMemTempAlloc);
        scaled.resize_initialized(skeleton->m_Count, 0);
        // Runs over all transform bindings and not just the kept ones, so a scale curve whose
        // binding was dropped still flags its node.
        for (uint32_t i = 0; i < transformTotal; ++i)
        {
            const int32_t node = nodeOf(i);
            if (set.transformBindings[i].attribute == kChannelScale && node >= 0)
                scaled[node] = 1;
        }
        // One pass is enough only if parents come before their children in the skeleton. For a
        // chain of nodes 1 to 4 with a scale curve on 1 and a human bone at 3, the flags become 1,
        // 1, 0, 0: the human node clears its own flag and so stops the spread. Node 0 is not
        // visited and keeps its own.
        for (uint32_t node = 1; node < skeleton->m_Count; ++node)
        {
            const int32_t parent = skeleton->m_Node[node].m_ParentId;
            if (IsHumanNode(&avatar, int32_t(node)))
                scaled[node] = 0;
            else if (parent >= 0 && scaled[parent] != 0)
                scaled[node] = 1;
        }
        for (uint32_t i = 0; i < bound->exposedCount; ++i)
        {
            const int32_t node = skeletonBinding.exposed[i].nodeIndex;
            bound->exposedScaleFlags[i] = node >= 0 && uint32_t(node) < skeleton->m_Count ? scaled[node] : 0;
        }
    }

    // A description whose path is no skeleton node stays unbound: matching it against the
    // transforms without a node would animate an unrelated object.
    dynamic_array<int32_t> firstEntryOfNode(kMemTempAlloc);
    // Filled by name-ID position but read by skeleton node, so this depends on both arrays listing
    // the nodes in the same order. The range check at the read covers a skeleton with more nodes
    // than name IDs.
    firstEntryOfNode.resize_initialized(avatar.m_SkeletonNameIDCount, -1);
    // Walks backwards so that the earliest entry is written last and wins: if entries 5 and 2
    // share a node, 2 remains.
    for (size_t at = entries.size(); at-- > 0;)
    {
        if (entries[at].nodeIndex >= 0)
            firstEntryOfNode[entries[at].nodeIndex] = int32_t(at);
    }
    BindGenericRecords(*bound, set, entries, [&](uint32_t path) {
        const int32_t node = FindNode(&avatar, path);
        return node >= 0 && uint32_t(node) < firstEntryOfNode.size() ? firstEntryOfNode[node] : -1;
    });

    // The layout keeps keptCount transform entries although no transform record is written.
    if (!FinishBoundSet(*bound, set, keptCount, &avatar, allocator, nodeOf))
    {
        DestroyBoundBindingSet(bound, allocator);
        return nullptr;
    }
    // The defaults come from the avatar's pose instead of the scene, and only if that pose covers
    // every skeleton node. The constants are applied afterwards so that they take precedence.
    if (skeleton != nullptr && avatarPose != nullptr && avatarPose->m_Count >= skeleton->m_Count && bound->bound.nodeIndices != nullptr)
        SkeletonPoseToValues(*skeleton, *avatarPose, bound->bound.nodeIndices, *bound->bound.values);
    ReadConstantTransformDefaults(*bound, set, keptCount);
    ReadGenericDefaults(*bound);
    // Same condition as in BindControllerBindingSet, but the constants were measured against the
    // avatar's pose.
    bound->allBindingsKept = allowConstantSkip && keptCount == uint32_t(std::max(0, set.varyingTransformCount));
    return bound;
}

void DestroyBoundBindingSet(BoundBindingSet* set, RuntimeBaseAllocator& allocator)
{
    if (set == nullptr)
        return;
    // Done while the records still hold their targets and before any memory is released, because
    // the listeners point at this set.
    ForEachBoundRecord(*set, [&](BoundValue& record) { RemoveListener(record.targetObject, OnBoundSetObjectDestroyed, set); });
    DestroyValueArray(set->bound.values, allocator);
    DestroyValueArrayConstant(set->bound.layout, allocator);
    if (set->bound.nodeIndices != nullptr)
        allocator.Deallocate(set->bound.nodeIndices);
    // The set was built by placement new, so its destructor is called by hand. Freeing the block
    // afterwards also releases the records and scale flags carved from it.
    set->~BoundBindingSet();
    allocator.Deallocate(set);
}

// -------------------------------------------------------------------------------------------------
// Writing

void WriteFloatBindings(const BoundBindingSet& set, const ValueArray& values)
{
    // The value array may be shorter than the record list, and only the indices present in both
    // are written.
    const uint32_t count = std::min(set.floatCount, values.m_FloatCount);
    WriteGenericRecords(set.floats, count, [&](uint32_t i, const BoundValue& record) { return SetBoundFloat(record, values.m_FloatValues[i]); });
}

void WriteIntBindings(const BoundBindingSet& set, const ValueArray& values)
{
    const uint32_t count = std::min(set.intCount, values.m_IntCount);
    WriteGenericRecords(set.ints, count, [&](uint32_t i, const BoundValue& record) { return SetBoundFloat(record, float(values.m_IntValues[i])); });
}

void WriteObjectReferenceBindings(const BoundBindingSet& set, const ValueArray& values)
{
    // References start behind the integers. With 3 integers, 4 references and 5 integer values,
    // only 2 references are written, from indices 3 and 4. The comparison comes before the
    // subtraction so that the unsigned difference cannot wrap.
    const uint32_t count = values.m_IntCount > set.intCount ? std::min(set.pptrCount, values.m_IntCount - set.intCount) : 0;
    WriteGenericRecords(set.pptrs, count, [&](uint32_t i, const BoundValue& record) { return SetBoundPPtr(record, values.m_IntValues[set.intCount + i]); });
}

void WriteSkeletonPoseToTransforms(const AnimatorSkeletonBinding& binding, const SkeletonPose& pose, int32_t firstNode, uint64_t extraMask)
{
    const int32_t end = std::min(binding.nodeCount, int32_t(pose.m_Count));
    // A negative firstNode starts at node 0. A start beyond the end makes the clamped count zero,
    // and nothing is written.
    const int32_t first = std::max(firstNode, 0);
    WaitForFirstHierarchy(uint32_t(std::max(end - first, 0)), [&](uint32_t i) { return binding.nodeTransforms[first + int32_t(i)]; });
    for (int32_t node = first; node < end; ++node)
    {
        Transform* transform = binding.nodeTransforms[node];
        if (transform == nullptr)
            continue;
        const TransformAccess access = transform->GetTransformAccessNoSync();
        // A transform without a hierarchy has no local storage to write to.
        if (access.hierarchy == nullptr)
            continue;
        TransformTRS& local = access.hierarchy->localTransforms[access.index];
        // Writes position and rotation only, so scale is never marked here. The values go straight
        // into the hierarchy, which makes MarkChannels the only notice other systems get of the
        // change.
        const bool moved = StoreXYZ(local.position, pose.m_X[node].t);
        const bool turned = StoreXYZW(local.rotation, NormalizedRotation(pose.m_X[node].q));
        MarkChannels(*access.hierarchy, access.index, moved, turned, false, extraMask);
    }
}

void WriteTransformBindings(const BoundBindingSet& set, const ValueArray& values, const Transform* excluded, uint64_t extraMask)
{
    WaitForFirstHierarchy(set.transformCount, [&](uint32_t i) { return static_cast<Transform*>(set.transforms[i].targetObject); });
    SlotCounter slots;
    for (uint32_t i = 0; i < set.transformCount; ++i)
    {
        const uint32_t channel = uint32_t(set.transforms[i].boundType);
        // Taken before the skip below, since cleared and excluded transforms still own their
        // slots.
        const int32_t slot = slots.Next(channel);
        Transform* transform = static_cast<Transform*>(set.transforms[i].targetObject);
        if (transform == nullptr || transform == excluded || slot < 0)
            continue;
        const TransformAccess access = transform->GetTransformAccessNoSync();
        if (access.hierarchy == nullptr)
            continue;
        TransformHierarchy& h = *access.hierarchy;
        TransformTRS& local = h.localTransforms[access.index];
        // The store is an argument of the call, so the value is in place before the slot is
        // marked.
        if (channel == kChannelPosition && uint32_t(slot) < values.m_PositionCount)
            MarkChannels(h, access.index, StoreXYZ(local.position, values.m_PositionValues[slot]), false, false, extraMask);
        else if (channel == kChannelScale && uint32_t(slot) < values.m_ScaleCount)
        {
            const bool scaled = StoreXYZ(local.scale, values.m_ScaleValues[slot]);
            // The hierarchy's scale kind is refreshed only after a real change, and before the
            // watching systems are marked.
            if (scaled)
                TransformHierarchy::UpdateScaleKind(h, access.index);
            MarkChannels(h, access.index, false, false, scaled, extraMask);
        }
        else if ((channel == kChannelRotation || channel == kChannelEuler) && uint32_t(slot) < values.m_QuaternionCount)
            MarkChannels(h, access.index, false, StoreXYZW(local.rotation, NormalizedRotation(values.m_QuaternionValues[slot])), false, extraMask);
    }
}

// Under root motion only a bound scale counts, which corresponds to what WriteRootTransformValues
// still writes when skipPositionAndRotation is set.
bool HasRootTransformValues(const BoundBindingSet& set, bool underRootMotion)
{
    if (underRootMotion)
        return set.rootScaleIndex != -1;
    return set.rootPositionIndex != -1 || set.rootRotationIndex != -1 || set.rootScaleIndex != -1;
}

// Goes through the transform's own setters rather than writing hierarchy storage directly as
// WriteRootToHierarchy does. Scale is written whatever skipPositionAndRotation says.
void WriteRootTransformValues(const BoundBindingSet& set, const ValueArray& values, Transform& transform, bool skipPositionAndRotation, bool addAnimationMask)
{
    // Adds the systems interested in changes that come from animation. With zero the setters get
    // no extra systems to notify.
    const uint64_t extra = addAnimationMask ? TransformChangeDispatch::GetPermanentInterestMask(TransformChangeFlag(kChangeFromAnimation)) : 0;
    if (!skipPositionAndRotation)
    {
        if (set.rootPositionIndex != -1 && uint32_t(set.rootPositionIndex) < values.m_PositionCount)
        {
            const Float4 p = values.m_PositionValues[set.rootPositionIndex];
            transform.SetLocalPositionInternal(Vector3f(p[0], p[1], p[2]), extra);
        }
        if (set.rootRotationIndex != -1 && uint32_t(set.rootRotationIndex) < values.m_QuaternionCount)
        {
            const Float4 q = values.m_QuaternionValues[set.rootRotationIndex];
            transform.SetLocalRotationInternal(Quaternionf(q[0], q[1], q[2], q[3]), extra);
        }
    }
    if (set.rootScaleIndex != -1 && uint32_t(set.rootScaleIndex) < values.m_ScaleCount)
    {
        const Float4 s = values.m_ScaleValues[set.rootScaleIndex];
        transform.SetLocalScaleInternal(Vector3f(s[0], s[1], s[2]), extra);
    }
    // Called once after all setters, so the changes of up to three channels are queued together.
    transform.QueueHierarchyChanges();
}

// Takes position and rotation from the evaluated root and only the scale from the bound values. It
// does not wait for jobs, so the caller must already have write access to the hierarchy slot.
void WriteRootToHierarchy(const BoundBindingSet& set, const ValueArray& values, const xform& evaluatedRoot, TransformHierarchy& hierarchy, uint32_t index,
    uint64_t extraMask)
{
    TransformTRS& local = hierarchy.localTransforms[index];
    // The store sits last in the condition, so it runs only for a bound slot within range, and the
    // body runs only if the scale changed.
    if (set.rootScaleIndex != -1 && uint32_t(set.rootScaleIndex) < values.m_ScaleCount && StoreXYZ(local.scale, values.m_ScaleValues[set.rootScaleIndex]))
    {
        TransformHierarchy::UpdateScaleKind(hierarchy, index);
        MarkChannels(hierarchy, index, false, false, true, extraMask);
    }
    const bool moved = StoreXYZ(local.position, evaluatedRoot.t);
    const bool turned = StoreXYZW(local.rotation, NormalizedRotation(evaluatedRoot.q));
    // Marked separately from the scale. If neither channel changed, the call returns without
    // marking anything.
    MarkChannels(hierarchy, index, moved, turned, false, extraMask);
}
