/*
 * Merges the curve bindings of a group of animation clips into one shared layout. Each distinct
 * binding gets a slot, and each clip gets maps from slot to its own curve index, so the same slot
 * means the same property in every clip. A hash table collects the distinct bindings while
 * transform values that stay constant are detected; sorting then fixes the order from which slots,
 * binding lists, defaults and the value array are all derived. The steps depend on each other in
 * that sequence. Results live in the caller's allocator, and the matching destroy functions
 * release them.
 */
#include "Runtime/Animation/Bindings/ControllerBindingSet.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/Bindings/AnimationBindingRegistry.h"
#include "Runtime/Animation/Blobs/ClipMuscleConstant.h"
#include "Runtime/Animation/Blobs/RuntimeBaseAllocator.h"
#include "Runtime/Animation/Blobs/ValueArray.h"
#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Animation/Pose/ClipValueMapping.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Utilities/Crc32.h"

namespace
{
constexpr int32_t kTransformTypeID = 4;
// Largest absolute difference per component at which two clips' constants still count as equal.
constexpr float kConstantTolerance = 1e-6f;
// Clips whose scratch pointers stay on the stack.
constexpr uint32_t kStackClipCount = 249;

// The numeric order matters: EntryOrder sorts by descending state, which puts varying entries
// ahead of constant ones. An entry only moves upwards, from unseen to constant to varying.
enum BindingState : int32_t
{
    kStateUnseen = 0,
    kStateConstant = 2,
    kStateVarying = 3,
};

bool IsRotation(uint32_t attribute)
{
    return attribute == 2 || attribute == 4;
}

// Euler rotations count as rotations when bindings are compared and ordered.
uint32_t MergedAttribute(uint32_t attribute)
{
    return attribute == 4 ? 2 : attribute;
}

// One distinct binding with what is known about it across the clips. The binding is a copy of the
// first one met, so a merged rotation keeps that clip's attribute and custom type. Four kept
// floats are enough for a quaternion, the widest transform value.
struct SetEntry
{
    GenericBinding binding;
    int32_t state = kStateUnseen;
    uint32_t valueType = kIntType;  // unbound until a slot is given
    int32_t slot = -1;
    uint32_t keptCount = 0;
    float kept[4] = {};
};

// Gives null for a zero ID, an object that cannot be found, or one that is not a MonoScript.
ScriptingClassPtr ScriptClassOf(InstanceID script)
{
    Object* object = script != 0 ? Object::IDToPointer(script) : nullptr;
    if (object == nullptr || !object->IsDerivedFrom(&MonoScript::s_TypeRecord))
        return nullptr;
    return static_cast<MonoScript*>(object)->GetScriptClass();
}

// Decides which curves share a slot. Custom types may differ between two rotations because an
// Euler curve keeps its rotation order there, and a quaternion must still merge with it. Different
// script objects match when both resolve to the same non-null class.
bool SameBinding(const GenericBinding& a, const GenericBinding& b)
{
    if (a.path != b.path || MergedAttribute(a.attribute) != MergedAttribute(b.attribute) || a.typeID != b.typeID || a.isPPtrCurve != b.isPPtrCurve)
        return false;
    if (a.customType != b.customType && !(IsRotation(a.attribute) && IsRotation(b.attribute)))
        return false;
    const InstanceID scriptA = a.script.GetInstanceID();
    const InstanceID scriptB = b.script.GetInstanceID();
    if (scriptA == scriptB)
        return true;
    if (scriptA == 0 || scriptB == 0)
        return false;
    ScriptingClassPtr klass = ScriptClassOf(scriptA);
    return klass != nullptr && klass == ScriptClassOf(scriptB);
}

// Equal bindings must produce equal keys, or Find would store them twice. 0x20002 is 2 * 65537, so
// attributes 2 and 4 both hash as attribute 2. Type, custom type and script are left out; bindings
// that differ only there share a bucket and are told apart by SameBinding.
uint32_t BindingKey(const GenericBinding& binding)
{
    return binding.path ^ (IsRotation(binding.attribute) ? 0x20002u : binding.attribute * 65537u);
}

// The unique bindings in a chained hash table: heads per bucket, then one link per entry.
class UniqueBindings
{
public:
    explicit UniqueBindings(uint32_t expected)
    {
        // The bucket count stays a power of two, since Find masks the key with size - 1. It is at
        // least twice the expected count: 20 bindings need 40 and get 64.
        uint32_t buckets = 16;
        while (buckets < expected * 2)
            buckets *= 2;
        m_Heads.resize_initialized(buckets, -1);
        // Reserving for the expected total means that adding up to that many entries does not move
        // them, so references returned by Find stay valid.
        m_Entries.reserve(expected);
        m_Next.reserve(expected);
    }

