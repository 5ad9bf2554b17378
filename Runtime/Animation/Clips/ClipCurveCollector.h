#pragma once

#include <cstdint>

#include "Runtime/Animation/Bindings/GenericBinding.h"
#include "Runtime/Animation/Blobs/ClipMuscleConstant.h"
#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Math/Animation/AnimationCurve.h"

class RuntimeBaseAllocator;
struct ClipMuscleConstant;

// Where a clip's curve is stored once compiled: cubic keys read forward (streamed), uniform frames
// (dense), or one value (constant).
enum ClipCurveGroup : int32_t
{
    kClipCurveStreamed = 0,
    kClipCurveDense = 1,
    kClipCurveConstant = 2,
    kClipCurveGroupCount = 3,
    kClipCurveSkipped = -1,
};

// Attributes of the bindings of transform curves (typeID 4).
enum TransformCurveAttribute : uint32_t
{
    kTransformPositionAttribute = 1,
    kTransformRotationAttribute = 2,
    kTransformScaleAttribute = 3,
    kTransformEulerAttribute = 4,
};

// The curves of one storage group, each kind in the order added, and one binding per curve in the
// order added. Counts are filled by CountCurves.
struct ClipCurveGroupList
{
    dynamic_array<AnimationCurveVec3> positions { kMemAnimation };
    dynamic_array<AnimationCurveQuat> rotations { kMemAnimation };
    dynamic_array<AnimationCurveVec3> eulers { kMemAnimation };
    dynamic_array<AnimationCurveVec3> scales { kMemAnimation };
    dynamic_array<AnimationCurve> floats { kMemAnimation };
    dynamic_array<dynamic_array<PPtrKeyframe> > pptrs { kMemAnimation };  // streamed group only
    dynamic_array<GenericBinding> bindings { kMemAnimation };
    uint32_t valueCount = 0;
    uint32_t keyCount = 0;
};

// Sorts a clip's curves into storage groups, then compiles them into a Clip. One per build: the
// clip sets the range, rate and content flag, adds every curve, counts, then builds.
struct ClipCurveCollector
{
    ClipCurveCollector();

    int32_t muscleIndex[kClipMuscleIndexCount];  // value index of the curve driving each animator name, -1
    ClipCurveGroupList groups[kClipCurveGroupCount];
    bool hasContent = false;      // the clip has data besides curves (events)
    float beginTime;              // the dense frames cover [beginTime, endTime]
    float endTime;
    float sampleRate = 30.0f;
};

// The group a curve of this many keys goes to at sampleRate; kClipCurveSkipped for a curve without
// keys or whose first or last key time is not finite.
int32_t ClassifyClipCurve(const AnimationCurve& curve, float sampleRate, bool streamedOnly);
int32_t ClassifyClipCurve(const AnimationCurveVec3& curve, float sampleRate, bool streamedOnly);
int32_t ClassifyClipCurve(const AnimationCurveQuat& curve, float sampleRate, bool streamedOnly);

// Transform curves go to their group with a transform binding of path's hash; skipped curves are
// dropped. An Euler binding keeps the curve's rotation order in its customType.
void AddPositionCurve(ClipCurveCollector& collector, const AnimationCurveVec3& curve, const core::string& path, bool streamedOnly);
void AddRotationCurve(ClipCurveCollector& collector, const AnimationCurveQuat& curve, const core::string& path, bool streamedOnly);
void AddEulerCurve(ClipCurveCollector& collector, const AnimationCurveVec3& curve, const core::string& path, bool streamedOnly);
void AddScaleCurve(ClipCurveCollector& collector, const AnimationCurveVec3& curve, const core::string& path, bool streamedOnly);
// A binding on Transform is refused with a warning: transforms animate only through their own curves.
void AddFloatCurve(ClipCurveCollector& collector, const AnimationCurve& curve, const GenericBinding& binding, bool streamedOnly);
// Always streamed; a curve without keys or bound on Transform is dropped.
void AddObjectReferenceCurve(ClipCurveCollector& collector, const dynamic_array<PPtrKeyframe>& curve, const GenericBinding& binding);

// Fills each group's value and key counts and the muscle index table; true when there is anything
// to compile.
bool CountCurves(ClipCurveCollector& collector);
// The compiled constant from allocator, after CountCurves; refills output's bindings (streamed,
// dense, then constant group, each in adding order) and its object list. Null when the allocator
// has no room.
ClipMuscleConstant* BuildClip(ClipCurveCollector& collector, AnimationClipBindingConstant& output, RuntimeBaseAllocator& allocator);
