/*
 * Evaluates the curves of a clip at a time into one flat array, and turns such curve values into
 * root motion transforms. The array holds the streamed curves first, then the dense ones, then the
 * constants, and curve indices elsewhere count in that order. Streamed curves need a
 * StreamedClipCache, which remembers the latest key of each curve and the reading position between
 * calls, so a cache belongs to one clip and one playback. SampleRootMotionValues also fills the
 * mask that ComputeRootMotionStartStop reads. Records made here go back to the allocator that made
 * them.
 */
#include "Runtime/Animation/Pose/ClipSampler.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "Runtime/Animation/Blobs/ClipMuscleConstant.h"
#include "Runtime/Animation/Blobs/RuntimeBaseAllocator.h"
#include "Runtime/Math/EulerAngles.h"

namespace
{
// A streamed frame starts with its time, as the bits of a float, and its key count.
const uint32_t kFrameHeaderWords = 2;
// A key is a curve index followed by the four coefficients of a cubic.
const uint32_t kKeyWords = 5;

uint32_t GroupCount(uint32_t curveCount)
{
    // Rounds up, as four curves share a group: 5 curves need 2 groups, 0 need none.
    return (curveCount + 3) / 4;
}

StreamedClipCache* NewStreamedClipCache(uint32_t curveCount, uint32_t constantCount, RuntimeBaseAllocator& allocator)
{
    StreamedClipCache* cache = NewRuntimeRecord<StreamedClipCache>(allocator, 16);
    if (cache == nullptr)
        return nullptr;
    cache->m_CurveCount = curveCount;
    cache->m_ConstantCount = constantCount;
    cache->m_Groups = NewRuntimeArray(allocator, GroupCount(curveCount), 16, StreamedCacheGroup {});
    // A null array is a failure only if curves were asked for; a clip without streamed curves has
    // no groups. On failure the record is given back, so the caller gets either a complete cache
    // or null.
    if (curveCount != 0 && cache->m_Groups == nullptr)
    {
        allocator.Deallocate(cache);
        return nullptr;
    }
    return cache;
}

// Reads the frames between the cache's time and time into the cache; an earlier time starts over
// from the first frame with the keys cleared, as a fresh cache would.
void SeekStreamed(const StreamedClip& streamed, float time, StreamedClipCache& cache)
{
    if (time == cache.m_Time)
        return;
    // Written as a negation so that a time that is not a number also starts over. Going back needs
    // the restart because the cache holds only the latest key of each curve, not the earlier ones.
    if (!(time >= cache.m_Time))
    {
        std::fill(cache.m_Groups, cache.m_Groups + GroupCount(cache.m_CurveCount), StreamedCacheGroup {});
        cache.m_ReadPosition = 0;
    }
    const uint32_t* words = streamed.data.Get();
    const uint32_t size = words != nullptr ? streamed.dataSize : 0;
    // Keeps the position within the data, so that size - position below cannot wrap around.
    uint32_t position = std::min(cache.m_ReadPosition, size);
    while (size - position >= kFrameHeaderWords)
    {
        const float frameTime = std::bit_cast<float>(words[position]);
        // A frame exactly at the time is still read. The first later one ends the loop and stays
        // unread for the next call.
        if (!(frameTime <= time))
            break;
        const uint32_t keyCount = words[position + 1];
        // Dividing the remaining words avoids the overflow that multiplying a huge key count could
        // cause. With 12 words left after the header, at most 2 keys fit. A frame that claims more
        // ends the stream: the position moves to the end and none of its keys are taken.
        if (keyCount > (size - position - kFrameHeaderWords) / kKeyWords)
        {
            position = size;
            break;
        }
        const uint32_t* key = words + position + kFrameHeaderWords;
        for (uint32_t k = 0; k < keyCount; ++k, key += kKeyWords)
        {
            const uint32_t curve = key[0];
            // A key for a curve the cache has no room for is skipped, but its words still count
            // towards the next frame's position.
            if (curve >= cache.m_CurveCount)
                continue;
            // Curve 6 lands in group 1, lane 2. Later frames overwrite earlier ones, so each lane
            // ends up with its curve's last key at or before the time.
            StreamedCacheGroup& group = cache.m_Groups[curve / 4];
            const uint32_t lane = curve % 4;
            group.m_Time[lane] = frameTime;
            for (int c = 0; c < 4; ++c)
                group.m_Coefficients[c][lane] = std::bit_cast<float>(key[1 + c]);
        }
        // A frame with 3 keys takes 2 + 5 * 3 = 17 words.
        position += kFrameHeaderWords + kKeyWords * keyCount;
    }
    cache.m_ReadPosition = position;
    cache.m_Time = time;
}

// The count must not exceed the curves of the cache, since the groups are read without a check;
// SampleClip limits it.
void EvaluateStreamed(const StreamedClipCache& cache, float time, float* output, uint32_t count)
{
    for (uint32_t first = 0; first < count; first += 4)
    {
        const StreamedCacheGroup& group = cache.m_Groups[first / 4];
        const Float4 d = time - group.m_Time;
        // Four cubics at once, in the time since each curve's own key. Coefficients 1, 2, 3, 4 at
        // d = 2 give ((1 * 2 + 2) * 2 + 3) * 2 + 4 = 26.
        const Float4 value = ((group.m_Coefficients[0] * d + group.m_Coefficients[1]) * d + group.m_Coefficients[2]) * d + group.m_Coefficients[3];
        // The last group may be partly used: 6 values are written as 4 and then 2, so nothing
        // lands beyond the output.
        const uint32_t lanes = std::min(4u, count - first);
        for (uint32_t lane = 0; lane < lanes; ++lane)
            output[first + lane] = value[lane];
    }
}

// The frame k clamped to [0, frameCount - 1]; a non-number gives frame 0.
int32_t ClampFrame(float k, int32_t frameCount)
{
    // Compared as floats before any conversion, because casting a float too large for an integer
    // is undefined. The frame count must be at least 1.
    if (k >= static_cast<float>(frameCount - 1))
        return frameCount - 1;
    return k > 0.0f ? static_cast<int32_t>(k) : 0;
}

void SampleDense(const DenseClip& dense, float time, float* output, uint32_t count)
{
    const float* samples = dense.m_SampleArray.Get();
    if (dense.m_FrameCount <= 0 || samples == nullptr)
    {
        std::fill(output, output + count, 0.0f);
        return;
    }
    // The position in frames. At 1.25 s, with a begin time of 0.5 s and 10 samples a second, it is
    // 7.5, halfway between frames 7 and 8.
    const float t = (time - dense.m_BeginTime) * dense.m_SampleRate;
    const float whole = std::trunc(t);
    const float fraction = t - whole;
    // The frame is widened to size_t so that its product with the curve count is not limited to 32
    // bits. Beyond the last frame both rows are that frame, and its values are held.
    const float* a = samples + size_t(ClampFrame(whole, dense.m_FrameCount)) * dense.m_CurveCount;
    const float* b = samples + size_t(ClampFrame(whole + 1.0f, dense.m_FrameCount)) * dense.m_CurveCount;
    for (uint32_t i = 0; i < count; ++i)
        output[i] = a[i] + fraction * (b[i] - a[i]);
}

// width (3 or 4) consecutive values as lanes; w fills lane 3 of a 3-wide read.
Float4 Lanes(const float* values, int32_t width, float w)
{
    return Float4{values[0], values[1], values[2], width == 4 ? values[3] : w};
}

// The curve index of value index in map, -1 when either is missing.
int32_t CurveOf(const int16_t* map, int32_t index)
{
    return index != -1 && map != nullptr ? map[index] : -1;
}

// The start, stop and reference values of curves first .. first + width - 1, when the clip holds
// deltas for all of them.
struct CurveTriple
{
    float start[4];
    float stop[4];
    float reference[4];
};

bool ReadDeltas(const ClipMuscleConstant& clip, int32_t first, int32_t width, CurveTriple& triple)
{
    // The negative test also catches the -1 that CurveOf gives for a missing curve. The sum is
    // made in 64 bits so it cannot overflow. On failure the triple is left untouched.
    if (first < 0 || uint64_t(first) + width > clip.m_ValueArrayCount || clip.m_ValueArrayDelta.IsNull())
        return false;
    const bool hasReference = uint64_t(first) + width <= clip.m_ValueArrayReferencePoseCount && !clip.m_ValueArrayReferencePose.IsNull();
    for (int32_t i = 0; i < width; ++i)
    {
        const ValueDelta& delta = clip.m_ValueArrayDelta[first + i];
        triple.start[i] = delta.m_Start;
        triple.stop[i] = delta.m_Stop;
        // Without a reference pose that covers all the curves, the start value serves as the
        // reference.
        triple.reference[i] = hasReference ? clip.m_ValueArrayReferencePose[first + i] : delta.m_Start;
    }
    return true;
}

}