    // Returns the existing entry or adds an unseen one, so it never fails. Once every clip's
    // bindings have been added, further lookups only find, which keeps the entry pointers used for
    // sorting valid.
    SetEntry& Find(const GenericBinding& binding)
    {
        const uint32_t bucket = BindingKey(binding) & uint32_t(m_Heads.size() - 1);
        for (int32_t at = m_Heads[bucket]; at != -1; at = m_Next[at])
            if (SameBinding(m_Entries[at].binding, binding))
                return m_Entries[at];
        SetEntry entry;
        entry.binding = binding;
        m_Entries.push_back(entry);
        // The new entry becomes the head of its chain and links to the previous head, or to -1
        // when the bucket was empty.
        m_Next.push_back(m_Heads[bucket]);
        m_Heads[bucket] = int32_t(m_Entries.size() - 1);
        return m_Entries.back();
    }

    dynamic_array<SetEntry>& Entries() { return m_Entries; }

private:
    dynamic_array<int32_t> m_Heads { kMemTempAlloc };
    dynamic_array<int32_t> m_Next { kMemTempAlloc };
    dynamic_array<SetEntry> m_Entries { kMemTempAlloc };
};

// Per-clip pointers, on the stack for up to kStackClipCount clips.
template<class T>
class ClipScratch
{
public:
    // Both storage paths start out null, so an index that is never assigned reads as null. m_Data
    // points into this object's own storage; use it in place or by reference, because a copied
    // object would keep pointing at the first one's data.
    explicit ClipScratch(uint32_t count) : m_Data(m_Inline)
    {
        if (count > kStackClipCount)
        {
            m_Heap.resize_initialized(count, nullptr);
            m_Data = m_Heap.data();
        }
        else
            std::fill(m_Inline, m_Inline + count, nullptr);
    }
    T*& operator[](uint32_t index) { return m_Data[index]; }

private:
    T* m_Inline[kStackClipCount];
    dynamic_array<T*> m_Heap { kMemTempAlloc };
    T** m_Data;
};

// Strict ordering for std::sort, and the source of all slot numbers. Only transforms can be
// constant, so the result is varying transforms, then all other bindings, then constant
// transforms. Within the transforms of one state, the attribute comes before the path, which
// groups positions, rotations and scales.
bool EntryOrder(const SetEntry* lhs, const SetEntry* rhs)
{
    if (lhs->state != rhs->state)
        return lhs->state > rhs->state;
    const GenericBinding& a = lhs->binding;
    const GenericBinding& b = rhs->binding;
    const bool transformA = a.typeID == kTransformTypeID;
    const bool transformB = b.typeID == kTransformTypeID;
    if (transformA != transformB)
        return transformA;
    if (transformA)
    {
        if (MergedAttribute(a.attribute) != MergedAttribute(b.attribute))
            return MergedAttribute(a.attribute) < MergedAttribute(b.attribute);
        return a.path < b.path;
    }
    if (a.typeID != b.typeID)
        return a.typeID < b.typeID;
    if (a.isPPtrCurve != b.isPPtrCurve)
        return a.isPPtrCurve < b.isPPtrCurve;
    if (a.customType != b.customType)
        return a.customType < b.customType;
    if (a.path != b.path)
        return a.path < b.path;
    if (a.script.GetInstanceID() != b.script.GetInstanceID())
        return a.script.GetInstanceID() < b.script.GetInstanceID();
    return MergedAttribute(a.attribute) < MergedAttribute(b.attribute);
}

const ClipMuscleConstant* MuscleClipOf(AnimationClip* clip)
{
    return clip != nullptr ? clip->GetMuscleClip() : nullptr;
}

// Updates an entry from one clip's curve. A clip without the binding never gets here, so
// "constant" means the same value in every clip that has it, not that every clip has it.
void NoteConstantValues(SetEntry& entry, const GenericBinding& binding, uint32_t curve, uint32_t valueCount, const Clip& clip)
{
    // Curve indices run through the streamed curves, then the dense, then the constant ones. With
    // 10 streamed, 5 dense and 7 constant curves, constants start at 15: a position at 15 reads
    // constant values 0 to 2, one at 14 is varying, and one at 20 would end at 23, past 22, and is
    // treated as varying too.
    const uint32_t constantStart = clip.m_StreamedClip.curveCount + clip.m_DenseClip.m_CurveCount;
    if (curve < constantStart || binding.typeID != kTransformTypeID || curve + valueCount > constantStart + clip.m_ConstantClip.curveCount)
    {
        entry.state = kStateVarying;
        return;
    }
    const float* values = clip.m_ConstantClip.data.Get() + (curve - constantStart);
    // The first clip sets the reference values; later clips are compared with these and not with
    // each other.
    if (entry.state == kStateUnseen)
    {
        entry.state = kStateConstant;
        entry.keptCount = valueCount;
        std::copy(values, values + valueCount, entry.kept);
        return;
    }
    if (entry.state != kStateConstant)
        return;
    // An Euler curve has three values and a quaternion four. They share an entry but cannot be
    // compared component by component, so the mix counts as varying.
    if (entry.keptCount != valueCount)
    {
        entry.state = kStateVarying;
        return;
    }
    for (uint32_t i = 0; i < valueCount; ++i)
        if (std::fabs(values[i] - entry.kept[i]) > kConstantTolerance)
            entry.state = kStateVarying;
}

// A count of zero gives null, so a null array is an ordinary result and users of these arrays test
// for it.
template<class T>
T* AllocateArray(RuntimeBaseAllocator& allocator, uint64_t count, const T& fill)
{
    return count != 0 ? NewRuntimeArray(allocator, uint32_t(count), alignof(T), fill) : nullptr;
}

void FreeMaps(ClipBindingIndices& indices, RuntimeBaseAllocator& allocator)
{
    for (int16_t* map : { indices.positionMap, indices.rotationMap, indices.eulerMap, indices.eulerOrderMap, indices.scaleMap, indices.floatMap, indices.intMap, indices.pptrFlags })
        if (map != nullptr)
            allocator.Deallocate(map);
}
}

