/*
 * Checks the managed colour types against fixed numbers: conversion between float and byte
 * channels, named colours and arithmetic, equality and hashing, and the texts they produce. The
 * tests share no state and call the colour methods directly on plain values. Those that box a
 * colour or build a string start the test runtime first. The boxed tests then go through both the
 * typed Equals overloads and the virtual slots of the object, so a colour has to give the same
 * answers either way.
 */
#include "managed/engine-api/color/Color.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>

#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "Platform/ManagedRuntime/OrvaneApi.h"
#include "Runtime/Math/Color/ColorRGBAf.h"
#include "Runtime/Math/Color/PackedColorRGBA.h"
#include "Runtime/Testing/Managed/ManagedTestClasses.h"
#include "managed/engine-api/ValueTypes.h"
#include "managed/engine-api/color/Color32.h"

using VorelEngine::Color;
using VorelEngine::Color32;

// Size and the place of the last channel are compared at compile time, so a field added to or
// moved in one of the paired structs stops the build instead of shifting channels at run time.
static_assert(sizeof(Color) == sizeof(ColorRGBAf) && offsetof(Color, a) == offsetof(ColorRGBAf, a));
static_assert(sizeof(Color32) == sizeof(PackedColorRGBA) && offsetof(Color32, r) == 0 && offsetof(Color32, a) == 3);