StreamedClipCache* CreateStreamedClipCache(const Clip& clip, RuntimeBaseAllocator& allocator)
{
    return NewStreamedClipCache(clip.m_StreamedClip.curveCount, clip.m_ConstantClip.curveCount, allocator);
}

StreamedClipCache* CreateStreamedClipCache(const Clip& clip, uint32_t totalCurveCount, RuntimeBaseAllocator& allocator)
{
    const uint32_t sampled = clip.m_StreamedClip.curveCount + clip.m_DenseClip.m_CurveCount;
    // Whatever the total leaves after streamed and dense curves counts as constant: a total of 20
    // with 5 streamed and 3 dense gives 12. A total below the sampled count gives 0, where the
    // unsigned subtraction would wrap.
    return NewStreamedClipCache(clip.m_StreamedClip.curveCount, totalCurveCount > sampled ? totalCurveCount - sampled : 0, allocator);
}

StreamedClipCache* CloneStreamedClipCache(const StreamedClipCache& cache, RuntimeBaseAllocator& allocator)
{
    // Only the sizes are taken over. Keys, time and reading position start fresh, so the first
    // sample reads the stream from its beginning.
    return NewStreamedClipCache(cache.m_CurveCount, cache.m_ConstantCount, allocator);
}

void DestroyStreamedClipCache(StreamedClipCache* cache, RuntimeBaseAllocator& allocator)
{
    if (cache == nullptr)
        return;
    // The groups go first, as the pointer to them is inside the record.
    allocator.Deallocate(cache->m_Groups);
    allocator.Deallocate(cache);
}

