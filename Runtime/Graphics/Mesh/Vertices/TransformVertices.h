#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "Runtime/Math/Float4.h"
#include "Runtime/Math/Matrix4x4f.h"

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

// The output stride TransformSpriteVertices writes for the flags.
uint32_t GetSpriteVertexStride(uint32_t flags);
// TransformSpriteVertices for every case but the usual sprite vertex: with a normal, sources
// interleaved in 20 bytes take the core sprite kernels; the rest a general loop.
uint32_t TransformSpriteVerticesGeneral(uint8_t* destination, const Matrix4x4f& matrix, uint32_t count, const uint8_t* positions, uint32_t positionStride,
    const uint8_t* uvs, uint32_t uvStride, uint32_t flags, uint32_t packedColor);

// The vector path of the usual sprite vertex (position, colour, coordinate), inline at its
// callers: a sprite is a few vertices, so a call would cost as much as the vertices.
namespace SpriteVertexPath
{
// The sign bits that mirror the matrix's first two columns, by the two flip flags: one load each.
alignas(16) inline constexpr uint32_t kFlipSigns[4][2][4] = {
    { { 0, 0, 0, 0 }, { 0, 0, 0, 0 } },
    { { 0x80000000u, 0x80000000u, 0x80000000u, 0x80000000u }, { 0, 0, 0, 0 } },
    { { 0, 0, 0, 0 }, { 0x80000000u, 0x80000000u, 0x80000000u, 0x80000000u } },
    { { 0x80000000u, 0x80000000u, 0x80000000u, 0x80000000u }, { 0x80000000u, 0x80000000u, 0x80000000u, 0x80000000u } },
};
static_assert(kSpriteVertexFlipX == 0x100 && kSpriteVertexFlipY == 0x200, "the flip flags index kFlipSigns");

// The matrix's columns with the flips folded in by sign.
struct SpriteColumns
{
    Float4 c0, c1, c2, c3;
};

// Position (((c0 x + c1 y) + c2 z) + c3: the kernels' order of sums), packed colour, then the
// coordinate: a 16-byte store whose spare lane the colour word overwrites, and an 8-byte copy.
inline void WriteColoredSpriteVertex(const SpriteColumns& m, Float4 xyz, const uint8_t* uv, uint32_t packedColor, uint8_t* destination)
{
    const Float4 position = BroadcastFloat4<0>(xyz) * m.c0 + BroadcastFloat4<1>(xyz) * m.c1 + BroadcastFloat4<2>(xyz) * m.c2 + m.c3;
    StoreFloat4(destination, position);
    std::memcpy(destination + 12, &packedColor, 4);
    std::memcpy(destination + 16, uv, 8);
}

// Interleaved position and coordinate, four vertices (a quad) at a time.
template<typename Stride>
inline void WriteInterleavedSpriteVertices(const SpriteColumns& m, uint8_t* destination, uint32_t count, const uint8_t* source, Stride stride, uint32_t packedColor)
{
    const auto write = [&](const uint8_t* vertex, uint8_t* out) {
        WriteColoredSpriteVertex(m, LoadFloat4(vertex), vertex + 12, packedColor, out);
    };
    const size_t step = stride;
    uint32_t i = 0;
    for (; i + 4 <= count; i += 4, source += 4 * step, destination += 96)
    {
        write(source, destination);
        write(source + step, destination + 24);
        write(source + 2 * step, destination + 48);
        write(source + 3 * step, destination + 72);
    }
    for (; i < count; ++i, source += step, destination += 24)
        write(source, destination);
}

// The usual sprite vertex (position, colour, coordinate; 24 bytes) from any two streams. No
// branch per vertex; the arithmetic is what bounds it, so the colour costs a store, not lanes.
inline void WriteColoredSpriteVertices(uint8_t* destination, const Matrix4x4f& matrix, uint32_t count, const uint8_t* positions, uint32_t positionStride,
    const uint8_t* uvs, uint32_t uvStride, uint32_t flags, uint32_t packedColor)
{
    const uint32_t (&signs)[2][4] = kFlipSigns[(flags >> 8) & 3];
    const SpriteColumns m = { (Float4)((Int4)LoadFloat4(matrix.m_Data) ^ (Int4)LoadFloat4(signs[0])),
        (Float4)((Int4)LoadFloat4(matrix.m_Data + 4) ^ (Int4)LoadFloat4(signs[1])), LoadFloat4(matrix.m_Data + 8), LoadFloat4(matrix.m_Data + 12) };
    // Position and coordinate interleaved: one load takes x, y, z (and u). The sprite mesh's own
    // 20-byte vertex comes first and gets constant offsets.
    const bool interleaved = uvs == positions + 12 && positionStride == uvStride;
    if (interleaved && positionStride == 20) [[likely]]
    {
        WriteInterleavedSpriteVertices(m, destination, count, positions, std::integral_constant<uint32_t, 20>(), packedColor);
        return;
    }
    if (interleaved && positionStride > 20)
    {
        WriteInterleavedSpriteVertices(m, destination, count, positions, positionStride, packedColor);
        return;
    }
    // Separate streams: exactly twelve bytes of each position are read.
    for (uint32_t i = 0; i < count; ++i, positions += positionStride, uvs += uvStride, destination += 24)
    {
        WriteColoredSpriteVertex(m, LoadLanesFloat4<3>(positions), uvs, packedColor, destination);
    }
}
}

// Writes count sprite vertices into one interleaved stream: position (the matrix times the
// position, mirrored by the flip flags), then the generated normal, tangent and colour the flags
// ask for, then the first texture coordinate copied (zero without one). The vector path, the
// kernels and the general loop write the same bytes. Returns the output stride.
inline uint32_t TransformSpriteVertices(uint8_t* destination, const Matrix4x4f& matrix, uint32_t count, const uint8_t* positions, uint32_t positionStride,
    const uint8_t* uvs, uint32_t uvStride, uint32_t flags, uint32_t packedColor)
{
    if ((flags & (kSpriteVertexNormal | kSpriteVertexTangent)) == 0 && (flags & kSpriteVertexColor) != 0 && uvs != nullptr) [[likely]]
    {
        SpriteVertexPath::WriteColoredSpriteVertices(destination, matrix, count, positions, positionStride, uvs, uvStride, flags, packedColor);
        return 24;
    }
    return TransformSpriteVerticesGeneral(destination, matrix, count, positions, positionStride, uvs, uvStride, flags, packedColor);
}
