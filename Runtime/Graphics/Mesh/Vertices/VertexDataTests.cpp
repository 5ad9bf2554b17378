/*
 * Exercises vertex data from single-value format conversion up to whole stored buffers. Most tests
 * build a buffer with a known byte pattern, put it through one operation (a re-layout, a resize, a
 * write and read back) and compare bytes or layout fields with values worked out by hand. The
 * stored-form tests also feed in layouts and counts that disagree with their bytes, and expect the
 * reader to end up without a buffer. The last test needs no vertex bytes, since choosing device
 * formats depends on the channel table and the device masks alone.
 */
#include "Runtime/Graphics/Mesh/Vertices/VertexData.h"

#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Mesh/Vertices/MeshVertexFormat.h"
#include "Runtime/Math/Half.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/Serialization/SerializationTestUtilities.h"

namespace
{
// Channel n is bit n of a mask, so these can be combined with | and compared directly with
// channelMask.
const uint32_t kPosition = 1u << kVertexChannelPosition;
const uint32_t kNormal = 1u << kVertexChannelNormal;
const uint32_t kTangent = 1u << kVertexChannelTangent;
const uint32_t kColor = 1u << kVertexChannelColor;
const uint32_t kUV0 = 1u << kVertexChannelTexCoord0;
const uint32_t kSkin = (1u << kVertexChannelBlendWeights) | (1u << kVertexChannelBlendIndices);

// Converts one vertex of one channel from (format, dimension) to another, through single-channel layouts.
std::vector<uint8_t> ConvertOne(int32_t channel, ChannelFormatDimension from, const void* source, ChannelFormatDimension to)
{
    // SetSingleChannel only describes an array the caller owns, so neither object has a buffer;
    // the converter reads source and writes result through the two layouts.
    VertexData in, out;
    in.SetSingleChannel(1, channel, from);
    out.SetSingleChannel(1, channel, to);
    // The 0xAB fill shows up wherever the converter writes nothing, which the
    // unsupported-conversion check relies on.
    std::vector<uint8_t> result(out.vertexSize, 0xAB);
    ConvertVertexChannels(1, 1u << channel, in.streams, in.channels, static_cast<const uint8_t*>(source), out.streams, out.channels, result.data());
    return result;
}

template<class T>
std::vector<T> As(const std::vector<uint8_t>& bytes)
{
    // Bytes that do not fill a whole T at the end are dropped. The copy avoids reading the byte
    // array through a pointer of another type.
    std::vector<T> values(bytes.size() / sizeof(T));
    std::memcpy(values.data(), bytes.data(), values.size() * sizeof(T));
    return values;
}

// Builds a buffer whose bytes follow i * 7 + 1 modulo 256. As 7 is odd, no value recurs within 256
// bytes, so data moved to a wrong offset is noticed. Padding between streams gets the pattern too,
// and an empty mask gives no bytes to fill.
VertexData MakeFilled(uint32_t vertexCount, uint32_t mask, const VertexStreamsLayout& layout)
{
    VertexData data;
    data.Resize(vertexCount, mask, 0, layout, DefaultChannelFormats);
    for (size_t i = 0; i < data.bytes.size(); ++i)
        data.bytes[i] = static_cast<uint8_t>(i * 7 + 1);
    return data;
}
}

