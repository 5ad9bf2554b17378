#pragma once

#include <cstdint>

class JsonTransferWrite;

// Frame-time statistics since the last reset: running mean and variance (Welford), extremes,
// long frames against the target rate, and a histogram of frames per whole second. Adding a
// frame costs a constant time and allocates nothing.
struct FrameTimeStats
{
    static const int32_t kBucketCount = 25;

    FrameTimeStats();
    // Everything but the two totals back to its start.
    void Reset();
    // One frame of dt seconds; the draw and batch counts are those of the previous frame.
    void AddFrame(float dt, int32_t targetFrameRate, uint32_t drawCalls, uint32_t batches);
    // The statistics' members of a "renderingInfo" parameter object.
    void WriteStats(JsonTransferWrite& writer, int32_t targetFrameRate) const;

    float drawCallsAverage;
    float batchesAverage;
    int32_t totalFrames = 0;
    int32_t framesSinceReset;
    int32_t totalLongFrames = 0;
    int32_t longFramesSinceReset;
    float timeSinceReset;
    float mean;
    float minimum;
    float maximum;
    float m2;                  // sum of squared deviations from the mean
    float secondAccumulator;   // seconds of the current period
    float period = 1.0f;
    int32_t framesInPeriod;
    int32_t bucketEdges[kBucketCount];  // 0, 5, ..., 60, 70, ..., 170, then INT32_MAX
    int32_t histogram[kBucketCount];    // periods by their frame count
};
