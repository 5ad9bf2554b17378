#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>

#include "Platform/ManagedRuntime/ClassLibrary/List.h"
#include "Platform/ManagedRuntime/OrvaneRegistration.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/Serialization/TransferScriptingObject.h"
#include "Runtime/SerializedData/BinaryStreamRead.h"
#include "Runtime/SerializedData/BinaryStreamWrite.h"
#include "Runtime/SerializedData/BlockMemoryCacheWriter.h"
#include "Runtime/Testing/ConsoleCapture.h"
#include "Runtime/Testing/ManagedModuleFixture.h"
#include "Runtime/Testing/ManagedTestClasses.h"
#include "Runtime/Testing/SerializationTestUtilities.h"
#include "managed/engine-api/ValueTypes.h"

namespace BinaryReadTests
{
struct Target : VorelEngine::MonoBehaviour
{
    int32_t number;
    bool flag;
    double precise;
    OrvaneString* text;
    OrvaneArrayOf<int32_t>* ints;
    System::Collections::Generic::List<int32_t>* list;
    VorelEngine::Matrix4x4 matrix;
    int32_t after;
};
}

using BinaryReadTests::Target;

ORVANE_CLASS(BinaryReadTests::Target, "BinaryReadTests", "Target", kTestScriptImage, VorelEngine::MonoBehaviour)
{
    ORVANE_FIELD(number, kOrvaneFieldPublic);
    ORVANE_FIELD(flag, kOrvaneFieldPublic);
    ORVANE_FIELD(precise, kOrvaneFieldPublic);
    ORVANE_FIELD(text, kOrvaneFieldPublic);
    ORVANE_FIELD(ints, kOrvaneFieldPublic);
    ORVANE_FIELD(list, kOrvaneFieldPublic);
    ORVANE_FIELD(matrix, kOrvaneFieldPublic);
    ORVANE_FIELD(after, kOrvaneFieldPublic);
}

namespace
{
// Bytes in the binary stream layout, built field by field.
struct StreamBytes
{
    dynamic_array<uint8_t> bytes { kMemTempAlloc };

    template<class T>
    StreamBytes& Add(T value)
    {
        const size_t at = bytes.size();
        bytes.resize_initialized(at + sizeof(T), 0);
        memcpy(bytes.data() + at, &value, sizeof(T));
        return *this;
    }
    StreamBytes& Align()
    {
        while (bytes.size() % 4 != 0)
            bytes.push_back(0);
        return *this;
    }
    StreamBytes& Ints(std::initializer_list<int32_t> values)
    {
        Add<int32_t>(static_cast<int32_t>(values.size()));
        for (int32_t value : values)
            Add(value);
        return *this;
    }
};

// Everything up to and including the text field.
StreamBytes Head()
{
    StreamBytes stream;
    stream.Add<int32_t>(7).Add<uint8_t>(1).Align().Add<double>(2.5);
    stream.Add<int32_t>(3).Add('a').Add('b').Add('c').Align();
    return stream;
}

void AddMatrixAndAfter(StreamBytes& stream)
{
    for (int32_t i = 0; i < 16; ++i)
        stream.Add(static_cast<float>(i));
    stream.Add<int32_t>(9);
}

class BinaryReadTest : public ::testing::Test
{
protected:
    Target* NewTarget() { return static_cast<Target*>(OrvaneNewObject(OrvaneClassOf<Target>())); }

    void Read(Target* target, const StreamBytes& stream)
    {
        testing_serialization::ReadBlocks blocks(stream.bytes);
        MemoryCacherReadBlocks source(blocks.pointers.data(), static_cast<int64_t>(stream.bytes.size()), testing_serialization::kReadBlockSize);
        BinaryStreamRead read(source, 0, stream.bytes.size(), 0, kMemTempAlloc);
        TransferScriptingObject(read, reinterpret_cast<ScriptingObjectPtr>(target), reinterpret_cast<ScriptingClassPtr>(OrvaneClassOf<Target>()), nullptr);
        read.End();
    }

    StreamBytes Write(Target* target)
    {
        BlockMemoryCacheWriter writer(kMemTempAlloc);
        BinaryStreamWrite write(writer, 0, -2);
        TransferScriptingObject(write, reinterpret_cast<ScriptingObjectPtr>(target), reinterpret_cast<ScriptingClassPtr>(OrvaneClassOf<Target>()), nullptr);
        write.Finish();
        StreamBytes stream;
        stream.bytes.resize_uninitialized(static_cast<size_t>(writer.GetLength()));
        for (size_t offset = 0; offset < stream.bytes.size(); offset += BlockMemoryCacheWriter::kBlockSize)
        {
            const size_t piece = std::min<size_t>(BlockMemoryCacheWriter::kBlockSize, stream.bytes.size() - offset);
            memcpy(stream.bytes.data() + offset, writer.GetCacheBlocks()[offset / BlockMemoryCacheWriter::kBlockSize], piece);
        }
        return stream;
    }

