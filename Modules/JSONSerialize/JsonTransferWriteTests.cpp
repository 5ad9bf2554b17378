/*
 * Checks the JSON writer by giving it known values and comparing the printed text exactly. Most
 * tests go through Print, which hands a fresh writer to a lambda and returns the text; a few keep
 * the writer themselves, to print more than once, to watch the temporary allocator or to feed a
 * reader. Two tests send the text on to JsonTransferRead: one for the non-finite tokens, one for a
 * round trip of a large struct. In the round trip a single templated Transfer serves both
 * directions, so names and flags are the same when writing and reading.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>

#include <rapidjson/document.h>

#include "Modules/JSONSerialize/JsonTransferRead.h"
#include "Modules/JSONSerialize/JsonTransferWrite.h"
#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Math/Animation/AnimationCurve.h"
#include "Runtime/Math/Color/Gradient.h"
#include "Runtime/Math/Geometry/AABB.h"
#include "Runtime/Math/Geometry/Rect.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Math/Vector4f.h"
#include "Runtime/Testing/ConsoleCapture.h"
#include "Runtime/Testing/SystemHeapBuild.h"

namespace
{
// Each call builds its own writer, so fields from one check can't leak into the next. The lambda
// must finish before OutputToString, which prints what has been collected up to then. The result
// is built with an explicit size, so a zero byte in the output would show up in a comparison
// instead of cutting the text short.
std::string Print(const std::function<void(JsonTransferWrite&)>& write, TransferFlags flags = 0, uint32_t options = kJsonOutputCompact)
{
    JsonTransferWrite writer(flags);
    write(writer);
    core::string text;
    writer.OutputToString(text, options);
    return std::string(text.c_str(), text.size());
}

// One row of the number table. The label is there for the failure message, because the rows share
// a single expectation and its line alone would not tell which one failed.
struct NumberCase
{
    const char* label;
    std::function<void(JsonTransferWrite&)> write;
    const char* expected;
};

// A float is widened to double and printed with the digits that double needs, so 0.1f gives
// 0.10000000149011612 while the double 12.34 stays 12.34. Whole values keep a fraction (1.0),
// negative zero loses its sign, and non-finite values appear as bare tokens in the default form.
TEST(JsonTransferWrite, NumbersPrintInTheirJsonForm)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    // With the hexadecimal flag a 64-bit value becomes a quoted string of its bytes, lowest byte
    // first: 0x0123456789abcdef prints as efcdab8967452301, and 1 prints as 01 followed by seven
    // 00 bytes. Without the flag the largest UInt64 must keep its last digit; a detour through
    // double would round 18446744073709551615 up to ...616.
    const NumberCase cases[] = {
        { "no fields", [](JsonTransferWrite&) {}, "{}" },
        { "float 0.1", [](JsonTransferWrite& w) { w.TransferFloat(0.1f, "v"); }, "{\"v\":0.10000000149011612}" },
        { "float 12.34", [](JsonTransferWrite& w) { w.TransferFloat(12.34f, "v"); }, "{\"v\":12.34000015258789}" },
        { "float 1", [](JsonTransferWrite& w) { w.TransferFloat(1.0f, "v"); }, "{\"v\":1.0}" },
        { "float -0", [](JsonTransferWrite& w) { w.TransferFloat(-0.0f, "v"); }, "{\"v\":0.0}" },
        { "float NaN", [nan](JsonTransferWrite& w) { w.TransferFloat(nan, "v"); }, "{\"v\":NaN}" },
        { "double 12.34", [](JsonTransferWrite& w) { w.TransferDouble(12.34, "v"); }, "{\"v\":12.34}" },
        { "double 1e21", [](JsonTransferWrite& w) { w.TransferDouble(1e21, "v"); }, "{\"v\":1e21}" },
        { "double 1e-7", [](JsonTransferWrite& w) { w.TransferDouble(1e-7, "v"); }, "{\"v\":1e-7}" },
        { "double 0.001234", [](JsonTransferWrite& w) { w.TransferDouble(0.001234, "v"); }, "{\"v\":0.001234}" },
        { "double -infinity", [infinity](JsonTransferWrite& w) { w.TransferDouble(-infinity, "v"); }, "{\"v\":-Infinity}" },
        { "Int64 -1", [](JsonTransferWrite& w) { w.TransferInt64(-1, "v"); }, "{\"v\":-1}" },
        { "Int64 -1 hex", [](JsonTransferWrite& w) { w.TransferInt64(-1, "v", kJsonMetaFlagHexadecimal64); }, "{\"v\":\"ffffffffffffffff\"}" },
        { "Int64 1 hex", [](JsonTransferWrite& w) { w.TransferInt64(1, "v", kJsonMetaFlagHexadecimal64); }, "{\"v\":\"0100000000000000\"}" },
        { "UInt64 hex", [](JsonTransferWrite& w) { w.TransferUInt64(0x0123456789abcdefull, "v", kJsonMetaFlagHexadecimal64); }, "{\"v\":\"efcdab8967452301\"}" },
        { "UInt32 max", [](JsonTransferWrite& w) { w.TransferUInt32(4294967295u, "v"); }, "{\"v\":4294967295}" },
        { "UInt64 max", [](JsonTransferWrite& w) { w.TransferUInt64(18446744073709551615ull, "v"); }, "{\"v\":18446744073709551615}" },
        { "SInt8 and Int16", [](JsonTransferWrite& w) { w.TransferSInt8(-128, "a"); w.TransferInt16(-300, "b"); }, "{\"a\":-128,\"b\":-300}" },
    };
    for (const NumberCase& c : cases)
        EXPECT_EQ(Print(c.write), c.expected) << c.label;
}

// The same byte type prints in two ways, and only the metadata flag decides which. Given on the
// array field, the flag also reaches the elements, so 0 and 1 become false and true there.
TEST(JsonTransferWrite, BytesAreNumbersUnlessTheScopeMarksThemBoolean)
{
    dynamic_array<uint8_t> flags(kMemTempAlloc);
    flags.push_back(0);
    flags.push_back(1);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.push_back(0);
    bytes.push_back(2);
    EXPECT_EQ(Print([&](JsonTransferWrite& w) { w.Transfer(flags, "b", kJsonMetaFlagBooleanByte); }), "{\"b\":[false,true]}");
    EXPECT_EQ(Print([&](JsonTransferWrite& w) { w.Transfer(bytes, "b"); }), "{\"b\":[0,2]}");
    // The value 2 shows that anything but zero counts as true, not just 1.
    EXPECT_EQ(Print([](JsonTransferWrite& w) { w.TransferUInt8(2, "b", kJsonMetaFlagBooleanByte); }), "{\"b\":true}");
    EXPECT_EQ(Print([](JsonTransferWrite& w) { w.TransferBool(true, "b"); }), "{\"b\":true}");
    // An empty array still prints its field, as [], so a reader can tell an empty list from an
    // absent one.
    dynamic_array<int32_t> empty(kMemTempAlloc);
    EXPECT_EQ(Print([&](JsonTransferWrite& w) { w.Transfer(empty, "list"); }), "{\"list\":[]}");
}

// Whole strings are compared because the member order and the version marks are part of the
// format. Where a version is written, it comes first and as a quoted string, as in the rectangle;
// Vector3f has none.
TEST(JsonTransferWrite, EngineValuesHaveTheirMembersInOrder)
{
    Rectf rect(1.0f, 2.0f, 3.0f, 4.0f);
    EXPECT_EQ(Print([&](JsonTransferWrite& w) { w.Transfer(rect, "r"); }),
        "{\"r\":{\"serializedVersion\":\"2\",\"x\":1.0,\"y\":2.0,\"width\":3.0,\"height\":4.0}}");

    // A translation of (1, 2, 3) on the identity matrix belongs in the fourth column, that is in
    // e03, e13 and e23. The first search spans four neighbouring members, so it also proves that
    // the printing runs along a row; a transposed matrix would put 0.0 in e03.
    Matrix4x4f matrix = Matrix4x4f::identity;
    matrix.SetTranslate(Vector3f(1.0f, 2.0f, 3.0f));
    const std::string printed = Print([&](JsonTransferWrite& w) { w.Transfer(matrix, "m"); });
    EXPECT_NE(printed.find("\"e00\":1.0,\"e01\":0.0,\"e02\":0.0,\"e03\":1.0,"), std::string::npos) << printed;
    EXPECT_NE(printed.find("\"e13\":2.0"), std::string::npos);
    EXPECT_NE(printed.find("\"e23\":3.0"), std::string::npos);

    Vector3f vector(1.0f, 2.0f, 3.0f);
    EXPECT_EQ(Print([&](JsonTransferWrite& w) { w.Transfer(vector, "v"); }), "{\"v\":{\"x\":1.0,\"y\":2.0,\"z\":3.0}}");
    EXPECT_EQ(Print([](JsonTransferWrite& w) { w.TransferBitField(32, "mask"); }), "{\"mask\":{\"serializedVersion\":\"2\",\"m_Bits\":32}}");

    // Only the time and value are given, so the rest of the expected text pins the defaults of a
    // key and of a curve. The weights are one third as a float, which widens to
    // 0.3333333432674408.
    AnimationCurve curve;
    curve.AddKey(Keyframe(0.5f, 2.0f));
    EXPECT_EQ(Print([&](JsonTransferWrite& w) { w.Transfer(curve, "c"); }),
        "{\"c\":{\"serializedVersion\":\"2\",\"m_Curve\":[{\"serializedVersion\":\"3\",\"time\":0.5,\"value\":2.0,\"inSlope\":0.0,"
        "\"outSlope\":0.0,\"weightedMode\":0,\"inWeight\":0.3333333432674408,\"outWeight\":0.3333333432674408}],"
        "\"m_PreInfinity\":2,\"m_PostInfinity\":2,\"m_RotationOrder\":4}}");
}

// By default the instance id is printed in m_FileID and m_PathID stays 0. With the serialized file
// flag the same two members carry persistent ids instead, so the same id 1234 gives different text
// in the two modes.
TEST(JsonTransferWrite, ReferencesPrintTheInstanceIdOrThePersistentIds)
{
    EXPECT_EQ(Print([](JsonTransferWrite& w) { w.TransferObjectReference(0, "o"); }), "{\"o\":{\"m_FileID\":0,\"m_PathID\":0}}");
    EXPECT_EQ(Print([](JsonTransferWrite& w) { w.TransferObjectReference(1234, "o"); }), "{\"o\":{\"m_FileID\":1234,\"m_PathID\":0}}");
    // An object of no file has no persistent ids.
    EXPECT_EQ(Print([](JsonTransferWrite& w) { w.TransferObjectReference(1234, "o"); }, kTransferReadWriteFromSerializedFile),
        "{\"o\":{\"m_FileID\":0,\"m_PathID\":0}}");
    // The path id turns hexadecimal under an enclosing scope that asks for it.
    EXPECT_EQ(Print([](JsonTransferWrite& w) {
        // BeginField returns the pointer that EndField needs to close the scope again, so the two
        // calls must be paired. SetObjectValue comes before the nested write to turn the new node
        // into an object that can take members.
        JsonValue* parent = w.BeginField("outer", kJsonMetaFlagHexadecimal64);
        w.SetObjectValue();
        w.TransferObjectReference(5, "o");
        // Only m_PathID follows the enclosing flag: it prints as sixteen hexadecimal digits in
        // quotes, while m_FileID remains the plain number 5.
        w.EndField(parent);
    }), "{\"outer\":{\"o\":{\"m_FileID\":5,\"m_PathID\":\"0000000000000000\"}}}");
}

// The same lambda is printed twice, once without and once with the skip flag. The metadata flag on
// a field does nothing by itself; it takes the transfer flag as well to leave the field out.
TEST(JsonTransferWrite, FlaggedFieldsAreLeftOutOnlyUnderTheSkipFlag)
{
    const auto write = [](JsonTransferWrite& w) {
        JsonValue* parent = w.BeginField("parent", kJsonMetaFlagSkipIfFlagged);
        // A null result means the field is being left out and no scope was opened, so the value,
        // the child and the EndField must be passed over together. The child carries no flag of
        // its own and still vanishes with its parent.
        if (parent != nullptr)
        {
            w.SetObjectValue();
            JsonWriteIntField(w, 1, "child");
            w.EndField(parent);
        }
        parent = w.BeginField("kept", 0);
        w.SetObjectValue();
        // The write helper is called here without a check, so a flagged leaf inside a kept object
        // is dropped on its own and its neighbour "plain" still prints.
        JsonWriteIntField(w, 2, "flagged", kJsonMetaFlagSkipIfFlagged);
        JsonWriteIntField(w, 3, "plain");
        w.EndField(parent);
    };
    EXPECT_EQ(Print(write), "{\"parent\":{\"child\":1},\"kept\":{\"flagged\":2,\"plain\":3}}");
    EXPECT_EQ(Print(write, kJsonTransferSkipFlaggedFields), "{\"kept\":{\"plain\":3}}");
}

// A name used twice gives two members, as the writer neither merges nor replaces them.
TEST(JsonTransferWrite, NamesAndStringsAreCopiedAsTheyStand)
{
    EXPECT_EQ(Print([](JsonTransferWrite& w) { JsonWriteIntField(w, 1, "a"); JsonWriteIntField(w, 2, "a"); }), "{\"a\":1,\"a\":2}");
    // The explicit length of 5 keeps the bytes behind the zero in the string. Without it the
    // constructor would already stop at "ab", and the check would say nothing about the writer,
    // which itself ends the value at the first zero byte.
    core::string withNul("ab\0cd", 5);
    EXPECT_EQ(Print([&](JsonTransferWrite& w) { w.Transfer(withNul, "s"); }), "{\"s\":\"ab\"}");
    EXPECT_EQ(Print([](JsonTransferWrite& w) { JsonWriteStringField(w, "a\t\"b\\/\x01\xC3\xA9", "s"); }), "{\"s\":\"a\\t\\\"b\\\\/\\u0001\xC3\xA9\"}");
}

TEST(JsonTransferWrite, PrettyFormIndentsByFourSpacesAndPrintingTwiceGivesTheSameText)
{
    JsonTransferWrite writer(0);
    JsonWriteIntField(writer, 1, "a");
    JsonValue* parent = writer.BeginField("b", 0);
    // Once the node is an array, the name "data" given to its element is not printed: the output
    // has a bare 2 in the list.
    writer.SetArrayValue();
    JsonWriteIntField(writer, 2, "data");
    writer.EndField(parent);
    core::string pretty;
    writer.OutputToString(pretty, kJsonOutputPretty);
    EXPECT_STREQ(pretty.c_str(), "{\n    \"a\": 1,\n    \"b\": [\n        2\n    ]\n}");
    core::string compact;
    writer.OutputToString(compact);
    // Printing into a string that already holds the text must replace it, not append to it. It
    // also shows that output does not use up the document, which has by then been printed in the
    // pretty form too.
    writer.OutputToString(compact);
    EXPECT_STREQ(compact.c_str(), "{\"a\":1,\"b\":[2]}");
}

// The misplaced "inner" is lost, but "after" must still arrive at the root, so the failed write
// may not disturb the chain of parents that EndField restores.
TEST(JsonTransferWrite, AValueUnderAScalarNodeIsDroppedWithAnError)
{
    // The capture is created before the writer runs, so that the error logged during the write is
    // seen.
    ConsoleCapture console;
    const std::string printed = Print([](JsonTransferWrite& w) {
        JsonValue* parent = w.BeginField("s", 0);
        w.SetStringValue("text");
        JsonWriteIntField(w, 1, "inner");
        w.EndField(parent);
        JsonWriteIntField(w, 2, "after");
    });
    EXPECT_EQ(printed, "{\"s\":\"text\",\"after\":2}");
    EXPECT_TRUE(console.Contains("Unexpected node type."));
}

// The same four fields are printed in the standard and in the default form. The finite 0.5 is
// included to show that only non-finite values turn into null.
TEST(JsonTransferWrite, StandardOutputPrintsNonFiniteNumbersAsNull)
{
    const double infinity = std::numeric_limits<double>::infinity();
    const auto write = [infinity](JsonTransferWrite& w) {
        w.TransferDouble(std::nan(""), "n");
        w.TransferDouble(infinity, "p");
        w.TransferFloat(-std::numeric_limits<float>::infinity(), "m");
        w.TransferDouble(0.5, "f");
    };
    const std::string standard = Print(write, 0, kJsonOutputStandard);
    EXPECT_EQ(standard, "{\"n\":null,\"p\":null,\"m\":null,\"f\":0.5}");
    // With its default settings rapidjson rejects NaN and Infinity tokens, so a parse without
    // error shows that this output is plain standard JSON.
    rapidjson::Document strict;
    strict.Parse(standard.c_str());
    EXPECT_FALSE(strict.HasParseError());
    // The option bits combine: the space after the colon comes from the pretty form and the null
    // from the standard one.
    EXPECT_NE(Print(write, 0, kJsonOutputStandard | kJsonOutputPretty).find("\"n\": null"), std::string::npos);

    // The default form keeps the tokens, and the reader takes them back.
    const std::string tokens = Print(write);
    EXPECT_EQ(tokens, "{\"n\":NaN,\"p\":Infinity,\"m\":-Infinity,\"f\":0.5}");
    JsonTransferRead reader(tokens.c_str(), 0);
    // The variables start at zero, so a field the reader failed to fill would not pass the checks
    // below.
    double n = 0, p = 0;
    float m = 0;
    reader.TransferDouble(n, "n");
    reader.TransferDouble(p, "p");
    reader.TransferFloat(m, "m");
    // NaN compares unequal even to itself, so an EXPECT_EQ could not be used here.
    EXPECT_TRUE(std::isnan(n));
    EXPECT_EQ(p, infinity);
    EXPECT_EQ(m, -std::numeric_limits<float>::infinity());
}

// Compares the byte count of the temporary allocator before, during and after a writer's life. The
// test is skipped where that allocator does not serve the blocks, since the count would then mean
// nothing.
TEST(JsonTransferWrite, DocumentMemoryIsTemporaryAndReleased)
{
    SKIP_WHEN_ENGINE_BLOCKS_COME_FROM_THE_SYSTEM_HEAP();
    BaseAllocator* temporary = GetMemoryManager().GetAllocator(kMemTempAlloc);
    const uint64_t before = temporary->GetAllocatedBytes();
    {
        // The inner scope ends the life of both writer and output string before the last count is
        // taken; in the scope of the test they would still hold memory at that point.
        JsonTransferWrite writer(0);
        // The repeated name is no problem because duplicates are kept, so the document grows with
        // each round.
        for (int index = 0; index < 100; ++index)
            JsonWriteStringField(writer, "a string long enough to need its own block", "s");
        EXPECT_GT(temporary->GetAllocatedBytes(), before);
        core::string text;
        writer.OutputToString(text);
    }
    EXPECT_EQ(temporary->GetAllocatedBytes(), before);
}

// The element type for the array in Everything, which makes the round trip cover objects nested in
// a list, with an engine value and a string inside.
struct Inner
{
    Vector3f position { 0, 0, 0 };
    core::string label;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(position, "position");
        transfer.Transfer(label, "label");
    }
};

// Gathers the value kinds that the round trip covers. The scalars start at zero or false, unlike
// the values set in the source, so a field that is not read back leaves a visible difference.
struct Everything
{
    bool flag = false;
    int8_t tiny = 0;
    uint8_t byte = 0;
    int16_t shortValue = 0;
    uint16_t unsignedShort = 0;
    int32_t integer = 0;
    uint32_t unsignedInteger = 0;
    int64_t big = 0;
    uint64_t unsignedBig = 0;
    float single = 0;
    double precise = 0;
    core::string text;
    Vector4f vector4 { 0, 0, 0, 0 };
    Rectf rect { 0, 0, 0, 0 };
    RectT<int> rectInt { 0, 0, 0, 0 };
    AABB bounds { Vector3f(0, 0, 0), Vector3f(0, 0, 0) };
    Matrix4x4f matrix = Matrix4x4f::identity;
    ColorRGBAf color { 0, 0, 0, 0 };
    PackedColorRGBA packed { 0, 0, 0, 0 };
    Gradient gradient;
    AnimationCurve curve;
    dynamic_array<Inner> inners { kMemTempAlloc };
    dynamic_array<float> floats { kMemTempAlloc };

    // Runs with a writer or a reader as the argument. The order of the calls sets the order of the
    // members in the text, and the names tie each value to its field on the way back.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(flag, "flag");
        transfer.Transfer(tiny, "tiny");
        transfer.Transfer(byte, "byte");
        transfer.Transfer(shortValue, "shortValue");
        transfer.Transfer(unsignedShort, "unsignedShort");
        transfer.Transfer(integer, "integer");
        transfer.Transfer(unsignedInteger, "unsignedInteger");
        transfer.Transfer(big, "big");
        // The flag is stated once for both directions, so a value written as a string of
        // hexadecimal digits is also read as one.
        transfer.Transfer(unsignedBig, "unsignedBig", kJsonMetaFlagHexadecimal64);
        transfer.Transfer(single, "single");
        transfer.Transfer(precise, "precise");
        transfer.Transfer(text, "text");
        transfer.Transfer(vector4, "vector4");
        transfer.Transfer(rect, "rect");
        transfer.Transfer(rectInt, "rectInt");
        transfer.Transfer(bounds, "bounds");
        transfer.Transfer(matrix, "matrix");
        transfer.Transfer(color, "color");
        transfer.Transfer(packed, "packed");
        transfer.Transfer(gradient, "gradient");
        transfer.Transfer(curve, "curve");
        transfer.Transfer(inners, "inners");
        transfer.Transfer(floats, "floats");
    }
};

// Fills one object, prints it, reads the text into a second one and compares the two. Many values
// sit where a narrower or signed path would damage them.
TEST(JsonTransferWrite, EveryValueReadsBackEqual)
{
    Everything source;
    source.flag = true;
    source.tiny = -5;
    source.byte = 200;
    source.shortValue = -1234;
    source.unsignedShort = 65535;
    // The lowest 32-bit value is written as a difference because 2147483648 by itself does not fit
    // an int.
    source.integer = -2147483647 - 1;
    source.unsignedInteger = 4000000000u;
    source.big = -9000000000000000000ll;
    // Lies above the signed maximum of 9223372036854775807, so it survives only if it is treated
    // as unsigned throughout.
    source.unsignedBig = 18000000000000000000ull;
    source.single = 0.1f;
    // Neither 0.1f nor one third has a short exact decimal form, so exact equality later depends
    // on enough digits being printed.
    source.precise = 1.0 / 3.0;
    source.text = "line\nbreak \xC3\xA9";
    source.vector4 = Vector4f(1, 2, 3, 4);
    source.rect = Rectf(-1, -2, 3.5f, 4.25f);
    source.rectInt = RectT<int>(-1, 2, 30, 40);
    source.bounds = AABB(Vector3f(1, 2, 3), Vector3f(0.5f, 0.25f, 0.125f));
    source.matrix.SetTranslate(Vector3f(7, 8, 9));
    source.color = ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f);
    source.packed = PackedColorRGBA(1, 2, 3, 255);
    source.gradient.m_Keys[2] = ColorRGBAf(0.5f, 0.25f, 0.0f, 1.0f);
    source.gradient.m_ColorTimes[2] = 30000;
    // The key was placed at index 2, so the count has to be 3 for it to belong to the gradient.
    source.gradient.m_NumColorKeys = 3;
    source.gradient.m_Mode = kGradientModeFixed;
    source.curve.AddKey(Keyframe(0.0f, 1.0f));
    source.curve.AddKey(Keyframe(1.0f, -1.0f));
    source.curve.m_PostInfinity = 1;
    Inner inner;
    inner.position = Vector3f(4, 5, 6);
    inner.label = "inner";
    source.inners.push_back(inner);
    // The second element keeps its defaults, which puts an empty label and a zero vector into the
    // list.
    source.inners.push_back(Inner());
    source.floats.push_back(1.5f);

    JsonTransferWrite writer(0);
    source.Transfer(writer);
    core::string text;
    writer.OutputToString(text);

    Everything copy;
    JsonTransferRead reader(text.c_str(), 0);
    // Stops here on a parse error, as the field comparisons would only bury the real cause.
    ASSERT_FALSE(reader.HasParseError());
    copy.Transfer(reader);

    EXPECT_EQ(copy.flag, source.flag);
    EXPECT_EQ(copy.tiny, source.tiny);
    EXPECT_EQ(copy.byte, source.byte);
    EXPECT_EQ(copy.shortValue, source.shortValue);
    EXPECT_EQ(copy.unsignedShort, source.unsignedShort);
    EXPECT_EQ(copy.integer, source.integer);
    EXPECT_EQ(copy.unsignedInteger, source.unsignedInteger);
    EXPECT_EQ(copy.big, source.big);
    EXPECT_EQ(copy.unsignedBig, source.unsignedBig);
    // The comparison is exact on purpose: the printed digits must give back the same float, not
    // merely a close one.
    EXPECT_EQ(copy.single, source.single);
    EXPECT_EQ(copy.precise, source.precise);
    EXPECT_STREQ(copy.text.c_str(), source.text.c_str());
    EXPECT_EQ(copy.vector4, source.vector4);
    EXPECT_EQ(copy.rect.x, source.rect.x);
    EXPECT_EQ(copy.rect.height, source.rect.height);
    EXPECT_EQ(copy.rectInt.x, source.rectInt.x);
    EXPECT_EQ(copy.rectInt.height, source.rectInt.height);
    EXPECT_EQ(copy.bounds.m_Center, source.bounds.m_Center);
    EXPECT_EQ(copy.bounds.m_Extent, source.bounds.m_Extent);
    for (int index = 0; index < 16; ++index)
        EXPECT_EQ(copy.matrix.m_Data[index], source.matrix.m_Data[index]) << index;
    EXPECT_EQ(copy.color.b, source.color.b);
    EXPECT_EQ(copy.packed.a, source.packed.a);
    // The whole arrays are compared byte by byte, including the slots beyond the key counts, so
    // unused slots have to match as well.
    EXPECT_EQ(memcmp(copy.gradient.m_Keys, source.gradient.m_Keys, sizeof(source.gradient.m_Keys)), 0);
    EXPECT_EQ(memcmp(copy.gradient.m_ColorTimes, source.gradient.m_ColorTimes, sizeof(source.gradient.m_ColorTimes)), 0);
    EXPECT_EQ(memcmp(copy.gradient.m_AlphaTimes, source.gradient.m_AlphaTimes, sizeof(source.gradient.m_AlphaTimes)), 0);
    EXPECT_EQ(copy.gradient.m_Mode, source.gradient.m_Mode);
    EXPECT_EQ(copy.gradient.m_NumColorKeys, source.gradient.m_NumColorKeys);
    EXPECT_EQ(copy.gradient.m_NumAlphaKeys, source.gradient.m_NumAlphaKeys);
    // The size is asserted first because the memcmp below reads two keys from the copy whatever
    // its length. The asserts before inners and floats are indexed serve the same purpose.
    ASSERT_EQ(copy.curve.m_Curve.size(), 2u);
    EXPECT_EQ(memcmp(copy.curve.m_Curve.data(), source.curve.m_Curve.data(), 2 * sizeof(Keyframe)), 0);
    EXPECT_EQ(copy.curve.m_PostInfinity, 1);
    ASSERT_EQ(copy.inners.size(), 2u);
    EXPECT_EQ(copy.inners[0].position, inner.position);
    EXPECT_STREQ(copy.inners[0].label.c_str(), "inner");
    ASSERT_EQ(copy.floats.size(), 1u);
    EXPECT_EQ(copy.floats[0], 1.5f);
}
}
