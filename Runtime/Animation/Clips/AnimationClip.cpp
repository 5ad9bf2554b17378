/*
 * Holds an animation clip's editable curves and events and turns them into the compact constant
 * that playback samples. Curves arrive through the add methods or through Transfer, and
 * BuildMuscleClip collects them, builds the constant in m_Allocator and applies the clip settings
 * to it. The speed, duration and looping queries read that constant and fall back to zero or false
 * without one. The time range is cached separately, and an infinite start marks it as not
 * computed. Users of the clip are told by message when it is loaded, renamed, cleared or
 * destroyed. Event firing relies on m_Events being sorted by time.
 */
#include "Runtime/Animation/Clips/AnimationClip.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>

#include "Runtime/Animation/Bindings/AnimationBindingRegistry.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/Blobs/BlobTransfer.h"
#include "Runtime/Animation/Clips/ClipCurveCollector.h"
#include "Runtime/Animation/Bindings/ControllerBindingSet.h"
#include "Runtime/Animation/Pose/ClipSampler.h"
#include "Runtime/Animation/Pose/ClipLoopData.h"
#include "Runtime/Animation/Blobs/ClipMuscleConstant.h"
#include "Runtime/Animation/Bindings/GenericBindingNames.h"
#include "Runtime/BaseClasses/Registration/ClassRegistration.h"
#include "Runtime/BaseClasses/Messaging/MessageHandler.h"
#include "Runtime/BaseClasses/Messaging/MessageIdentifiers.h"
#include "Runtime/Graphics/Mesh/Compression/CompressedAnimationCurve.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Math/EulerAngles.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/SerializedData/TypeTrees/RenamedFieldTable.h"
#include "Runtime/SerializedData/SerializeImplementation.h"
#include "Runtime/SerializedData/TransferTypeID.h"
#include "Runtime/Utilities/Crc32.h"

// ApplyClipSettings passes the address of this record to IsDerivedFrom before it casts the
// reference pose object to a clip.
TypeRecord AnimationClip::s_TypeRecord {};

namespace
{
const size_t kClipBlockSize = 4096;
// Generic binding indices up to this one are the root and motion values, not muscles.
const int32_t kLastRootMotionIndex = 13;
// Start value for a range that nothing has widened yet, and the mark of an empty range cache.
const float kInfinity = std::numeric_limits<float>::infinity();

// Bindings are looked up by the CRC-32 of the attribute name, so the spelling and case of the name
// must match exactly.
int32_t GenericBindingIndexOf(const core::string& attribute)
{
    return GetGenericBindingIndex(Crc32End(Crc32Update(Crc32Begin(), attribute.data(), attribute.size())));
}

// Works from a start of (+infinity, -infinity): curves spanning 0.5 to 2 and then 0 to 1 give
// (0.5, 2) and then (0, 2).
template<class Curve>
void WidenByCurves(const dynamic_array<Curve>& curves, std::pair<float, float>& range)
{
    for (const Curve& record : curves)
    {
        const std::pair<float, float> keys = record.curve.GetRange();
        range.first = std::min(range.first, keys.first);
        range.second = std::max(range.second, keys.second);
    }
}
}

AnimationClip::AnimationClip(MemLabelId label) : Motion(label), m_Allocator(kClipBlockSize, label)
{
}

AnimationClip::~AnimationClip()
{
    // The constant lives in m_Allocator, so it goes with the allocator's memory and is not deleted
    // on its own.
    DropMuscleClip();
}

void AnimationClip::AwakeFromLoad(int32_t mode)
{
    Super::AwakeFromLoad(mode);
    NotifyUsers(kDidModifyMotion);
    // Loading replaces curves and events, so a range computed before it no longer holds.
    InvalidateTimeRange();
}

void AnimationClip::CleanupBeforeDestroy()
{
    // Users are told while the clip is still whole, before the base class starts its cleanup.
    NotifyUsers(kDidDeleteMotion);
    Super::CleanupBeforeDestroy();
}

void AnimationClip::SetName(const char* name)
{
    // The old name is copied before the base class replaces it, so the contents can be compared
    // afterwards and setting the same name again sends no message.
    const core::string previous(GetName());
    Super::SetName(name);
    if (previous != GetName())
        NotifyUsers(kDidModifyMotion);
}

void AnimationClip::NotifyUsers(const MessageIdentifier& message)
{
    MessageData data;
    m_Users.SendMessage(message, data);
}

// Without a constant the duration is 0, which ForEachEventInWindow tests for before it divides by
// it.
float AnimationClip::GetCycleDuration()
{
    return m_MuscleClip != nullptr ? m_MuscleClip->m_StopTime - m_MuscleClip->m_StartTime : 0.0f;
}

float AnimationClip::GetMeanAngularSpeed()
{
    return m_MuscleClip != nullptr ? m_MuscleClip->m_AverageAngularSpeed : 0.0f;
}

Vector3f AnimationClip::GetMeanVelocity()
{
    if (m_MuscleClip == nullptr)
        return Vector3f(0.0f, 0.0f, 0.0f);
    const Float4& speed = m_MuscleClip->m_AverageSpeed;
    return Vector3f(speed[0], speed[1], speed[2]);
}

// Turning makes a clip seem faster: the length of the mean velocity is scaled by 1 plus the square
// of half the angular speed. A velocity of (3, 0, 4) with angular speed 2 gives 5 * (1 + 1 * 1) =
// 10. With no constant both inputs are zero, and so is the result.
float AnimationClip::GetPerceivedSpeed()
{
    const Vector3f velocity = GetMeanVelocity();
    const double length = std::sqrt(double(velocity.x) * velocity.x + double(velocity.y) * velocity.y + double(velocity.z) * velocity.z);
    const double halfAngular = 0.5 * GetMeanAngularSpeed();
    return static_cast<float>(length * (1.0 + halfAngular * halfAngular));
}

