/*
 * Transforms vertices on the CPU into tightly packed output, for batches and for sprites. For a
 * batch, PackBatchChannels condenses the layout into one 64-bit description, GetBatchVertexStride
 * gives the output stride, and TransformBatchVertices decodes both and writes the vertices. For
 * sprites, TransformSpriteVerticesGeneral folds flips into the matrix and then either calls a core
 * kernel or writes each vertex itself. Writers and stride functions must agree on channel order
 * and sizes, or vertices overlap in the output.
 */
#include "Runtime/Graphics/Mesh/Vertices/TransformVertices.h"

#include <cstring>

#include "Runtime/Graphics/Mesh/Vertices/MeshVertexFormat.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/VertexTransformKernels.h"

namespace
{
const uint32_t kTransformedChannels = (1u << kVertexChannelPosition) | (1u << kVertexChannelNormal) | (1u << kVertexChannelTangent);
}

// Bits 0 to 15 hold the mask, then come 8 bits each for normal offset, tangent offset, copy offset
// and copy size. With position, normal, tangent, colour and a two-float coordinate packed in that
// order, mask 0x1F gives offsets 12 and 24 and a copy of 12 bytes from offset 40.
uint64_t PackBatchChannels(const VertexChannelsInfo& layout, uint32_t batchChannels)
{
    const uint32_t mask = batchChannels & GetChannelMask(layout) & 0xFFFF;
    uint32_t copyOffset = 0xFF, copyBytes = 0;
    for (int32_t i = kVertexChannelColor; i < kShaderChannelCount; ++i)
    {
        if (((mask >> i) & 1u) == 0)
            continue;
        // Colour and later channels are described as a single range, from the lowest offset over
        // the summed sizes, so they must lie next to each other in the source vertex.
        copyOffset = layout.channels[i].offset < copyOffset ? layout.channels[i].offset : copyOffset;
        copyBytes += GetChannelByteSize(layout.channels[i]);
    }
    // With nothing to copy, the 0xFF starting value must not end up in the description.
    copyOffset = copyBytes == 0 ? 0 : copyOffset;
    return uint64_t(mask) | (uint64_t(layout.channels[kVertexChannelNormal].offset) << 16) | (uint64_t(layout.channels[kVertexChannelTangent].offset) << 24)
        | (uint64_t(copyOffset) << 32) | (uint64_t(copyBytes & 0xFF) << 40);
}

// This has to equal what TransformBatchVertices writes: 12 bytes for position, 12 for normal, 16
// for tangent, then the copied range. The layout's formats must therefore have those sizes; the
// example above comes to 52.
uint32_t GetBatchVertexStride(const VertexChannelsInfo& layout, uint32_t batchChannels)
{
    uint32_t stride = 0;
    for (int32_t i = 0; i < kShaderChannelCount; ++i)
    {
        if ((batchChannels >> i) & 1u)
            stride += GetChannelByteSize(layout.channels[i]);
    }
    return stride;
}

void TransformBatchVertices(const Matrix4x4f& matrix, const void* source, void* destination, int32_t count, uint64_t channelDescription, uint64_t strides)
{
    const uint32_t mask = static_cast<uint32_t>(channelDescription & 0xFFFF);
    const uint32_t normalOffset = static_cast<uint32_t>((channelDescription >> 16) & 0xFF);
    const uint32_t tangentOffset = static_cast<uint32_t>((channelDescription >> 24) & 0xFF);
    const uint32_t copyOffset = static_cast<uint32_t>((channelDescription >> 32) & 0xFF);
    const uint32_t copyBytes = static_cast<uint32_t>((channelDescription >> 40) & 0xFF);
    // The low half is the source stride, the high half the batch stride.
    const int32_t sourceStride = static_cast<int32_t>(strides & 0xFFFFFFFFu);
    const int32_t batchStride = static_cast<int32_t>(strides >> 32);
    const uint8_t* in = static_cast<const uint8_t*>(source);
    uint8_t* out = static_cast<uint8_t*>(destination);

    uint32_t written = 0;
    if (mask & (1u << kVertexChannelPosition))
    {
        // Position is read from the start of the source vertex; the description has no offset for
        // it.
        TransformPointsStrided(matrix, in, sourceStride, out, batchStride, count);
        written += 12;
    }
    if (mask & (1u << kVertexChannelNormal))
    {
        TransformDirectionsStrided(matrix, in + normalOffset, sourceStride, out + written, batchStride, count);
        written += 12;
    }
    if (mask & (1u << kVertexChannelTangent))
    {
        TransformDirectionsStrided(matrix, in + tangentOffset, sourceStride, out + written, batchStride, count);
        // The direction transform covers three components, so the tangent's fourth is copied over
        // unchanged.
        for (int32_t i = 0; i < count; ++i)
            std::memcpy(out + i * batchStride + written + 12, in + i * sourceStride + tangentOffset + 12, 4);
        written += 16;
    }
    if ((mask & ~kTransformedChannels) == 0 || copyBytes == 0)
        return;
    // With position and normal written, the range lands at byte 24 of each output vertex.
    for (int32_t i = 0; i < count; ++i)
        std::memcpy(out + i * batchStride + written, in + i * sourceStride + copyOffset, copyBytes);
}

