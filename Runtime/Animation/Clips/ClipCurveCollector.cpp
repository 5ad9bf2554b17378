/*
 * Compiles curves into the three storage parts of a Clip. The Add functions classify a curve and
 * push it with its binding into one group, CountCurves sizes the groups, and BuildClip writes them
 * as sorted cubic keys, a frame table and single values. Value indices link the steps:
 * ForEachCurve hands them out by kind within a group, object curves take the last ones, and across
 * groups they run streamed, dense, constant. Bindings are not reordered, so callers add positions,
 * rotations, Eulers, scales, floats, then object curves. BuildClip relies on the counts, so
 * CountCurves must follow the last add.
 */
#include "Runtime/Animation/Clips/ClipCurveCollector.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/Blobs/RuntimeBaseAllocator.h"
#include "Runtime/Animation/Pose/ClipSampler.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Math/Animation/CurveSegment.h"
#include "Runtime/Utilities/Crc32.h"

namespace
{
constexpr float kInfinity = std::numeric_limits<float>::infinity();
// Time of the key that holds a curve's first value before its first key.
constexpr float kBeforeAllTime = -3.4028235e38f;
constexpr float kConstantValueTolerance = 1e-6f;
// Compared with squared lengths, so it is the scalar tolerance squared: 1e-6 * 1e-6 = 1e-12.
constexpr float kConstantVectorTolerance = 1e-12f;
// Dense frames kept at most per build; a longer clip clamps its dense curves at the last frame.
constexpr uint64_t kMaxDenseSamples = 64u * 1024u * 1024u;
// The persistent class id every transform curve binding carries.
constexpr int32_t kTransformTypeID = 4;
// customType of the bindings of animator names.
constexpr uint8_t kAnimatorNameBinding = 8;

// Per-value-type facts: components, the sparse-curve weights and the constant test.
template<class T> struct CurveTraits;

// In the cost test of Classify the ratio of the weights decides: 28 / 4 = 7, so a float curve is
// streamed when it averages more than seven frames per key. Vectors turn at 60 / 12 = 5 and
// quaternions at 76 / 16 = 4.75.
template<> struct CurveTraits<float>
{
    static constexpr int kComponents = 1;
    static constexpr float kKeyWeight = 28.0f;
    static constexpr float kFrameWeight = 4.0f;
    static bool IsZero(float v) { return std::fabs(v) <= kConstantValueTolerance; }
    static bool SameValue(float a, float b) { return std::fabs(a - b) <= kConstantValueTolerance; }
};

inline float SquaredLength(const Vector3f& v) { return v.x * v.x + v.y * v.y + v.z * v.z; }
inline float SquaredLength(const Quaternionf& q) { return q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w; }

template<> struct CurveTraits<Vector3f>
{
    static constexpr int kComponents = 3;
    static constexpr float kKeyWeight = 60.0f;
    static constexpr float kFrameWeight = 12.0f;
    static bool IsZero(const Vector3f& v) { return SquaredLength(v) <= kConstantVectorTolerance; }
    static bool SameValue(const Vector3f& a, const Vector3f& b) { return SquaredLength(a - b) <= kConstantVectorTolerance; }
};

template<> struct CurveTraits<Quaternionf>
{
    static constexpr int kComponents = 4;
    static constexpr float kKeyWeight = 76.0f;
    static constexpr float kFrameWeight = 16.0f;
    static bool IsZero(const Quaternionf& q) { return SquaredLength(q) <= kConstantVectorTolerance; }
    // q and -q are the same rotation.
    static bool SameValue(const Quaternionf& a, const Quaternionf& b)
    {
        // For (0, 0.6, 0, 0.8) and its negation, a - b has squared length 4 but a + b is zero, so
        // a curve that only flips sign can still be constant.
        return SquaredLength(a - b) <= kConstantVectorTolerance || SquaredLength(a + b) <= kConstantVectorTolerance;
    }
};

inline float Component(float value, int) { return value; }
template<class V> inline float Component(const V& value, int index) { return value[index]; }

// A component whose exponent bits are all ones: infinity or not-a-number.
inline bool IsInfiniteComponent(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return (bits & 0x7F800000u) == 0x7F800000u;
}

template<class T>
bool HasInfiniteTangent(const KeyframeTpl<T>& key)
{
    for (int c = 0; c < CurveTraits<T>::kComponents; ++c)
        if (IsInfiniteComponent(Component(key.inSlope, c)) || IsInfiniteComponent(Component(key.outSlope, c)))
            return true;
    return false;
}

// The order of the tests matters: unusable curves leave first, then constant ones, then those
// streamed by request or by cost, and the rest are dense. A curve with an infinite slope never
// ends up dense, because the frame table holds values and has no place for a slope.
template<class T>
int32_t Classify(const AnimationCurveTpl<T>& curve, float rate, bool streamedOnly)
{
    typedef CurveTraits<T> Traits;
    const dynamic_array<KeyframeTpl<T> >& keys = curve.m_Curve;
    const size_t count = keys.size();
    if (count == 0 || !std::isfinite(keys[0].time) || !std::isfinite(keys.back().time))
        return kClipCurveSkipped;

    // Each key is compared with the first one, not with its neighbour, so a slow drift adds up and
    // is noticed. Not-a-number fails the comparisons and rules out constant as well.
    bool constant = true;
    for (const KeyframeTpl<T>& key : keys)
    {
        if (!Traits::IsZero(key.inSlope) || !Traits::IsZero(key.outSlope) || !Traits::SameValue(key.value, keys[0].value))
        {
            constant = false;
            break;
        }
    }
    // streamedOnly is not read before this point, so an unchanging curve is stored as one value
    // even when streaming is asked for.
    if (constant)
        return kClipCurveConstant;

    const float duration = keys.back().time - keys[0].time;
    // Two float keys one second apart at 30 frames per second weigh 2 * 28 = 56 against 4 * 30 =
    // 120 and are streamed. Four keys over three frames weigh 112 against 12 and go on to the
    // spacing test.
    if (streamedOnly || HasInfiniteTangent(keys[0]) || float(count) * Traits::kKeyWeight < Traits::kFrameWeight * (duration * rate))
        return kClipCurveStreamed;
    // A lone sloped key has duration 0, so 28 < 0 fails above and the curve comes out dense.
    if (count <= 1)
        return kClipCurveDense;
    // Keys closer together than a frame could fall between two samples and be lost. At 30 frames
    // per second a gap of 0.02 gives 0.02 - 0.0333 = -0.0133 and is streamed; a gap of one frame
    // gives about zero, and the 0.0005 absorbs rounding.
    for (size_t i = 1; i < count; ++i)
    {
        if (HasInfiniteTangent(keys[i]) || std::fabs(keys[i].time - keys[i - 1].time) - 1.0f / rate < -0.0005f)
            return kClipCurveStreamed;
    }
    return kClipCurveDense;
}

GenericBinding TransformBinding(const core::string& path, uint32_t attribute, uint8_t customType)
{
    GenericBinding binding;
    binding.path = Crc32End(Crc32Update(Crc32Begin(), path.data(), path.size()));
    binding.attribute = attribute;
    binding.typeID = kTransformTypeID;
    binding.customType = customType;
    return binding;
}

// The member pointer selects the list, so the four kinds of transform curve share this body. Curve
// and binding are pushed together after the skip test; one without the other would shift the later
// bindings against their curves.
template<class T>
void AddTransformCurve(ClipCurveCollector& collector, dynamic_array<AnimationCurveTpl<T> > ClipCurveGroupList::*list, const AnimationCurveTpl<T>& curve,
    const core::string& path, uint32_t attribute, uint8_t customType, bool streamedOnly)
{
    const int32_t group = Classify(curve, collector.sampleRate, streamedOnly);
    if (group == kClipCurveSkipped)
        return;
    (collector.groups[group].*list).push_back(curve);
    collector.groups[group].bindings.push_back(TransformBinding(path, attribute, customType));
}

// A key of the streamed part before it is laid out in frames.
struct StreamedKey
{
    float time;
    // Index of the value, not of the curve: a vector at index 3 uses 3, 4 and 5.
    uint32_t curveIndex;
    float coefficients[4];  // value ((c0 d + c1) d + c2) d + c3 at d = t - time
};

void PushKey(dynamic_array<StreamedKey>& keys, float time, uint32_t curveIndex, float c0, float c1, float c2, float c3)
{
    keys.push_back(StreamedKey { time, curveIndex, { c0, c1, c2, c3 } });
}

// One key per component per step: a leading value, one cubic per segment and the final value.
template<class T>
void EmitStreamedKeys(const AnimationCurveTpl<T>& curve, uint32_t valueIndex, dynamic_array<StreamedKey>& keys)
{
    // Needs at least one key, which Classify ensures. A vector curve with three keys gives a
    // leading step, two segments and a final step, 4 * 3 = 12 keys, within the 9 + 2 * 3 = 15 that
    // BuildClip reserves for it.
    const dynamic_array<KeyframeTpl<T> >& source = curve.m_Curve;
    const int components = CurveTraits<T>::kComponents;
    if (source[0].time != kBeforeAllTime)
        for (int c = 0; c < components; ++c)
            PushKey(keys, kBeforeAllTime, valueIndex + c, 0.0f, 0.0f, 0.0f, Component(source[0].value, c));
    for (size_t i = 0; i + 1 < source.size(); ++i)
    {
        CurveCacheTpl<T> segment;
        ComputeCurveSegment(source[i], source[i + 1], segment);
        for (int c = 0; c < components; ++c)
            PushKey(keys, source[i].time, valueIndex + c, Component(segment.cubic, c), Component(segment.quadratic, c), Component(segment.linear, c),
                Component(segment.constant, c));
    }
    // With the three higher coefficients at zero the cubic reduces to c3, so the last value holds
    // from here on.
    for (int c = 0; c < components; ++c)
        PushKey(keys, source.back().time, valueIndex + c, 0.0f, 0.0f, 0.0f, Component(source.back().value, c));
}

// Object curves use the same keys as numbers, but c3 carries an index into pptrCurveMapping,
// copied bit for bit and not converted. Index 1 is stored as the bits 0x00000001, not as 1.0f, so
// it must be read back as an integer.
void EmitObjectKeys(const dynamic_array<PPtrKeyframe>& source, uint32_t valueIndex, AnimationClipBindingConstant& output, dynamic_array<StreamedKey>& keys)
{
    for (size_t i = 0; i < source.size(); ++i)
    {
        const int32_t objectIndex = static_cast<int32_t>(output.pptrCurveMapping.size());
        output.pptrCurveMapping.push_back(source[i].value);
        float bits;
        std::memcpy(&bits, &objectIndex, sizeof(bits));
        // The first key is moved to the earliest time, so its object also holds before the key's
        // own time. Each key is constant already, so no closing key is added.
        PushKey(keys, i == 0 ? kBeforeAllTime : source[i].time, valueIndex, 0.0f, 0.0f, 0.0f, bits);
    }
}

template<class T>
void SampleDense(AnimationCurveTpl<T>& curve, uint32_t valueIndex, DenseClip& dense)
{
    float* samples = dense.m_SampleArray.Get();
    for (int32_t frame = 0; frame < dense.m_FrameCount; ++frame)
    {
        const T value = curve.EvaluateClamped(dense.m_BeginTime + float(frame) / dense.m_SampleRate);
        // Frames lie one after another with one float per value: with 5 values, value 3 of frame 2
        // is at 3 + 5 * 2 = 13. The size_t cast keeps the product out of 32-bit arithmetic.
        float* out = samples + valueIndex + size_t(dense.m_CurveCount) * frame;
        for (int c = 0; c < CurveTraits<T>::kComponents; ++c)
            out[c] = Component(value, c);
    }
}

template<class T>
void WriteConstant(const AnimationCurveTpl<T>& curve, uint32_t valueIndex, ConstantClip& constant)
{
    float* values = constant.data.Get();
    for (int c = 0; c < CurveTraits<T>::kComponents; ++c)
        values[valueIndex + c] = Component(curve.m_Curve[0].value, c);
}

// Walks a group's curves in value order (position, rotation, Euler, scale, float), handing each
// its group-local value index.
template<class Visitor>
void ForEachCurve(ClipCurveGroupList& group, Visitor&& visit)
{
    // The steps must equal kComponents of each type. One position, one rotation and one float get
    // the indices 0, 3 and 7. Object curves are not visited here.
    uint32_t index = 0;
    for (AnimationCurveVec3& curve : group.positions) { visit(curve, index); index += 3; }
    for (AnimationCurveQuat& curve : group.rotations) { visit(curve, index); index += 4; }
    for (AnimationCurveVec3& curve : group.eulers) { visit(curve, index); index += 3; }
    for (AnimationCurveVec3& curve : group.scales) { visit(curve, index); index += 3; }
    for (AnimationCurve& curve : group.floats) { visit(curve, index); index += 1; }
}

void InitDense(DenseClip& dense, uint32_t curveCount, float begin, float end, float rate, RuntimeBaseAllocator& allocator)
{
    if (curveCount == 0)
        return;
    // Two frames are the minimum. They are also what an unusable range or rate gets, as when the
    // collector's infinite starting range was never replaced.
    double frames = 2.0;
    // A range of 0 to 1 at 30 frames per second gives ceil(30) + 1 = 31 frames, the extra one
    // landing on the end time.
    if (std::isfinite(begin) && std::isfinite(end) && rate > 0.0f && std::isfinite(rate))
        frames = std::max(2.0, std::ceil(double(end - begin) * rate) + 1.0);
    else
        begin = std::isfinite(begin) ? begin : 0.0f;
    // The limit is on floats and is shared by the values: for three of them 67108864 / 3 leaves
    // 22369621 frames. It also keeps the frame count within int32_t.
    const double maxFrames = std::max(2.0, double(kMaxDenseSamples / curveCount));
    if (frames > maxFrames)
    {
        LogFormatted(kLogModeError, 0, __LINE__, "Animation clip spans %g frames, more than can be sampled; dense curves hold after frame %g.", frames, maxFrames);
        frames = maxFrames;
    }
    dense.m_FrameCount = static_cast<int32_t>(frames);
    dense.m_CurveCount = curveCount;
    dense.m_SampleRate = rate > 0.0f && std::isfinite(rate) ? rate : 30.0f;
    dense.m_BeginTime = begin;
    float* samples = NewRuntimeArray(allocator, uint32_t(dense.m_FrameCount) * curveCount, 4, 0.0f);
    // Both counts go back to zero so that they do not describe frames that were never allocated;
    // BuildClip then skips the sampling because the array is null.
    if (samples == nullptr)
    {
        dense.m_FrameCount = 0;
        dense.m_CurveCount = 0;
        return;
    }
    dense.m_SampleArraySize = uint32_t(dense.m_FrameCount) * curveCount;
    dense.m_SampleArray.Set(samples);
}

void FinishStreamed(dynamic_array<StreamedKey>& keys, StreamedClip& streamed, RuntimeBaseAllocator& allocator)
{
    // Keys of all curves are merged by time, then by value index. The sort is stable, so two keys
    // of one curve at the same time keep the order they were emitted in, the later one last.
    std::stable_sort(keys.begin(), keys.end(), [](const StreamedKey& a, const StreamedKey& b) {
        return a.time < b.time || (a.time == b.time && a.curveIndex < b.curveIndex);
    });
    dynamic_array<uint32_t> words(kMemTempAlloc);
    words.reserve(keys.size() * 5 + 16);
    auto pushFloat = [&words](float value) {
        uint32_t bits;
        std::memcpy(&bits, &value, sizeof(bits));
        words.push_back(bits);
    };
    // Position of the open frame's count, kept as an index because the words may move when the
    // array grows. The count starts at zero and is raised key by key.
    size_t countWord = 0;
    for (size_t i = 0; i < keys.size(); ++i)
    {
        // Times are compared exactly, so the smallest difference opens a new frame. A frame is its
        // time, its key count and five words per key; a one-key float curve takes 7 + 7 + 2 = 16
        // words with the closing frame.
        if (i == 0 || keys[i].time != keys[i - 1].time)
        {
            pushFloat(keys[i].time);
            countWord = words.size();
            words.push_back(0);
        }
        ++words[countWord];
        words.push_back(keys[i].curveIndex);
        for (float coefficient : keys[i].coefficients)
            pushFloat(coefficient);
    }
    // The closing frame has no keys and a time that no finite time reaches.
    pushFloat(kInfinity);
    words.push_back(0);

    uint32_t* data = static_cast<uint32_t*>(allocator.Allocate(words.size() * sizeof(uint32_t), 4));
    if (data == nullptr)
        return;
    std::memcpy(data, words.data(), words.size() * sizeof(uint32_t));
    streamed.dataSize = static_cast<uint32_t>(words.size());
    streamed.data.Set(data);
}
}