// A built constant answers from its index array, where -1 means the clip has no value for that
// index. Before one exists, the answer comes from the names of the Animator's float curves. Root
// and motion values, at indices up to 13, do not make a clip humanoid in either case.
bool AnimationClip::HasHumanoidCurves()
{
    if (m_MuscleClip != nullptr)
    {
        for (int index = kLastRootMotionIndex + 1; index < kClipMuscleIndexCount; ++index)
            if (m_MuscleClip->m_IndexArray[index] != -1)
                return true;
        return false;
    }
    for (const FloatCurve& record : m_FloatCurves)
        if (record.classID == &Animator::s_TypeRecord && GenericBindingIndexOf(record.attribute) > kLastRootMotionIndex)
            return true;
    return false;
}

bool AnimationClip::IsLoopingClip()
{
    return m_MuscleClip != nullptr && m_MuscleClip->m_LoopTime;
}

// A plain clip stands for itself alone, so the list has one element.
dynamic_array<int32_t> AnimationClip::CollectClipIDs()
{
    dynamic_array<int32_t> ids(kMemDynamicArray);
    ids.push_back(GetInstanceID());
    return ids;
}

// Returns null for a clip built without curves as well, since BuildMuscleClip gives that one a
// constant with size 0. Code that reads m_MuscleClip directly still sees the placeholder.
const ClipMuscleConstant* AnimationClip::GetMuscleClip() const
{
    return m_MuscleClip != nullptr && m_MuscleClipSize != 0 ? m_MuscleClip : nullptr;
}

// Stores the pointer and size without releasing an earlier constant. That memory belongs to
// m_Allocator and is given back by DropMuscleClip.
void AnimationClip::SetMuscleClip(ClipMuscleConstant* constant, uint32_t blobSize)
{
    m_MuscleClip = constant;
    m_MuscleClipSize = blobSize;
}

// Releases all that was taken from m_Allocator at once, including an additive reference pose, so
// pointers obtained from GetMuscleClip must not be kept across this call. The bindings are emptied
// too because they describe the values of the constant that is gone.
void AnimationClip::DropMuscleClip()
{
    m_MuscleClip = nullptr;
    m_MuscleClipSize = 0;
    m_Allocator.Release();
    m_ClipBindingConstant.genericBindings.clear_dealloc();
    m_ClipBindingConstant.pptrCurveMapping.clear_dealloc();
}

// Events are kept, so the next time range can still come from them. Without events it falls back
// to 0 to 1.
void AnimationClip::ClearCurves()
{
    m_PositionCurves.clear();
    m_RotationCurves.clear();
    m_EulerCurves.clear();
    m_ScaleCurves.clear();
    m_FloatCurves.clear();
    m_PPtrCurves.clear();
    DropMuscleClip();
    NotifyUsers(kDidModifyMotion);
    InvalidateTimeRange();
}

// Appends without looking for an existing curve on the same path. A constant that is already built
// is left as it is, so the new curve takes effect at the next BuildMuscleClip. The same holds for
// the other add methods.
void AnimationClip::AddPositionCurve(const AnimationCurveVec3& curve, const core::string& path)
{
    m_PositionCurves.push_back(Vector3Curve { path, curve });
}

void AnimationClip::AddRotationCurve(const AnimationCurveQuat& curve, const core::string& path)
{
    m_RotationCurves.push_back(QuaternionCurve { path, curve });
}

void AnimationClip::AddScaleCurve(const AnimationCurveVec3& curve, const core::string& path)
{
    m_ScaleCurves.push_back(Vector3Curve { path, curve });
}

// A null type is stored as given, but BuildMuscleClip passes over curves without one. The script
// is kept as a reference built from its instance ID.
void AnimationClip::AddFloatCurve(const AnimationCurve& curve, const core::string& path, const TypeRecord* type, const core::string& attribute, InstanceID script)
{
    FloatCurve record;
    record.path = path;
    record.attribute = attribute;
    record.classID = type;
    record.script = PPtr<MonoScript>(script);
    record.curve = curve;
    m_FloatCurves.push_back(record);
}

