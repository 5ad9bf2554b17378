/*
 * Tests that turn small sample objects into bytes, build a type tree from a class and read the
 * bytes back through ConvertingBinaryRead, often into a class with other field types, order or
 * names. Single, Stored with Current, and Everything supply the layouts; ReadAs and ReadTypeAs
 * wrap the write, build and read steps for one value. The corruption tests change the bytes or the
 * tree between writing and reading, then expect a false result and a console message. Targets
 * often start with a value that the stored data does not hold, so a field left alone can be told
 * from one that was read.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/SerializedData/Streams/ConverterTable.h"
#include "Runtime/SerializedData/TypeTrees/RenamedFieldTable.h"
#include "Runtime/Testing/ConsoleCapture.h"
#include "Runtime/Testing/Serialization/LargeReaderInputs.h"
#include "Runtime/Testing/Serialization/SerializationTestUtilities.h"

namespace
{
// One field "value" of type T.
template<class T>
struct Single
{
    T value {};

    // The same name for every T, so that only the type of "value" differs between the stored and
    // the reading class.
    static const char* GetTypeString() { return "Single"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { transfer.Transfer(value, "value"); }
};

// Stores stored.value and reads it into a field of type Expected that held initial before.
template<class Expected, class Stored>
Expected ReadAs(Stored stored, Expected initial)
{
    Single<Stored> source { stored };
    dynamic_array<uint8_t> bytes = WriteBinaryBytes(source);
    TypeTree tree;
    BuildTypeTree(source, tree);
    Single<Expected> target { initial };
    EXPECT_TRUE(ReadConvertingBytes(target, bytes, tree));
    return target.value;
}

// A class reference read through the "Type*" conversions.
struct TypeReference
{
    const TypeRecord* type = nullptr;

    static const char* GetTypeString() { return "Single"; }
    void Transfer(ConvertingBinaryRead& transfer)
    {
        ConversionFunction converter = nullptr;
        const int32_t result = transfer.BeginTransfer("value", "Type*", &converter);
        if (result == kConvertingFieldAbsent)
            return;
        if (result == kConvertingFieldOtherType && converter != nullptr)
            converter(&type, transfer);
        transfer.EndTransfer();
    }
};

template<class Stored>
const TypeRecord* ReadTypeAs(Stored stored)
{
    Single<Stored> source { stored };
    dynamic_array<uint8_t> bytes = WriteBinaryBytes(source);
    TypeTree tree;
    BuildTypeTree(source, tree);
    TypeReference target;
    // A real type to start with, so a null result can only come from the conversion.
    target.type = &Object::s_TypeRecord;
    EXPECT_TRUE(ReadConvertingBytes(target, bytes, tree));
    return target.type;
}

// In bytes: first at 0, the count of middle at 4 and its 6 characters at 8, padding up to 16, last
// at 16 and m_Legacy at 20.
struct Stored
{
    int32_t first = 11;
    core::string middle { "middle" };
    float last = 2.5f;
    int32_t oldName = 42;

    static const char* GetTypeString() { return "Sample"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(first, "first");
        transfer.Transfer(middle, "middle");
        transfer.Transfer(last, "last");
        transfer.Transfer(oldName, "m_Legacy");
    }
};

// Asks for the stored fields out of order, one renamed and one that was never stored.
struct Current
{
    float last = 0;
    int32_t first = 0;
    int32_t renamed = 0;
    int32_t added = 5;

    static const char* GetTypeString() { return "Sample"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // Asked for first, this skips first and middle to reach position 16; the next call finds
        // no "first" from there on and starts over at the first child.
        transfer.Transfer(last, "last");
        transfer.Transfer(first, "first");
        transfer.Transfer(renamed, "m_Current");
        transfer.Transfer(added, "added");
    }
};

struct Element
{
    core::string name;
    dynamic_array<int16_t> codes { kMemSerialization };
    int8_t flag = 0;

    static const char* GetTypeString() { return "Element"; }
    bool operator==(const Element& other) const
    {
        return name == other.name && flag == other.flag && codes.size() == other.codes.size() && std::equal(codes.begin(), codes.end(), other.codes.begin());
    }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(name, "name");
        transfer.Transfer(codes, "codes");
        transfer.Transfer(flag, "flag");
        transfer.Align();
    }
};

struct Everything
{
    bool enabled = false;
    uint16_t small = 0;
    int64_t big = 0;
    double precise = 0;
    dynamic_array<core::string> names { kMemSerialization };
    dynamic_array<Element> elements { kMemSerialization };
    dynamic_array<float> weights { kMemSerialization };
    uint64_t tail = 0;

    static const char* GetTypeString() { return "Everything"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(enabled, "enabled");
        // Pads the single byte to 4, as the Align after small does for its two bytes; big then
        // starts at 8.
        transfer.Align();
        transfer.Transfer(small, "small");
        transfer.Align();
        transfer.Transfer(big, "big");
        transfer.Transfer(precise, "precise");
        transfer.Transfer(names, "names");
        transfer.Transfer(elements, "elements");
        transfer.Transfer(weights, "weights");
        transfer.Transfer(tail, "tail");
    }
};

Everything MakeEverything()
{
    Everything value;
    value.enabled = true;
    // The two bytes differ and the top bit is set, so a missed swap or a sign extension would
    // change the value.
    value.small = 0xBEEF;
    value.big = -1234567890123ll;
    value.precise = 3.25;
    // Lengths 1, 11, 0 and 5 need 3, 1, 0 and 3 bytes of padding, so the strings take 8, 16, 4 and
    // 12 bytes with their counts.
    for (const char* name : { "a", "longer name", "", "three" })
        value.names.push_back(core::string(name));
    for (int index = 0; index < 3; ++index)
    {
        // The three elements take 16, 32 and 20 bytes, so the reader cannot find one by
        // multiplying and has to skip over those before it.
        Element element;
        element.name = index == 1 ? "second element" : "e";
        for (int code = 0; code <= index; ++code)
            element.codes.push_back(static_cast<int16_t>(-code * 300));
        element.flag = static_cast<int8_t>(-index);
        value.elements.push_back(element);
    }
    value.weights.push_back(0.5f);
    value.weights.push_back(-8.0f);
    value.tail = 0x0102030405060708ull;
    return value;
}

void ExpectSame(const Everything& expected, const Everything& actual)
{
    EXPECT_EQ(expected.enabled, actual.enabled);
    EXPECT_EQ(expected.small, actual.small);
    EXPECT_EQ(expected.big, actual.big);
    EXPECT_EQ(expected.precise, actual.precise);
    // ASSERT leaves the function on a size mismatch, before the loop could index past the shorter
    // array.
    ASSERT_EQ(expected.names.size(), actual.names.size());
    for (size_t index = 0; index < expected.names.size(); ++index)
        EXPECT_TRUE(expected.names[index] == actual.names[index]) << index;
    ASSERT_EQ(expected.elements.size(), actual.elements.size());
    for (size_t index = 0; index < expected.elements.size(); ++index)
        EXPECT_TRUE(expected.elements[index] == actual.elements[index]) << index;
    ASSERT_EQ(expected.weights.size(), actual.weights.size());
    EXPECT_EQ(expected.weights[1], actual.weights[1]);
    EXPECT_EQ(expected.tail, actual.tail);
}
}

TEST(ConvertingBinaryRead, BasicValuesConvertThroughTheTable)
{
    EXPECT_EQ(5.0f, ReadAs<float>(int32_t(5), 0.0f));
    // The double nearest to 0.1 rounds to 0.1f, but widening 0.1f keeps its rounding error, so the
    // next line expects double(0.1f) and not 0.1.
    EXPECT_EQ(0.1f, ReadAs<float>(0.1, 0.0f));
    EXPECT_EQ(double(0.1f), ReadAs<double>(0.1f, 0.0));
    EXPECT_EQ(-56, ReadAs<int8_t>(uint8_t(200), int8_t(0)));
    // Sign extension follows the stored type: an int16_t of -1 fills all 64 bits, while the
    // unsigned 0xFFFF below gains zeros.
    EXPECT_EQ(0xFFFFFFFFFFFFFFFFull, ReadAs<uint64_t>(int16_t(-1), uint64_t(0)));
    EXPECT_EQ(0xFFFFu, ReadAs<uint32_t>(uint16_t(0xFFFF), 0u));
    EXPECT_EQ(0x34, ReadAs<uint8_t>(int32_t(0x1234), uint8_t(0)));
    // The low byte of 256 is 0, so cutting the value down to a byte would give false; the
    // comparison with zero gives true.
    EXPECT_TRUE(ReadAs<bool>(int32_t(256), false));
    EXPECT_TRUE(ReadAs<bool>(uint8_t(7), false));
    // No conversion from a 64-bit signed value: the field keeps its value.
    EXPECT_EQ(17, ReadAs<int32_t>(int64_t(99), 17));
}

TEST(ConvertingBinaryRead, StoredBoolBytesReadAsTrueOrFalse)
{
    Single<bool> source { true };
    dynamic_array<uint8_t> bytes = WriteBinaryBytes(source);
    TypeTree tree;
    BuildTypeTree(source, tree);
    for (uint8_t stored : { uint8_t(0), uint8_t(1), uint8_t(7), uint8_t(0xFF) })
    {
        bytes[0] = stored;
        Single<bool> target { stored == 0 };
        EXPECT_TRUE(ReadConvertingBytes(target, bytes, tree));
        uint8_t held = 0xAA;
        // Looks at the byte itself, since a bool holding 7 could still pass as true.
        memcpy(&held, &target.value, 1);
        EXPECT_EQ(held, stored != 0 ? 1 : 0) << int(stored);
    }
}

TEST(ConvertingBinaryRead, StoredTypeIDsBecomeTypes)
{
    const PersistentTypeID id = Object::s_TypeRecord.persistentTypeID;
    // -1 in every stored width is no type.
    EXPECT_EQ(nullptr, ReadTypeAs(int16_t(-1)));
    EXPECT_EQ(nullptr, ReadTypeAs(uint16_t(0xFFFF)));
    EXPECT_EQ(nullptr, ReadTypeAs(int32_t(-1)));
    EXPECT_EQ(nullptr, ReadTypeAs(uint32_t(0xFFFFFFFF)));
    EXPECT_EQ(&Object::s_TypeRecord, ReadTypeAs(int16_t(id)));
    EXPECT_EQ(&Object::s_TypeRecord, ReadTypeAs(uint32_t(id)));
}

TEST(ConvertingBinaryRead, FieldsFoundOutOfOrderAndUnderFormerNames)
{
    // The arguments are the owner type, the stored name and the current name; without this entry
    // m_Current would be absent and renamed would stay 0.
    RegisterRenamedField("Sample", "m_Legacy", "m_Current");
    Stored stored;
    dynamic_array<uint8_t> bytes = WriteBinaryBytes(stored);
    TypeTree tree;
    BuildTypeTree(stored, tree);

    Current current;
    EXPECT_TRUE(ReadConvertingBytes(current, bytes, tree));
    EXPECT_EQ(2.5f, current.last);
    EXPECT_EQ(11, current.first);
    EXPECT_EQ(42, current.renamed);
    EXPECT_EQ(5, current.added);
}

TEST(ConvertingBinaryRead, NativeAndByteSwappedDataReadTheSame)
{
    Everything value = MakeEverything();
    CheckThroughEverySerializer(value, ExpectSame);
}

TEST(ConvertingBinaryRead, RootNameMismatchIsReportedAndReadingGoesOn)
{
    Single<int32_t> source { 9 };
    dynamic_array<uint8_t> bytes = WriteBinaryBytes(source);
    TypeTree tree;
    BuildTypeTree(source, tree);
    // Only the root's name changes; it is compared for the log message alone, and "value" is still
    // found among its children.
    tree.SetName(tree.Root(), "Renamed");

    ConsoleCapture console;
    Single<int32_t> target;
    EXPECT_TRUE(ReadConvertingBytes(target, bytes, tree));
    EXPECT_TRUE(console.Contains("name != m_OldBaseType.Name()"));
    EXPECT_EQ(9, target.value);
}

TEST(ConvertingBinaryRead, ImpossibleCountsReadAsEmptyAndReportCorruption)
{
    Everything value = MakeEverything();
    TypeTree tree;
    BuildTypeTree(value, tree);
    // The count of "names" follows enabled (4), small (4), big (8) and precise (8).
    for (int32_t count : { -1, 0x7FFFFFFF })
    {
        // -1 fails the sign test; 0x7FFFFFFF passes it but would need 2147483647 bytes at one byte
        // an element.
        dynamic_array<uint8_t> bytes = WriteBinaryBytes(value);
        memcpy(bytes.data() + 24, &count, 4);
        ConsoleCapture console;
        Everything target;
        EXPECT_FALSE(ReadConvertingBytes(target, bytes, tree)) << count;
        EXPECT_TRUE(target.names.empty()) << count;
        EXPECT_TRUE(console.Contains("is corrupted!")) << count;
    }
}

namespace
{
// A stored field that the reading class (Single<double>) does not have, then the one it has.
struct SkippedThenValue
{
    int32_t skipped = 7;
    double value = 2.5;

    static const char* GetTypeString() { return "Single"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(skipped, "skipped");
        transfer.Transfer(value, "value");
    }
};
}

TEST(ConvertingBinaryRead, StoredByteSizeBelowMinusOneCannotMoveAReadOutOfTheObject)
{
    SkippedThenValue source;
    const dynamic_array<uint8_t> bytes = WriteBinaryBytes(source);
    TypeTree tree;
    BuildTypeTree(source, tree);
    const TypeTreeIterator skipped = tree.Root().Children();
    ASSERT_STREQ("skipped", skipped.Name());
    // Skipping the field wraps the position to just before the object's first byte.
    for (int32_t byteSize : { -8, -4 })
    {
        // A size other than -1 is added as it stands, so the double would start 8 or 4 bytes
        // before the object and end at its first byte or 4 bytes into it. The end alone looks
        // acceptable, so the start matters too.
        tree.GetNode(skipped).m_ByteSize = byteSize;
        ConsoleCapture console;
        Single<double> target { 9.0 };
        EXPECT_FALSE(ReadConvertingBytes(target, bytes, tree)) << byteSize;
        EXPECT_EQ(0.0, target.value) << byteSize;
        EXPECT_TRUE(console.Contains("is corrupted!")) << byteSize;
    }
}

TEST(ConvertingBinaryRead, SkippingARunOfElementsThatTakeNoBytesIsOneStep)
{
    ItemsThenValue source;
    source.items.resize_initialized(250000, 0);
    source.value = 5;
    const dynamic_array<uint8_t> bytes = WriteBinaryBytes(source);
    TypeTree tree;
    TreeOfItemsThatTakeNoBytes(tree);
    // Down through "items" and its "Array" to the count, then on to its sibling, the element.
    const TypeTreeIterator element = tree.Root().Children().Children().Children().Next();
    ASSERT_STREQ("data", element.Name());
    // A size of -1 keeps SkipField from multiplying, so the elements go through SkipElements.
    ASSERT_EQ(-1, element.GetNode().m_ByteSize);

    // The reader is set up by hand because its skip count is needed afterwards; blocks comes
    // first, as the reader works on pointers taken from it.
    testing_serialization::ReadBlocks blocks(bytes);
    MemoryCacherReadBlocks reader(blocks.pointers.data(), static_cast<int64_t>(bytes.size()), testing_serialization::kReadBlockSize);
    ConvertingBinaryRead read(reader, 0, bytes.size(), tree, 0, kMemTempAlloc);
    Single<int32_t> target { 9 };
    read.Transfer(target, "Base");
    EXPECT_FALSE(read.IsOutOfRange());
    read.End();
    // "value" follows the count directly, over the first item's bytes.
    EXPECT_EQ(0, target.value);
    // "items", its "Array" and one element; one step per element would be 250,002.
    EXPECT_EQ(3u, read.GetSkippedFieldCount());
}
