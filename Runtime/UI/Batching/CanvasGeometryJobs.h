#pragma once

#include <cstdint>

#include "Runtime/UI/Batching/CanvasRenderData.h"

struct VertexChannelsInfo;

// Vertex channels the canvas buffers always hold: position, colour and uv0.
enum : uint32_t
{
    kCanvasBaseChannelMask = 0x19,
};

// The channel mask of the canvas vertex format for the additional-channel flags (1 uv1, 2 uv2,
// 4 uv3, 8 normal, 16 tangent), and its stride in bytes (24, plus 12 for a normal, 16 for a
// tangent, 8 for each extra uv). layout, when given, receives the interleaved channel layout.
uint32_t GetCanvasVertexChannels(uint32_t channelFlags, uint32_t& stride, VertexChannelsInfo* layout = nullptr);

// Fills instruction from submesh k of a canvas record; false when the record draws nothing for
// it (culled, no mesh or material, empty rectangle in screen space, transparent, ...). A valid
// renderer instruction holds one more reference to the record's mesh data.
bool BuildInstruction(UIInstruction& instruction, const CanvasRenderData& record, int32_t subMeshIndex, bool screenSpace);

// Every vertex alpha of the mesh is zero (8-bit) or at most 0.001 (float); false without colours.
bool IsMeshFullyTransparent(const SharedMeshData& mesh);

// Makes the batch set's buffers hold that many vertices of the channel flags' format and that
// many 16-bit indices: kept while large enough and held only by the set, else replaced (none
// at all when both counts are 0).
void EnsureCanvasBuffers(CanvasBatchSet& batchSet, uint32_t vertices, uint32_t indices, uint32_t channelFlags);

// Rebuilds a canvas' batches from its records: generation jobs over up to 16 ranges of at least
// 1024 records, then the depth sort and the batch build in sequence (the batch job's fence is
// kept in the set), then a device geometry job that writes every vertex and index into the
// set's buffers. Records must stay untouched until the batch fence completes.
void BuildCanvasBatches(CanvasBatchSet& batchSet, int32_t recordCount, const CanvasRenderData* records, uint32_t vertexTotal, uint32_t indexTotal,
    const CanvasBatchSettings& settings, float canvasAlpha);

// Completes the batch job and the device geometry job: afterwards the batches can be read and
// the buffers drawn.
void CompleteCanvasBatches(CanvasBatchSet& batchSet);

// Drops every draw call's sheet, waits for the jobs, drops the buffers and frees the arrays.
void ReleaseBatchSet(CanvasBatchSet& batchSet);