namespace
{
// Generic binding indices of the motion curves "MotionT.x" to "MotionQ.w".
const int32_t kLastMotionCurveIndex = 6;
// Order matters here: entry c names component c of the curve's value, and the array length sets
// how many components are extracted.
const char* const kMotionPositionNames[] = { "MotionT.x", "MotionT.y", "MotionT.z" };
// Shared by quaternion root curves and by root Euler curves once those are turned into
// quaternions, both in x, y, z, w order.
const char* const kMotionRotationNames[] = { "MotionQ.x", "MotionQ.y", "MotionQ.z", "MotionQ.w" };
// Multiplied by to reach radians and divided by to get back to degrees.
const float kDegreesToRadians = 0.017453292f;

// A float curve that is one component of each key of a vector or quaternion curve.
template<class T>
void ExtractComponentCurve(const AnimationCurveTpl<T>& source, int component, AnimationCurve& output)
{
    output.m_Curve.reserve(source.m_Curve.size());
    for (const KeyframeTpl<T>& key : source.m_Curve)
    {
        // Time, value and the two slopes are carried over, key weights are not. AddTransformCurves
        // therefore runs the source through Unweighted first.
        Keyframe derived(key.time, key.value[component]);
        derived.inSlope = key.inSlope[component];
        derived.outSlope = key.outSlope[component];
        output.m_Curve.push_back(derived);
    }
    // The keys were pushed straight into m_Curve, behind the back of whatever the curve has
    // cached.
    output.InvalidateCaches();
}

// The root rotation of an Euler curve as four quaternion curves sampled at rate, each sample on
// the side of its predecessor, with smooth tangents.
void DeriveQuaternionCurvesFromEuler(AnimationCurveVec3& euler, float rate, AnimationCurve (&output)[4])
{
    if (euler.m_Curve.empty())
        return;
    const float first = euler.m_Curve[0].time;
    const float last = euler.m_Curve.back().time;
    // Rounding up makes the samples reach the last key. Keys from 0 to 0.99 at rate 30 give
    // ceil(29.7) = 30, hence 31 samples, the last one at time 1.
    const double span = std::ceil(double(last - first) * rate);
    // A span that is not finite, negative or 1e7 and above falls back to one sample at the first
    // key. This bounds the loop and keeps the cast to an integer defined.
    const int64_t samples = std::isfinite(span) && span >= 0.0 && span < 1e7 ? int64_t(span) + 1 : 1;
    Quaternionf previous = Quaternionf::identity;
    for (int64_t i = 0; i < samples; ++i)
    {
        const float time = first + float(i) / rate;
        const Vector3f degrees = euler.Evaluate(time);
        // The keys hold degrees while the conversion takes radians. The stored rotation order is
        // clamped to 0 to 5 before the cast, so an out-of-range number cannot become an invalid
        // enum value.
        Quaternionf q = EulerToQuaternion(Vector3f(degrees.x * kDegreesToRadians, degrees.y * kDegreesToRadians, degrees.z * kDegreesToRadians),
            static_cast<EulerOrder>(std::clamp(euler.m_RotationOrder, 0, 5)));
        // q and -q are the same rotation, but the four curves are interpolated component by
        // component, so a sign flip between samples would send the result through unrelated
        // rotations. After (0, 0, 0, 1), a sample of (0, 0, 0.1, -0.995) has a negative dot
        // product and is negated. The first sample is compared with identity, so its w is not
        // negative.
        if (q.x * previous.x + q.y * previous.y + q.z * previous.z + q.w * previous.w < 0.0f)
            q = -q;
        previous = q;
        for (int c = 0; c < 4; ++c)
            output[c].m_Curve.push_back(Keyframe(time, q[c]));
    }
    for (AnimationCurve& curve : output)
    {
        // Tangents depend on neighbouring keys, so they are computed once all samples are in
        // place.
        curve.SmoothTangents();
        curve.InvalidateCaches();
    }
}

// The curve itself, or its weighted segments baked at rate into scratch.
template<class Curve>
const Curve& Unweighted(Curve& curve, Curve& scratch, float rate)
{
    // The result refers to one of the two arguments, so scratch must live as long as the returned
    // reference is used. If baking fails, the curve is used with its weights.
    if (curve.HasWeightedKeys() && curve.BakeWeightedSegments(scratch, rate))
        return scratch;
    return curve;
}

// Hands each transform curve to add, weighted ones baked; true when one of them is the root's.
// With derive set, each component of a root curve also becomes a float curve of the name given
// for it.
template<class Record, size_t ComponentCount, class Add>
bool AddTransformCurves(dynamic_array<Record>& records, float rate, bool derive, const char* const (&names)[ComponentCount], dynamic_array<AnimationCurve>& derived,
    dynamic_array<const char*>& derivedNames, Add&& add)
{
    // An empty path stands for the root.
    bool hasRoot = false;
    for (Record& record : records)
    {
        // Declared inside the loop so that a baked curve starts from an empty scratch for each
        // record. Its type follows the record, which lets one template serve vector and quaternion
        // curves.
        std::remove_reference_t<decltype(record.curve)> scratch;
        const auto& curve = Unweighted(record.curve, scratch, rate);
        if (record.path.empty())
        {
            hasRoot = true;
            for (size_t c = 0; derive && c < ComponentCount; ++c)
            {
                derived.push_back(AnimationCurve());
                ExtractComponentCurve(curve, int(c), derived.back());
                // Just the pointer is stored, which is enough because the names are static string
                // literals.
                derivedNames.push_back(names[c]);
            }
        }
        add(curve, record.path);
    }
    return hasRoot;
}

void AddDerivedMotionCurve(ClipCurveCollector& collector, const AnimationCurve& curve, const char* name, bool streamedOnly)
{
    GenericBinding binding;
    // An empty path, the Animator type and script 0 give the binding that a motion curve of this
    // name added by hand would have.
    CreateGenericBinding(core::string(), &Animator::s_TypeRecord, 0, core::string(name), false, binding);
    ::AddFloatCurve(collector, curve, binding, streamedOnly);
}
}

// A clip without curves counts as built because it receives a placeholder constant. A legacy clip,
// or one whose build failed, keeps a null pointer and is tried again at the next call.
void AnimationClip::BuildMuscleClipIfNeeded()
{
    if (m_MuscleClip == nullptr)
        BuildMuscleClip();
}

