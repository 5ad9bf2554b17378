/*
 * Turns a clip's flat list of sampled values into transforms and human poses, and wraps playback
 * time into a clip's cycle. Each pose function builds a small reader that goes from a fixed
 * channel through m_IndexArray to a value index and then to a float, and hands it to a shared
 * template. The readers differ only in their source, sampled values or stored start and stop
 * deltas, and in how far an index may go. The remaining functions ask which channel ranges are
 * bound and how many values the clip yields.
 */
#include "Runtime/Animation/Pose/ClipValueMapping.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/Animation/Blobs/ClipMuscleConstant.h"

namespace
{
// Reads value indices below limit through read; other indices (-1 among them) read the default.
template<class Read>
struct ChannelReader
{
    // Held by reference, so a reader must not outlive the clip it was made for.
    const ClipMuscleConstant& clip;
    uint32_t limit;
    Read read;

    float operator()(int32_t channel, float unbound = 0.0f) const
    {
        const int32_t index = clip.m_IndexArray[channel];
        // The sign is tested before the cast; otherwise -1 would become a huge unsigned number and
        // pass under a large limit.
        return index >= 0 && static_cast<uint32_t>(index) < limit ? read(index) : unbound;
    }
};

// Lets the compiler deduce the lambda's type, which cannot be spelled out as a template argument.
template<class Read>
ChannelReader<Read> MakeReader(const ClipMuscleConstant& clip, uint32_t limit, Read read)
{
    return ChannelReader<Read> { clip, limit, read };
}

template<class Reader>
xform ChannelsToX(const Reader& channel, int32_t first)
{
    xform x;
    x.t = Float4{channel(first), channel(first + 1), channel(first + 2), 0.0f};
    // Only w defaults to 1, so a wholly unbound rotation reads (0, 0, 0, 1), the identity.
    // Normalising also covers curves whose interpolated result is not of unit length.
    x.q = QuaternionNormalizeSafeFloat4(Float4{channel(first + 3), channel(first + 4), channel(first + 5), channel(first + 6, 1.0f)});
    return x;
}

template<class Reader>
void ChannelsToHumanPose(const Reader& channel, HumanPose& pose)
{
    pose.m_RootX = ChannelsToX(channel, kClipRootChannel);
    for (int32_t goal = 0; goal < kHumanGoalCount; ++goal)
    {
        // Goal 2 starts at 14 + 7 * 2 = 28. Only t and q are copied, so the goal's other fields
        // keep what the caller had.
        const xform x = ChannelsToX(channel, kClipGoalChannel + kClipChannelsPerX * goal);
        pose.m_GoalArray[goal].m_X.t = x.t;
        pose.m_GoalArray[goal].m_X.q = x.q;
    }
    for (int32_t m = 0; m < kHumanMuscleCount; ++m)
        pose.m_DoFArray[m] = channel(kClipMuscleChannel + m);
    for (int32_t i = 0; i < kHumanFingerDoFCount; ++i)
    {
        pose.m_LeftHandPose.m_DoFArray[i] = channel(kClipLeftFingerChannel + i);
        pose.m_RightHandPose.m_DoFArray[i] = channel(kClipRightFingerChannel + i);
    }
    for (int32_t i = 0; i < kHumanTDoFCount; ++i)
    {
        const int32_t first = kClipTDoFChannel + 3 * i;
        pose.m_TDoFArray[i] = Float4{channel(first), channel(first + 1), channel(first + 2), 0.0f};
    }
}

// Every non-negative int32 index is below this limit, so only the sign test is left to choose the
// default. The values array must therefore hold each index that the clip names.
const uint32_t kTrustedLimit = std::numeric_limits<uint32_t>::max();

auto ValuesReader(const ClipMuscleConstant& clip, const float* values)
{
    return MakeReader(clip, kTrustedLimit, [values](int32_t index) { return values[index]; });
}

// The value deltas stored with the clip, which may hold fewer entries than the clip has curves.
auto DeltaReader(const ClipMuscleConstant& clip, const ValueDelta* deltas, bool stop)
{
    // Null deltas give a limit of 0, so all channels read their defaults and the lambda never
    // touches the pointer.
    const uint32_t limit = deltas != nullptr ? clip.m_ValueArrayCount : 0;
    return MakeReader(clip, limit, [deltas, stop](int32_t index) { return stop ? deltas[index].m_Stop : deltas[index].m_Start; });
}

bool AnyChannelBound(const ClipMuscleConstant& clip, int32_t first, int32_t end)
{
    // Looks at the half-open range [first, end) and at the index alone: any entry other than -1
    // counts as bound, even one that a reader's limit would turn into a default.
    return std::any_of(clip.m_IndexArray + first, clip.m_IndexArray + end, [](int32_t index) { return index != -1; });
}
}