TEST(VertexData, ConversionsFollowTheFormatRules)
{
    const float negativeHalf = -0.5f;
    // -0.5 * 127 is -63.5; the expected -63 fixes how the tie is rounded, as rounding away from
    // zero would give -64.
    EXPECT_EQ(As<int8_t>(ConvertOne(kVertexChannelNormal, {kChannelFormatFloat32, 1}, &negativeHalf, {kChannelFormatSNorm8, 1})), std::vector<int8_t>{-63});

    const float halves[2] = {0.5f, 0.5f};
    // Each weight scales to 127.5 and rounds to 128, which would total 256. The last one gives up
    // 1 so that the weights still add up to 255.
    EXPECT_EQ(ConvertOne(kVertexChannelBlendWeights, {kChannelFormatFloat32, 2}, halves, {kChannelFormatUNorm8, 2}), (std::vector<uint8_t>{128, 127}));
    // Sums far from 255 are not the rounding's doing and stay as they are.
    const float small[2] = {100 / 255.0f, 100 / 255.0f};
    EXPECT_EQ(ConvertOne(kVertexChannelBlendWeights, {kChannelFormatFloat32, 2}, small, {kChannelFormatUNorm8, 2}), (std::vector<uint8_t>{100, 100}));

    const float position[3] = {1, 2, 3};
    // The value given to an added fourth component depends on the source format: float to float
    // leaves it 0, while the half source below yields 1.
    EXPECT_EQ(As<float>(ConvertOne(kVertexChannelPosition, {kChannelFormatFloat32, 3}, position, {kChannelFormatFloat32, 4})), (std::vector<float>{1, 2, 3, 0}));
    const uint16_t halfPosition[3] = {FloatToHalf(1), FloatToHalf(2), FloatToHalf(3)};
    EXPECT_EQ(As<float>(ConvertOne(kVertexChannelPosition, {kChannelFormatFloat16, 3}, halfPosition, {kChannelFormatFloat32, 4})),
        (std::vector<float>{1, 2, 3, 1}));
    const float colour[3] = {1, 0.5f, 0};
    // 0.5 * 255 is 127.5 and becomes 128; the alpha that the source lacks becomes 0, not 255.
    EXPECT_EQ(ConvertOne(kVertexChannelColor, {kChannelFormatFloat32, 3}, colour, {kChannelFormatColor32, 4}), (std::vector<uint8_t>{255, 128, 0, 0}));
    const uint8_t bytes[2] = {255, 51};
    EXPECT_EQ(As<float>(ConvertOne(kVertexChannelTexCoord0, {kChannelFormatUNorm8, 2}, bytes, {kChannelFormatFloat32, 2})), (std::vector<float>{1.0f, 0.2f}));
    const int8_t signedBytes[2] = {-2, 100};
    // Widening must extend the sign: -2 is the byte 0xFE, which would read as 254 if extended with
    // zeros.
    EXPECT_EQ(As<int16_t>(ConvertOne(kVertexChannelBlendIndices, {kChannelFormatSInt8, 2}, signedBytes, {kChannelFormatSInt16, 2})), (std::vector<int16_t>{-2, 100}));
    const uint16_t wide[1] = {0x1234};
    // Narrowing an integer keeps its low byte, so 0x1234 gives 0x34 rather than being clamped to
    // 255.
    EXPECT_EQ(ConvertOne(kVertexChannelBlendIndices, {kChannelFormatUInt16, 1}, wide, {kChannelFormatUInt8, 1}), std::vector<uint8_t>{0x34});

    LogRecorder log;
    const uint16_t unorm16[1] = {0xFFFF};
    // An unsupported pair of formats leaves the destination untouched, so all four fill bytes
    // survive, and logs one message.
    EXPECT_EQ(ConvertOne(kVertexChannelTexCoord0, {kChannelFormatUNorm16, 1}, unorm16, {kChannelFormatFloat32, 1}), (std::vector<uint8_t>{0xAB, 0xAB, 0xAB, 0xAB}));
    EXPECT_EQ(log.WithPrefix("Unsupported conversion of vertex data (format 5 to 0, dimensions 1 to 1)").size(), 1u);
}

TEST(VertexData, LayoutsPackChannelsAndAlignStreams)
{
    VertexData single = MakeFilled(10, kPosition | kNormal | kColor | kUV0, SingleStreamLayout);
    // Index 2, the tangent, is skipped because this layout does not have it.
    const uint8_t offsets[4] = {single.channels.channels[0].offset, single.channels.channels[1].offset, single.channels.channels[3].offset,
        single.channels.channels[4].offset};
    // Channels pack in channel order without gaps: position 12 bytes, normal 12, colour 4 and uv 8
    // make a stride of 36, and ten vertices take 360 bytes.
    EXPECT_EQ(std::vector<uint8_t>(offsets, offsets + 4), (std::vector<uint8_t>{0, 12, 24, 28}));
    EXPECT_EQ(single.stride, 36u);
    EXPECT_EQ(single.dataSize, 360u);
    EXPECT_EQ(single.bytes.size(), 360u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(single.bytes.data()) % 32, 0u);

    // Channels 0-2 go to stream 0, 3-11 to stream 1 and 12-13 to stream 2.
    const VertexStreamsLayout skinned = {{0x7, 0xff8, 0x3000, 0}};
    VertexData split = MakeFilled(3, kPosition | kNormal | kTangent | kUV0 | kSkin, skinned);
    EXPECT_EQ(split.streams[0].offset, 0u);
    EXPECT_EQ(split.streams[0].stride, 40u);
    // Stream 0 takes 3 * 40 = 120 bytes, rounded up to 128. Stream 1 holds only uv0, 3 * 8 = 24
    // bytes, so it ends at 152 and stream 2 starts at 160. Its 3 * 32 = 96 bytes bring the total
    // to 256.
    EXPECT_EQ(split.streams[1].offset, 128u);
    EXPECT_EQ(split.streams[2].offset, 160u);
    EXPECT_EQ(split.streams[2].stride, 32u);
    EXPECT_EQ(split.dataSize, 256u);

    LogRecorder log;
    VertexData sprite;
    // No stream of the sprite layout names the blend weights, so the channel is dropped with one
    // message and the others are still laid out.
    sprite.SetChannels(4, kPosition | kColor | kUV0 | (1u << kVertexChannelBlendWeights), 0, SpriteStreamLayout, DefaultChannelFormats);
    EXPECT_EQ(log.WithPrefix("Channel missing from vertex stream layout").size(), 1u);
    EXPECT_EQ(sprite.channelMask, kPosition | kColor | kUV0);
    for (const StreamInfo& stream : sprite.streams)
        EXPECT_EQ(stream.offset % 16, 0u);
    // Stream 0 holds position alone: 4 * 12 = 48, already a multiple of 16, so no padding is
    // added.
    EXPECT_EQ(sprite.streams[1].offset, 48u);
}