void AnimationClip::BuildMuscleClip()
{
    // Besides freeing the old memory, this leaves m_MuscleClip null, so GetTimeRange and
    // HasHumanoidCurves below answer from the source curves and not from the previous build.
    DropMuscleClip();
    if (IsLegacyClip())
        return;

    ClipCurveCollector collector;
    // Curves added since the range was last asked for have not reset the cache.
    InvalidateTimeRange();
    const std::pair<float, float> range = GetTimeRange();
    collector.beginTime = range.first;
    collector.endTime = range.second;
    collector.hasContent = !m_Events.empty();
    collector.sampleRate = m_SampleRate;
    const bool streamedOnly = m_UseHighQualityCurve;

    // Both flags are worked out anew, since the curves may have changed since the last build.
    m_HasRootCurves = false;
    m_HasMotionCurves = false;
    for (const FloatCurve& record : m_FloatCurves)
    {
        if (record.classID != &Animator::s_TypeRecord)
            continue;
        const int32_t index = GenericBindingIndexOf(record.attribute);
        // Indices 0 to 6 are the seven motion components. One match settles the question, so the
        // loop stops there.
        if (index >= 0 && index <= kLastMotionCurveIndex)
        {
            m_HasMotionCurves = true;
            break;
        }
    }

    // Motion curves derived from the root's curves, handed over after the transform curves.
    dynamic_array<AnimationCurve> derived(kMemTempAlloc);
    dynamic_array<const char*> derivedNames(kMemTempAlloc);
    // The root's position and quaternion curves supply motion curves if the clip has none of its
    // own and the option is set.
    const bool deriveFromTransforms = !m_HasMotionCurves && m_DeriveMotionCurves;
    // The leading :: selects the free functions that fill a collector. Inside a member function
    // the plain name would find the clip's own method of the same name.
    m_HasRootCurves |= AddTransformCurves(m_PositionCurves, m_SampleRate, deriveFromTransforms, kMotionPositionNames, derived, derivedNames,
        [&](const AnimationCurveVec3& curve, const core::string& path) { ::AddPositionCurve(collector, curve, path, streamedOnly); });
    m_HasRootCurves |= AddTransformCurves(m_RotationCurves, m_SampleRate, deriveFromTransforms, kMotionRotationNames, derived, derivedNames,
        [&](const AnimationCurveQuat& curve, const core::string& path) { ::AddRotationCurve(collector, curve, path, streamedOnly); });
    for (Vector3Curve& record : m_EulerCurves)
    {
        AnimationCurveVec3 scratch;
        const AnimationCurveVec3& curve = Unweighted(record.curve, scratch, m_SampleRate);
        if (record.path.empty())
        {
            m_HasRootCurves = true;
            if (m_DeriveMotionCurves)
            {
                AnimationCurve rotation[4];
                // The derivation takes its curve by non-const reference, so the const result of
                // Unweighted is copied first.
                AnimationCurveVec3 sampled = curve;
                DeriveQuaternionCurvesFromEuler(sampled, m_SampleRate, rotation);
                for (int c = 0; c < 4; ++c)
                {
                    derived.push_back(rotation[c]);
                    derivedNames.push_back(kMotionRotationNames[c]);
                }
            }
        }
        ::AddEulerCurve(collector, curve, record.path, streamedOnly);
    }
    for (Vector3Curve& record : m_ScaleCurves)
    {
        AnimationCurveVec3 scratch;
        ::AddScaleCurve(collector, Unweighted(record.curve, scratch, m_SampleRate), record.path, streamedOnly);
    }
    for (size_t i = 0; i < derived.size(); ++i)
        AddDerivedMotionCurve(collector, derived[i], derivedNames[i], streamedOnly);
    for (FloatCurve& record : m_FloatCurves)
    {
        // Without a type there is nothing to bind the curve to.
        if (record.classID == nullptr)
            continue;
        AnimationCurve scratch;
        GenericBinding binding;
        CreateGenericBinding(record.path, record.classID, record.script.GetInstanceID(), record.attribute, false, binding);
        ::AddFloatCurve(collector, Unweighted(record.curve, scratch, m_SampleRate), binding, streamedOnly);
    }
    for (const PPtrCurve& record : m_PPtrCurves)
    {
        if (record.classID == nullptr)
            continue;
        GenericBinding binding;
        // Built like a float binding except for the flag set to true, which marks the values as
        // object references.
        CreateGenericBinding(record.path, record.classID, record.script.GetInstanceID(), record.attribute, true, binding);
        ::AddObjectReferenceCurve(collector, record.curve, binding);
    }

    if (!CountCurves(collector))
    {
        // The placeholder makes BuildMuscleClipIfNeeded treat the clip as done, while its size of
        // 0 keeps GetMuscleClip returning null.
        SetMuscleClip(NewRuntimeRecord<ClipMuscleConstant>(m_Allocator, 16), 0);
        return;
    }
    // Fills the clip's bindings along with the constant, so the two belong together. On failure
    // m_MuscleClip stays null.
    ClipMuscleConstant* constant = BuildClip(collector, m_ClipBindingConstant, m_Allocator);
    if (constant == nullptr)
        return;
    // Must be asked before SetMuscleClip: with no constant set, the answer comes from the curve
    // names.
    const bool humanoid = HasHumanoidCurves();
    dynamic_array<uint8_t> blob(kMemTempAlloc);
    // The blob is built for its size alone and is dropped on return. The constant itself is what
    // stays in use.
    BuildBlob(*constant, blob);
    // Has to come before the settings are applied. If two clips name each other as reference pose,
    // the second one finds this constant already set and does not start building this clip again.
    SetMuscleClip(constant, static_cast<uint32_t>(blob.size()));
    ApplyClipSettings(*constant, humanoid);
}

// The start and stop times come from the settings and replace what the build put there, so they
// may cover less or more than the keys do.
void AnimationClip::ApplyClipSettings(ClipMuscleConstant& constant, bool humanoid)
{
    const AnimationClipSettings& settings = m_AnimationClipSettings;
    constant.m_StartTime = settings.m_StartTime;
    constant.m_StopTime = settings.m_StopTime;
    constant.m_OrientationOffsetY = settings.m_OrientationOffsetY;
    constant.m_Level = settings.m_Level;
    constant.m_CycleOffset = settings.m_CycleOffset;
    constant.m_LoopTime = settings.m_LoopTime;
    constant.m_LoopBlend = settings.m_LoopBlend;
    constant.m_LoopBlendOrientation = settings.m_LoopBlendOrientation;
    constant.m_LoopBlendPositionY = settings.m_LoopBlendPositionY;
    constant.m_LoopBlendPositionXZ = settings.m_LoopBlendPositionXZ;
    constant.m_KeepOriginalOrientation = settings.m_KeepOriginalOrientation;
    constant.m_KeepOriginalPositionY = settings.m_KeepOriginalPositionY;
    constant.m_KeepOriginalPositionXZ = settings.m_KeepOriginalPositionXZ;
    constant.m_HeightFromFeet = settings.m_HeightFromFeet;
    constant.m_Mirror = settings.m_Mirror;
    // Both computations work on the constant itself, so the settings are copied in first.
    ComputeClipDeltaValues(constant, humanoid);
    ComputeClipAverageSpeed(constant, 20);

    if (!settings.hasAdditiveReferencePose)
        return;
    Object* referenceObject = settings.additiveReferencePoseClip;
    // The setting can refer to any object, so its type is checked before the cast. Without a
    // usable reference clip the constant stays without a reference pose.
    if (referenceObject == nullptr || !referenceObject->IsDerivedFrom(&AnimationClip::s_TypeRecord))
        return;
    AnimationClip* reference = static_cast<AnimationClip*>(referenceObject);
    if (reference != this)
        reference->BuildMuscleClipIfNeeded();
    // A clip that is its own reference uses the constant in hand. Another clip yields null here if
    // it is legacy or has no curves.
    const ClipMuscleConstant* referenceConstant = reference == this ? &constant : reference->GetMuscleClip();
    if (referenceConstant == nullptr || referenceConstant->m_Clip.IsNull())
        return;
    anvora::memory::HeapAllocator heap(kMemAnimation);
    // The order is relied on later: SampleAdditiveReferencePose takes entry 0 as this clip and
    // entry 1 as the reference.
    AnimationClip* pair[2] = { this, reference };
    ControllerBindingSet* set = BuildControllerBindingSet(pair, 2, heap);
    if (set != nullptr)
        SampleAdditiveReferencePose(constant, *referenceConstant, *set, settings.additiveReferencePoseTime);
    DestroyControllerBindingSet(set, heap);
}