namespace
{
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// Gives the exact bit pattern, for checks where a float comparison would say less. Copying with
// memcpy avoids reading a float through an integer pointer, which the language does not allow.
uint32_t Bits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

TEST(ManagedColorTest, ConversionToBytesTruncatesSaturatesAndMapsNaNToZero)
{
    struct Case
    {
        float channel;
        uint8_t byte;
    };
    // The product is cut, not rounded: 0.5 * 255 = 127.5 gives 127, 0.999 * 255 = 254.745 gives
    // 254 and 0.0039 * 255 = 0.9945 gives 0. Values such as 3e9 and the infinities must be clamped
    // before the cast, as converting an out-of-range float to a byte is undefined.
    const Case cases[] = {
        { 1.0f, 255 }, { 0.5f, 127 }, { 0.999f, 254 }, { -1.0f, 0 }, { 0.0f, 0 }, { -0.0f, 0 }, { 2.0f, 255 },
        { -3.0f, 0 }, { kNaN, 0 }, { -kNaN, 0 }, { kInfinity, 255 }, { -kInfinity, 0 }, { 3e9f, 255 }, { 0.0039f, 0 },
    };
    for (const Case& test : cases)
    {
        const Color32 converted = Color32::FromColor({ test.channel, test.channel, test.channel, test.channel });
        EXPECT_EQ(converted.r, test.byte) << test.channel;
        EXPECT_EQ(converted.a, test.byte) << test.channel;
    }
    // Four different channels catch a swapped order, which the loop above cannot see because it
    // fills all channels alike.
    const Color32 mixed = Color32::FromColor({ 1.0f, 0.5f, 0.999f, -1.0f });
    EXPECT_EQ((std::array<int, 4> { mixed.r, mixed.g, mixed.b, mixed.a }), (std::array<int, 4> { 255, 127, 254, 0 }));
}

TEST(ManagedColorTest, ConversionFromBytesDividesExactly)
{
    const Color color = Color32::ToColor({ 255, 0, 128, 255 });
    EXPECT_EQ(color.r, 1.0f);
    EXPECT_EQ(color.g, 0.0f);
    // 128 / 255 is 0.50196..., so a division by 256, which would give 0.5, fails here.
    EXPECT_EQ(color.b, 0.5019608f);
    EXPECT_EQ(color.a, 1.0f);
}

TEST(ManagedColorTest, NamedColoursConstructorsAndArithmetic)
{
    const Color yellow = Color::get_yellow();
    // Yellow is not plain 1, 1, 0: these patterns are about 0.9216 for green and 0.0157 for blue.
    // Comparing bits pins them to the last digit.
    EXPECT_EQ(Bits(yellow.g), 0x3F6BEBECu);
    EXPECT_EQ(Bits(yellow.b), 0x3C808081u);
    EXPECT_EQ(Color::get_black().a, 1.0f);
    EXPECT_EQ(Color::get_clear().a, 0.0f);

    Color opaque;
    opaque.ctor(1.0f, 1.0f, 1.0f);
    // Holds only if the three-argument constructor fills in the same alpha as white has.
    EXPECT_TRUE(opaque.Equals(Color::get_white()));
    EXPECT_EQ(Color::op_Multiply({ 1.0f, 0.5f, 0.25f, 1.0f }, 0.5f).a, 0.5f) << "alpha is scaled too";

    // The factor is clamped to 0-1, so 2 ends at the second colour and -1 at the first. NaN has to
    // survive that clamp.
    EXPECT_TRUE(Color::Lerp(Color::get_black(), Color::get_white(), 2.0f).Equals(Color::get_white()));
    EXPECT_TRUE(Color::Lerp(Color::get_black(), Color::get_white(), -1.0f).Equals(Color::get_black()));
    EXPECT_EQ(Color::Lerp(Color::get_clear(), Color::get_white(), 0.5f).a, 0.5f);
    EXPECT_TRUE(std::isnan(Color::Lerp(Color::get_black(), Color::get_white(), kNaN).r)) << "NaN passes through";
}

TEST(ManagedColorTest, EqualsIsExactPerChannelWithNaNEqualToItself)
{
    const Color base { 0.25f, 0.5f, 0.75f, 1.0f };
    // Blue is off by about 0.000001, which is enough for Equals to say no but within the
    // operator's tolerance. The 0.01 difference below is outside it.
    const Color near { 0.25f, 0.5f, 0.750001f, 1.0f };
    EXPECT_FALSE(base.Equals(near));
    EXPECT_TRUE(Color::op_Equality(base, near)) << "the operator is tolerant";
    EXPECT_FALSE(Color::op_Equality(base, { 0.25f, 0.5f, 0.76f, 1.0f }));
    EXPECT_EQ(base.GetHashCode(), Color(base).GetHashCode());
    EXPECT_NE(Color({ 0.0f, 0.0f, 0.0f, 0.0f }).GetHashCode(), Color({ -0.0f, 0.0f, 0.0f, 0.0f }).GetHashCode()) << "the hash follows the exact bits";
    EXPECT_TRUE(Color({ 0.0f, 0.0f, 0.0f, 0.0f }).Equals({ -0.0f, 0.0f, 0.0f, 0.0f }));
    const Color notANumber { kNaN, 0.0f, 0.0f, 1.0f };
    EXPECT_TRUE(notANumber.Equals(notANumber));

    StartManagedTestRuntime();
    EXPECT_TRUE(base.EqualsObject(OrvaneBoxValue(base)));
    // A boxed Vector4 with the same four floats must still be unequal, so the class is compared
    // and not just the contents.
    EXPECT_FALSE(base.EqualsObject(OrvaneBoxValue(VorelEngine::Color::ToVector4(base))));
    EXPECT_FALSE(base.EqualsObject(nullptr));
}

TEST(ManagedColorTest, VectorConversionsKeepTheChannelOrder)
{
    // Values above 1 also show that neither direction clamps. The round trip covers y and z, which
    // are not checked singly.
    const VorelEngine::Vector4 vector = Color::ToVector4({ 1.0f, 2.0f, 3.0f, 4.0f });
    EXPECT_EQ(vector.x, 1.0f);
    EXPECT_EQ(vector.w, 4.0f);
    EXPECT_TRUE(Color::FromVector4(vector).Equals({ 1.0f, 2.0f, 3.0f, 4.0f }));
}

TEST(ManagedColorTest, Color32EqualsAllFourBytesAndHashesItsWord)
{
    const Color32 colour { 255, 0, 128, 7 };
    EXPECT_TRUE(colour.Equals(Color32 { 255, 0, 128, 7 }));
    // Each entry differs from the colour by one step in one channel, so leaving any channel out of
    // the comparison fails a case.
    const Color32 others[] = { { 254, 0, 128, 7 }, { 255, 1, 128, 7 }, { 255, 0, 127, 7 }, { 255, 0, 128, 8 } };
    for (const Color32& other : others)
        EXPECT_FALSE(colour.Equals(other)) << int(other.r) << " " << int(other.g) << " " << int(other.b) << " " << int(other.a);
    EXPECT_EQ(colour.GetHashCode(), 0x078000FF) << "r in the lowest byte";
    // Alpha 255 sets the top bit, so the word 0xFF000000 comes out as the negative number
    // -16777216.
    EXPECT_EQ(Color32({ 0, 0, 0, 255 }).GetHashCode(), INT32_MIN + 0x7F000000);

    StartManagedTestRuntime();
    EXPECT_TRUE(colour.Equals(OrvaneBoxValue(colour)));
    EXPECT_FALSE(colour.Equals(OrvaneBoxValue(Color32 { 255, 0, 128, 8 })));
    EXPECT_FALSE(colour.Equals(OrvaneBoxValue(Color32::ToColor(colour))));
    EXPECT_FALSE(colour.Equals(static_cast<OrvaneObject*>(nullptr)));
}

// A boxed colour answers System.Object's virtual methods with its own, as composite formatting,
// collections and Debug.Log call them.
TEST(ManagedColorTest, BoxedColoursAnswerTheObjectVirtualMethodsWithTheirOwn)
{
    StartManagedTestRuntime();
    const Color colour { 0.0f, 0.5f, kNaN, 1.0f };
    OrvaneObject* boxed = OrvaneBoxValue(colour);
    // The expected text comes from the direct call, so this checks which method the slot reaches,
    // not the format.
    EXPECT_EQ(OrvaneStringToUTF8(OrvaneCallVirtual<OrvaneString*>(boxed, OrvaneObject::kSlotToString)), OrvaneStringToUTF8(colour.ToString()));
    EXPECT_EQ(OrvaneCallVirtual<int32_t>(boxed, OrvaneObject::kSlotGetHashCode), colour.GetHashCode());
    // -0 against +0 and NaN against itself: equal by the colour's own Equals, unlike comparing bytes.
    const Color negativeZero { -0.0f, 0.5f, kNaN, 1.0f };
    EXPECT_TRUE(OrvaneCallVirtual<bool>(boxed, OrvaneObject::kSlotEquals, OrvaneBoxValue(negativeZero)));
    EXPECT_FALSE(OrvaneCallVirtual<bool>(boxed, OrvaneObject::kSlotEquals, OrvaneBoxValue(Color::ToVector4(colour))));

    const Color32 bytes { 1, 2, 3, 4 };
    OrvaneObject* boxedBytes = OrvaneBoxValue(bytes);
    EXPECT_EQ(OrvaneStringToUTF8(OrvaneCallVirtual<OrvaneString*>(boxedBytes, OrvaneObject::kSlotToString)), "RGBA(1, 2, 3, 4)");
    EXPECT_EQ(OrvaneCallVirtual<int32_t>(boxedBytes, OrvaneObject::kSlotGetHashCode), bytes.GetHashCode());
    EXPECT_TRUE(OrvaneCallVirtual<bool>(boxedBytes, OrvaneObject::kSlotEquals, OrvaneBoxValue(bytes)));
    // The cast makes the argument an object pointer; a bare nullptr would be deduced as nullptr_t.
    EXPECT_FALSE(OrvaneCallVirtual<bool>(boxedBytes, OrvaneObject::kSlotEquals, static_cast<OrvaneObject*>(nullptr)));
}

TEST(ManagedColorTest, TextsListTheChannels)
{
    StartManagedTestRuntime();
    // Float channels are written with three decimals, byte channels as whole numbers.
    EXPECT_EQ(OrvaneStringToUTF8(Color({ 1.0f, 0.5f, 0.0f, 1.0f }).ToString()), "RGBA(1.000, 0.500, 0.000, 1.000)");
    EXPECT_EQ(OrvaneStringToUTF8(Color32({ 255, 0, 128, 7 }).ToString()), "RGBA(255, 0, 128, 7)");
}
}
