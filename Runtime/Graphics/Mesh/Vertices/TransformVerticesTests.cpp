#include "Runtime/Graphics/Mesh/Vertices/TransformVertices.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Vector3f.h"

namespace
{
TEST(TransformSpriteVertices, VectorPathKernelsAndGeneralLoopWriteTheSameBytes)
{
    // Five vertices (a quad and one more) of position and coordinate, once interleaved (the
    // kernels' layout) and once in two streams (with a normal, the general loop's).
    const uint32_t count = 5;
    std::vector<float> interleaved;
    std::vector<float> positions, uvs;
    for (uint32_t i = 0; i < count; ++i)
    {
        const float vertex[5] = { 0.5f * i - 1.0f, 0.25f * i + 0.1f, 0.0f, 0.2f * i, 1.0f - 0.2f * i };
        interleaved.insert(interleaved.end(), vertex, vertex + 5);
        positions.insert(positions.end(), vertex, vertex + 3);
        uvs.insert(uvs.end(), vertex + 3, vertex + 5);
    }
    Matrix4x4f matrix;
    matrix.SetRotationTranslationScale(Vector3f(3.0f, -1.0f, 2.0f), Quaternionf(0.0f, 0.0f, 0.38268343f, 0.92387953f), Vector3f(2.0f, 2.0f, 1.0f));
    const uint32_t cases[] = {
        kSpriteVertexColor,
        kSpriteVertexColor | kSpriteVertexFlipX,
        kSpriteVertexColor | kSpriteVertexFlipX | kSpriteVertexFlipY | kSpriteVertexNormal,
        kSpriteVertexColor | kSpriteVertexFlipY | kSpriteVertexNormal | kSpriteVertexTangent,
    };
    // The same vertices padded to 24 bytes: interleaved, but not the sprite mesh's own stride.
    std::vector<float> padded;
    for (uint32_t i = 0; i < count; ++i)
    {
        padded.insert(padded.end(), interleaved.begin() + i * 5, interleaved.begin() + i * 5 + 5);
        padded.push_back(-7.0f);
    }
    for (uint32_t flags : cases)
    {
        const uint32_t stride = GetSpriteVertexStride(flags);
        std::vector<uint8_t> fast(stride * count, 0xCD), general(stride * count, 0xAB), wide(stride * count, 0xEF);
        const uint8_t* source = reinterpret_cast<const uint8_t*>(interleaved.data());
        EXPECT_EQ(TransformSpriteVertices(fast.data(), matrix, count, source, 20, source + 12, 20, flags, 0x11223344u), stride);
        TransformSpriteVertices(general.data(), matrix, count, reinterpret_cast<const uint8_t*>(positions.data()), 12,
            reinterpret_cast<const uint8_t*>(uvs.data()), 8, flags, 0x11223344u);
        EXPECT_EQ(fast, general) << std::hex << flags;
        const uint8_t* paddedSource = reinterpret_cast<const uint8_t*>(padded.data());
        TransformSpriteVertices(wide.data(), matrix, count, paddedSource, 24, paddedSource + 12, 24, flags, 0x11223344u);
        EXPECT_EQ(fast, wide) << std::hex << flags;
    }

    // Without a coordinate stream the general loop writes zeros there: the vector path given
    // zero coordinates writes the same bytes.
    const std::vector<float> zeros(2 * count, 0.0f);
    for (uint32_t flags : { kSpriteVertexColor | kSpriteVertexFlipX, kSpriteVertexColor | kSpriteVertexFlipY })
    {
        std::vector<uint8_t> vector(24 * count, 0xCD), loop(24 * count, 0xAB);
        TransformSpriteVertices(vector.data(), matrix, count, reinterpret_cast<const uint8_t*>(positions.data()), 12,
            reinterpret_cast<const uint8_t*>(zeros.data()), 8, flags, 0x11223344u);
        TransformSpriteVertices(loop.data(), matrix, count, reinterpret_cast<const uint8_t*>(positions.data()), 12, nullptr, 0, flags, 0x11223344u);
        EXPECT_EQ(vector, loop) << std::hex << flags;
    }

    // The vector path of the usual vertex sums in the same order as a plain loop.
    std::vector<uint8_t> usual(24 * count);
    TransformSpriteVertices(usual.data(), matrix, count, reinterpret_cast<const uint8_t*>(positions.data()), 12,
        reinterpret_cast<const uint8_t*>(uvs.data()), 8, kSpriteVertexColor | kSpriteVertexFlipY, 0x11223344u);
    for (uint32_t i = 0; i < count; ++i)
    {
        const float x = positions[i * 3], y = -positions[i * 3 + 1], z = positions[i * 3 + 2];
        for (int r = 0; r < 3; ++r)
        {
            float written = 0.0f;
            std::memcpy(&written, usual.data() + i * 24 + r * 4, 4);
            EXPECT_EQ(written, matrix.Get(r, 0) * x + matrix.Get(r, 1) * y + matrix.Get(r, 2) * z + matrix.Get(r, 3)) << i << " " << r;
        }
    }

    // Flip x mirrors the local x before the matrix: the identity writes -x.
    Matrix4x4f identity;
    identity.SetIdentity();
    std::vector<uint8_t> out(24 * count);
    TransformSpriteVertices(out.data(), identity, count, reinterpret_cast<const uint8_t*>(positions.data()), 12,
        reinterpret_cast<const uint8_t*>(uvs.data()), 8, kSpriteVertexColor | kSpriteVertexFlipX, 0);
    float x = 0.0f;
    std::memcpy(&x, out.data() + 24, 4);
    EXPECT_FLOAT_EQ(x, 0.5f);
}
}