namespace
{
// Copies width values for each slot that both clips animate, where a negative index means a clip
// lacks the slot. With width 3, own index 6 and reference index 0, pose[6] to pose[8] take
// sampled[0] to sampled[2]. If the pose held just 8 values, 6 + 3 = 9 would exceed it and the slot
// would be skipped whole. A missing map copies nothing.
void CopyValues(const int16_t* own, const int16_t* reference, uint32_t slots, uint32_t width, const float* sampled, uint32_t sampledCount, float* pose, uint32_t poseCount)
{
    for (uint32_t slot = 0; slot < slots && own != nullptr && reference != nullptr; ++slot)
    {
        if (own[slot] < 0 || reference[slot] < 0 || uint32_t(own[slot]) + width > poseCount || uint32_t(reference[slot]) + width > sampledCount)
            continue;
        for (uint32_t i = 0; i < width; ++i)
            pose[own[slot] + i] = sampled[reference[slot] + i];
    }
}
}

void AnimationClip::SampleAdditiveReferencePose(ClipMuscleConstant& constant, const ClipMuscleConstant& reference, const ControllerBindingSet& set, float time)
{
    // Holds the sampling cache and output for this call. The pose itself comes from m_Allocator
    // because it must live as long as the constant.
    anvora::memory::HeapAllocator temporary(kMemTempAlloc);
    const Clip& referenceClip = *reference.m_Clip;
    StreamedClipCache* cache = CreateStreamedClipCache(referenceClip, temporary);
    ClipOutput* sampled = CreateClipOutput(referenceClip, temporary);
    if (cache == nullptr || sampled == nullptr)
    {
        // One of the two may have been created, so both go through their destroy call.
        DestroyStreamedClipCache(cache, temporary);
        DestroyClipOutput(sampled, temporary);
        return;
    }
    SampleClip(referenceClip, time, *cache, *sampled);

    const uint32_t poseCount = constant.m_ValueArrayCount;
    // Values with no counterpart in the reference clip keep this 0.
    float* pose = NewRuntimeArray(m_Allocator, poseCount, 4, 0.0f);
    // A failed allocation leaves a count of 0 beside the null pointer, so the two agree.
    constant.m_ValueArrayReferencePoseCount = pose != nullptr ? poseCount : 0;
    constant.m_ValueArrayReferencePose.Set(pose);
    const ClipBindingTable& table = *set.table;
    if (pose != nullptr && table.clipCount == 2 && table.clips != nullptr)
    {
        const ClipBindingIndices& own = table.clips[0];
        const ClipBindingIndices& other = table.clips[1];
        const float* values = sampled->m_Values;
        const uint32_t valueCount = sampled->m_Count;
        // Positions and scales take three values a slot, floats one. Rotations need their own loop
        // because a clip may hold them as a quaternion or as Euler angles.
        CopyValues(own.positionMap, other.positionMap, table.positionCount, 3, values, valueCount, pose, poseCount);
        CopyValues(own.scaleMap, other.scaleMap, table.scaleCount, 3, values, valueCount, pose, poseCount);
        CopyValues(own.floatMap, other.floatMap, table.floatCount, 1, values, valueCount, pose, poseCount);
        for (uint32_t slot = 0; slot < table.rotationCount && own.rotationMap != nullptr && other.rotationMap != nullptr; ++slot)
        {
            const int32_t ownQ = own.rotationMap[slot], ownE = own.eulerMap[slot];
            const int32_t refQ = other.rotationMap[slot], refE = other.eulerMap[slot];
            // Only a rotation each clip holds in one form is copied.
            if ((ownQ >= 0) == (ownE >= 0) || (refQ >= 0) == (refE >= 0))
                continue;
            const int32_t target = ownQ >= 0 ? ownQ : ownE;
            const int32_t source = refQ >= 0 ? refQ : refE;
            // A quaternion needs 4 values and Euler angles 3, so each side is checked with its own
            // width. The target 5 with a quaternion fits a pose of 9 values but not one of 8.
            if (uint32_t(target) + (ownQ >= 0 ? 4 : 3) > poseCount || uint32_t(source) + (refQ >= 0 ? 4 : 3) > valueCount)
                continue;
            // Both clips hold the rotation in the same form, so the numbers are copied without
            // conversion.
            if ((ownQ >= 0) == (refQ >= 0))
            {
                const uint32_t width = ownQ >= 0 ? 4 : 3;
                for (uint32_t i = 0; i < width; ++i)
                    pose[target + i] = values[source + i];
                continue;
            }
            // Euler curves hold degrees.
            if (ownE >= 0)
            {
                // This clip has Euler angles and the reference a quaternion. The angles follow
                // this clip's rotation order and are turned from radians to degrees, so about
                // 1.5708 becomes 90.
                const Quaternionf q(values[source], values[source + 1], values[source + 2], values[source + 3]);
                const Vector3f angles = QuaternionToEuler(q, static_cast<EulerOrder>(std::clamp<int32_t>(own.eulerOrderMap[slot], 0, 5)));
                pose[target] = angles.x / kDegreesToRadians;
                pose[target + 1] = angles.y / kDegreesToRadians;
                pose[target + 2] = angles.z / kDegreesToRadians;
            }
            else
            {
                // The opposite case: the reference's degrees become radians and are combined in
                // the reference's own rotation order.
                const Vector3f radians(values[source] * kDegreesToRadians, values[source + 1] * kDegreesToRadians, values[source + 2] * kDegreesToRadians);
                const Quaternionf q = EulerToQuaternion(radians, static_cast<EulerOrder>(std::clamp<int32_t>(other.eulerOrderMap[slot], 0, 5)));
                for (int i = 0; i < 4; ++i)
                    pose[target + i] = q[i];
            }
        }
        // Both index arrays use the same index for the same muscle, root or motion value, so these
        // are paired directly without the binding table.
        for (int32_t index = 0; index < kClipMuscleIndexCount; ++index)
        {
            const int32_t target = constant.m_IndexArray[index];
            const int32_t source = reference.m_IndexArray[index];
            if (target >= 0 && source >= 0 && uint32_t(target) < poseCount && uint32_t(source) < valueCount)
                pose[target] = values[source];
        }
    }
    DestroyStreamedClipCache(cache, temporary);
    DestroyClipOutput(sampled, temporary);
}

