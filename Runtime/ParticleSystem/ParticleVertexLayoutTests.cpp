/*
 * Checks particle vertex layouts against strides, coordinate dimensions and log messages worked
 * out by hand. One helper builds a layout from a custom stream list, plain or instanced, and
 * another reads off its texture coordinate dimensions. The tests cover the built-in lists,
 * packing, the limit of eight coordinates, instancing, unknown kinds and the hash. Several pass
 * the layout's stored list on to the instance stride, or compare its stride with the one the built
 * channels give.
 */
#include "Runtime/ParticleSystem/ParticleVertexLayout.h"

#include <gtest/gtest.h>

#include <vector>

#ifndef XXH_INLINE_ALL
#define XXH_INLINE_ALL
#endif
#include <xxhash.h>

#include "Runtime/Graphics/Mesh/Vertices/MeshVertexFormat.h"
#include "Runtime/Testing/LogRecorder.h"

namespace
{
// Pads with the end kind to the 46 bytes of a stored list, so up to 45 kinds are properly ended; a
// longer list would be cut by the resize.
struct ListEnd
{
    std::vector<uint8_t> bytes;
    explicit ListEnd(std::vector<uint8_t> kinds) : bytes(std::move(kinds)) { bytes.resize(kParticleStreamListSize, kParticleStreamEnd); }
};

// The layout holds its own copy of the list, so it may outlive the local bytes. Instanced also
// sets mesh mode, without which the build ignores the instanced flag.
ParticleVertexLayout CustomLayout(std::vector<uint8_t> kinds, bool instanced = false)
{
    ListEnd list(std::move(kinds));
    ParticleVertexLayoutInput input;
    input.userStreams = list.bytes.data();
    input.customStreams = true;
    input.meshMode = instanced;
    input.hasMesh = instanced;
    input.instanced = instanced;
    ParticleVertexLayout layout;
    BuildParticleVertexLayout(input, layout);
    return layout;
}

// Dimension of every texture coordinate 0-7, 0 when unused.
std::vector<int> TexCoordDimensions(const ParticleVertexLayout& layout)
{
    std::vector<int> dimensions;
    for (int32_t set = 0; set < 8; ++set)
        dimensions.push_back(layout.channels[kVertexChannelTexCoord0 + set].dimension);
    return dimensions;
}
}

TEST(ParticleVertexLayout, BuiltInListsGiveTheFixedVertices)
{
    ParticleVertexLayoutInput billboard;
    ParticleVertexLayout layout;
    BuildParticleVertexLayout(billboard, layout);
    // Position 12, normal 12, colour 4 and one UV pair 8 make 36; only the pair counts as extra.
    EXPECT_EQ(36, layout.stride);
    EXPECT_EQ(8, layout.extraBytes);
    EXPECT_EQ(1, layout.uvSetCount);
    EXPECT_EQ((std::vector<int> { 2, 0, 0, 0, 0, 0, 0, 0 }), TexCoordDimensions(layout));
    EXPECT_EQ(kChannelFormatColor32, layout.channels[kVertexChannelColor].format);
    const uint32_t expectedMask = 1u << kVertexChannelPosition | 1u << kVertexChannelNormal | 1u << kVertexChannelColor | 1u << kVertexChannelTexCoord0;
    EXPECT_EQ(expectedMask, layout.channelMask);
    const VertexChannelsInfo channels = BuildParticleChannelsLayout(layout);
    EXPECT_EQ(28, channels.channels[kVertexChannelTexCoord0].offset);
    EXPECT_EQ(36u, GetStreamStride(channels, 0));

    // Mesh particles, three UV sets: each set its own coordinate, the second one of four components.
    ParticleVertexLayoutInput mesh;
    mesh.meshMode = mesh.hasMesh = mesh.meshHasNormals = true;
    mesh.meshUVSets = 3;
    BuildParticleVertexLayout(mesh, layout);
    EXPECT_EQ((std::vector<uint8_t> { 0, 1, 3, 4, 5, 6, kParticleStreamEnd, 0 }), std::vector<uint8_t>(layout.streams, layout.streams + 8));
    // The last 8 are the two additional floats of the second UV set.
    EXPECT_EQ(12 + 12 + 4 + 24 + 8, layout.stride);
    EXPECT_EQ(3, layout.uvSetCount);
    EXPECT_EQ((std::vector<int> { 2, 4, 2, 0, 0, 0, 0, 0 }), TexCoordDimensions(layout));

    // Instanced mesh particles take the rest from the mesh.
    mesh.instanced = true;
    BuildParticleVertexLayout(mesh, layout);
    EXPECT_EQ((std::vector<uint8_t> { 0, 3, 9, kParticleStreamEnd }), std::vector<uint8_t>(layout.streams, layout.streams + 4));
    EXPECT_EQ(3, layout.uvSetCount);
    uint32_t instanceStride = 0, streamBytes = 0;
    ComputeParticleInstanceStride(layout.streams, instanceStride, streamBytes);
    // The matrix takes 48, the colour 4 and the sheet frame index 4; only the frame index belongs
    // to the stream share.
    EXPECT_EQ(56u, instanceStride);
    EXPECT_EQ(4u, streamBytes);
}