// Number of consecutive curves a transform binding takes up: four for a quaternion, three for
// position, scale and Euler angles, one otherwise. Curve positions are running sums of this, so a
// wrong count would shift every later curve of the clip. Position, quaternion, then a float start
// at curves 0, 3 and 7.
uint32_t TransformBindingValueCount(uint32_t attribute)
{
    if (attribute == 2)
        return 4;
    return attribute == 1 || attribute == 3 || attribute == 4 ? 3 : 1;
}

bool IsTransformBinding(const GenericBinding& binding)
{
    return binding.typeID == kTransformTypeID;
}

// The caller owns the result and must release it with DestroyControllerBindingSet and the same
// allocator. Null comes back if the set or its table cannot be created. Null clips and clips
// without compiled data keep their place in the table but add no bindings, so table index c stays
// clip c.
ControllerBindingSet* BuildControllerBindingSet(AnimationClip* const* clips, uint32_t clipCount, RuntimeBaseAllocator& allocator)
{
    ControllerBindingSet* set = NewRuntimeRecord<ControllerBindingSet>(allocator, 8);
    ClipBindingTable* table = set != nullptr ? CreateClipBindingTable(clipCount, allocator) : nullptr;
    if (table == nullptr)
    {
        if (set != nullptr)
            allocator.Deallocate(set);
        return nullptr;
    }
    set->table = table;
    table->discreteStride = int32_t(sizeof(PPtr<Object>));

    // 1. The compiled clips, their bindings and whether any moves the root.
    ClipScratch<const ClipMuscleConstant> constants(clipCount);
    ClipScratch<const AnimationClipBindingConstant> bindings(clipCount);
    uint32_t bindingTotal = 0;
    for (uint32_t c = 0; c < clipCount; ++c)
    {
        if (table->clips != nullptr)
            table->clips[c].clip = clips[c];
        const ClipMuscleConstant* constant = MuscleClipOf(clips[c]);
        // The scratch pointers for this clip stay null, and the later passes use that to skip it.
        if (constant == nullptr || constant->m_Clip.IsNull())
            continue;
        constants[c] = constant;
        bindings[c] = &clips[c]->m_ClipBindingConstant;
        // Counts duplicates too, so it is an upper limit on the number of distinct bindings and
        // sizes the table for the worst case.
        bindingTotal += uint32_t(bindings[c]->genericBindings.size());
        // This borrows the clip's own list instead of copying it, so the clip must outlive the
        // table or at least its use.
        if (table->clips != nullptr)
            table->clips[c].pptrObjects = &clips[c]->m_ClipBindingConstant.pptrCurveMapping;
        table->hasRootMotion = table->hasRootMotion || ClipHasMotionCurves(*constant) || ClipHasRootCurves(*constant);
    }

    // 2-3. Unique bindings, and which transform values are the same constant in every clip.
    UniqueBindings unique(bindingTotal);
    for (uint32_t c = 0; c < clipCount; ++c)
    {
        if (constants[c] == nullptr)
            continue;
        const Clip& clip = *constants[c]->m_Clip;
        // Bindings do not store a curve index. It follows from their order in the clip, and step 7
        // has to repeat exactly this walk to arrive at the same numbers.
        uint32_t curve = 0;
        for (const GenericBinding& binding : bindings[c]->genericBindings)
        {
            const uint32_t valueCount = IsTransformBinding(binding) ? TransformBindingValueCount(binding.attribute) : 1;
            NoteConstantValues(unique.Find(binding), binding, curve, valueCount, clip);
            curve += valueCount;
        }
    }

    // 4. Varying first, transforms first, then by kind and name.
    dynamic_array<SetEntry>& entries = unique.Entries();
    dynamic_array<SetEntry*> sorted(kMemTempAlloc);
    sorted.reserve(entries.size());
    for (SetEntry& entry : entries)
        sorted.push_back(&entry);
    // Only pointers are sorted. The entries stay where they are because the hash chains refer to
    // them by index.
    std::sort(sorted.begin(), sorted.end(), EntryOrder);

    // 5. Slots. Int curves and object-reference curves share the int space: int curves first,
    // then references, each in sorted order, so that a slot is the same index in every clip's
    // maps and in the value array.
    uint32_t intCurveCount = 0;
    // Int curves are counted in advance because reference slots begin right after them. With 2 int
    // curves and 3 references, the ints take slots 0 and 1, the references 2 to 4, and intCount
    // ends at 5.
    for (const SetEntry* entry : sorted)
        if (!IsTransformBinding(entry->binding) && entry->binding.isPPtrCurve == 0 && entry->binding.isIntCurve != 0)
            ++intCurveCount;
    uint32_t pptrCount = 0;
    for (SetEntry* entry : sorted)
    {
        // Muscle floats, and transform attributes outside 1 to 4, match no branch below. Their
        // slot stays -1, which keeps them out of the maps.
        const GenericBinding& binding = entry->binding;
        if (IsTransformBinding(binding))
        {
            if (binding.attribute == 1)
                entry->valueType = kPositionType, entry->slot = int32_t(table->positionCount++);
            else if (IsRotation(binding.attribute))
                entry->valueType = kQuaternionType, entry->slot = int32_t(table->rotationCount++);
            else if (binding.attribute == 3)
                entry->valueType = kScaleType, entry->slot = int32_t(table->scaleCount++);
        }
        else if (binding.isPPtrCurve != 0)
            entry->valueType = kIntType, entry->slot = int32_t(intCurveCount + pptrCount++);
        else if (binding.isIntCurve != 0)
            entry->valueType = kIntType, entry->slot = int32_t(table->intCount++);
        else if (!IsMuscleBinding(binding))
            entry->valueType = kFloatType, entry->slot = int32_t(table->floatCount++);
    }
    // Added only after the loop, since intCount was the next free int slot while slots were being
    // given out.
    table->intCount += pptrCount;

    // 6. The binding lists and the defaults of the constant transforms.
    uint32_t transformCount = 0;
    uint32_t defaultCount = 0;
    for (const SetEntry* entry : sorted)
    {
        // Transforms without a slot are counted as well, because they still take a transform
        // record and a place in the value array. Defaults are counted in floats: two constant
        // positions and one constant quaternion need 3 + 3 + 4 = 10.
        if (IsTransformBinding(entry->binding))
        {
            ++transformCount;
            if (entry->state == kStateConstant)
                defaultCount += entry->keptCount;
        }
    }
    set->floatBindings = AllocateArray(allocator, table->floatCount, GenericBinding());
    set->intBindings = AllocateArray(allocator, intCurveCount, GenericBinding());
    set->pptrBindings = AllocateArray(allocator, pptrCount, GenericBinding());
    set->transformBindings = AllocateArray(allocator, transformCount, TransformBindingRecord { 0, 0 });
    set->defaultValues = AllocateArray(allocator, defaultCount, 0.0f);
    // Counts the run of varying transforms at the front of the list. The sort places them ahead of
    // the constant ones, so transform records below varyingTransformCount are varying and the rest
    // are not.
    bool leadingVarying = true;
    for (const SetEntry* entry : sorted)
    {
        // Transform records and defaults are appended in sorted order, while the other lists are
        // indexed by slot. Reference slots start at intCurveCount in the shared int space, so that
        // offset is taken off to index their own list from 0.
        const GenericBinding& binding = entry->binding;
        if (IsTransformBinding(binding))
        {
            if (set->transformBindings != nullptr)
                set->transformBindings[set->transformBindingCount++] = TransformBindingRecord { binding.path, binding.attribute };
            leadingVarying = leadingVarying && entry->state == kStateVarying;
            if (leadingVarying)
                ++set->varyingTransformCount;
            // Defaults are packed without gaps, in the order of the constant transform records. A
            // reader has to step by each record's value count, three or four floats, to find the
            // next one.
            if (entry->state == kStateConstant && set->defaultValues != nullptr)
                for (uint32_t i = 0; i < entry->keptCount; ++i)
                    set->defaultValues[set->defaultValueCount++] = entry->kept[i];
        }
        else if (entry->slot < 0)
            continue;
        else if (binding.isPPtrCurve != 0 && set->pptrBindings != nullptr)
            set->pptrBindings[entry->slot - intCurveCount] = binding, ++set->pptrBindingCount;
        else if (binding.isPPtrCurve == 0 && binding.isIntCurve != 0 && set->intBindings != nullptr)
            set->intBindings[entry->slot] = binding, ++set->intBindingCount;
        else if (entry->valueType == kFloatType && set->floatBindings != nullptr)
            set->floatBindings[entry->slot] = binding, ++set->floatBindingCount;
    }

    // 7. Each clip's maps.
    for (uint32_t c = 0; c < clipCount && table->clips != nullptr; ++c)
    {
        if (constants[c] == nullptr)
            continue;
        // Each map is indexed by shared slot and holds this clip's first curve index, or -1 where
        // the clip has no such curve. Rotations have two maps of equal size because one slot may
        // be a quaternion in one clip and Euler angles in another.
        ClipBindingIndices& indices = table->clips[c];
        indices.positionMap = AllocateArray<int16_t>(allocator, table->positionCount, -1);
        indices.rotationMap = AllocateArray<int16_t>(allocator, table->rotationCount, -1);
        indices.eulerMap = AllocateArray<int16_t>(allocator, table->rotationCount, -1);
        indices.eulerOrderMap = AllocateArray<int16_t>(allocator, table->rotationCount, 0);
        indices.scaleMap = AllocateArray<int16_t>(allocator, table->scaleCount, -1);
        indices.floatMap = AllocateArray<int16_t>(allocator, table->floatCount, -1);
        indices.intMap = AllocateArray<int16_t>(allocator, table->intCount, -1);
        indices.pptrFlags = AllocateArray<int16_t>(allocator, table->intCount, 0);
        uint32_t curve = 0;
        // One past the last curve that belongs to a varying binding. With a varying position at
        // curves 0 to 2 and a constant quaternion at 3 to 6 it stays 3, as the constants are
        // available from the defaults.
        uint32_t pastLastVarying = 0;
        for (const GenericBinding& binding : bindings[c]->genericBindings)
        {
            const uint32_t valueCount = IsTransformBinding(binding) ? TransformBindingValueCount(binding.attribute) : 1;
            // Finds the entry stored during step 2-3, so nothing is added here and the sorted
            // pointers remain usable.
            const SetEntry& entry = unique.Find(binding);
            if (entry.state == kStateVarying)
                pastLastVarying = curve + valueCount;
            int16_t* map = nullptr;
            switch (entry.valueType)
            {
                case kPositionType: map = indices.positionMap; break;
                case kScaleType: map = indices.scaleMap; break;
                case kFloatType: map = indices.floatMap; break;
                case kIntType: map = indices.intMap; break;
                case kQuaternionType:
                    // The choice rests on this clip's own binding and not on the merged entry,
                    // whose attribute comes from whichever clip was met first. The Euler order is
                    // taken from the same place.
                    map = binding.attribute == 4 ? indices.eulerMap : indices.rotationMap;
                    if (binding.attribute == 4 && entry.slot >= 0 && indices.eulerOrderMap != nullptr)
                        indices.eulerOrderMap[entry.slot] = binding.customType;
                    break;
                default: break;
            }
            // Maps hold 16-bit curve indices; a curve past them stays unmapped.
            if (map != nullptr && entry.slot >= 0 && curve <= 0x7FFF)
            {
                // If a clip holds the same binding twice, both reach the same slot and the later
                // curve replaces the earlier.
                map[entry.slot] = int16_t(curve);
                if (binding.isPPtrCurve != 0 && indices.pptrFlags != nullptr)
                    indices.pptrFlags[entry.slot] = 1;
            }
            // Advances for unmapped bindings too; their curves still take up indices.
            curve += valueCount;
        }
        // Muscle curves have no slot, so their highest index is taken from the clip's index array.
        // Starting at -1 makes a clip without muscles contribute 0. With 3 curves needed for
        // varying bindings and a largest muscle index of 9, curvesToSample is 10.
        int32_t largestMuscle = -1;
        for (int32_t muscle : constants[c]->m_IndexArray)
            largestMuscle = std::max(largestMuscle, muscle);
        indices.curvesToSample = std::max<uint32_t>(pastLastVarying, uint32_t(largestMuscle + 1));
    }

    // 8. The value array: floats, ints, references, then transforms.
    const uint32_t valueCount = table->floatCount + table->intCount + transformCount;
    table->values = CreateValueArrayConstant(kLastType, valueCount, allocator);
    if (table->values != nullptr && !table->values->m_ValueArray.IsNull())
    {
        ValueConstant* values = table->values->m_ValueArray.Get();
        uint32_t at = 0;
        // Each record's last field is its slot, the same number that indexes the clip maps.
        // References therefore add intCurveCount again, although their own list starts at 0.
        for (uint64_t k = 0; k < set->floatBindingCount; ++k)
            values[at++] = ValueConstant { set->floatBindings[k].attribute, kFloatType, uint32_t(k) };
        for (uint64_t k = 0; k < set->intBindingCount; ++k)
            values[at++] = ValueConstant { set->intBindings[k].attribute, kIntType, uint32_t(k) };
        for (uint64_t k = 0; k < set->pptrBindingCount; ++k)
            values[at++] = ValueConstant { set->pptrBindings[k].attribute, kIntType, uint32_t(intCurveCount + k) };
        // Set outright instead of continuing the count, so that transforms begin at the right
        // place even when one of the lists above could not be allocated and stayed empty.
        at = table->floatCount + table->intCount;
        for (const SetEntry* entry : sorted)
        {
            if (!IsTransformBinding(entry->binding))
                continue;
            if (entry->slot >= 0)
                values[at] = ValueConstant { entry->binding.path, entry->valueType, uint32_t(entry->slot) };
            // Moves on for a transform without a slot as well, so the n-th transform value lines
            // up with the n-th transform record.
            ++at;
        }
        // 9. The humanoid gravity weight.
        table->gravityWeightIndex = FindValueIndex(table->values, Crc32End(Crc32Update(Crc32Begin(), "GravityWeight", 13)));
    }
    return set;
}