// GetTimeRange tests just the start for infinity, so this pair makes it compute the range again.
void AnimationClip::InvalidateTimeRange()
{
    m_CachedRange = { kInfinity, -kInfinity };
}

std::pair<float, float> AnimationClip::GetTimeRange()
{
    if (m_CachedRange.first != kInfinity)
        return m_CachedRange;

    std::pair<float, float> range { kInfinity, -kInfinity };
    // For a built, non-legacy clip the range begins with the constant's start and stop, and curves
    // and events can only widen it.
    if (!m_Legacy && m_MuscleClip != nullptr)
        range = { m_MuscleClip->m_StartTime, m_MuscleClip->m_StopTime };
    WidenByCurves(m_RotationCurves, range);
    WidenByCurves(m_EulerCurves, range);
    WidenByCurves(m_PositionCurves, range);
    WidenByCurves(m_ScaleCurves, range);
    WidenByCurves(m_FloatCurves, range);
    for (const PPtrCurve& record : m_PPtrCurves)
    {
        if (record.curve.empty())
            continue;
        // A reference curve holds its last object for one more frame.
        range.first = std::min(range.first, record.curve[0].time);
        // With the last key at 1 and a sample rate of 10, the range ends at 1.1.
        range.second = std::max(range.second, record.curve.back().time + 1.0f / m_SampleRate);
    }
    // The first and last events bound all the others, given the sort by time. A time that is not
    // finite is left out.
    if (!m_Events.empty())
    {
        if (std::isfinite(m_Events[0].time))
            range.first = std::min(range.first, m_Events[0].time);
        if (std::isfinite(m_Events.back().time))
            range.second = std::max(range.second, m_Events.back().time);
    }
    // Nothing supplied a time, so the clip gets a range of one second. Its finite start also marks
    // the cache as filled.
    if (range.first == kInfinity && range.second == -kInfinity)
        range = { 0.0f, 1.0f };
    m_CachedRange = range;
    return range;
}

void AnimationClip::FireEventsInWindow(const ClipEventWindow& window, Component& animated)
{
    // The callback is a plain function pointer, so its lambda cannot capture. Window and component
    // travel through the context pointer instead, which is valid because the visits finish before
    // this method returns.
    struct Firing
    {
        const ClipEventWindow* window;
        Component* animated;
    } firing { &window, &animated };
    ForEachEventInWindow(window, [](AnimationEvent& event, void* context) {
        Firing& state = *static_cast<Firing*>(context);
        FireAnimationEvents(event, *state.animated, nullptr, state.window->stateInfo, state.window->clipInfo);
    }, &firing);
}

// Going forward, an event fires if it lies after the previous time and up to the current one.
// Going backward, it fires from the current time up to but not including the previous one. The
// time a step starts from is thus left out, so consecutive windows in one direction do not fire
// the same event twice.
void AnimationClip::ForEachEventInWindow(const ClipEventWindow& window, void (*visit)(AnimationEvent& event, void* context), void* context)
{
    const float current = window.currentTime;
    const float previous = window.previousTime;
    if (current == previous || m_Events.empty())
        return;

    if (previous < current)
    {
        // signbit also catches -0.0, which a comparison with zero would let through.
        if (std::signbit(window.speed))
            return;
        const float duration = GetCycleDuration();
        double laps = 1.0;
        // Time keeps growing across loops, so the laps reached so far are counted. A duration of 2
        // and a current time of 5 give floor(2.5) + 1 = 3 laps, starting at 0, 2 and 4. Clips that
        // do not loop are walked once.
        if (current >= duration && IsLoopingClip() && duration != 0.0f)
            laps = std::floor(current / duration) + 1.0;
        // Written as a negation so that a NaN count is turned away as well.
        if (!(laps >= 1.0))
            return;
        // Laps whose every event lies at or before the previous time fire nothing; skipping them
        // keeps a step far into a looping clip from walking all the laps before it.
        double lap = 0.0;
        const float lastEventTime = m_Events.back().time;
        // With previous time 7, last event at 1.5 and duration 2, floor(5.5 / 2) = 2, so the walk
        // starts at lap 2. Laps 0 and 1 end their events at 1.5 and 3.5, both before 7. The upper
        // bound keeps the final lap in the walk.
        if (laps >= 2.0 && std::isfinite(lastEventTime))
            lap = std::clamp(std::floor((static_cast<double>(previous) - lastEventTime) / duration), 0.0, laps - 1.0);
        for (; lap < laps; lap += 1.0)
        {
            // In the final of several laps an event at time 0 needs fireAtZero. Earlier laps, and
            // a walk of a single lap, are not affected.
            const bool lastOfSeveral = laps >= 2.0 && lap == laps - 1.0;
            for (AnimationEvent& event : m_Events)
            {
                if (lastOfSeveral && event.time == 0.0f && !window.fireAtZero)
                    continue;
                const float time = static_cast<float>(duration * lap) + event.time;
                // Later events in the sorted list lie even further past the current time.
                if (time > current)
                    break;
                if (previous < time)
                    visit(event, context);
            }
        }
        return;
    }

    // Walks from the last event to the first, so events fire in the order backward playback meets
    // them. Laps play no part here, and event times are compared with the window directly.
    for (size_t index = m_Events.size(); index-- > 0;)
    {
        AnimationEvent& event = m_Events[index];
        if (current <= event.time && event.time < previous)
            visit(event, context);
        if (event.time <= current)
            break;
    }
}