TEST(ParticleVertexLayout, CustomStreamsPackIntoFourComponentCoordinates)
{
    struct Case { std::vector<uint8_t> kinds; int stride; std::vector<int> texCoords; };
    // In the first row UV and UV2 fill coordinate 0 and the centre's three floats go to coordinate
    // 1: 12 + 4 + 8 + 8 + 12 = 44. In the fourth, size 1 and three floats of the random close
    // coordinate 0, and its last float joins size 2 in coordinate 1.
    const Case cases[] = {
        { { kParticleStreamPosition, kParticleStreamColor, kParticleStreamUV, kParticleStreamUV2, kParticleStreamCenter }, 44, { 4, 3, 0, 0, 0, 0, 0, 0 } },
        { { kParticleStreamPosition, kParticleStreamSize1, kParticleStreamRotation3 }, 28, { 4, 0, 0, 0, 0, 0, 0, 0 } },
        { { kParticleStreamPosition, kParticleStreamSize1, kParticleStreamRotation3, kParticleStreamSpeed }, 32, { 4, 1, 0, 0, 0, 0, 0, 0 } },
        { { kParticleStreamPosition, kParticleStreamSize1, kParticleStreamSeedRandom4, kParticleStreamSize2 }, 40, { 4, 3, 0, 0, 0, 0, 0, 0 } },
        { { kParticleStreamPosition, kParticleStreamColor, kParticleStreamUV }, 24, { 2, 0, 0, 0, 0, 0, 0, 0 } },
        // The generators write the position first whether listed or not: it always has its room.
        { { kParticleStreamUV, kParticleStreamColor }, 24, { 2, 0, 0, 0, 0, 0, 0, 0 } },
        { {}, 12, { 0, 0, 0, 0, 0, 0, 0, 0 } },
    };
    for (const Case& c : cases)
    {
        const ParticleVertexLayout layout = CustomLayout(c.kinds);
        EXPECT_EQ(c.stride, layout.stride) << c.kinds.size();
        EXPECT_EQ(c.texCoords, TexCoordDimensions(layout)) << c.kinds.size();
        EXPECT_NE(0u, layout.channelMask & 1u << kVertexChannelPosition);
        // Holds because no row needs more than eight coordinates; past that the stride counts
        // floats that no channel describes.
        EXPECT_EQ(c.stride, static_cast<int>(GetStreamStride(BuildParticleChannelsLayout(layout), 0)));
    }
}