namespace
{
// The matrix with the flips folded into its first two columns.
Matrix4x4f FlippedMatrix(const Matrix4x4f& matrix, uint32_t flags)
{
    Matrix4x4f flipped = matrix;
    const float sx = (flags & kSpriteVertexFlipX) != 0 ? -1.0f : 1.0f;
    const float sy = (flags & kSpriteVertexFlipY) != 0 ? -1.0f : 1.0f;
    for (int32_t r = 0; r < 4; ++r)
    {
        // Negating a column has the same effect as negating that coordinate before the transform,
        // without extra work per vertex.
        flipped.Get(r, 0) *= sx;
        flipped.Get(r, 1) *= sy;
    }
    return flipped;
}

// ((c0 x + c1 y) + c2 z) + c3, the order the core kernels add in, so both write the same bytes.
inline void WriteSpritePosition(const Matrix4x4f& m, const uint8_t* source, float* out)
{
    // Copied out first because the source bytes need not be aligned for floats.
    float p[3];
    std::memcpy(p, source, sizeof(p));
    for (int32_t r = 0; r < 3; ++r)
        out[r] = m.Get(r, 0) * p[0] + m.Get(r, 1) * p[1] + m.Get(r, 2) * p[2] + m.Get(r, 3);
}
}

uint32_t GetSpriteVertexStride(uint32_t flags)
{
    // Position and texture coordinate are always present, so the stride runs from 20 bytes with no
    // flags to 52 with all of them.
    return 12 + ((flags & kSpriteVertexNormal) != 0 ? 12 : 0) + ((flags & kSpriteVertexTangent) != 0 ? 16 : 0) + ((flags & kSpriteVertexColor) != 0 ? 4 : 0) + 8;
}

uint32_t TransformSpriteVerticesGeneral(uint8_t* destination, const Matrix4x4f& matrix, uint32_t count, const uint8_t* positions,
    uint32_t positionStride, const uint8_t* uvs, uint32_t uvStride, uint32_t flags, uint32_t packedColor)
{
    const Matrix4x4f m = FlippedMatrix(matrix, flags);
    const uint32_t stride = GetSpriteVertexStride(flags);
    // The stride is returned even for an empty batch, and nothing is written.
    if (count == 0)
        return stride;
    // A normal (and tangent) with colour, position and coordinate interleaved in 20 bytes: the
    // core sprite kernels.
    const bool interleaved = uvs == positions + 12 && positionStride == 20 && uvStride == 20;
    const bool tangentAlone = (flags & kSpriteVertexTangent) != 0 && (flags & kSpriteVertexNormal) == 0;
    if (interleaved && (flags & kSpriteVertexColor) != 0 && !tangentAlone)
    {
        const uint8_t* end = positions + size_t(count) * 20;
        if ((flags & kSpriteVertexTangent) != 0)
            WriteSpriteVerticesWithNormalTangent(positions, end, m, destination, packedColor);
        else
            WriteSpriteVerticesWithNormal(positions, end, m, destination, packedColor);
        return stride;
    }
    // The normal and tangent follow the matrix's z and x axes.
    const float normal[3] = { -m.Get(0, 2), -m.Get(1, 2), -m.Get(2, 2) };
    // Taken from the flipped matrix, so a flip in x reverses the tangent but leaves the normal
    // alone. For an identity matrix the normal is (0, 0, -1) and the tangent (1, 0, 0, -1).
    // Neither is normalised, so scale in the matrix carries over.
    const float tangent[4] = { m.Get(0, 0), m.Get(1, 0), m.Get(2, 0), -1.0f };
    for (uint32_t i = 0; i < count; ++i)
    {
        // The fields follow in the order GetSpriteVertexStride adds them, and out moves on only
        // for those the flags include.
        uint8_t* out = destination + size_t(i) * stride;
        WriteSpritePosition(m, positions + size_t(i) * positionStride, reinterpret_cast<float*>(out));
        out += 12;
        if ((flags & kSpriteVertexNormal) != 0)
        {
            std::memcpy(out, normal, 12);
            out += 12;
        }
        if ((flags & kSpriteVertexTangent) != 0)
        {
            std::memcpy(out, tangent, 16);
            out += 16;
        }
        if ((flags & kSpriteVertexColor) != 0)
        {
            std::memcpy(out, &packedColor, 4);
            out += 4;
        }
        // Without source coordinates the 8 bytes are still part of the stride, so they are zeroed
        // instead of keeping old contents.
        if (uvs != nullptr)
            std::memcpy(out, uvs + size_t(i) * uvStride, 8);
        else
            std::memset(out, 0, 8);
    }
    return stride;
}
