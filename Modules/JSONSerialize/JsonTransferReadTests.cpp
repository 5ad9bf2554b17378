/*
 * Feeds short JSON texts to JsonTransferRead and checks the values, the found state and the error
 * messages that come back. Conversion cases go through ReadMember, which wraps one value in an
 * object and reads it over a chosen starting value; lookup, versioned forms and references use
 * readers built in the test. CreateError covers the route that creates a reader from text and
 * reports why it was refused. Starting values matter throughout: they show whether a field was
 * written or left as it was.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Modules/JSONSerialize/JsonTransferRead.h"
#include "Runtime/Math/Animation/AnimationCurve.h"
#include "Runtime/Math/Color/Gradient.h"
#include "Runtime/SerializedData/TypeTrees/RenamedFieldTable.h"
#include "Runtime/Testing/ConsoleCapture.h"

namespace
{
// Reads member "v" of {"v": valueText} into a value that starts as initial.
template<class T>
T ReadMember(const char* valueText, T initial, uint32_t metaFlags = 0, bool* found = nullptr)
{
    const std::string text = std::string("{\"v\":") + valueText + "}";
    JsonTransferRead reader(text.c_str(), 0);
    EXPECT_FALSE(reader.HasParseError()) << text;
    // Returned unchanged when the read does not write, so a case can tell "left alone" from "set
    // to zero".
    T value = initial;
    reader.Transfer(value, "v", static_cast<int32_t>(metaFlags));
    if (found != nullptr)
        *found = reader.DidReadLastField();
    return value;
}

TEST(JsonTransferRead, IntegersConvertFromEveryKind)
{
    // All start from 99, so an expected 0 was really written. Text is read up to the first
    // character that does not fit: "4x2" gives 4. 3000000000 keeps its 32 bits and becomes
    // 3000000000 - 4294967296 = -1294967296. Fractional input behaves as if limited to the
    // unsigned range first: -1.9 gives 0, and 1e30 gives all bits set, which is -1.
    const struct
    {
        const char* json;
        int32_t expected;
    } cases[] = {
        { "\"42\"", 42 }, { "\"4x2\"", 4 }, { "\" -7\"", -7 }, { "\"abc\"", 0 }, { "true", 0 }, { "null", 0 }, { "{}", 0 },
        { "1.9", 1 }, { "-1.9", 0 }, { "3000000000", -1294967296 }, { "-5", -5 }, { "1e30", -1 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadMember<int32_t>(c.json, 99), c.expected) << c.json;
    // Narrowing keeps the low 16 bits: 70000 - 65536 = 4464.
    EXPECT_EQ(ReadMember<int16_t>("70000", 0), static_cast<int16_t>(70000 & 0xFFFF));
    // A char is read as a number, so "A" has no digits and gives 0, not 65.
    EXPECT_EQ(ReadMember<char>("\"A\"", 'x'), 0);
}

TEST(JsonTransferRead, UnsignedAndBooleanConversions)
{
    // The negative integer becomes 0 here, while a signed field keeps -5 as it is.
    EXPECT_EQ(ReadMember<uint32_t>("-1", 7u), 0u);
    EXPECT_EQ(ReadMember<uint32_t>("4294967295", 7u), 4294967295u);
    // The words true and false count as 1 and 0 in an integer field only under
    // kJsonMetaFlagBooleanByte; the same text without the flag gives 0.
    EXPECT_EQ(ReadMember<uint32_t>("\"TRUE\"", 7u, kJsonMetaFlagBooleanByte), 1u);
    EXPECT_EQ(ReadMember<uint32_t>("\"TRUE\"", 7u), 0u);
    EXPECT_EQ(ReadMember<uint8_t>("true", 7, kJsonMetaFlagBooleanByte), 1);
    EXPECT_EQ(ReadMember<uint8_t>("true", 7), 0);
    EXPECT_EQ(ReadMember<uint8_t>("\"false\"", 7, kJsonMetaFlagBooleanByte), 0);

    const struct
    {
        const char* json;
        bool expected;
    } cases[] = { { "\"TRUE\"", true }, { "2", true }, { "0.0", false }, { "\"yes\"", false }, { "true", true }, { "null", false } };
    // Each case starts from the opposite of its expected result, so a read that wrote nothing
    // would fail.
    for (const auto& c : cases)
        EXPECT_EQ(ReadMember<bool>(c.json, !c.expected), c.expected) << c.json;

    EXPECT_FLOAT_EQ(ReadMember<float>("\"12.5abc\"", 1.0f), 12.5f);
    EXPECT_EQ(ReadMember<float>("false", 1.0f), 0.0f);
    // 1e300 is far outside the range of float, so this fails if the value passes through one on
    // the way.
    EXPECT_EQ(ReadMember<double>("1e300", 1.0), 1e300);
}

TEST(JsonTransferRead, StringsConvertFromNumbersAndLiterals)
{
    // Fractions are written with six decimals, and integers keep every digit. 18000000000000000000
    // is above the signed 64-bit maximum, so it needs the unsigned path. An array has no text form
    // and replaces "old" with an empty string.
    const struct
    {
        const char* json;
        const char* expected;
    } cases[] = {
        { "1.5", "1.500000" }, { "7", "7" }, { "-7", "-7" }, { "4000000000", "4000000000" }, { "-9000000000", "-9000000000" },
        { "18000000000000000000", "18000000000000000000" }, { "null", "" }, { "true", "true" }, { "[1]", "" },
    };
    for (const auto& c : cases)
        EXPECT_STREQ(ReadMember<core::string>(c.json, core::string("old")).c_str(), c.expected) << c.json;
    // The text keeps an embedded NUL.
    EXPECT_EQ(ReadMember<core::string>("\"a\\u0000b\"", core::string()).size(), 3u);
}

TEST(JsonTransferRead, SixtyFourBitValues)
{
    // Unlike the 32-bit fields, which turn null and true into 0, 64-bit fields keep their value.
    EXPECT_EQ(ReadMember<int64_t>("null", 5), 5);
    EXPECT_EQ(ReadMember<int64_t>("true", 5), 5);
    // A number in exponent form stops at the 32-bit maximum even in a 64-bit field.
    EXPECT_EQ(ReadMember<uint64_t>("1e12", 5), 4294967295u);
    EXPECT_EQ(ReadMember<int64_t>("-9000000000", 5), -9000000000ll);
    EXPECT_EQ(ReadMember<uint64_t>("\"-1\"", 5), 18446744073709551615ull);
    // The digit pairs are bytes with the lowest first, so a leading 01 is the value 1.
    EXPECT_EQ(ReadMember<int64_t>("\"0100000000000000\"", 5, kJsonMetaFlagHexadecimal64), 1);
    EXPECT_EQ(ReadMember<int64_t>("\"FFFFFFFFFFFFFFFF\"", 5, kJsonMetaFlagHexadecimal64), -1);
    // Anything but exactly 16 hex digits leaves the value.
    const char* const malformed[] = { "\"01\"", "\"01000000000000000\"", "\"010000000000000g\"", "\"0100000000\\u000000000\"", "7", "null" };
    // The list covers too few digits, 17 digits, a letter past f, an embedded NUL that still makes
    // 16 characters, a number and null. All count as found, because DidReadLastField reports that
    // the member exists, not that it was usable.
    for (const char* json : malformed)
    {
        bool found = false;
        EXPECT_EQ(ReadMember<int64_t>(json, 5, kJsonMetaFlagHexadecimal64, &found), 5) << json;
        EXPECT_TRUE(found) << json;
    }
}

TEST(JsonTransferRead, MembersAreFoundByExactNameFirstMatchWins)
{
    JsonTransferRead reader("{\"a\":1,\"a\":2,\"B\":3,\"zzz\":4}", 0);
    int32_t a = 0, b = 9, missing = 9;
    reader.Transfer(a, "a");
    EXPECT_EQ(a, 1);
    EXPECT_TRUE(reader.DidReadLastField());
    reader.Transfer(b, "b");
    // "B" does not match "b": names are compared with case, and the field keeps its 9.
    EXPECT_EQ(b, 9);
    EXPECT_FALSE(reader.DidReadLastField());
    reader.Transfer(missing, "missing");
    EXPECT_EQ(missing, 9);
    EXPECT_NE(reader.FindCurrentMember("zzz"), nullptr);
    EXPECT_EQ(reader.FindCurrentMember("ZZZ"), nullptr);
}

struct Renamed
{
    int32_t current = 0;

    // The rename table is keyed by this type name, so it must equal the one given to
    // RegisterRenamedField.
    static const char* GetTypeString() { return "JsonReadRenamedRecord"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { transfer.Transfer(current, "current"); }
};

TEST(JsonTransferRead, FormerNamesAreTriedInsideTypedValues)
{
    RegisterRenamedField("JsonReadRenamedRecord", "former", "current");
    JsonTransferRead reader("{\"former\":1,\"record\":{\"former\":2}}", 0);
    int32_t topLevel = 0;
    reader.Transfer(topLevel, "current");
    // The top level has no type name, so former names are not tried there and "former":1 is
    // ignored. Inside the record the type is known and the same member name is accepted.
    EXPECT_EQ(topLevel, 0);
    Renamed record;
    reader.Transfer(record, "record");
    EXPECT_EQ(record.current, 2);
}

TEST(JsonTransferRead, FlaggedFieldsAreSkippedUnderTheSkipFlag)
{
    JsonTransferRead skipping("{\"v\":3}", kJsonTransferSkipFlaggedFields);
    int32_t value = 1;
    // The member exists but is passed over, because both the field's flag and the reader's flag
    // are set. The second reader lacks its flag and reads the 3.
    skipping.Transfer(value, "v", kJsonMetaFlagSkipIfFlagged);
    EXPECT_EQ(value, 1);
    JsonTransferRead reading("{\"v\":3}", 0);
    reading.Transfer(value, "v", kJsonMetaFlagSkipIfFlagged);
    EXPECT_EQ(value, 3);
}

TEST(JsonTransferRead, ListsTakeArraysNullOrLogAnError)
{
    dynamic_array<int32_t> list(kMemTempAlloc);
    list.push_back(8);
    {
        ConsoleCapture console;
        bool found = false;
        // A value that is not a list logs an error and keeps the old contents, yet still counts as
        // found.
        list = ReadMember("5", list, 0, &found);
        EXPECT_TRUE(console.Contains("Unexpected node type."));
        EXPECT_TRUE(found);
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0], 8);
    }
    list = ReadMember("[1,\"2\",true]", list);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0], 1);
    EXPECT_EQ(list[1], 2);
    EXPECT_EQ(list[2], 0);
    list = ReadMember("null", list);
    EXPECT_TRUE(list.empty());

    dynamic_array<uint64_t> bigs(kMemTempAlloc);
    // A 64-bit read of null writes nothing, so the 0 comes from the element's initial value.
    bigs = ReadMember("[null,3]", bigs);
    ASSERT_EQ(bigs.size(), 2u);
    EXPECT_EQ(bigs[0], 0u);
    EXPECT_EQ(bigs[1], 3u);

    dynamic_array<Vector3f> vectors(kMemTempAlloc);
    // The number 5 is not an object, so the first vector keeps its initial zeros; the second takes
    // y and leaves x and z at 0.
    vectors = ReadMember("[5,{\"y\":2}]", vectors);
    ASSERT_EQ(vectors.size(), 2u);
    EXPECT_EQ(vectors[0], Vector3f(0, 0, 0));
    EXPECT_EQ(vectors[1], Vector3f(0, 2, 0));
}

TEST(JsonTransferRead, BitFieldsOfTheFirstVersionWidenBitFive)
{
    // 32 is bit 5 alone, so version 1 adds 0xFFFF0000 and gives 0xFFFF0020. 16 is bit 4 and stays
    // 16. No stored version counts as version 1, and an object without "m_Bits" leaves the
    // starting 7.
    const struct
    {
        const char* json;
        uint32_t expected;
    } cases[] = {
        { "{\"m_Bits\":32}", 0xFFFF0020u },
        { "{\"serializedVersion\":\"2\",\"m_Bits\":32}", 32u },
        { "{\"m_Bits\":16}", 16u },
        { "{\"serializedVersion\":\"1\",\"m_Bits\":33}", 0xFFFF0021u },
        { "{}", 7u },
    };
    for (const auto& c : cases)
    {
        const std::string text = std::string("{\"mask\":") + c.json + "}";
        JsonTransferRead reader(text.c_str(), 0);
        uint32_t bits = 7;
        reader.TransferBitField(bits, "mask");
        EXPECT_EQ(bits, c.expected) << c.json;
    }
}

TEST(JsonTransferRead, GradientsOfTheFirstVersionHoldEightBitKeys)
{
    // Version 1 channels run from 0 to 255, so 51 reads as 51 / 255 = 0.2.
    JsonTransferRead reader(
        "{\"g\":{\"serializedVersion\":\"1\",\"key0\":{\"r\":255,\"g\":0,\"b\":51,\"a\":255},\"key1\":{\"r\":255},"
        "\"ctime1\":65535,\"atime1\":65535,\"m_NumColorKeys\":2,\"m_NumAlphaKeys\":2}}", 0);
    Gradient gradient;
    reader.Transfer(gradient, "g");
    EXPECT_EQ(gradient.m_Keys[0].r, 1.0f);
    EXPECT_EQ(gradient.m_Keys[0].g, 0.0f);
    EXPECT_FLOAT_EQ(gradient.m_Keys[0].b, 0.2f);
    EXPECT_EQ(gradient.m_Keys[1].r, 1.0f);
    EXPECT_EQ(gradient.m_Keys[1].a, 0.0f);  // missing component
    EXPECT_EQ(gradient.m_Keys[5].r, 0.0f);  // missing key

    JsonTransferRead current("{\"g\":{\"serializedVersion\":\"2\",\"key0\":{\"r\":0.5}}}", 0);
    Gradient kept;
    current.Transfer(kept, "g");
    EXPECT_EQ(kept.m_Keys[0].r, 0.5f);
    // In version 2 a missing component keeps the gradient's own default of 1, where version 1
    // gives 0.
    EXPECT_EQ(kept.m_Keys[0].g, 1.0f);
}

TEST(JsonTransferRead, CurvesFillNewKeysWithDefaultWeights)
{
    JsonTransferRead reader("{\"c\":{\"m_Curve\":[{\"time\":1,\"value\":2}],\"m_PreInfinity\":1}}", 0);
    AnimationCurve curve;
    reader.Transfer(curve, "c");
    ASSERT_EQ(curve.m_Curve.size(), 1u);
    EXPECT_EQ(curve.m_Curve[0].time, 1.0f);
    EXPECT_EQ(curve.m_Curve[0].value, 2.0f);
    // The key had no weight in the JSON, so this is the value it was created with before its
    // members were read.
    EXPECT_EQ(curve.m_Curve[0].inWeight, kDefaultTangentWeight);
    EXPECT_EQ(curve.m_PreInfinity, 1);
    EXPECT_EQ(curve.m_PostInfinity, 2);
}

TEST(JsonTransferRead, ReferencesReadTheInstanceIdWithoutFileReferences)
{
    JsonTransferRead reader("{\"a\":{\"m_FileID\":77,\"m_PathID\":5},\"b\":{\"m_FileID\":0}}", 0);
    InstanceID a = 1, b = 1, c = 1;
    reader.TransferObjectReference(a, "a");
    reader.TransferObjectReference(b, "b");
    reader.TransferObjectReference(c, "c");
    // Without file references "m_FileID" alone is the instance id and "m_PathID":5 has no effect.
    // A stored 0 replaces the starting 1, while the absent "c" keeps it.
    EXPECT_EQ(a, 77);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(c, 1);
}

std::string CreateError(const std::string& json)
{
    // The parse rewrites its buffer, so it gets a private copy, which must live until the reader
    // is destroyed.
    std::string copy = json;
    core::string error;
    JsonTransferRead* reader = CreateJsonTransferReadFromText(copy.data(), 0, error);
    DestroyJsonTransferRead(reader);
    // The pointer is only compared with null here; the reader itself is already gone.
    return reader != nullptr ? std::string() : std::string(error.c_str());
}

TEST(JsonTransferRead, CreatingFromTextReportsParseErrorsAndNonObjects)
{
    EXPECT_EQ(CreateError("{\"a\":1}"), "");
    // The text parses, but its root is an array, so the message has no parse error prefix.
    EXPECT_EQ(CreateError("[]"), "JSON must represent an object type.");
    EXPECT_EQ(CreateError("{"), "JSON parse error: Missing a name for object member.");
    EXPECT_EQ(CreateError("{} x"), "JSON parse error: The document root must not follow by other values.");
    EXPECT_EQ(CreateError(""), "JSON parse error: The document is empty.");
}

TEST(JsonTransferRead, NestingDeeperThan512IsRefused)
{
    // Far past the limit, so parsing must stop early without using up the call stack.
    const std::string deep = "{\"a\":" + std::string(100000, '[') + std::string(100000, ']') + "}";
    EXPECT_EQ(CreateError(deep), "JSON parse error: Terminate parsing due to Handler error.");
    // The outer object counts as one level: 1 + 511 arrays is exactly 512 and is accepted, while 1
    // + 512 is refused.
    const std::string limit = "{\"a\":" + std::string(511, '[') + std::string(511, ']') + "}";
    EXPECT_EQ(CreateError(limit), "");
    const std::string over = "{\"a\":" + std::string(512, '[') + std::string(512, ']') + "}";
    EXPECT_NE(CreateError(over), "");
}

TEST(JsonTransferRead, ParsingACopyLeavesTheTextWhole)
{
    // The JSON holds a backslash and an n, which decode to one character. Decoding in the buffer
    // would change its bytes, so the later memcmp shows that the parse worked on a copy.
    const char text[] = "{\"s\":\"a\\nb\"}";
    char buffer[sizeof(text)];
    memcpy(buffer, text, sizeof(text));
    JsonTransferRead reader(buffer, 0, false);
    core::string value;
    reader.Transfer(value, "s");
    EXPECT_STREQ(value.c_str(), "a\nb");
    EXPECT_EQ(memcmp(buffer, text, sizeof(text)), 0);

    // The buffer is still intact and can be parsed again, this time in place. It is declared
    // before the reader and therefore outlives it.
    JsonTransferRead inPlace(buffer, 0, true);
    inPlace.Transfer(value, "s");
    EXPECT_STREQ(value.c_str(), "a\nb");
}
}