// The range starts inverted: any finite time is below the begin and above the end, so a minimum
// and maximum replace both.
ClipCurveCollector::ClipCurveCollector() : beginTime(kInfinity), endTime(-kInfinity)
{
    std::fill(muscleIndex, muscleIndex + kClipMuscleIndexCount, -1);
}

int32_t ClassifyClipCurve(const AnimationCurve& curve, float sampleRate, bool streamedOnly) { return Classify(curve, sampleRate, streamedOnly); }
int32_t ClassifyClipCurve(const AnimationCurveVec3& curve, float sampleRate, bool streamedOnly) { return Classify(curve, sampleRate, streamedOnly); }
int32_t ClassifyClipCurve(const AnimationCurveQuat& curve, float sampleRate, bool streamedOnly) { return Classify(curve, sampleRate, streamedOnly); }

void AddPositionCurve(ClipCurveCollector& collector, const AnimationCurveVec3& curve, const core::string& path, bool streamedOnly)
{
    AddTransformCurve(collector, &ClipCurveGroupList::positions, curve, path, kTransformPositionAttribute, 0, streamedOnly);
}

void AddRotationCurve(ClipCurveCollector& collector, const AnimationCurveQuat& curve, const core::string& path, bool streamedOnly)
{
    AddTransformCurve(collector, &ClipCurveGroupList::rotations, curve, path, kTransformRotationAttribute, 0, streamedOnly);
}

