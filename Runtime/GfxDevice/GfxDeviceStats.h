#pragma once

#include <cstdint>

// The frame statistics of a device. Counters are unsigned; the draw counters are updated by every
// draw, the batching counters by dynamic batching.
struct GfxDeviceStats
{
    // Dynamic geometry and render targets.
    uint64_t counter0 = 0;
    uint64_t dynamicGeometryBytes = 0;
    uint32_t counter1 = 0;
    uint32_t dynamicGeometryChunks = 0;
    uint32_t renderTargetChanges = 0;
    uint32_t keptOnReset0 = 0;

    // Draws: one batch per draw operation, one draw call per range; the last three are
    // multiplied by the instance count.
    uint32_t batches = 0;
    uint32_t drawCalls = 0;
    uint64_t triangles = 0;
    uint64_t primitives = 0;
    uint64_t vertices = 0;

    // Dynamic batching.
    uint32_t dynamicBatches = 0;
    uint32_t dynamicBatchedMeshes = 0;
    uint64_t dynamicBatchedPrimitives = 0;
    uint64_t dynamicBatchedVertices = 0;

    uint32_t grabs = 0;       // grab passes copying the current target
    uint8_t otherCounters0[44] = {};
    uint32_t setPassCalls = 0;
    uint8_t otherCounters1[12] = {};
    uint64_t dynamicBatchingTicks = 0;
    uint32_t counter2 = 0;
    uint32_t keptOnReset1 = 0;
    uint64_t counter3 = 0;

    uint64_t frameTotals[3] = {};
    int32_t memory[10] = {};
    uint8_t counterBlocks[4][16] = {};

    double startTime = 0.0;   // seconds since start-up at BeginTiming
    float frameTime = 0.0f;   // seconds between BeginTiming and EndTiming, summed
    int32_t counter4 = 0;     // copied with the counters
    bool active = false;

    // One chunk of dynamic geometry handed out.
    void CountDynamicGeometry(uint64_t bytes)
    {
        dynamicGeometryBytes += bytes;
        dynamicGeometryChunks += 1;
    }
    // The memory record's initial values.
    void InitMemoryStats();
    void BeginTiming();
    void EndTiming();
    // The counters, the counter blocks and counter4; not the times, totals or memory record.
    void CopyCounters(const GfxDeviceStats& source);
    // The per-frame totals and the accumulated frame time.
    void CopyFrameTotals(const GfxDeviceStats& source);
    void ResetFrameTotals();
    // Zeroes the counters, the per-frame totals and the counter blocks, except the two words kept
    // across resets.
    void ResetCounters();
};