// An ID that finds no object, or one that is not an AnimationClip, becomes a null clip instead of
// being dropped, so table index i still belongs to ids[i].
ControllerBindingSet* BuildControllerBindingSetFromIds(const InstanceID* ids, uint32_t count, RuntimeBaseAllocator& allocator)
{
    ClipScratch<AnimationClip> clips(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        Object* object = Object::IDToPointer(ids[i]);
        clips[i] = object != nullptr && object->IsDerivedFrom(&AnimationClip::s_TypeRecord) ? static_cast<AnimationClip*>(object) : nullptr;
    }
    // With no clips the scratch array has no first element to point at, so null is passed along
    // with the zero count.
    return BuildControllerBindingSet(count != 0 ? &clips[0] : nullptr, count, allocator);
}

// Takes the allocator that built the set. Null is accepted, and so are null arrays, which are
// normal for empty lists. The set itself goes last because its table pointer is still read before
// that.
void DestroyControllerBindingSet(ControllerBindingSet* set, RuntimeBaseAllocator& allocator)
{
    if (set == nullptr)
        return;
    for (void* array : { static_cast<void*>(set->floatBindings), static_cast<void*>(set->intBindings), static_cast<void*>(set->pptrBindings),
             static_cast<void*>(set->transformBindings), static_cast<void*>(set->defaultValues) })
        if (array != nullptr)
            allocator.Deallocate(array);
    DestroyClipBindingTable(set->table, allocator);
    allocator.Deallocate(set);
}

ClipBindingTable* CreateClipBindingTable(uint32_t clipCount, RuntimeBaseAllocator& allocator)
{
    ClipBindingTable* table = NewRuntimeRecord<ClipBindingTable>(allocator, 8);
    if (table == nullptr)
        return nullptr;
    table->clipCount = clipCount;
    // Stays null for zero clips, which is why the build checks table->clips before using it.
    table->clips = AllocateArray(allocator, clipCount, ClipBindingIndices());
    return table;
}

void DestroyClipBindingTable(ClipBindingTable* table, RuntimeBaseAllocator& allocator)
{
    if (table == nullptr)
        return;
    // The per-clip maps are freed before the array that holds the pointers to them. The object
    // lists the clips lend to the table are left alone.
    for (uint32_t c = 0; c < table->clipCount && table->clips != nullptr; ++c)
        FreeMaps(table->clips[c], allocator);
    if (table->clips != nullptr)
        allocator.Deallocate(table->clips);
    DestroyValueArrayConstant(table->values, allocator);
    allocator.Deallocate(table);
}