ClipOutput* CreateClipOutput(const Clip& clip, RuntimeBaseAllocator& allocator)
{
    ClipOutput* output = NewRuntimeRecord<ClipOutput>(allocator, 8);
    if (output == nullptr)
        return nullptr;
    const uint32_t count = GetClipCurveCount(clip);
    output->m_Values = NewRuntimeArray(allocator, count, 4, 0.0f);
    // As with the cache, a missing array is a failure only if the clip has curves.
    if (count != 0 && output->m_Values == nullptr)
    {
        allocator.Deallocate(output);
        return nullptr;
    }
    output->m_Count = count;
    return output;
}

void DestroyClipOutput(ClipOutput* output, RuntimeBaseAllocator& allocator)
{
    if (output == nullptr)
        return;
    allocator.Deallocate(output->m_Values);
    allocator.Deallocate(output);
}

Clip* CreateEmptyClip(RuntimeBaseAllocator& allocator)
{
    return NewRuntimeRecord<Clip>(allocator, 8);
}

void InitConstantClip(ConstantClip& record, uint32_t count, RuntimeBaseAllocator& allocator)
{
    float* values = NewRuntimeArray(allocator, count, 4, 0.0f);
    // If the allocation fails the count is 0, so the record does not claim values it lacks.
    record.curveCount = values != nullptr ? count : 0;
    record.data.Set(values);
}

void SampleClip(const Clip& clip, float time, StreamedClipCache& cache, ClipOutput& output)
{
    float* values = output.m_Values;
    // The space left in the output limits each part in turn. With 5 streamed, 3 dense and 4
    // constant curves and room for 10, the parts write 5, 3 and 2 values.
    uint32_t room = output.m_Count;

    const uint32_t streamedCount = std::min(clip.m_StreamedClip.curveCount, room);
    SeekStreamed(clip.m_StreamedClip, time, cache);
    // A cache with fewer curves than the clip limits what is written, but the output still
    // advances by the clip's count, so the dense curves keep their indices.
    EvaluateStreamed(cache, time, values, std::min(streamedCount, cache.m_CurveCount));
    values += streamedCount;
    room -= streamedCount;

    const uint32_t denseCount = std::min(clip.m_DenseClip.m_CurveCount, room);
    SampleDense(clip.m_DenseClip, time, values, denseCount);
    values += denseCount;
    room -= denseCount;

    const float* constants = clip.m_ConstantClip.data.Get();
    // Without constant data the count is 0, which makes the copy below an empty one.
    const uint32_t constantCount = constants != nullptr ? std::min({cache.m_ConstantCount, clip.m_ConstantClip.curveCount, room}) : 0;
    std::copy(constants, constants + constantCount, values);
}

Float4 EulerDegreesToQuaternion(Float4 degrees, int32_t order)
{
    // The factor is pi / 180, so 90 degrees become about 1.5708 radians. The order is cast
    // unchecked and must be a valid EulerOrder.
    return EulerToQuaternionSimd(degrees * 0.017453292f, static_cast<EulerOrder>(order));
}