void AddEulerCurve(ClipCurveCollector& collector, const AnimationCurveVec3& curve, const core::string& path, bool streamedOnly)
{
    AddTransformCurve(collector, &ClipCurveGroupList::eulers, curve, path, kTransformEulerAttribute, static_cast<uint8_t>(curve.m_RotationOrder), streamedOnly);
}

void AddScaleCurve(ClipCurveCollector& collector, const AnimationCurveVec3& curve, const core::string& path, bool streamedOnly)
{
    AddTransformCurve(collector, &ClipCurveGroupList::scales, curve, path, kTransformScaleAttribute, 0, streamedOnly);
}

void AddFloatCurve(ClipCurveCollector& collector, const AnimationCurve& curve, const GenericBinding& binding, bool streamedOnly)
{
    // Tested before the curve is classified, so even an empty one warns.
    if (binding.typeID == kTransformTypeID)
    {
        LogFormatted(kLogModeScriptingWarning, 0, __LINE__, "Cannot bind generic curve on Transform component, only position, rotation and scale curve are supported.");
        return;
    }
    const int32_t group = Classify(curve, collector.sampleRate, streamedOnly);
    if (group == kClipCurveSkipped)
        return;
    collector.groups[group].floats.push_back(curve);
    collector.groups[group].bindings.push_back(binding);
}

