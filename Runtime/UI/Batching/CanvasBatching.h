#pragma once

#include <cstdint>

#include "Runtime/Math/Color/PackedColorRGBA.h"
#include "Runtime/UI/Batching/CanvasRenderData.h"

// Why two instructions may not share a draw call; 0 when they may.
enum CanvasBatchBreakReason : int32_t
{
    kBreakNotFlat = 1,
    kBreakNestedCanvas = 2,
    kBreakMaterial = 4,
    kBreakClipToggle = 8,
    kBreakTexture = 16,
    kBreakAlphaTexture = 32,
    kBreakClipRect = 64,
};

// The first reason the later instruction cannot join the earlier one's draw call, or 0.
int32_t CompareForBatching(const UIInstruction& earlier, const UIInstruction& later);

// The sort-grid cell size: a share (bucketSize) of the larger side of the instructions' bounds,
// 120 for empty bounds, and never below rectCellSize or 1.
int32_t ComputeSortCellSize(const MinMaxAABB& bounds, float bucketSize, int32_t rectCellSize);

// Gives every instruction a depth, so that instructions overlapping on screen keep their
// hierarchy order while others may regroup, and writes them to output ordered by depth,
// material, texture and hierarchy order. Instructions arrive in hierarchy order. Runs on job
// threads with temporary job memory.
void SortInstructionsByDepth(const UIInstruction* instructions, int32_t count, UIInstruction* output, int32_t cellSize);

// Cuts sorted instructions into batches (one material) and draw calls (one texture and clip
// state, at most 65535 vertices), filling one property sheet per draw call and one geometry
// record per instruction. tint is white with the canvas alpha; linearColorSpace converts the
// colours to linear first. An instruction that alone exceeds a draw call is not drawn and is
// reported once per build.
void BuildBatchesAndDrawCalls(CanvasBatchSet& batchSet, const UIInstruction* sorted, int32_t count, UIGeometryRecord* records, PackedColorRGBA tint,
    bool linearColorSpace);
