#pragma once

#include <cstdint>

#include "Runtime/Animation/Bindings/GenericBinding.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/DynamicArray.h"

class AnimationClip;
class RuntimeBaseAllocator;
struct ValueArrayConstant;

// A transform property animated by some clip: the transform's path hash and the property (1
// position, 2 rotation, 3 scale; Euler rotations share rotation slots).
struct TransformBindingRecord
{
    uint32_t path;
    uint32_t attribute;
};

// One clip's curve index per slot of the set, -1 where the clip does not animate the slot.
struct ClipBindingIndices
{
    AnimationClip* clip = nullptr;       // null for a missing clip
    uint32_t curvesToSample = 0;         // the leading curves the clip must sample
    int16_t* positionMap = nullptr;      // per position slot
    int16_t* rotationMap = nullptr;      // per rotation slot, quaternion curves
    int16_t* eulerMap = nullptr;         // per rotation slot, Euler curves
    int16_t* eulerOrderMap = nullptr;    // per rotation slot: the Euler curve's rotation order, 0
    int16_t* scaleMap = nullptr;         // per scale slot
    int16_t* floatMap = nullptr;         // per float slot
    int16_t* intMap = nullptr;           // per int slot (int curves, then object-reference curves)
    int16_t* pptrFlags = nullptr;        // per int slot: 1 where the slot holds an object-reference curve
    const dynamic_array<PPtr<Object> >* pptrObjects = nullptr;  // the objects the clip's reference curves switch to
};

struct ClipBindingTable
{
    uint32_t clipCount = 0;
    ClipBindingIndices* clips = nullptr;  // one per input clip
    ValueArrayConstant* values = nullptr; // one value per bound binding
    int32_t gravityWeightIndex = -1;      // value index of "GravityWeight", -1
    bool hasRootMotion = false;           // some clip has motion or root curves
    int32_t discreteStride = -1;          // bytes between entries of an object-reference table; set by the build
    // Slots per kind, the lengths of each clip's maps.
    uint32_t positionCount = 0;
    uint32_t rotationCount = 0;
    uint32_t scaleCount = 0;
    uint32_t floatCount = 0;
    uint32_t intCount = 0;
};

// The unique bindings of all clips of a controller, each with one slot in one value array, and
// per clip the maps from those slots to its curves. Transform properties constant across every
// clip sort last and keep their values as defaults. Everything lives in the caller's allocator
// and is read-only once built.
struct ControllerBindingSet
{
    uint64_t floatBindingCount = 0;
    GenericBinding* floatBindings = nullptr;
    uint64_t intBindingCount = 0;
    GenericBinding* intBindings = nullptr;
    uint64_t pptrBindingCount = 0;
    GenericBinding* pptrBindings = nullptr;
    int32_t varyingTransformCount = 0;    // leading transform bindings whose values vary
    uint64_t transformBindingCount = 0;
    TransformBindingRecord* transformBindings = nullptr;
    uint64_t defaultValueCount = 0;
    float* defaultValues = nullptr;       // the values of the constant transform bindings, in order
    ClipBindingTable* table = nullptr;
};

// gravity weight -1, every clip entry cleared; null entries for count 0. Null without room.
ClipBindingTable* CreateClipBindingTable(uint32_t clipCount, RuntimeBaseAllocator& allocator);
// Frees every clip's maps, the entries, the value layout and the table; null does nothing.
void DestroyClipBindingTable(ClipBindingTable* table, RuntimeBaseAllocator& allocator);

// Values per binding: 4 for a quaternion rotation, 3 for position, scale and Euler rotation, 1 else.
uint32_t TransformBindingValueCount(uint32_t attribute);
bool IsTransformBinding(const GenericBinding& binding);

// clips may hold null entries. Null when the allocator has no room.
ControllerBindingSet* BuildControllerBindingSet(AnimationClip* const* clips, uint32_t clipCount, RuntimeBaseAllocator& allocator);
// The same for clips known by instance id; an id that names nothing is a missing clip.
ControllerBindingSet* BuildControllerBindingSetFromIds(const InstanceID* ids, uint32_t count, RuntimeBaseAllocator& allocator);
// Null does nothing.
void DestroyControllerBindingSet(ControllerBindingSet* set, RuntimeBaseAllocator& allocator);