void AddObjectReferenceCurve(ClipCurveCollector& collector, const dynamic_array<PPtrKeyframe>& curve, const GenericBinding& binding)
{
    if (curve.empty() || binding.typeID == kTransformTypeID)
        return;
    collector.groups[kClipCurveStreamed].pptrs.push_back(curve);
    collector.groups[kClipCurveStreamed].bindings.push_back(binding);
}

bool CountCurves(ClipCurveCollector& collector)
{
    const int32_t animatorTypeID = Animator::s_TypeRecord.persistentTypeID;
    uint32_t offset = 0;
    bool any = false;
    for (ClipCurveGroupList& group : collector.groups)
    {
        group.valueCount = 0;
        group.keyCount = 0;
        ForEachCurve(group, [&group](auto& curve, uint32_t) {
            const uint32_t components = CurveTraits<std::decay_t<decltype(curve.m_Curve[0].value)> >::kComponents;
            group.valueCount += components;
            group.keyCount += uint32_t(curve.m_Curve.size()) * components;
        });
        // Taken before the object curves are counted, so it is the index of the first float value:
        // one position and two floats give 5 - 2 = 3.
        const uint32_t floatsStart = group.valueCount - uint32_t(group.floats.size());
        for (const dynamic_array<PPtrKeyframe>& curve : group.pptrs)
        {
            group.valueCount += 1;
            group.keyCount += uint32_t(curve.size());
        }
        // The float curves' bindings follow the transform curves' in the binding list.
        const size_t firstFloatBinding = group.positions.size() + group.rotations.size() + group.eulers.size() + group.scales.size();
        for (size_t i = 0; i < group.floats.size(); ++i)
        {
            // Correct only when the group's floats were added after its transform curves and
            // before its object curves.
            const GenericBinding& binding = group.bindings[firstFloatBinding + i];
            if (binding.typeID == animatorTypeID && binding.customType == kAnimatorNameBinding && binding.attribute < kClipMuscleIndexCount)
                collector.muscleIndex[binding.attribute] = int32_t(offset + floatsStart + i);
        }
        // The muscle indices run through the whole clip: with three streamed values, no dense ones
        // and two constants, the second constant is 3 + 0 + 1 = 4.
        offset += group.valueCount;
        any = any || group.valueCount != 0;
    }
    return any || collector.hasContent;
}

