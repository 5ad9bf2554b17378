#pragma once

#include <cstdint>

struct Matrix4x4f;
struct VertexChannelsInfo;

// Which channels of a mesh go into a batch vertex and where they are in the source vertex:
// bits 0-15 the channel mask, 16-23 the normal's offset, 24-31 the tangent's offset, 32-39 the
// offset of the channels after the tangent, 40-47 their bytes. The layout must be batch friendly.
uint64_t PackBatchChannels(const VertexChannelsInfo& layout, uint32_t batchChannels);
// Source stride in the low 32 bits, batch stride in the high 32 bits.
inline uint64_t PackBatchStrides(uint32_t sourceStride, uint32_t batchStride)
{
    return uint64_t(sourceStride) | (uint64_t(batchStride) << 32);
}
// Bytes of one batch vertex: the channels of the mask the layout has, packed.
uint32_t GetBatchVertexStride(const VertexChannelsInfo& layout, uint32_t batchChannels);

// Writes count batch vertices: the position transformed by the matrix, normal and tangent by its
// upper 3x3 (the tangent's w kept), the other channels copied.
void TransformBatchVertices(const Matrix4x4f& matrix, const void* source, void* destination, int32_t count, uint64_t channelDescription, uint64_t strides);

// Flags of TransformSpriteVertices: channels generated into the output vertex, and mirroring.
enum SpriteVertexFlags : uint32_t
{
    kSpriteVertexNormal = 0x4,    // (0, 0, -1) through the matrix
    kSpriteVertexColor = 0x8,     // the packed colour
    kSpriteVertexTangent = 0x20,  // the matrix's x axis, w -1
    kSpriteVertexFlipX = 0x100,
    kSpriteVertexFlipY = 0x200,
};

// Writes count sprite vertices into one interleaved stream: position (the matrix times the
// position, mirrored by the flip flags), then the generated normal, tangent and colour the flags
// ask for, then the first texture coordinate copied (zero without one). The usual sprite vertex
// (colour and coordinate) takes a vector path from any two streams; with a normal, sources
// interleaved in 20 bytes take the core sprite kernels; the rest a general loop. All three write
// the same bytes. Returns the output stride.
uint32_t TransformSpriteVertices(uint8_t* destination, const Matrix4x4f& matrix, uint32_t count, const uint8_t* positions, uint32_t positionStride,
    const uint8_t* uvs, uint32_t uvStride, uint32_t flags, uint32_t packedColor);
// The output stride TransformSpriteVertices writes for the flags.
uint32_t GetSpriteVertexStride(uint32_t flags);