    ScopedFixtureMonoManager m_Manager;
};

TEST_F(BinaryReadTest, WrittenFieldsReadBackEqual)
{
    Target* source = NewTarget();
    source->number = -3;
    source->flag = true;
    source->precise = 0.125;
    source->text = OrvaneNewString("round trip");
    source->ints = OrvaneNewArrayOf<int32_t>(3);
    source->ints->Elements()[2] = 77;
    source->list = System::Collections::Generic::List<int32_t>::New(4);
    source->list->Add(11);
    source->matrix.m21 = 5.0f;
    source->after = 123;

    Target* copy = NewTarget();
    Read(copy, Write(source));
    EXPECT_EQ(-3, copy->number);
    EXPECT_TRUE(copy->flag);
    EXPECT_EQ(0.125, copy->precise);
    EXPECT_EQ("round trip", OrvaneStringToUTF8(copy->text));
    ASSERT_NE(nullptr, copy->ints);
    EXPECT_EQ(77, copy->ints->Elements()[2]);
    ASSERT_NE(nullptr, copy->list);
    EXPECT_EQ(1, copy->list->_size);
    EXPECT_EQ(11, copy->list->_items->Elements()[0]);
    EXPECT_EQ(5.0f, copy->matrix.m21);
    EXPECT_EQ(123, copy->after);
}

TEST_F(BinaryReadTest, FieldsTakeTheStoredValuesInCommandOrder)
{
    StreamBytes stream = Head();
    stream.Ints({ 5, 6 }).Ints({ 1, 2, 3 });
    AddMatrixAndAfter(stream);
    Target* target = NewTarget();
    Read(target, stream);

    EXPECT_EQ(7, target->number);
    EXPECT_TRUE(target->flag);
    EXPECT_EQ(2.5, target->precise);
    EXPECT_EQ("abc", OrvaneStringToUTF8(target->text));
    ASSERT_NE(nullptr, target->ints);
    ASSERT_EQ(2, target->ints->Length());
    EXPECT_EQ(6, target->ints->Elements()[1]);
    ASSERT_NE(nullptr, target->list);
    EXPECT_EQ(3, target->list->_size);
    EXPECT_EQ(3, target->list->_items->Elements()[2]);
    // Stored row by row: e01 is the second stored float, the fifth in the managed value.
    EXPECT_EQ(1.0f, target->matrix.m01);
    EXPECT_EQ(4.0f, target->matrix.m10);
    EXPECT_EQ(9, target->after);
}

TEST_F(BinaryReadTest, ArraysAndListsFollowTheReuseRule)
{
    Target* target = NewTarget();
    target->list = System::Collections::Generic::List<int32_t>::New(8);
    auto* items = target->list->_items;
    target->list->_size = 3;

    StreamBytes same = Head();
    same.Ints({}).Ints({ 4, 5, 6 });
    AddMatrixAndAfter(same);
    Read(target, same);
    ASSERT_NE(nullptr, target->ints);
    EXPECT_EQ(0, target->ints->Length());
    EXPECT_EQ(items, target->list->_items);
    EXPECT_EQ(6, items->Elements()[2]);

    auto* list = target->list;
    StreamBytes other = Head();
    other.Ints({}).Ints({ 1, 2 });
    AddMatrixAndAfter(other);
    Read(target, other);
    EXPECT_EQ(list, target->list);
    EXPECT_NE(items, target->list->_items);
    EXPECT_EQ(2, target->list->_items->Length());
    EXPECT_EQ(2, target->list->_size);
}

TEST_F(BinaryReadTest, CountBeyondTheDataStopsReadingAndKeepsValues)
{
    StreamBytes stream = Head();
    stream.Add<int32_t>(1000).Add<int32_t>(1);
    Target* target = NewTarget();
    target->after = 42;
    ConsoleCapture console;
    Read(target, stream);

    EXPECT_EQ(7, target->number);
    EXPECT_EQ(nullptr, target->ints);
    EXPECT_EQ(nullptr, target->list);
    EXPECT_EQ(42, target->after);
    EXPECT_TRUE(console.Contains("field 'ints' of class 'Target'")) << console.Text();
}
}
