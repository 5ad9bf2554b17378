/*
 * Fills in the data that a clip constant keeps beside its curves: the values at its start and
 * stop, the root and humanoid loop data made from them, and its average speeds. Both entry points
 * first check the constant with SampledClip, then sample its curves through a temporary
 * BuildSampler. ComputeClipAverageSpeed may read the m_StartX that ComputeClipDeltaValues writes,
 * when motion comes from the root and its orientation is baked or kept, so the delta values have
 * to be computed first.
 */
#include "Runtime/Animation/Pose/ClipLoopData.h"

#include <cmath>

#include "Runtime/Animation/Blobs/ClipMuscleConstant.h"
#include "Runtime/Animation/Blobs/RuntimeBaseAllocator.h"
#include "Runtime/Animation/Pose/ClipEvaluation.h"
#include "Runtime/Animation/Pose/ClipSampler.h"
#include "Runtime/Animation/Pose/ClipValueMapping.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Math/Float4Trig.h"

using anvora::memory::HeapAllocator;

namespace
{
// A sampling cache and value buffers for one build step, released when it goes.
class BuildSampler
{
public:
    // outputCount may be at most 2, the size of m_Outputs. The clip is held by reference and has
    // to outlive the sampler.
    BuildSampler(const Clip& clip, int outputCount) : m_Clip(clip), m_Allocator(kMemTempAlloc)
    {
        m_Cache = CreateStreamedClipCache(clip, m_Allocator);
        for (int i = 0; i < outputCount; ++i)
            m_Outputs[i] = CreateClipOutput(clip, m_Allocator);
    }
    ~BuildSampler()
    {
        DestroyStreamedClipCache(m_Cache, m_Allocator);
        // Goes over both slots, so with a single output the second call gets the null the slot
        // started with.
        for (ClipOutput* output : m_Outputs)
            DestroyClipOutput(output, m_Allocator);
    }
    // A copy would hold the same cache and buffers and release them a second time.
    BuildSampler(const BuildSampler&) = delete;
    BuildSampler& operator=(const BuildSampler&) = delete;

    // Has to be asked, with the count given to the constructor, before Sample, which dereferences
    // the cache and the output unchecked.
    bool IsReady(int outputCount) const
    {
        for (int i = 0; i < outputCount; ++i)
        {
            if (m_Outputs[i] == nullptr)
                return false;
        }
        return m_Cache != nullptr;
    }
    // The result points into the chosen output and is overwritten by the next sample taken into
    // it. Values needed side by side must use different outputs.
    const float* Sample(int output, float time)
    {
        SampleClip(m_Clip, time, *m_Cache, *m_Outputs[output]);
        return m_Outputs[output]->m_Values;
    }

private:
    const Clip& m_Clip;
    HeapAllocator m_Allocator;
    StreamedClipCache* m_Cache = nullptr;
    ClipOutput* m_Outputs[2] = {};
};

// The clip the constant samples, or null (with an error) when the constant cannot be sampled
// safely.
const Clip* SampledClip(const ClipMuscleConstant& constant, const char* what)
{
    const Clip* clip = constant.m_Clip.Get();
    if (clip == nullptr || !IsClipMuscleConstantValid(constant))
    {
        LogFormatted(kLogModeError, 0, __LINE__, "Cannot compute the %s of a clip whose curves are missing or indexed out of range.", what);
        return nullptr;
    }
    return clip;
}

// The motion of one sample: the motion curves when there are any, else the body root's position
// with its turn about y (the start's when the orientation is baked), offset and kept as set.
xform SampleMotion(const ClipMuscleConstant& clip, const float* values, bool hasMotion)
{
    if (hasMotion)
        return ClipValuesToX(clip, values, kClipMotionChannel);
    const xform root = ClipValuesToX(clip, values, kClipRootChannel);
    // Keeping the original orientation takes the start rotation out before the sample's turn goes
    // in. For plain turns with an offset of 40, a start of 50 and a sample of 60 degrees, the
    // result is 40 - 50 + 60 = 50; without it, 40 + 60 = 100.
    Float4 offset = OrientationOffsetRotation(clip.m_OrientationOffsetY);
    if (clip.m_KeepOriginalOrientation)
        offset = NormalizeFloat4(QuaternionMultiplyFloat4(offset, QuaternionConjugateFloat4(clip.m_StartX.q)));
    // A baked orientation uses the start's turn for every sample, so no rotation is left between
    // two of them.
    const Float4 turn = QuaternionYaw(clip.m_LoopBlendOrientation ? clip.m_StartX.q : root.q);
    return xform { root.t, NormalizeFloat4(QuaternionMultiplyFloat4(offset, turn)), kUnitScale };
}
}

