/*
 * Checks the exact bytes that managed objects produce in the binary stream. The tests build an
 * object with OrvaneNew, set its fields and pass it to Write, which wraps it as a
 * ManagedFieldsValue and serializes it with the given flags. Some tests then look at the object
 * again, because writing can change it or call back into it. The expected bytes are little-endian,
 * with counts and lengths stored as four bytes.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/Serialization/ManagedSerializationTestClasses.h"
#include "Runtime/Testing/Managed/ManagedModuleFixture.h"
#include "Runtime/Testing/Serialization/SerializationTestUtilities.h"

using namespace SerializationTests;

namespace
{
class BinaryStreamWriteHandlersTest : public ::testing::Test
{
protected:
    // Copies the result into a std::vector so that EXPECT_EQ can compare it with a braced byte
    // list and print both on failure.
    template<class T>
    std::vector<uint8_t> Write(T* object, TransferFlags flags = 0)
    {
        ManagedFieldsValue value = MakeManagedFieldsValue(object);
        dynamic_array<uint8_t> bytes = WriteBinaryBytes(value, flags);
        return std::vector<uint8_t>(bytes.begin(), bytes.end());
    }

    ScopedFixtureMonoManager m_Manager;
};

TEST_F(BinaryStreamWriteHandlersTest, ScalarsAlignOnlyAfterSmallValues)
{
    BoolIntBool* boolIntBool = OrvaneNew<BoolIntBool>();
    boolIntBool->first = true;
    boolIntBool->number = 7;
    boolIntBool->last = true;
    // The first bool takes one byte plus three of padding, so the int starts at offset 4. The last
    // bool is padded too, which gives 12 bytes.
    EXPECT_EQ(Write(boolIntBool), (std::vector<uint8_t> { 1, 0, 0, 0, 7, 0, 0, 0, 1, 0, 0, 0 }));

    BoolLong* boolLong = OrvaneNew<BoolLong>();
    boolLong->flag = true;
    boolLong->wide = 0x0102030405060708;
    // Alignment is to four bytes, not eight: the 64-bit value starts at offset 4.
    EXPECT_EQ(Write(boolLong), (std::vector<uint8_t> { 1, 0, 0, 0, 8, 7, 6, 5, 4, 3, 2, 1 }));
}

TEST_F(BinaryStreamWriteHandlersTest, StringsAreUTF8LengthBytesAndAlign)
{
    // Lengths count UTF-8 bytes, not characters: the single character C3 A9 has length 2 and then
    // two padding bytes. Null and empty text give the same four zero bytes.
    const struct
    {
        const char* text;
        std::vector<uint8_t> expected;
    } cases[] = {
        { nullptr, { 0, 0, 0, 0 } },
        { "", { 0, 0, 0, 0 } },
        { "abc", { 3, 0, 0, 0, 'a', 'b', 'c', 0 } },
        { "\xC3\xA9", { 2, 0, 0, 0, 0xC3, 0xA9, 0, 0 } },
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.text != nullptr ? test.text : "null");
        StringField* object = OrvaneNew<StringField>();
        object->text = test.text != nullptr ? reinterpret_cast<OrvaneString*>(CreateScriptingString(test.text)) : nullptr;
        EXPECT_EQ(Write(object), test.expected);
    }
}

TEST_F(BinaryStreamWriteHandlersTest, ContainersWriteCountElementsAndAlign)
{
    FloatList* nullList = OrvaneNew<FloatList>();
    EXPECT_EQ(Write(nullList), (std::vector<uint8_t> { 0, 0, 0, 0 }));
    // Writing a null list leaves the field null, unlike the nested class further down.
    EXPECT_EQ(nullList->values, nullptr);

    // Only the list's count is written, not its capacity.
    FloatList* list = OrvaneNew<FloatList>();
    list->values = System::Collections::Generic::List<float>::New(8);
    list->values->Add(1.0f);
    std::vector<uint8_t> listBytes = Write(list);
    // Four bytes of count plus one float. 1.0f is 0x3f800000, so its highest byte, 0x3f, comes
    // last.
    ASSERT_EQ(listBytes.size(), 8u);
    EXPECT_EQ(listBytes[0], 1);
    EXPECT_EQ(listBytes[7], 0x3f);

    ByteArray* bytes = OrvaneNew<ByteArray>();
    bytes->bytes = OrvaneNewArrayOf<uint8_t>(5);
    for (int32_t index = 0; index < 5; ++index)
        bytes->bytes->Elements()[index] = static_cast<uint8_t>(10 + index);
    // 4 + 5 = 9 bytes, padded to 12 after the last element, not after each one.
    EXPECT_EQ(Write(bytes), (std::vector<uint8_t> { 5, 0, 0, 0, 10, 11, 12, 13, 14, 0, 0, 0 }));

    IntArray* nullArray = OrvaneNew<IntArray>();
    EXPECT_EQ(Write(nullArray), (std::vector<uint8_t> { 0, 0, 0, 0 }));
    EXPECT_EQ(nullArray->numbers, nullptr);
}

TEST_F(BinaryStreamWriteHandlersTest, MatrixIsWrittenRowByRow)
{
    MatrixField* object = OrvaneNew<MatrixField>();
    object->matrix = {};
    // Row 0, column 1 must land at index 1; column order would put it at index 4.
    object->matrix.m01 = 2.0f;
    std::vector<uint8_t> bytes = Write(object);
    ASSERT_EQ(bytes.size(), 64u);
    float floats[16];
    memcpy(floats, bytes.data(), sizeof(floats));
    for (int index = 0; index < 16; ++index)
        EXPECT_EQ(floats[index], index == 1 ? 2.0f : 0.0f) << index;
}

TEST_F(BinaryStreamWriteHandlersTest, NullNestedClassIsCreatedAndWritten)
{
    NestedField* object = OrvaneNew<NestedField>();
    // The test never sets 42, so it shows that the item was created before its fields were
    // written.
    EXPECT_EQ(Write(object), (std::vector<uint8_t> { 42, 0, 0, 0 }));
    ASSERT_NE(object->item, nullptr);
    EXPECT_EQ(object->item->id, 42);
}

TEST_F(BinaryStreamWriteHandlersTest, ReferencesToDestroyedObjectsWriteZeroIds)
{
    Reference* object = OrvaneNew<Reference>();
    object->target = OrvaneNew<Texture2D>();
    for (TransferFlags flags : { 0u, 1u })
        EXPECT_EQ(Write(object, flags), std::vector<uint8_t>(12, 0)) << flags;

    ReferenceArray* array = OrvaneNew<ReferenceArray>();
    array->targets = OrvaneNewArrayOf<Texture2D*>(2);
    array->targets->Elements()[1] = OrvaneNew<Texture2D>();
    // A count of 2, then two references of 12 bytes: element 0 is null, element 1 has no live
    // object behind it, and both become zeros.
    std::vector<uint8_t> expected(4 + 24, 0);
    expected[0] = 2;
    EXPECT_EQ(Write(array, 1), expected);
}

TEST_F(BinaryStreamWriteHandlersTest, OnBeforeSerializeRunsOncePerObjectUnlessBitSevenIsSet)
{
    CallbackOwner* object = OrvaneNew<CallbackOwner>();
    Counted::s_Before = 0;
    Counted::s_After = 0;
    Write(object);
    EXPECT_EQ(Counted::s_Before, 2);
    EXPECT_EQ(Counted::s_After, 0);

    // Cleared again so that the second write is counted on its own.
    Counted::s_Before = 0;
    Write(object, 0x80);
    EXPECT_EQ(Counted::s_Before, 0);
}
}