ClipMuscleConstant* BuildClip(ClipCurveCollector& collector, AnimationClipBindingConstant& output, RuntimeBaseAllocator& allocator)
{
    // The object list must start empty as well, since EmitObjectKeys uses its size as the next
    // index.
    output.genericBindings.clear();
    output.pptrCurveMapping.clear();
    output.genericBindings.reserve(collector.groups[0].bindings.size() + collector.groups[1].bindings.size() + collector.groups[2].bindings.size());
    for (ClipCurveGroupList& group : collector.groups)
        for (const GenericBinding& binding : group.bindings)
            output.genericBindings.push_back(binding);

    Clip* clip = CreateEmptyClip(allocator);
    if (clip == nullptr)
        return nullptr;
    ClipCurveGroupList& streamedGroup = collector.groups[kClipCurveStreamed];
    ClipCurveGroupList& denseGroup = collector.groups[kClipCurveDense];
    ClipCurveGroupList& constantGroup = collector.groups[kClipCurveConstant];

    dynamic_array<StreamedKey> keys(kMemTempAlloc);
    keys.reserve(streamedGroup.keyCount + 2 * streamedGroup.valueCount);
    clip->m_StreamedClip.curveCount = streamedGroup.valueCount;
    InitConstantClip(clip->m_ConstantClip, constantGroup.valueCount, allocator);
    InitDense(clip->m_DenseClip, denseGroup.valueCount, collector.beginTime, collector.endTime, collector.sampleRate, allocator);

    ForEachCurve(streamedGroup, [&keys](auto& curve, uint32_t index) { EmitStreamedKeys(curve, index, keys); });
    // valueCount includes the object curves, which come last: three floats and two objects give 5
    // - 2 = 3 as the first object index.
    uint32_t objectCurveIndex = streamedGroup.valueCount - uint32_t(streamedGroup.pptrs.size());
    for (const dynamic_array<PPtrKeyframe>& curve : streamedGroup.pptrs)
        EmitObjectKeys(curve, objectCurveIndex++, output, keys);
    if (!clip->m_DenseClip.m_SampleArray.IsNull())
        ForEachCurve(denseGroup, [clip](auto& curve, uint32_t index) { SampleDense(curve, index, clip->m_DenseClip); });
    if (!clip->m_ConstantClip.data.IsNull())
        ForEachCurve(constantGroup, [clip](auto& curve, uint32_t index) { WriteConstant(curve, index, clip->m_ConstantClip); });

    // Without this test an unused streamed part would still be given the two words of a closing
    // frame.
    if (streamedGroup.valueCount != 0)
        FinishStreamed(keys, clip->m_StreamedClip, allocator);
    keys.clear_dealloc();

    ClipMuscleConstant* constant = CreateClipMuscleConstant(clip, allocator);
    if (constant != nullptr)
        std::copy(collector.muscleIndex, collector.muscleIndex + kClipMuscleIndexCount, constant->m_IndexArray);
    return constant;
}
