/*
 * Checks how an object's name is stored, replaced and carried through binary serialization. The
 * fixture produces one object per test, and the stream helper writes an object into memory blocks
 * and reads them back into a second one. The tests compare text, pointer identity and the label
 * word in front of the text, so they pin down where a name lives as well as what it says.
 */
#include "Runtime/BaseClasses/NamedObject.h"

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/SerializedData/Caches/BlockMemoryCacheWriter.h"
#include "Runtime/SerializedData/Caches/MemoryCacherReadBlocks.h"
#include "Runtime/SerializedData/Streams/BinaryStreamRead.h"
#include "Runtime/SerializedData/Streams/BinaryStreamWrite.h"
#include "Runtime/SerializedData/TypeTrees/CommonString.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Testing/ConsoleCapture.h"

namespace
{
// The label a heap name stores just before its text.
int32_t StoredLabel(const char* text)
{
    // Index -1 reads the four bytes directly before the first character, so the pointer must be a
    // heap name; without that header the value means nothing.
    return reinterpret_cast<const int32_t*>(text)[-1];
}

NamedObject* ProduceNamedObject()
{
    // The cast relies on Produce returning null for an object outside NamedObject's range. Id 0
    // draws a fresh run-time id.
    return static_cast<NamedObject*>(Object::Produce(&NamedObject::s_TypeRecord, &Material::s_TypeRecord, 0, kMemTexture, kCreateObjectDefault));
}

class NamedObjectTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Object = ProduceNamedObject();
        ASSERT_NE(m_Object, nullptr);
    }
    void TearDown() override { Object::DestroySingleObject(m_Object); }

    NamedObject* m_Object = nullptr;
};

// An object written into a memory stream the way cloning writes it.
struct ObjectStream
{
    BlockMemoryCacheWriter memory { kMemSerialization };
    uint64_t size = 0;

    explicit ObjectStream(NamedObject& object)
    {
        BinaryStreamWrite writer(memory, kTransferSkipHierarchyReferences, -2);
        writer.Transfer(object, "Base");
        // ReadInto and Bytes both stop at this count, since the last block may be only partly
        // filled.
        size = writer.GetPosition();
        EXPECT_TRUE(writer.Finish());
    }

    // False when the stream was found corrupt or not read to its end.
    bool ReadInto(NamedObject& object)
    {
        MemoryCacherReadBlocks source(memory.GetCacheBlocks(), static_cast<int64_t>(size), BlockMemoryCacheWriter::kBlockSize);
        BinaryStreamRead reader(source, 0, size, 0x10004080, object.GetMemoryLabel());
        reader.Transfer(object, "Base");
        const bool outOfRange = reader.IsOutOfRange();
        return reader.End() == size && !outOfRange;
    }

    std::vector<uint8_t> Bytes()
    {
        std::vector<uint8_t> bytes(size);
        // The quotient picks the block and the remainder the byte inside it.
        for (size_t index = 0; index < size; ++index)
            bytes[index] = memory.GetCacheBlocks()[index / BlockMemoryCacheWriter::kBlockSize][index % BlockMemoryCacheWriter::kBlockSize];
        return bytes;
    }
};

TEST_F(NamedObjectTest, StartsWithTheEmptyName)
{
    EXPECT_STREQ(m_Object->GetName(), "");
}

TEST_F(NamedObjectTest, CommonNamesPointIntoTheSharedBlock)
{
    m_Object->SetName("m_Name");
    // EXPECT_EQ on two char pointers compares addresses, not text.
    EXPECT_EQ(m_Object->GetName(), FindInternedString("m_Name"));
}

TEST_F(NamedObjectTest, NewNameIsCopiedUnderTheObjectsLabelAndKeptWhenEqual)
{
    m_Object->SetName("Boulder");
    const char* stored = m_Object->GetName();
    EXPECT_STREQ(stored, "Boulder");
    EXPECT_EQ(StoredLabel(stored), static_cast<int32_t>(kMemTexture));

    // A separate buffer with equal text shows that the setter compares characters; the unchanged
    // pointer then shows that the old copy was kept.
    const std::string sameText = "Boulder";
    m_Object->SetName(sameText.c_str());
    EXPECT_EQ(m_Object->GetName(), stored);

    m_Object->SetName("Pebble");
    EXPECT_STREQ(m_Object->GetName(), "Pebble");
}

TEST_F(NamedObjectTest, NullNameIsReportedAndLeavesTheEmptyName)
{
    m_Object->SetName("Boulder");
    ConsoleCapture console;
    m_Object->SetName(nullptr);
    EXPECT_FALSE(console.Text().empty());
    EXPECT_STREQ(m_Object->GetName(), "");
}

TEST_F(NamedObjectTest, NameReadFromDataIsUnderString)
{
    m_Object->SetName("Boulder");
    ObjectStream stream(*m_Object);
    // A four-byte length of 7, lowest byte first, the seven characters, then one zero byte that
    // brings 11 up to 12.
    EXPECT_EQ(stream.Bytes(), (std::vector<uint8_t> { 7, 0, 0, 0, 'B', 'o', 'u', 'l', 'd', 'e', 'r', 0 }));

    NamedObject* copy = ProduceNamedObject();
    ASSERT_NE(copy, nullptr);
    copy->SetName("Pebble");
    EXPECT_TRUE(stream.ReadInto(*copy));
    EXPECT_STREQ(copy->GetName(), "Boulder");
    // Reading stores the name under kMemString although the copy itself carries kMemTexture;
    // SetName used the object's own label.
    EXPECT_EQ(StoredLabel(copy->GetName()), static_cast<int32_t>(kMemString));
    EXPECT_EQ(StoredLabel(m_Object->GetName()), static_cast<int32_t>(kMemTexture));
    Object::DestroySingleObject(copy);
}

TEST_F(NamedObjectTest, CommonNameReadFromDataPointsIntoTheSharedBlock)
{
    m_Object->SetName("m_Name");
    ObjectStream stream(*m_Object);
    NamedObject* copy = ProduceNamedObject();
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(stream.ReadInto(*copy));
    EXPECT_EQ(copy->GetName(), FindInternedString("m_Name"));
    Object::DestroySingleObject(copy);
}

TEST_F(NamedObjectTest, TruncatedNameIsReportedAndReadsAsEmpty)
{
    m_Object->SetName("Boulder");
    ObjectStream stream(*m_Object);
    // Six bytes hold the length 7 but only the characters B and o, so the read must run out of
    // data.
    stream.size = 6;
    NamedObject* copy = ProduceNamedObject();
    ASSERT_NE(copy, nullptr);
    // An earlier name shows that a failed read clears the old text instead of leaving it.
    copy->SetName("Pebble");
    ConsoleCapture console;
    EXPECT_FALSE(stream.ReadInto(*copy));
    EXPECT_FALSE(console.Text().empty());
    EXPECT_STREQ(copy->GetName(), "");
    Object::DestroySingleObject(copy);
}
}