void SampleRootMotionValues(int32_t positionIndex, int32_t rotationIndex, int32_t scaleIndex, const ValueArray& defaults, const float* curves,
    const ClipCurveIndexMap& map, ValueArray& values, ValueArrayMask& mask, bool defaultFlag)
{
    // The mask value for parts that come from the defaults. Parts with a curve get 1 either way,
    // and an index of -1 leaves both value and mask as they were.
    const uint8_t flag = defaultFlag ? 1 : 0;
    if (positionIndex != -1)
    {
        const int32_t curve = CurveOf(map.m_Position, positionIndex);
        // The curve index is not checked against the length of curves, so the map must belong to
        // the clip that was sampled.
        values.m_PositionValues[positionIndex] = curve != -1 ? Lanes(curves + curve, 3, 0.0f) : defaults.m_PositionValues[positionIndex];
        mask.m_PositionValues[positionIndex] = curve != -1 ? 1 : flag;
    }
    if (rotationIndex != -1)
    {
        const int32_t quaternion = CurveOf(map.m_Quaternion, rotationIndex);
        const int32_t euler = CurveOf(map.m_Euler, rotationIndex);
        Float4& rotation = values.m_QuaternionValues[rotationIndex];
        // Quaternion curves win over Euler curves. They are interpolated component by component,
        // which does not keep unit length, hence the normalization.
        if (quaternion != -1)
            rotation = QuaternionNormalizeSafeFloat4(Lanes(curves + quaternion, 4, 0.0f));
        else if (euler != -1)
            rotation = EulerDegreesToQuaternion(Lanes(curves + euler, 3, 0.0f), map.m_RotationOrder[rotationIndex]);
        else
            rotation = defaults.m_QuaternionValues[rotationIndex];
        mask.m_QuaternionValues[rotationIndex] = quaternion != -1 || euler != -1 ? 1 : flag;
    }
    if (scaleIndex != -1)
    {
        const int32_t curve = CurveOf(map.m_Scale, scaleIndex);
        values.m_ScaleValues[scaleIndex] = curve != -1 ? Lanes(curves + curve, 3, 0.0f) : defaults.m_ScaleValues[scaleIndex];
        mask.m_ScaleValues[scaleIndex] = curve != -1 ? 1 : flag;
    }
}

void ComputeRootMotionStartStop(int32_t positionIndex, int32_t rotationIndex, int32_t scaleIndex, const ClipMuscleConstant& clip, const ClipCurveIndexMap& map,
    const ValueArrayMask& mask, xform& start, xform& stop, xform& reference)
{
    const Float4 zero = {0.0f, 0.0f, 0.0f, 0.0f};
    // Every part starts as the identity and stays so unless its index, its mask and its deltas are
    // all present.
    start = stop = reference = xform { zero, kIdentityQuaternion, kUnitScale };
    CurveTriple triple;

    // The index is tested first because the mask must not be read at -1. A mask set by the default
    // flag alone has no curve behind it; ReadDeltas then refuses and the identity remains.
    if (positionIndex != -1 && mask.m_PositionValues[positionIndex] != 0 && ReadDeltas(clip, CurveOf(map.m_Position, positionIndex), 3, triple))
    {
        start.t = Lanes(triple.start, 3, 0.0f);
        stop.t = Lanes(triple.stop, 3, 0.0f);
        reference.t = Lanes(triple.reference, 3, 0.0f);
    }
    if (rotationIndex != -1 && mask.m_QuaternionValues[rotationIndex] != 0)
    {
        // The same precedence as in SampleRootMotionValues, except that Euler curves also step in
        // when the quaternion curves have no deltas.
        if (ReadDeltas(clip, CurveOf(map.m_Quaternion, rotationIndex), 4, triple))
        {
            start.q = Lanes(triple.start, 4, 0.0f);
            stop.q = Lanes(triple.stop, 4, 0.0f);
            reference.q = Lanes(triple.reference, 4, 0.0f);
        }
        else if (ReadDeltas(clip, CurveOf(map.m_Euler, rotationIndex), 3, triple))
        {
            // All three rotations use the order stored for this index, so they can be compared
            // with the sampled one.
            const int32_t order = map.m_RotationOrder[rotationIndex];
            start.q = EulerDegreesToQuaternion(Lanes(triple.start, 3, 0.0f), order);
            stop.q = EulerDegreesToQuaternion(Lanes(triple.stop, 3, 0.0f), order);
            reference.q = EulerDegreesToQuaternion(Lanes(triple.reference, 3, 0.0f), order);
        }
    }
    if (scaleIndex != -1 && mask.m_ScaleValues[scaleIndex] != 0 && ReadDeltas(clip, CurveOf(map.m_Scale, scaleIndex), 3, triple))
    {
        // Lane 3 is filled with 1 here, in keeping with the unit scale set above.
        start.s = Lanes(triple.start, 3, 1.0f);
        stop.s = Lanes(triple.stop, 3, 1.0f);
        reference.s = Lanes(triple.reference, 3, 1.0f);
    }
}