// Kinds nine to twelve close coordinate 7 again with dimension 4. The stride still counts all
// twelve, 12 + 192 = 204 bytes, though the eight coordinates describe only 128 of the 192.
TEST(ParticleVertexLayout, ManyCustomStreamsKeepWritingTheLastCoordinate)
{
    std::vector<uint8_t> kinds(12, kParticleStreamCustomA4);  // twelve four-component kinds
    const ParticleVertexLayout layout = CustomLayout(kinds);
    EXPECT_EQ(12 + 12 * 16, layout.stride);
    EXPECT_EQ((std::vector<int> { 4, 4, 4, 4, 4, 4, 4, 4 }), TexCoordDimensions(layout));
}

TEST(ParticleVertexLayout, InstancedLayoutSkipsPerParticleKindsButTheInstanceCountsThem)
{
    const std::vector<uint8_t> kinds { kParticleStreamPosition, kParticleStreamColor, kParticleStreamVelocity, kParticleStreamNoiseA2, kParticleStreamNoiseB1 };
    const ParticleVertexLayout layout = CustomLayout(kinds, true);
    // Only position and colour stay in the vertex, 12 + 4. Velocity and noise are left to the
    // instance record, yet both noise flags must be set.
    EXPECT_EQ(16, layout.stride);
    EXPECT_EQ(0, layout.extraBytes);
    EXPECT_TRUE(layout.usesAccumulatedNoise);
    EXPECT_TRUE(layout.usesCurrentNoise);
    uint32_t instanceStride = 0, streamBytes = 0;
    ComputeParticleInstanceStride(layout.streams, instanceStride, streamBytes);
    EXPECT_EQ(48u + 4u + 12u + 8u + 4u, instanceStride);
    EXPECT_EQ(24u, streamBytes);

    // Without instancing the noise lands in the vertex, 12 bytes after the position's 12, and a B
    // kind sets only the current noise flag.
    const ParticleVertexLayout plain = CustomLayout({ kParticleStreamPosition, kParticleStreamNoiseB3 });
    EXPECT_FALSE(plain.usesAccumulatedNoise);
    EXPECT_TRUE(plain.usesCurrentNoise);
    EXPECT_EQ(24, plain.stride);
}

TEST(ParticleVertexLayout, UnknownKindIsReportedAndTakesNoRoom)
{
    LogRecorder log;
    // 46 is the first value past the end kind, 45. The speed after it must still get its 4 bytes,
    // which shows that the walk goes on.
    const ParticleVertexLayout layout = CustomLayout({ kParticleStreamPosition, 46, kParticleStreamSpeed });
    EXPECT_EQ(16, layout.stride);
    ASSERT_EQ(1u, log.WithPrefix("Unexpected Particle System vertex stream (46)").size());
    uint32_t instanceStride = 0, streamBytes = 0;
    ComputeParticleInstanceStride(layout.streams, instanceStride, streamBytes);
    // The stored list still holds 46, so this second walk logs it once more.
    EXPECT_EQ(2u, log.WithPrefix("Unexpected Particle System vertex stream (46)").size());
    EXPECT_EQ(52u, instanceStride);
}

TEST(ParticleVertexLayout, HashKeysTheWholeListArea)
{
    const ParticleVertexLayout a = CustomLayout({ kParticleStreamPosition, kParticleStreamColor });
    const ParticleVertexLayout b = CustomLayout({ kParticleStreamPosition, kParticleStreamUV });
    EXPECT_EQ(0u, a.streams[kParticleStreamListSize - 1]);  // zero after the end
    // A second build from the same kinds must give the same 46 bytes, tail included.
    EXPECT_EQ(ComputeParticleLayoutHash(a.streams), ComputeParticleLayoutHash(CustomLayout({ kParticleStreamPosition, kParticleStreamColor }).streams));
    EXPECT_NE(ComputeParticleLayoutHash(a.streams), ComputeParticleLayoutHash(b.streams));
    EXPECT_NE(0u, ComputeParticleLayoutHash(a.streams));
    EXPECT_EQ(XXH32(a.streams, kParticleStreamListSize, 0x8f37154bu), ComputeParticleLayoutHash(a.streams));  // the key render nodes share
}
