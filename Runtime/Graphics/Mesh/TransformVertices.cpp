/*
 * Turns mesh vertices into tightly packed batch vertices in the batch's space. PackBatchChannels
 * condenses the layout into one integer, and TransformBatchVertices unpacks it and writes
 * position, normal, tangent and then the remaining channels as one block. The batch stride passed
 * in has to match what is written, which GetBatchVertexStride adds up from the same channels.
 */
#include "Runtime/Graphics/Mesh/TransformVertices.h"

#include <cstring>

#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Math/Matrix4x4f.h"

namespace
{
const uint32_t kTransformedChannels = (1u << kVertexChannelPosition) | (1u << kVertexChannelNormal) | (1u << kVertexChannelTangent);
}

uint64_t PackBatchChannels(const VertexChannelsInfo& layout, uint32_t batchChannels)
{
    const uint32_t mask = batchChannels & GetChannelMask(layout) & 0xFFFF;
    // Offsets are single bytes, so 0xFF works as the starting value of the minimum.
    uint32_t copyOffset = 0xFF, copyBytes = 0;
    for (int32_t i = kVertexChannelColor; i < kShaderChannelCount; ++i)
    {
        if (((mask >> i) & 1u) == 0)
            continue;
        // Keeps the lowest offset and the sum of sizes, so the copied channels must be adjacent in
        // the source. Colour at 24 with 4 bytes and a coordinate at 28 with 8 give offset 24, 12
        // bytes.
        copyOffset = layout.channels[i].offset < copyOffset ? layout.channels[i].offset : copyOffset;
        copyBytes += GetChannelByteSize(layout.channels[i]);
    }
    copyOffset = copyBytes == 0 ? 0 : copyOffset;
    // The position's offset is not stored: it is read from the start of the source vertex.
    return uint64_t(mask) | (uint64_t(layout.channels[kVertexChannelNormal].offset) << 16) | (uint64_t(layout.channels[kVertexChannelTangent].offset) << 24)
        | (uint64_t(copyOffset) << 32) | (uint64_t(copyBytes & 0xFF) << 40);
}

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
    const int32_t sourceStride = static_cast<int32_t>(strides & 0xFFFFFFFFu);
    const int32_t batchStride = static_cast<int32_t>(strides >> 32);
    const uint8_t* in = static_cast<const uint8_t*>(source);
    uint8_t* out = static_cast<uint8_t*>(destination);

    // Offset within the output vertex. With position, normal and tangent present, the copied block
    // starts at 12 + 12 + 16 = 40.
    uint32_t written = 0;
    if (mask & (1u << kVertexChannelPosition))
    {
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
        // The direction transform covers x, y and z only, so w, the handedness, is copied
        // separately.
        for (int32_t i = 0; i < count; ++i)
            std::memcpy(out + i * batchStride + written + 12, in + i * sourceStride + tangentOffset + 12, 4);
        written += 16;
    }
    if ((mask & ~kTransformedChannels) == 0 || copyBytes == 0)
        return;
    for (int32_t i = 0; i < count; ++i)
        std::memcpy(out + i * batchStride + written, in + i * sourceStride + copyOffset, copyBytes);
}