void AnimationClip::BuildCompressedRotationCurves(dynamic_array<CompressedAnimationCurve>& compressed)
{
    compressed.resize_initialized(m_RotationCurves.size());
    bool warned = false;
    for (size_t index = 0; index < m_RotationCurves.size(); ++index)
    {
        const QuaternionCurve& record = m_RotationCurves[index];
        // One message per call is enough, however many curves start below zero. The small
        // tolerance lets rounding errors around 0 pass.
        if (!warned && !record.curve.m_Curve.empty() && record.curve.m_Curve[0].time < -0.00001f)
        {
            LogFormatted(kLogModeLog, GetInstanceID(), __LINE__,
                "Animation Clip %s contains negative time keys. This may cause your animation to look wrong, as negative time keys are not supported in compressed animation clips!",
                GetName());
            warned = true;
        }
        compressed[index].CompressQuaternionCurve(record.curve, record.path);
    }
}

// Replaces all rotation curves. Each entry gets its path along with its keys, and an empty input
// leaves the clip without any.
void AnimationClip::RestoreRotationCurves(const dynamic_array<CompressedAnimationCurve>& compressed)
{
    m_RotationCurves.resize_initialized(compressed.size());
    for (size_t index = 0; index < compressed.size(); ++index)
        compressed[index].DecompressQuaternionCurve(m_RotationCurves[index].curve, m_RotationCurves[index].path);
}

namespace
{
const int32_t kListMetaFlags = 1;
const int32_t kCompressionMetaFlags = 16;
// With this transfer flag a compressed clip neither writes nor reads its rotation curves.
const TransferFlags kSkipCompressedRotationCurves = 0x2000000;

// The stored class id of a curve: -1 for none; an id no class has reads as its placeholder.
template<class TransferFunction>
void TransferTypePointer(TransferFunction& transfer, const TypeRecord*& type, const char* name)
{
    // The type is stored as a number because the pointer has no meaning outside the running
    // process.
    int32_t id = type != nullptr ? type->persistentTypeID : -1;
    TransferTypeID(transfer, id, name);
    if constexpr (TransferFunction::IsReading())
    {
        // Cleared first, so a stored -1 reads as null even when the record held a type before.
        type = nullptr;
        if (id != -1)
        {
            type = FindTypeByPersistentID(id);
            if (type == nullptr)
                type = FindTypeByPersistentIDOrPlaceholder(id);
        }
    }
}

template<class TransferFunction, class T>
void TransferList(TransferFunction& transfer, dynamic_array<T>& list, const char* name, int32_t metaFlags)
{
    transfer.Transfer(list, name, metaFlags);
    // The padding is part of the stored layout. Reading and writing share this helper, so both
    // stay in step.
    transfer.Align();
}

struct RootCurveRename
{
    const char* former;
    const char* current;
};
// Pairs the motion names found in older clips with the root names that replace them, component by
// component.
const RootCurveRename kRootCurveRenames[] = {
    { "MotionT.x", "RootT.x" }, { "MotionT.y", "RootT.y" }, { "MotionT.z", "RootT.z" },
    { "MotionQ.x", "RootQ.x" }, { "MotionQ.y", "RootQ.y" }, { "MotionQ.z", "RootQ.z" }, { "MotionQ.w", "RootQ.w" },
};
}

// Reading and writing run through the same calls, so their order and the name strings define the
// stored format. Changing either affects data already saved. This goes for the other records below
// too.
template<class TransferFunction>
void QuaternionCurve::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(curve, "curve");
    transfer.Transfer(path, "path");
}

template<class TransferFunction>
void Vector3Curve::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(curve, "curve");
    transfer.Transfer(path, "path");
}

template<class TransferFunction>
void FloatCurve::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(curve, "curve");
    transfer.Transfer(attribute, "attribute");
    transfer.Transfer(path, "path");
    TransferTypePointer(transfer, classID, "classID");
    transfer.Transfer(script, "script");
}

template<class TransferFunction>
void PPtrKeyframe::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(time, "time");
    transfer.Transfer(value, "value");
}

template<class TransferFunction>
void PPtrCurve::Transfer(TransferFunction& transfer)
{
    // Keys are aligned after the list, so the attribute string that follows starts on a boundary.
    TransferList(transfer, curve, "curve", 0);
    transfer.Transfer(attribute, "attribute");
    transfer.Transfer(path, "path");
    TransferTypePointer(transfer, classID, "classID");
    transfer.Transfer(script, "script");
}

template<class TransferFunction>
void GenericBinding::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(path, "path");
    transfer.Transfer(attribute, "attribute");
    transfer.Transfer(script, "script");
    if constexpr (TransferFunction::IsConvertingRead())
    {
        // Data of version 1 holds a class id in place of the type id. It is resolved to a type and
        // the type's persistent id is kept, or -1 if there is none.
        if (transfer.IsStoredVersionAtMost(1))
        {
            const TypeRecord* type = nullptr;
            TransferTypePointer(transfer, type, "classID");
            typeID = type != nullptr ? type->persistentTypeID : -1;
        }
        else
            transfer.Transfer(typeID, "typeID");
    }
    else
        transfer.Transfer(typeID, "typeID");
    transfer.Transfer(customType, "customType");
    transfer.Transfer(isPPtrCurve, "isPPtrCurve");
    transfer.Align();
}

template<class TransferFunction>
void AnimationClipBindingConstant::Transfer(TransferFunction& transfer)
{
    TransferList(transfer, genericBindings, "genericBindings", 0);
    TransferList(transfer, pptrCurveMapping, "pptrCurveMapping", 0);
}