TEST(VertexData, ResizeKeepsTheDataOfKeptChannels)
{
    VertexData data = MakeFilled(4, kPosition | kColor, SingleStreamLayout);
    // The later Resize calls change data, so the comparisons need this separate copy of the
    // original 64 bytes, at 16 bytes per vertex.
    const VertexData before(data);

    // Same layout: only the buffer grows, the new vertices are zero.
    data.Resize(6, 0, 0, SingleStreamLayout, DefaultChannelFormats);
    ASSERT_EQ(data.bytes.size(), 6u * 16u);
    EXPECT_EQ(std::memcmp(data.bytes.data(), before.bytes.data(), before.bytes.size()), 0);
    EXPECT_EQ(data.bytes[4 * 16], 0);
    data.FillChannelRange(4, 2, kPosition | kColor);
    // Vertex 5 starts at byte 80. Its colour, at offset 12, is filled with 0xff while its position
    // stays 0.
    EXPECT_EQ(data.bytes[5 * 16 + 12], 0xff);
    EXPECT_EQ(data.bytes[5 * 16], 0);

    // A new channel between them re-lays the vertices; kept channels keep their values.
    data.Resize(3, kNormal, 0, SingleStreamLayout, DefaultChannelFormats);
    // The stride becomes 12 + 12 + 4 = 28, and the normal pushes colour from offset 12 to 24. The
    // count also drops to 3, so only the first three vertices are compared.
    ASSERT_EQ(data.stride, 28u);
    for (uint32_t v = 0; v < 3; ++v)
    {
        EXPECT_EQ(std::memcmp(data.bytes.data() + v * 28, before.bytes.data() + v * 16, 12), 0) << v;
        EXPECT_EQ(std::memcmp(data.bytes.data() + v * 28 + 24, before.bytes.data() + v * 16 + 12, 4), 0) << v;
    }

    VertexData copy;
    copy.InitWithFormatsOf(data, data.channelMask);
    EXPECT_EQ(copy.channels, data.channels);
    // The sizes must match before the memcmp, which would otherwise read past the shorter buffer.
    ASSERT_EQ(copy.bytes.size(), data.bytes.size());
    EXPECT_EQ(std::memcmp(copy.bytes.data(), data.bytes.data(), data.bytes.size()), 0);

    // With both masks 0 the channels are kept, but no vertices means no bytes, and an empty
    // VertexBytes holds no block.
    data.Resize(0, 0, 0, SingleStreamLayout, DefaultChannelFormats);
    EXPECT_TRUE(data.bytes.empty());
}

TEST(VertexData, StoredFormRoundTripsThroughEverySerializer)
{
    // Five vertices over three streams leave padding after streams 0 and 1 (120 to 128, 168 to
    // 176). The comparison covers all 336 bytes, so the padding has to survive as well.
    VertexData data = MakeFilled(5, kPosition | kNormal | kUV0 | kSkin, VertexStreamsLayout{{0x7, 0xff8, 0x3000, 0}});
    CheckThroughEverySerializer(data, [](const VertexData& expected, const VertexData& actual) {
        EXPECT_EQ(actual.channels, expected.channels);
        EXPECT_EQ(actual.vertexCount, expected.vertexCount);
        EXPECT_EQ(actual.dataSize, expected.dataSize);
        ASSERT_EQ(actual.bytes.size(), expected.bytes.size());
        EXPECT_EQ(std::memcmp(actual.bytes.data(), expected.bytes.data(), expected.bytes.size()), 0);
        EXPECT_TRUE(actual.IsLayoutConsistent());
    });
}

