/*
 * Pins down the exact bits, rounding and stored layout of the three packed forms, along with their
 * edge cases. Most tests pack a few values, check the fields or raw bytes, then unpack and
 * compare. Expected bytes are written out by hand, so a change that still round-trips but alters
 * the stored form fails as well. The last tests cover data too short for its item count,
 * serialization and NaN input.
 */
#include "Runtime/Graphics/Mesh/Compression/PackedBitVector.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Testing/Serialization/SerializationTestUtilities.h"

namespace
{
// Copies into a std::vector, which EXPECT_EQ can compare and print element by element.
std::vector<uint8_t> Bytes(const dynamic_array<uint8_t>& data)
{
    return std::vector<uint8_t>(data.begin(), data.end());
}

// Unpack takes no length and writes m_NumItems values, so the target is sized from that field
// first.
std::vector<uint32_t> UnpackInts(const PackedBitVectorOfInts& packed)
{
    std::vector<uint32_t> values(packed.m_NumItems);
    packed.Unpack(values.data());
    return values;
}

std::vector<float> UnpackFloats(const PackedBitVectorOfFloats& packed)
{
    std::vector<float> values(packed.m_NumItems);
    packed.Unpack(values.data());
    return values;
}
}

TEST(PackedBitVectorOfInts, PacksAtTheWidthOfTheLargestValueLowestBitFirst)
{
    const uint32_t values[] = { 0, 50, 50 };
    PackedBitVectorOfInts packed;
    packed.Pack(values, 3);

    EXPECT_EQ(3u, packed.m_NumItems);
    EXPECT_EQ(6, packed.m_BitSize);
    // Three 6-bit items fill 18 bits, so 3 bytes. The first 50 (110010 in binary) starts at bit 6:
    // its low two bits make 0x80 and the other four 0x0c. The second starts at bit 12, adding 0x20
    // to byte 1 and leaving 0x03 for byte 2.
    EXPECT_EQ((std::vector<uint8_t> { 0x80, 0x2c, 0x03 }), Bytes(packed.m_Data));
    EXPECT_TRUE(packed.HoldsItems());
    EXPECT_EQ((std::vector<uint32_t> { 0, 50, 50 }), UnpackInts(packed));
}

TEST(PackedBitVectorOfInts, RoundTripsEveryWidthFromNoneToThirtyTwoBits)
{
    // The cases come out at widths 0, 0, 1, 3 and 32. The empty one checks that nothing is read or
    // written, the last that a full-width value crosses the packing loops intact.
    const std::vector<std::vector<uint32_t> > cases = {
        {},
        { 0, 0, 0 },
        { 1, 0, 1, 1, 0 },
        { 7, 3, 5, 0, 6, 1, 2 },
        { 0xFFFFFFFFu, 0, 0x80000001u, 12345 },
    };
    for (const std::vector<uint32_t>& values : cases)
    {
        PackedBitVectorOfInts packed;
        packed.Pack(values.data(), static_cast<uint32_t>(values.size()));
        EXPECT_EQ(values, UnpackInts(packed));
        // Seven 3-bit items, for example, take 21 bits and so 3 bytes.
        EXPECT_EQ((values.size() * packed.m_BitSize + 7) / 8, packed.m_Data.size());
    }
}

TEST(PackedBitVectorOfFloats, QuantisesBetweenSmallestAndLargest)
{
    const float values[] = { 0.0f, 1.0f, 2.0f };
    PackedBitVectorOfFloats packed;
    packed.Pack(values, 3, 6);

    EXPECT_EQ(0.0f, packed.m_Start);
    EXPECT_EQ(2.0f, packed.m_Range);
    EXPECT_EQ(6, packed.m_BitSize);
    // The integer form lays its bits out the same way, so borrowing the bytes exposes the raw
    // steps: 0, then 63 * 0.5 + 0.5 = 32, then 63.
    PackedBitVectorOfInts asInts;
    asInts.m_NumItems = 3;
    asInts.m_BitSize = 6;
    asInts.m_Data = packed.m_Data;
    EXPECT_EQ((std::vector<uint32_t> { 0, 32, 63 }), UnpackInts(asInts));
    const std::vector<float> unpacked = UnpackFloats(packed);
    EXPECT_EQ(0.0f, unpacked[0]);
    // Step 32 of 63 over a range of 2 is 64 / 63; the middle value has no exact step, while both
    // ends come back exactly.
    EXPECT_FLOAT_EQ(1.0158731f, unpacked[1]);
    EXPECT_EQ(2.0f, unpacked[2]);
}