void ComputeClipDeltaValues(ClipMuscleConstant& clip, bool humanoid)
{
    const Clip* sampled = SampledClip(clip, "start and stop values");
    if (sampled == nullptr)
        return;
    // The copy loop below reads one sampled value per kept value, so the constant may keep fewer
    // values than the clip samples but not more. A missing delta array is accepted only when there
    // is nothing to keep.
    if (clip.m_ValueArrayCount > GetClipCurveCount(*sampled) || (clip.m_ValueArrayCount != 0 && clip.m_ValueArrayDelta.IsNull()))
    {
        LogFormatted(kLogModeError, 0, __LINE__, "Cannot compute the start and stop values of a clip: it keeps %u values but samples %u.",
            unsigned(clip.m_ValueArrayCount), unsigned(GetClipCurveCount(*sampled)));
        return;
    }
    BuildSampler sampler(*sampled, 2);
    if (!sampler.IsReady(2))
        return;
    // Two outputs, since the start values are still read after the stop has been sampled.
    const float* start = sampler.Sample(0, clip.m_StartTime);
    const float* stop = sampler.Sample(1, clip.m_StopTime);

    for (uint32_t i = 0; i < clip.m_ValueArrayCount; ++i)
        clip.m_ValueArrayDelta[i] = ValueDelta { start[i], stop[i] };
    clip.m_StartX = ClipValuesToX(clip, start, kClipRootChannel);
    clip.m_StopX = ClipValuesToX(clip, stop, kClipRootChannel);
    if (!humanoid)
        return;

    HumanPose startPose, stopPose;
    ClipValuesToHumanPose(clip, start, startPose);
    ClipValuesToHumanPose(clip, stop, stopPose);
    // The order of start and stop fixes the sign of the difference, a share of which the loop
    // blend adds to each pose.
    HumanPoseSub(clip.m_DeltaPose, startPose, stopPose);
    clip.m_LeftFootStartX = startPose.m_GoalArray[0].m_X;
    clip.m_RightFootStartX = startPose.m_GoalArray[1].m_X;
}

void ComputeClipAverageSpeed(ClipMuscleConstant& clip, int32_t stepCount)
{
    // Cleared first, so that each early return below leaves zero speeds rather than old ones.
    clip.m_AverageSpeed = Float4{0.0f, 0.0f, 0.0f, 0.0f};
    clip.m_AverageAngularSpeed = 0.0f;
    const float step = stepCount > 0 ? (clip.m_StopTime - clip.m_StartTime) / static_cast<float>(stepCount) : 0.0f;
    // Without a step there is no motion to average (and nothing to divide by).
    if (step == 0.0f || !std::isfinite(step))
        return;
    const Clip* sampled = SampledClip(clip, "average speed");
    if (sampled == nullptr)
        return;
    BuildSampler sampler(*sampled, 1);
    if (!sampler.IsReady(1))
        return;

    // Decided once, so that both ends of each delta come from the same curves.
    const bool hasMotion = ClipHasMotionCurves(clip);
    float time = clip.m_StartTime;
    xform previous = SampleMotion(clip, sampler.Sample(0, time), hasMotion);
    Float4 velocitySum = {0.0f, 0.0f, 0.0f, 0.0f};
    float angularSum = 0.0f;
    for (int32_t i = 1; i <= stepCount; ++i)
    {
        time += step;
        const xform motion = SampleMotion(clip, sampler.Sample(0, time), hasMotion);
        // The step is expressed in the frame of the previous sample, so a walk along a curve still
        // averages as forward speed.
        xform delta = XformMul(XformInverse(previous), motion);
        Float4 velocity = delta.t / step;
        if (clip.m_Mirror)
        {
            // Mirroring across x reverses sideways motion and the turns about y and z, while a
            // turn about x stays.
            velocity[0] = -velocity[0];
            delta.q = delta.q * Float4{1.0f, -1.0f, -1.0f, 1.0f};
        }
        // Keeps the division finite at half a turn, where w is 0. The ratio y / w is the same for
        // q and -q, so a turn written as 350 degrees counts as 2 * atan(-0.0875), about -10
        // degrees.
        const float w = std::fabs(delta.q[3]) < 1e-6f ? 1e-6f : delta.q[3];
        velocitySum += velocity;
        angularSum += 2.0f * AtanFloat4(SplatFloat4(delta.q[1] / w))[0] / step;
        previous = motion;
    }
    Float4 average = velocitySum / static_cast<float>(stepCount);
    // SampleMotion leaves positions unbaked, so baked directions are taken out of the average
    // here.
    if (clip.m_LoopBlendPositionXZ)
        average[0] = average[2] = 0.0f;
    if (clip.m_LoopBlendPositionY)
        average[1] = 0.0f;
    average[3] = 0.0f;
    clip.m_AverageSpeed = average;
    clip.m_AverageAngularSpeed = angularSum / static_cast<float>(stepCount);
}