TEST(VertexData, StoredLayoutsThatDoNotFitTheirBytesAreFlagged)
{
    struct Case
    {
        const char* name;
        // Replaces the position entry; the values are stream, offset, format and dimension.
        ChannelInfo position;
    };
    // Each entry breaks one limit: streams run 0-3, formats 0-12 and components up to 4. In the
    // last, a 12-byte position at offset 4 ends at 16, beyond the stride of 12.
    const Case cases[] = {
        {"stream past the last", {5, 0, kChannelFormatFloat32, 3}},
        {"unknown format", {0, 0, 13, 3}},
        {"five components", {0, 0, kChannelFormatFloat32, 5}},
        {"offset past the stride", {0, 4, kChannelFormatFloat32, 3}},
    };
    for (const Case& test : cases)
    {
        VertexData data = MakeFilled(2, kPosition, SingleStreamLayout);
        // Only the table entry changes. UpdateStreams is not called, so the 24 bytes of the valid
        // layout are written along with a table that does not describe them.
        data.channels.channels[kVertexChannelPosition] = test.position;
        const dynamic_array<uint8_t> bytes = WriteBinaryBytes(data);
        VertexData read;
        ReadBinaryBytes(read, bytes);
        EXPECT_FALSE(read.IsLayoutConsistent()) << test.name;
        // The reader keeps no bytes for such a layout, so GetChannelPointer gives null instead of
        // an address computed from the bad entry.
        EXPECT_TRUE(read.bytes.empty()) << test.name;
        uint32_t stride = 0;
        EXPECT_EQ(read.GetChannelPointer(kVertexChannelPosition, 0, stride), nullptr) << test.name;
    }
}

TEST(VertexData, StoredVertexCountsBeyondTheirBytesKeepNoBytes)
{
    struct Case
    {
        const char* name;
        uint32_t storedCount;
        uint32_t mask;
        bool swapped;
    };
    // Two vertices of bytes stored under a larger count, in both byte orders, and a count over no
    // channels at all, which no bytes back.
    const Case cases[] = {
        {"count past the bytes", 4000, kPosition | kNormal, false},
        {"count past the bytes, other byte order", 4000, kPosition | kNormal, true},
        {"count over no channels", 0xFFFFFFFFu, 0, false},
    };
    for (const Case& test : cases)
    {
        VertexData data = MakeFilled(2, test.mask, SingleStreamLayout);
        // Only the count is changed: the buffer keeps 2 * 24 = 48 bytes where 4000 vertices need
        // 96000. Without channels any count needs 0 bytes, so the sizes agree and only the rule
        // that a nonzero count must have bytes rejects it.
        data.vertexCount = test.storedCount;
        // Writing and reading use the same flags, so the count comes back intact in either byte
        // order. The swapped case also shows that SwapEndianness copes with a large count and no
        // buffer.
        const TransferFlags flags = test.swapped ? TransferFlags(kTransferSwapEndianness) : TransferFlags(0);
        const dynamic_array<uint8_t> bytes = WriteBinaryBytes(data, flags);
        VertexData read;
        ReadBinaryBytes(read, bytes, flags);
        // What a mesh of the other byte order does next, before its load check.
        if (test.swapped)
            read.SwapEndianness();
        EXPECT_EQ(read.vertexCount, test.storedCount) << test.name;
        EXPECT_FALSE(read.IsLayoutConsistent()) << test.name;
        EXPECT_TRUE(read.bytes.empty()) << test.name;
        uint32_t stride = 0;
        EXPECT_EQ(read.GetChannelPointer(kVertexChannelPosition, 0, stride), nullptr) << test.name;
    }
}

namespace
{
// The first stored form: a mask of channels in the old order (position, normal, colour, uv0,
// uv1, tangent) laid out packed in that order.
struct LegacyVertexData
{
    uint32_t currentChannels = 0;
    uint32_t vertexCount = 0;
    // Left empty here, so the stored array has no entries and the layout has to come from
    // currentChannels.
    dynamic_array<ChannelInfo> channels{kMemTempAlloc};
    dynamic_array<uint8_t> bytes{kMemTempAlloc};