TEST(PackedBitVectorOfFloats, EightBitsStoreHalfAsTheNearestStep)
{
    const float values[] = { 0.0f, 0.5f, 1.0f };
    PackedBitVectorOfFloats packed;
    packed.Pack(values, 3, 8);
    // Half gives 255 * 0.5 + 0.5 = 128, where truncation alone would give 127. It decodes as 128 /
    // 255.
    EXPECT_EQ((std::vector<uint8_t> { 0, 128, 255 }), Bytes(packed.m_Data));
    EXPECT_NEAR(0.50196f, UnpackFloats(packed)[1], 1e-5f);
}

TEST(PackedBitVectorOfFloats, WidthIsCappedAndEqualValuesTakeNoBits)
{
    const float equal[] = { 3.5f, 3.5f, 3.5f };
    PackedBitVectorOfFloats packed;
    packed.Pack(equal, 3, 6);
    EXPECT_EQ(0, packed.m_BitSize);
    EXPECT_TRUE(packed.m_Data.empty());
    EXPECT_EQ((std::vector<float> { 3.5f, 3.5f, 3.5f }), UnpackFloats(packed));

    const float spread[] = { -1.0f, 0.25f, 1.0f };
    // Packing again into the same object must replace the width of 0 left by the equal values. The
    // 30 requested bits become 24, so three items take 72 bits, or 9 bytes, and a step is about
    // 1.2e-7, well inside the tolerance below.
    packed.Pack(spread, 3, 30);
    EXPECT_EQ(PackedBitVectorOfFloats::kMaxBitSize, packed.m_BitSize);
    EXPECT_EQ(9u, packed.m_Data.size());
    const std::vector<float> unpacked = UnpackFloats(packed);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(spread[i], unpacked[i], 1e-6f);
}

TEST(PackedBitVectorOfFloats, NoValuesLeaveAnInvertedRange)
{
    PackedBitVectorOfFloats packed;
    packed.Pack(nullptr, 0, 6);
    EXPECT_EQ(0u, packed.m_NumItems);
    EXPECT_EQ(6, packed.m_BitSize);
    // With no values the search bounds keep their starting infinities, and -infinity minus
    // infinity is -infinity. The requested width survives because the two bounds differ.
    EXPECT_EQ(std::numeric_limits<float>::infinity(), packed.m_Start);
    EXPECT_EQ(-std::numeric_limits<float>::infinity(), packed.m_Range);
    EXPECT_TRUE(packed.m_Data.empty());
}

TEST(PackedBitVectorOfRotations, IdentityPacksWithWDroppedAndDecodesNearlyExactly)
{
    const Quaternionf identity(0.0f, 0.0f, 0.0f, 1.0f);
    PackedBitVectorOfRotations packed;
    packed.Pack(&identity, 1);
    // As one little-endian word this is 0x7fdff7fb: header 3 for a positive w, then x as 255 from
    // bit 3, y as 511 from bit 12 and z as 511 from bit 22.
    EXPECT_EQ((std::vector<uint8_t> { 0xfb, 0xf7, 0xdf, 0x7f }), Bytes(packed.m_Data));

    Quaternionf unpacked;
    packed.Unpack(&unpacked);
    // x has 9 bits and decodes as 255 / 255.5 - 1; y and z have 10 and decode as 511 / 511.5 - 1.
    // w is then rebuilt from what these leave of unit length.
    EXPECT_FLOAT_EQ(-0.0019569471f, unpacked.x);
    EXPECT_FLOAT_EQ(-0.00097751711f, unpacked.y);
    EXPECT_FLOAT_EQ(-0.00097751711f, unpacked.z);
    EXPECT_NEAR(0.9999971f, unpacked.w, 1e-7f);
}

TEST(PackedBitVectorOfRotations, KeepsTheLargestComponentsSignAndTheOthersWithinAStep)
{
    // Covers a negative largest component in several positions, and ties, where the first of the
    // equal components is dropped.
    const std::vector<Quaternionf> rotations = {
        Quaternionf(0.0f, 0.0f, 0.0f, -1.0f),
        Quaternionf(-0.8f, 0.6f, 0.0f, 0.0f),
        Quaternionf(0.5f, -0.5f, 0.5f, -0.5f),
        Quaternionf(0.1f, 0.2f, -0.9f, 0.3741657f),
        Quaternionf(0.7071068f, 0.7071068f, 0.0f, 0.0f),
    };
    PackedBitVectorOfRotations packed;
    packed.Pack(rotations.data(), static_cast<uint32_t>(rotations.size()));
    EXPECT_EQ(4 * rotations.size(), packed.m_Data.size());

    std::vector<Quaternionf> unpacked(rotations.size());
    packed.Unpack(unpacked.data());
    // Components can be compared directly, without allowing for a negated quaternion, because the
    // header keeps the sign. A 9-bit step is 2 / 511, about 0.004.
    for (size_t i = 0; i < rotations.size(); ++i)
        for (int component = 0; component < 4; ++component)
            EXPECT_NEAR(rotations[i][component], unpacked[i][component], 0.01f) << "rotation " << i << " component " << component;
}