// m_Compressed must have been transferred by now, since it selects the branch. Whichever form is
// not in use is transferred as an empty list, so both field names stay in the layout, except when
// the skip flag is set.
template<class TransferFunction>
void AnimationClip::TransferRotationCurves(TransferFunction& transfer)
{
    if (!m_Compressed)
    {
        TransferList(transfer, m_RotationCurves, "m_RotationCurves", kListMetaFlags);
        dynamic_array<CompressedAnimationCurve> none(kMemTempAlloc);
        TransferList(transfer, none, "m_CompressedRotationCurves", kListMetaFlags);
        return;
    }

    dynamic_array<QuaternionCurve> none(kMemTempAlloc);
    // Reads go into a temporary too, so the clip's own curves are untouched until the compressed
    // ones are restored.
    TransferList(transfer, none, "m_RotationCurves", kListMetaFlags);
    // With this flag a reading clip keeps the rotation curves it already has.
    if ((transfer.GetFlags() & kSkipCompressedRotationCurves) != 0)
        return;

    dynamic_array<CompressedAnimationCurve> compressed(kMemTempAlloc);
    // Compression happens just for a write. A read starts from an empty list and fills it.
    if constexpr (TransferFunction::IsWriting())
        BuildCompressedRotationCurves(compressed);
    if constexpr (TransferFunction::IsConvertingRead())
    {
        // Stored data without this field leaves the current rotation curves alone.
        if (transfer.BeginTransfer("m_CompressedRotationCurves", "vector", nullptr, true) == kConvertingFieldAbsent)
            return;
        // A failed read counts as an empty list, so the restore below leaves no rotation curves
        // and not a partly filled set.
        if (!transfer.ReadArrayElements(compressed, 1))
            compressed.clear();
        transfer.EndTransfer();
    }
    else
    {
        TransferList(transfer, compressed, "m_CompressedRotationCurves", kListMetaFlags);
    }
    if constexpr (TransferFunction::IsReading())
        RestoreRotationCurves(compressed);
}

// Touches curves bound to the Animator alone. The same attribute name on another type, and names
// outside the table, are left as they are.
void AnimationClip::RenameOldRootCurves()
{
    for (FloatCurve& record : m_FloatCurves)
    {
        if (record.classID != &Animator::s_TypeRecord)
            continue;
        for (const RootCurveRename& rename : kRootCurveRenames)
        {
            if (record.attribute == rename.former)
            {
                record.attribute = rename.current;
                break;
            }
        }
    }
}

template<class TransferFunction>
void AnimationClip::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(6);
    transfer.Transfer(m_Legacy, "m_Legacy");
    // Comes before the curves because TransferRotationCurves branches on it.
    transfer.Transfer(m_Compressed, "m_Compressed", kCompressionMetaFlags);
    transfer.Transfer(m_UseHighQualityCurve, "m_UseHighQualityCurve", kCompressionMetaFlags);
    transfer.Align();
    TransferRotationCurves(transfer);
    TransferList(transfer, m_EulerCurves, "m_EulerCurves", kListMetaFlags);
    TransferList(transfer, m_PositionCurves, "m_PositionCurves", kListMetaFlags);
    TransferList(transfer, m_ScaleCurves, "m_ScaleCurves", kListMetaFlags);
    TransferList(transfer, m_FloatCurves, "m_FloatCurves", kListMetaFlags);
    TransferList(transfer, m_PPtrCurves, "m_PPtrCurves", kListMetaFlags);
    transfer.Transfer(m_SampleRate, "m_SampleRate");
    transfer.Transfer(m_WrapMode, "m_WrapMode");
    transfer.Transfer(m_Bounds, "m_Bounds");
    if constexpr (TransferFunction::IsConvertingRead())
    {
        // Runs after m_FloatCurves has been transferred, because the rename works on those.
        // Humanoid clips keep their motion names.
        if (transfer.IsStoredVersionAtMost(4) && !HasHumanoidCurves())
            RenameOldRootCurves();
        if (transfer.IsStoredVersionAtMost(5))
        {
            // Replaces the m_Legacy value read above. If the stored data lacks the field, the
            // default of 1 makes the clip legacy.
            int32_t animationType = 1;
            transfer.Transfer(animationType, "m_AnimationType");
            m_Legacy = animationType == 1;
        }
    }
    // The allocator is passed along because a constant that is read needs memory that lives until
    // DropMuscleClip.
    TransferMuscleClip(transfer, m_MuscleClipSize, m_MuscleClip, m_Allocator);
    transfer.Transfer(m_ClipBindingConstant, "m_ClipBindingConstant");
    TransferList(transfer, m_Events, "m_Events", kListMetaFlags);
}

IMPLEMENT_OBJECT_SERIALIZE(AnimationClip)

// The clip's records are declared in the header and transferred on their own as well (a binding
// read or written alone), so each is instantiated for every serializer, not left to the inliner.
VOREL_INSTANTIATE_TRANSFERS(QuaternionCurve);
VOREL_INSTANTIATE_TRANSFERS(Vector3Curve);
VOREL_INSTANTIATE_TRANSFERS(FloatCurve);
VOREL_INSTANTIATE_TRANSFERS(PPtrKeyframe);
VOREL_INSTANTIATE_TRANSFERS(PPtrCurve);
VOREL_INSTANTIATE_TRANSFERS(GenericBinding);
VOREL_INSTANTIATE_TRANSFERS(AnimationClipBindingConstant);

void RegisterAnimationClipType()
{
    RegisterObjectClass<AnimationClip>({ "AnimationClip", "", "Animation", 74, kConcreteClass });
    // Lets data saved under the earlier field names load into the current ones. The second line
    // does the same for the clip settings.
    RegisterRenamedField("AnimationClip", "m_UseCompression", "m_Compressed");
    RegisterRenamedField("AnimationClip", "m_MuscleClipInfo", "m_AnimationClipSettings");
}