float ClipTimeWrap(float time, float cycleOffset, bool loop, bool currentTimeNegative, float speed, float& wholeCycles)
{
    float normalized;
    if (loop)
    {
        const float value = time + cycleOffset;
        // Truncation goes toward zero: 2.75 gives 2 cycles and 0.75, while -0.25 gives no whole
        // cycle and -0.25.
        wholeCycles = std::trunc(value);
        normalized = value - wholeCycles;
        if (currentTimeNegative)
            normalized += 1.0f;
    }
    else
    {
        normalized = std::clamp(time, 0.0f, 1.0f);
        wholeCycles = 0.0f;
    }
    return std::signbit(speed) ? 1.0f - normalized : normalized;
}

float NormalizedClipTime(bool loop, float& normalizedTime, float& wholeCycles, bool currentTimeNegative, float time, float startTime, float stopTime, float cycleOffset, float speed)
{
    normalizedTime = ClipTimeWrap(time, cycleOffset, loop, currentTimeNegative, speed, wholeCycles);
    // The fraction is already reversed for a negative speed, so nothing more is needed here: from
    // 2 s to 6 s, 0.75 gives 5 s.
    return startTime + (stopTime - startTime) * normalizedTime;
}

xform ClipValuesToX(const ClipMuscleConstant& clip, const float* values, int32_t first)
{
    return ChannelsToX(ValuesReader(clip, values), first);
}

xform ClipDeltaStartX(const ClipMuscleConstant& clip, int32_t first)
{
    return ChannelsToX(DeltaReader(clip, clip.m_ValueArrayDelta.Get(), false), first);
}

xform ClipDeltaStopX(const ClipMuscleConstant& clip, int32_t first)
{
    return ChannelsToX(DeltaReader(clip, clip.m_ValueArrayDelta.Get(), true), first);
}

void ClipValuesToHumanPose(const ClipMuscleConstant& clip, const float* values, HumanPose& pose)
{
    ChannelsToHumanPose(ValuesReader(clip, values), pose);
}

// The deltas come from the caller but are bounded by the clip's m_ValueArrayCount, so a non-null
// array must hold at least that many entries.
void ClipDeltaStartToHumanPose(const ClipMuscleConstant& clip, const ValueDelta* deltas, HumanPose& pose)
{
    ChannelsToHumanPose(DeltaReader(clip, deltas, false), pose);
}

bool ClipHasMotionCurves(const ClipMuscleConstant& clip)
{
    // The first root channel serves as the exclusive end, so this covers channels 0-6; the two
    // checks below rely on the same adjacent layout.
    return AnyChannelBound(clip, kClipMotionChannel, kClipRootChannel);
}

bool ClipHasRootCurves(const ClipMuscleConstant& clip)
{
    return AnyChannelBound(clip, kClipRootChannel, kClipGoalChannel);
}

bool ClipHasHumanCurves(const ClipMuscleConstant& clip)
{
    return AnyChannelBound(clip, kClipGoalChannel, kClipMuscleIndexCount);
}

uint32_t ClipCurveCount(const ClipMuscleConstant& clip)
{
    const Clip* sampled = clip.m_Clip.Get();
    return sampled != nullptr ? GetClipCurveCount(*sampled) : 0;
}