    // The same type name as VertexData, which is the type that reads these bytes.
    static const char* GetTypeString() { return "VertexData"; }
    // The field names, their order and version 1 make up the stored form, so changing them changes
    // what the test covers. It serves writing and tree building: byteCount is taken from bytes,
    // and nothing here resizes bytes to a count that was read.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(currentChannels, "m_CurrentChannels");
        transfer.Transfer(vertexCount, "m_VertexCount");
        transfer.Transfer(channels, "m_Channels");
        transfer.Align();
        uint32_t byteCount = static_cast<uint32_t>(bytes.size());
        transfer.TransferTypeless(&byteCount, "m_DataSize", 1);
        transfer.TransferTypelessData(byteCount, bytes.data());
    }
};
}

TEST(VertexData, FirstStoredFormMovesTheTangentToItsChannel)
{
    // Position and tangent of two vertices in the old layout: old bit 5 is the tangent.
    LegacyVertexData legacy;
    legacy.currentChannels = 1u | (1u << 5);
    legacy.vertexCount = 2;
    // Seven floats per vertex, 28 bytes: three of position, then four of tangent starting at byte
    // 12.
    const float vertices[2][7] = {{1, 2, 3, 0, 1, 0, -1}, {4, 5, 6, 1, 0, 0, 1}};
    legacy.bytes.resize_uninitialized(sizeof(vertices));
    std::memcpy(legacy.bytes.data(), vertices, sizeof(vertices));

    const dynamic_array<uint8_t> bytes = WriteBinaryBytes(legacy);
    // The tree describes the old fields, so the converting read can match them to the current
    // ones.
    TypeTree tree;
    BuildTypeTree(legacy, tree);
    VertexData read;
    ASSERT_TRUE(ReadConvertingBytes(read, bytes, tree));
    // Old bit 5 must become the tangent's own bit; taken over unchanged it would select channel 5.
    EXPECT_EQ(read.channelMask, kPosition | kTangent);
    EXPECT_EQ(read.channels.channels[kVertexChannelTangent].offset, 12);
    EXPECT_EQ(read.channels.channels[kVertexChannelTangent].dimension & 7, 4);
    uint32_t stride = 0;
    // The tangent of vertex 1 lies at 28 + 12 = 40 bytes, so this checks the stride as well as the
    // offset.
    const float* tangent = reinterpret_cast<const float*>(read.GetChannelPointer(kVertexChannelTangent, 1, stride));
    ASSERT_NE(tangent, nullptr);
    EXPECT_EQ(std::vector<float>(tangent, tangent + 4), (std::vector<float>{1, 0, 0, 1}));
}

TEST(VertexData, DeviceFormatsWidenOrChangeUntilFetchable)
{
    GraphicsCaps caps;
    // One mask per format, where bit n - 1 means that n components can be fetched: 0xf allows 1 to
    // 4, 0xa allows 2 or 4, and 0x8 only 4.
    const uint32_t masks[13] = {0xf, 0xa, 0xf, 0x8, 0x8, 0xa, 0xa, 0x8, 0x8, 0xa, 0xa, 0xf, 0xf};
    std::copy(masks, masks + 13, caps.vertexFormatComponentMasks);
    VertexData data;
    ChannelFormatDimension formats[kShaderChannelCount];
    std::copy(DefaultChannelFormats, DefaultChannelFormats + kShaderChannelCount, formats);
    formats[kVertexChannelNormal] = {kChannelFormatFloat16, 3};    // widened to 4
    formats[kVertexChannelTexCoord0] = {kChannelFormatUNorm8, 2};  // to half 2
    formats[kVertexChannelColor] = {kChannelFormatColor32, 4};     // fetchable as it is
    // SetChannels allocates no buffer; the channel table is all that the format choice needs.
    data.SetChannels(1, kPosition | kNormal | kColor | kUV0, 0, SingleStreamLayout, formats);
    VertexFormatKey key;
    uint32_t changed = 0;
    ResolveDeviceVertexFormats(caps, data, key, changed);
    // Position and colour are fetchable as they stand, so their bits stay out of the changed mask.
    EXPECT_EQ(changed, kNormal | kUV0);
    // A key entry holds the format in its low byte and the component count from bit 8 up. Three
    // halves are not allowed by 0xa, so the count goes to 4 and the format stays.
    EXPECT_EQ(key.channels[kVertexChannelNormal], kChannelFormatFloat16 | (4 << 8));
    EXPECT_EQ(key.channels[kVertexChannelTexCoord0], kChannelFormatFloat16 | (2 << 8));
    EXPECT_EQ(key.channels[kVertexChannelColor], kChannelFormatColor32 | (4 << 8));
}
