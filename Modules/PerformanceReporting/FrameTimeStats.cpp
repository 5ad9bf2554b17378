/*
 * Folds frame times into running statistics without storing the frames, and writes them out as
 * JSON members. AddFrame updates the averages, the extremes, the long-frame counts and a histogram
 * of frames per period. WriteStats only reads, so a caller that wants a new interval calls Reset
 * after it, which leaves the lifetime totals running.
 */
#include "Modules/PerformanceReporting/FrameTimeStats.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "Modules/JSONSerialize/JsonTransferWrite.h"

// Thirteen edges from 0 to 60, eleven from 70 to 170 and INT_MAX make 25, exactly kBucketCount; a
// change to either loop must change that constant too.
FrameTimeStats::FrameTimeStats()
{
    int32_t bucket = 0;
    for (int32_t edge = 0; edge <= 60; edge += 5)
        bucketEdges[bucket++] = edge;
    for (int32_t edge = 70; edge <= 170; edge += 10)
        bucketEdges[bucket++] = edge;
    bucketEdges[bucket] = INT_MAX;
    Reset();
}

void FrameTimeStats::Reset()
{
    drawCallsAverage = 0.0f;
    batchesAverage = 0.0f;
    framesSinceReset = 0;
    longFramesSinceReset = 0;
    timeSinceReset = 0.0f;
    mean = 0.0f;
    m2 = 0.0f;
    secondAccumulator = 0.0f;
    framesInPeriod = 0;
    minimum = FLT_MAX;
    maximum = FLT_MIN;
    std::fill(histogram, histogram + kBucketCount, 0);
}

void FrameTimeStats::AddFrame(float dt, int32_t targetFrameRate, uint32_t drawCalls, uint32_t batches)
{
    timeSinceReset += dt;
    drawCallsAverage = 0.9f * drawCallsAverage + 0.10000002f * static_cast<float>(drawCalls);
    batchesAverage = 0.9f * batchesAverage + 0.10000002f * static_cast<float>(batches);
    totalFrames += 1;
    framesSinceReset += 1;
    // With a target below 1 no frame counts as long. At 60 the limit is about 0.01667 s, so 0.017
    // is long and 0.016 is not.
    if (targetFrameRate >= 1 && dt > 1.0f / static_cast<float>(targetFrameRate))
    {
        totalLongFrames += 1;
        longFramesSinceReset += 1;
    }
    minimum = std::min(minimum, dt);
    maximum = std::max(maximum, dt);
    // One factor uses the old mean and the other the new one. Frames of 0.02 and 0.04 give a mean
    // of 0.03 and m2 = 0.02 * 0.01 = 0.0002, the sum of both squared deviations.
    const float delta = dt - mean;
    mean += delta / static_cast<float>(framesSinceReset);
    m2 += delta * (dt - mean);

    const int32_t countedFrames = framesInPeriod;
    framesInPeriod += 1;
    secondAccumulator += dt;
    if (secondAccumulator >= period)
    {
        for (int32_t bucket = 0; bucket < kBucketCount; ++bucket)
        {
            // Takes the first edge above the count, which leaves out the frame that completed the
            // period: 59 counted frames go to edge 60, and 60 go to edge 70. INT_MAX catches
            // everything from 170 up.
            if (bucketEdges[bucket] > countedFrames)
            {
                histogram[bucket] += 1;
                break;
            }
        }
        secondAccumulator = std::fmod(secondAccumulator, period);
        framesInPeriod = 0;
    }
}

void FrameTimeStats::WriteStats(JsonTransferWrite& writer, int32_t targetFrameRate) const
{
    // Before the first frame minimum is still FLT_MAX, which does not fit uint64_t, so both
    // extremes are written as 0.
    const bool anyFrame = framesSinceReset > 0;
    writer.TransferUInt64(targetFrameRate > 0 ? static_cast<uint64_t>(targetFrameRate) : 0, "target_frame_rate");
    JsonWriteIntField(writer, totalFrames, "total_frames");
    JsonWriteIntField(writer, totalLongFrames, "total_long_frames");
    JsonWriteIntField(writer, framesSinceReset, "frames_since_reset");
    JsonWriteIntField(writer, longFramesSinceReset, "long_frames_since_reset");
    writer.TransferUInt64(static_cast<uint64_t>(timeSinceReset * 1000.0f), "time_since_reset_dtms");
    writer.TransferUInt64(static_cast<uint64_t>(mean * 1000.0f), "mean_dtms");
    writer.TransferUInt64(anyFrame ? static_cast<uint64_t>(minimum * 1000.0f) : 0, "min_dtms");
    writer.TransferUInt64(anyFrame ? static_cast<uint64_t>(maximum * 1000.0f) : 0, "max_dtms");
    // The limit of 3 keeps a single frame from dividing by zero; for two frames the divisor would
    // be 1 and change nothing.
    const float variance = framesSinceReset >= 3 ? m2 * 1000.0f / static_cast<float>(framesSinceReset - 1) : m2 * 1000.0f;
    writer.TransferUInt64(static_cast<uint64_t>(variance), "variance_dtms");
    writer.TransferUInt64(static_cast<uint64_t>(drawCallsAverage), "draw_calls");
    writer.TransferUInt64(static_cast<uint64_t>(batchesAverage), "batches");

    // Members in ascending text order of their names.
    char names[kBucketCount][12];
    int32_t order[kBucketCount];
    int32_t used = 0;
    for (int32_t bucket = 0; bucket < kBucketCount; ++bucket)
    {
        if (histogram[bucket] == 0)
            continue;
        snprintf(names[bucket], sizeof(names[bucket]), "%d", bucketEdges[bucket]);
        order[used++] = bucket;
    }
    std::sort(order, order + used, [&names](int32_t left, int32_t right) { return strcmp(names[left], names[right]) < 0; });
    JsonValue* parent = writer.BeginField("frame_count_by_second", 0);
    if (parent == nullptr)
        return;
    writer.SetObjectValue();
    for (int32_t index = 0; index < used; ++index)
        JsonWriteIntField(writer, histogram[order[index]], names[order[index]]);
    writer.EndField(parent);
}