TEST(PackedBitVector, ShortDataIsNotTakenAsHoldingTheItems)
{
    const uint32_t values[] = { 1, 2, 3 };
    PackedBitVectorOfInts ints;
    ints.Pack(values, 3);
    // The values need 2 bits each and fit in 1 byte; nine items would need 18 bits, so 3 bytes.
    ints.m_NumItems = 9;
    EXPECT_FALSE(ints.HoldsItems());
    ints.m_NumItems = 3;
    // A width above 32 is refused before the bytes are counted.
    ints.m_BitSize = 40;
    EXPECT_FALSE(ints.HoldsItems());

    PackedBitVectorOfRotations rotations;
    rotations.m_NumItems = 2;
    // Two rotations need 8 bytes, so this is one short.
    rotations.m_Data.resize_initialized(7, 0);
    EXPECT_FALSE(rotations.HoldsItems());
}

TEST(PackedBitVector, EveryFormSurvivesEverySerializer)
{
    const uint32_t ints[] = { 0, 50, 50 };
    PackedBitVectorOfInts packedInts;
    packedInts.Pack(ints, 3);
    CheckThroughEverySerializer(packedInts, [](const PackedBitVectorOfInts& expected, const PackedBitVectorOfInts& actual) {
        EXPECT_EQ(expected.m_NumItems, actual.m_NumItems);
        EXPECT_EQ(expected.m_BitSize, actual.m_BitSize);
        EXPECT_EQ(Bytes(expected.m_Data), Bytes(actual.m_Data));
    });

    const float floats[] = { -2.0f, 0.5f, 4.0f };
    PackedBitVectorOfFloats packedFloats;
    packedFloats.Pack(floats, 3, 6);
    CheckThroughEverySerializer(packedFloats, [](const PackedBitVectorOfFloats& expected, const PackedBitVectorOfFloats& actual) {
        EXPECT_EQ(expected.m_NumItems, actual.m_NumItems);
        // Compared exactly, since storing must not alter the range or start: either would shift
        // the decoded values.
        EXPECT_EQ(expected.m_Range, actual.m_Range);
        EXPECT_EQ(expected.m_Start, actual.m_Start);
        EXPECT_EQ(expected.m_BitSize, actual.m_BitSize);
        EXPECT_EQ(Bytes(expected.m_Data), Bytes(actual.m_Data));
    });

    const Quaternionf rotation(0.0f, 0.0f, 0.0f, 1.0f);
    PackedBitVectorOfRotations packedRotations;
    packedRotations.Pack(&rotation, 1);
    CheckThroughEverySerializer(packedRotations, [](const PackedBitVectorOfRotations& expected, const PackedBitVectorOfRotations& actual) {
        EXPECT_EQ(expected.m_NumItems, actual.m_NumItems);
        EXPECT_EQ(Bytes(expected.m_Data), Bytes(actual.m_Data));
    });
}

TEST(PackedBitVector, StoredLayoutPadsAfterTheBytesAndTheBitSize)
{
    const uint32_t values[] = { 0, 50, 50 };
    PackedBitVectorOfInts packed;
    packed.Pack(values, 3);
    const dynamic_array<uint8_t> bytes = WriteBinaryBytes(packed);
    // count, item count and three data bytes padded to 4, bit size padded to 4
    const std::vector<uint8_t> expected = { 3, 0, 0, 0, 3, 0, 0, 0, 0x80, 0x2c, 0x03, 0, 6, 0, 0, 0 };
    // Fails if a Transfer call is reordered or an Align is dropped, either of which would make
    // data already stored unreadable.
    EXPECT_EQ(expected, Bytes(bytes));
}

TEST(PackedBitVector, NaNComponentsPackAsNumbers)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float floats[] = { nan, 0.0f, 2.0f };
    PackedBitVectorOfFloats packedFloats;
    packedFloats.Pack(floats, 3, 6);
    // The NaN comes first, yet the range is still taken from 0 and 2; the NaN itself is stored as
    // step 0 and so decodes as m_Start.
    EXPECT_EQ(0.0f, packedFloats.m_Start);
    EXPECT_EQ(2.0f, packedFloats.m_Range);
    EXPECT_EQ((std::vector<float> { 0.0f, 0.0f, 2.0f }), UnpackFloats(packedFloats));

    const Quaternionf rotation(nan, 0.0f, 0.0f, 1.0f);
    PackedBitVectorOfRotations packedRotations;
    packedRotations.Pack(&rotation, 1);
    Quaternionf unpacked;
    packedRotations.Unpack(&unpacked);
    // The NaN stays the dropped component and comes back as a number.
    EXPECT_EQ(0.0f, unpacked.x);
    // w is stored as 1023 and decodes to exactly 1. The squares of y and z, slightly off 0, push
    // the sum above 1, so the dropped x is held at 0.
    EXPECT_EQ(1.0f, unpacked.w);
}
