/*
 * Tests how serialized files are opened and read: images are built in memory, damaged or given an
 * older format, written to a temporary folder and opened through SerializedFile. Some come from
 * SerializedFileWriter, some are a good file patched at computed offsets, and older formats are
 * assembled by hand, value by value. The fixture keeps one source object and the latest opened
 * file; its Open helper replaces that file, so checks on m_File concern the most recent open.
 * SerializedTestObject has static state that outlives a test, so a test that changes it has to
 * restore it.
 */
#include "Runtime/SerializedData/SerializedFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "PlatformDependent/iPhonePlayer/System/DeviceInfo.h"
#include "Runtime/SerializedData/TypeIDRemapTable.h"
#include "Runtime/Testing/ConsoleCapture.h"
#include "Runtime/Testing/Serialization/SerializedTestObject.h"
#include "Runtime/Testing/TemporaryFolder.h"
#include "Tools/DataBuilder/Files/SerializedFileWriter.h"

namespace
{
typedef std::vector<uint8_t> Bytes;

// Copies the value in the host's byte order, so it patches correctly on a little-endian host. The
// caller keeps offset + 4 within the vector; the index is not checked.
void PutLittle32(Bytes& bytes, size_t offset, uint32_t value) { memcpy(&bytes[offset], &value, 4); }
void PutLittle16(Bytes& bytes, size_t offset, uint16_t value) { memcpy(&bytes[offset], &value, 2); }
// For the header, whose numbers are big-endian while the metadata here is little-endian.
// 0x01020304 is stored as 01 02 03 04: i = 0 shifts by 24 and takes the top byte.
void PutBig32(Bytes& bytes, size_t offset, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[offset + i] = uint8_t(value >> (24 - 8 * i));
}

uint32_t GetBig32(const Bytes& bytes, size_t offset)
{
    // The casts come before the shifts because a uint8_t promotes to signed int, where a byte of
    // 0x80 or more shifted by 24 would reach the sign bit.
    return (uint32_t(bytes[offset]) << 24) | (uint32_t(bytes[offset + 1]) << 16) | (uint32_t(bytes[offset + 2]) << 8) | bytes[offset + 3];
}

// Appends little-endian values, for hand-built images of older formats.
struct Image
{
    Bytes bytes;
    void U8(uint8_t value) { bytes.push_back(value); }
    void I16(int16_t value) { Raw(&value, 2); }
    void I32(int32_t value) { Raw(&value, 4); }
    void I64(int64_t value) { Raw(&value, 8); }
    // The + 1 stores the terminating zero too, which is what ends a string in the metadata.
    void Text(const char* text) { Raw(text, strlen(text) + 1); }
    void Zeros(size_t count) { bytes.insert(bytes.end(), count, 0); }
    // Pads relative to the start of the image. The outer % 4 turns a padding of 4 into 0 when the
    // size is already aligned: 25 bytes get 3 zeros, 24 get none.
    void Align4() { Zeros((4 - bytes.size() % 4) % 4); }
    void Raw(const void* data, size_t size) { bytes.insert(bytes.end(), (const uint8_t*)data, (const uint8_t*)data + size); }
};

// A whole file of version 9 or later around hand-built metadata, no object data.
Bytes FileAround(uint32_t version, const Bytes& metadata)
{
    // The header is 20 bytes. Byte 16, the byte-order flag, stays 0, so the metadata is read as
    // little-endian.
    Bytes file(20, 0);
    PutBig32(file, 0, static_cast<uint32_t>(metadata.size()));
    PutBig32(file, 4, static_cast<uint32_t>(20 + metadata.size()));
    PutBig32(file, 8, version);
    // The data offset equals the file size, so an object entry with start 0 and size 0 lies
    // exactly at the end of the file and is still in range.
    PutBig32(file, 12, static_cast<uint32_t>(20 + metadata.size()));
#pragma GCC diagnostic push
// GCC 12 misreads the bounds of std::vector's inlined insert.
#pragma GCC diagnostic ignored "-Warray-bounds"
#pragma GCC diagnostic ignored "-Wstringop-overflow"
#pragma GCC diagnostic ignored "-Wstringop-overread"
    file.insert(file.end(), metadata.begin(), metadata.end());
#pragma GCC diagnostic pop
    return file;
}

class SerializedFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Object = SerializedTestObject::Produce();
        m_Object->m_Value = 42;
        m_Object->m_Label = "label";
        m_Object->m_Items.push_back(5);
    }
    void TearDown() override
    {
        // Reset here as well as in the test that sets it, so that an assertion leaving that test
        // early cannot change the layout for later tests.
        SerializedTestObject::s_WithExtraField = false;
        if (m_File != nullptr)
            m_File->Release();
        Object::DestroySingleObject(m_Object);
    }

    // Opens bytes as a fresh SerializedFile and returns the result. m_File stays set even when the
    // open fails, so a test can still ask it for the failure text.
    int32_t Open(const Bytes& bytes, TransferFlags flags = 0)
    {
        // The previous file goes first because the same path is rewritten next and the old file
        // owns a reader on it.
        if (m_File != nullptr)
            m_File->Release();
        const std::string path = m_Folder.WriteFile("file.assets", std::string(bytes.begin(), bytes.end()));
        m_File = NewObjectWithLabel<SerializedFile>(kMemSerialization, kMemSerialization);
        return m_File->Open(path.c_str(), ResourceImageGroup {}, 7168, flags);
    }

    // One object (path id 1) of one type that names script 0 of file 1, without type trees, so
    // that every field lies at a known place.
    Bytes GoodFile()
    {
        SerializedFileWriter writer(false);
        FileIdentifier external;
        external.pathName = "other.assets";
        writer.AddExternal(external);
        // The script reference is file index 1, the external added above, and path id 7.
        // AddScriptType runs first and yields the index that the object's type stores.
        writer.AddObject(1, *m_Object, writer.AddScriptType(ScriptTypeReference { 1, 7 }));
        return writer.Build();
    }

    // Offsets in GoodFile: the type entry, the object entry, the script entry.
    struct Layout
    {
        size_t platform, typeCount, typeID, scriptIndex, objectCount, object, scriptCount, externalCount;
    };
    // Follows the metadata field by field, so it has to change together with the format or with
    // GoodFile. Only the engine version string varies in length.
    static Layout GoodLayout()
    {
        const size_t metadata = 20;
        const size_t platform = metadata + strlen(EngineVersionString()) + 1;
        // In order: platform, type tree flag, type count, class id, stripped flag, script index
        // and two 16-byte hashes, 48 bytes in all.
        const size_t objectCount = platform + 4 + 1 + 4 + 4 + 1 + 2 + 16 + 16;
        // The object entry is aligned to 4 from the start of the metadata. With a 10-character
        // version string, platform is 31 and objectCount 79; the count ends at 83 and the entry
        // starts at 84.
        const size_t object = metadata + ((objectCount + 4 - metadata + 3) & ~size_t(3));
        // An object entry takes 20 bytes: path id at 0, start at 8, size at 12, type index at 16.
        // The script count follows, then the script entry at object + 24 with its 4-byte file
        // index and 8-byte path id, which puts the external count at object + 36.
        return Layout { platform, platform + 5, platform + 9, platform + 14, objectCount, object, object + 20, object + 36 };
    }

    TemporaryFolder m_Folder;
    SerializedFile* m_File = nullptr;
    SerializedTestObject* m_Object = nullptr;
};

// Guards the offsets the other tests patch: if the format moves a field, this fails instead of the
// broken-file cases damaging the wrong bytes.
TEST_F(SerializedFileTest, GoodFileLayoutIsAsExpected)
{
    const Bytes bytes = GoodFile();
    const Layout layout = GoodLayout();
    int32_t platform, typeID, objectCount, externalCount;
    memcpy(&platform, &bytes[layout.platform], 4);
    memcpy(&typeID, &bytes[layout.typeID], 4);
    memcpy(&objectCount, &bytes[layout.objectCount], 4);
    memcpy(&externalCount, &bytes[layout.externalCount], 4);
    EXPECT_EQ(platform, 9);
    EXPECT_EQ(typeID, SerializedTestObject::kPersistentTypeID);
    EXPECT_EQ(objectCount, 1);
    EXPECT_EQ(externalCount, 1);
    EXPECT_EQ(Open(bytes), kSerializedFileOpened);
}

// A good file broken in one place: rejected with the given result, and never read out of bounds.
// An invalid file is refused with what was wrong with it; other results leave that empty.
TEST_F(SerializedFileTest, BrokenFilesAreRejected)
{
    // Declared before the table because its lambdas capture it by reference and run later, in the
    // loop.
    const Layout at = GoodLayout();
    const uint32_t size = static_cast<uint32_t>(GoodFile().size());
    const std::string cutInHalf = "truncated: header says " + std::to_string(size) + " bytes, file has " + std::to_string(size / 2);
    const std::string oneByteShort = "truncated: header says " + std::to_string(size + 1) + " bytes, file has " + std::to_string(size);
    const std::string tables = "its type and object tables cannot be read";
    struct Case
    {
        const char* name;
        std::function<void(Bytes&)> breakIt;
        int32_t result;
        // Text expected on the console, or null when the case doesn't check the console.
        const char* message;
        std::string failure;
    };
    // Limits follow from GoodFile holding one type, one script type and one external. Type index 1
    // and script index 1 are thus one past the end, 0xFFFE reads as -2, below the -1 that means no
    // script, and file index 2 would be a second external, since index n is external n-1. An
    // object start of 0xFFFFFFF0 tests that 32-bit addition cannot wrap an end back into range.
    // Metadata as large as the file cannot fit because the 20-byte header comes first.
    const Case cases[] = {
        { "19 bytes", [](Bytes& b) { b.resize(19); }, kSerializedFileInvalid, nullptr, "truncated: file has 19 bytes, its header needs 20" },
        { "cut in half", [](Bytes& b) { b.resize(b.size() / 2); }, kSerializedFileInvalid, nullptr, cutInHalf },
        { "metadata size all ones", [](Bytes& b) { PutBig32(b, 0, 0xFFFFFFFFu); }, kSerializedFileInvalid, nullptr, "its header is no serialized file's (version 17)" },
        { "version 1", [](Bytes& b) { PutBig32(b, 8, 1); }, kSerializedFileInvalid, nullptr, "its header is no serialized file's (version 1)" },
        { "version 18", [](Bytes& b) { PutBig32(b, 8, 18); }, kSerializedFileNewerVersion, nullptr, "" },
        { "endianness 2", [](Bytes& b) { b[16] = 2; }, kSerializedFileInvalid, nullptr, "its byte-order flag is 2" },
        { "file size past the end", [](Bytes& b) { PutBig32(b, 4, static_cast<uint32_t>(b.size() + 1)); }, kSerializedFileInvalid, nullptr, oneByteShort },
        { "object past the file end", [&](Bytes& b) { PutLittle32(b, at.object + 12, 0x10000); }, kSerializedFileInvalid, nullptr, tables },
        { "object end wraps", [&](Bytes& b) { PutLittle32(b, at.object + 8, 0xFFFFFFF0u); }, kSerializedFileInvalid, nullptr, tables },
        { "type index out of range", [&](Bytes& b) { PutLittle32(b, at.object + 16, 1); }, kSerializedFileInvalid, nullptr, tables },
        { "script type index out of range", [&](Bytes& b) { PutLittle16(b, at.scriptIndex, 1); }, kSerializedFileInvalid, nullptr, tables },
        { "script type index below -1", [&](Bytes& b) { PutLittle16(b, at.scriptIndex, 0xFFFE); }, kSerializedFileInvalid, nullptr, tables },
        { "external index out of range", [&](Bytes& b) { PutLittle32(b, at.object + 24, 2); }, kSerializedFileInvalid, nullptr, tables },
        { "type count too large", [&](Bytes& b) { PutLittle32(b, at.typeCount, 0x40000000); }, kSerializedFileInvalid, nullptr, tables },
        { "object count too large", [&](Bytes& b) { PutLittle32(b, at.objectCount, 0x10000000); }, kSerializedFileInvalid, nullptr, tables },
        { "negative external count", [&](Bytes& b) { PutLittle32(b, at.externalCount, 0xFFFFFFFFu); }, kSerializedFileInvalid, nullptr, tables },
        { "metadata past the file end", [](Bytes& b) { PutBig32(b, 0, GetBig32(b, 4)); }, kSerializedFileInvalid, nullptr,
            "its header's sizes disagree: " + std::to_string(size) + " bytes of metadata in a file of " + std::to_string(size) },
        { "metadata size 0", [](Bytes& b) { PutBig32(b, 0, 0); }, kSerializedFileInvalid, nullptr, tables },
        { "another build target", [&](Bytes& b) { PutLittle32(b, at.platform, 13); }, kSerializedFileInvalid, "File's Build target is: 13", tables },
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        Bytes bytes = GoodFile();
        test.breakIt(bytes);
        ConsoleCapture console;
        EXPECT_EQ(Open(bytes), test.result);
        EXPECT_STREQ(m_File->GetOpenFailure().c_str(), test.failure.c_str());
        if (test.message != nullptr)
        {
            EXPECT_TRUE(console.Contains(test.message)) << console.Text();
        }
    }
    // The undamaged file must open, which shows that the refusals above come from the damage and
    // not from GoodFile itself.
    EXPECT_EQ(Open(GoodFile()), kSerializedFileOpened);
    EXPECT_STREQ(m_File->GetOpenFailure().c_str(), "");
}

TEST_F(SerializedFileTest, FilesWithoutTypeTreesMustComeFromThisEngineVersion)
{
    struct Case
    {
        const char* version;
        bool typeTrees;
        TransferFlags flags;
        int32_t result;
    };
    // Version 1.0.0f1 is refused without type trees, but accepted for a builtin resource file or
    // when type trees describe the layout. The last two rows differ only in the digit after the
    // newline, and that alone decides the result.
    const Case cases[] = {
        { "1.0.0f1", false, 0, kSerializedFileInvalid },
        { "1.0.0f1", false, kTransferBuiltinResourceFile, kSerializedFileOpened },
        { "1.0.0f1", true, 0, kSerializedFileOpened },
        { "anything\n2", false, 0, kSerializedFileOpened },
        { "anything\n3", false, 0, kSerializedFileInvalid },
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.version);
        SerializedFileWriter writer(test.typeTrees);
        writer.SetEngineVersion(test.version);
        writer.AddObject(1, *m_Object);
        ConsoleCapture console;
        EXPECT_EQ(Open(writer.Build(), test.flags), test.result);
        // Compares two booleans, so the message must appear on refusal and must be absent when the
        // file opens.
        EXPECT_EQ(console.Contains("Invalid serialized file version. File: \""), test.result != kSerializedFileOpened);
    }
}

TEST_F(SerializedFileTest, OlderFormatVersions)
{
    const char* version = EngineVersionString();
    // Version 15 with no types.
    Image v15;
    v15.Text(version);
    v15.I32(9);
    v15.U8(0);
    v15.I32(0);
    ConsoleCapture console;
    EXPECT_EQ(Open(FileAround(15, v15.bytes)), kSerializedFileInvalid);
    EXPECT_TRUE(console.Contains("Unable to load type information from this file."));

    // Versions 16 and 17 with no types and no objects.
    for (uint32_t format : { 16u, 17u })
    {
        Image empty;
        empty.Text(version);
        empty.I32(9);
        empty.U8(1);
        // Four zero counts: types, objects, script types and externals.
        empty.I32(0);
        empty.I32(0);
        empty.I32(0);
        empty.I32(0);
        empty.Text("");
        EXPECT_EQ(Open(FileAround(format, empty.bytes)), kSerializedFileOpened) << format;
    }

    // Version 13: 32-bit path ids are signed; objects name their type by class id.
    Image v13;
    v13.Text(version);
    v13.I32(9);
    v13.U8(0);
    v13.I32(1);
    v13.I32(SerializedTestObject::kPersistentTypeID);
    v13.Zeros(16);
    v13.Zeros(4);
    v13.I32(1);
    // The path id takes 4 bytes here and must be sign-extended to 64 bits. Zero extension would
    // give 4294967295, and the lookup of -1 below would find nothing.
    v13.I32(-1);
    v13.I32(0);
    v13.I32(0);
    v13.I32(SerializedTestObject::kPersistentTypeID);
    v13.I16(SerializedTestObject::kPersistentTypeID);
    v13.I16(-1);
    v13.I32(0);
    v13.I32(0);
    v13.Text("");
    // Asserted, as is the object count, because the next checks index the first entry.
    ASSERT_EQ(Open(FileAround(13, v13.bytes)), kSerializedFileOpened);
    ASSERT_EQ(m_File->GetObjects().size(), 1u);
    EXPECT_EQ(m_File->GetObjects()[0].pathID, -1);
    EXPECT_EQ(m_File->GetObjectType(-1), &SerializedTestObject::s_TypeRecord);

    // Version 15: two objects of one type with different stripped flags.
    Image stripped;
    stripped.Text(version);
    stripped.I32(9);
    stripped.U8(0);
    stripped.I32(1);
    stripped.I32(SerializedTestObject::kPersistentTypeID);
    stripped.Zeros(16);
    stripped.I32(2);
    for (int32_t i = 0; i < 2; ++i)
    {
        // Each entry is 25 bytes, so the second one needs 3 bytes of padding before it.
        stripped.Align4();
        stripped.I64(i + 1);
        stripped.I32(0);
        stripped.I32(0);
        stripped.I32(SerializedTestObject::kPersistentTypeID);
        stripped.I16(SerializedTestObject::kPersistentTypeID);
        stripped.I16(-1);
        // The stripped flag, 0 for the first object and 1 for the second, though both name the
        // single stored type.
        stripped.U8(static_cast<uint8_t>(i));
    }
    stripped.I32(0);
    stripped.I32(0);
    stripped.Text("");
    // Drops the output of the earlier opens, so the match below must come from this file.
    console.Clear();
    EXPECT_EQ(Open(FileAround(15, stripped.bytes)), kSerializedFileInvalid);
    EXPECT_TRUE(console.Contains("Invalid serialized file. File: \""));

    // Version 8 keeps its metadata at the end; metadata larger than the file is invalid.
    Bytes v8(40, 0);
    // With metadata at the end, its start is file size minus metadata size. Here that is 40 - 100,
    // which would wrap in unsigned arithmetic.
    PutBig32(v8, 0, 100);
    PutBig32(v8, 4, 40);
    PutBig32(v8, 8, 8);
    EXPECT_EQ(Open(v8), kSerializedFileInvalid);
}

TEST_F(SerializedFileTest, ChangedLayoutTakesTheConvertingReader)
{
    SerializedTestObject::s_WithExtraField = true;
    m_Object->m_Extra = 9;
    SerializedFileWriter writer(true);
    writer.AddObject(1, *m_Object);
    const Bytes bytes = writer.Build();
    // Switched off before the file is read, so the stored tree has a field that the current layout
    // lacks.
    SerializedTestObject::s_WithExtraField = false;
    ASSERT_EQ(Open(bytes), kSerializedFileOpened);

    SerializedTestObject* copy = SerializedTestObject::Produce();
    bool converted = false;
    m_File->ReadObject(1, 0, false, nullptr, &converted, *copy);
    EXPECT_TRUE(converted);
    EXPECT_TRUE(copy->SameValues(*m_Object));
    // The state starts as unknown and is settled by comparing the layouts for an object, so it is
    // checked after the read.
    EXPECT_EQ(m_File->GetTypes()[0].conversionState, kTypeConversionNeeded);
    Object::DestroySingleObject(copy);
}

TEST_F(SerializedFileTest, TypeTreeWithAByteSizeBelowMinusOneIsRejected)
{
    SerializedFileWriter writer(true);
    writer.AddObject(1, *m_Object);
    const Bytes good = writer.Build();
    ASSERT_EQ(Open(good), kSerializedFileOpened);

    // The stored node of "m_Value", found by its bytes in the type tree the writer stored.
    TypeTree tree;
    // Flags 0 must yield the same node bytes as the writer's tree, as the search below compares
    // whole nodes.
    GenerateObjectTypeTree(*m_Object, tree, 0);
    const TypeTreeIterator value = tree.Root().Children();
    ASSERT_STREQ("m_Value", value.Name());
    const uint8_t* node = reinterpret_cast<const uint8_t*>(&value.GetNode());
    const auto found = std::search(good.begin(), good.end(), node, node + sizeof(TypeTreeNode));
    ASSERT_NE(found, good.end());
    // -1 is the lowest byte size a node may hold. The values below it include INT32_MIN, the
    // extreme of the type.
    for (int32_t byteSize : { -2, -8, INT32_MIN })
    {
        Bytes damaged = good;
        // The position found in good also holds in damaged, which is an exact copy.
        PutLittle32(damaged, size_t(found - good.begin()) + offsetof(TypeTreeNode, m_ByteSize), uint32_t(byteSize));
        EXPECT_EQ(Open(damaged), kSerializedFileInvalid) << byteSize;
    }
}

TEST_F(SerializedFileTest, BuiltinResourceFilesHideTheirObjects)
{
    for (TransferFlags flags : { 0u, static_cast<uint32_t>(kTransferBuiltinResourceFile) })
    {
        ASSERT_EQ(Open(GoodFile(), flags), kSerializedFileOpened);
        SerializedTestObject* copy = SerializedTestObject::Produce();
        m_File->ReadObject(1, 0, true, nullptr, nullptr, *copy);
        // 63 sets the six lowest hide flags. The value check after it shows that the flag leaves
        // the object's data unchanged.
        EXPECT_EQ(copy->GetHideFlags(), flags != 0 ? 63u : 0u);
        EXPECT_EQ(copy->m_Value, 42);
        Object::DestroySingleObject(copy);
    }
}

TEST_F(SerializedFileTest, FormerClassIDsMapToTheCurrentClass)
{
    // Static because the type record keeps plain pointers to this data.
    static const int32_t formerID[] = { 31002 };
    static const TypeAttribute attribute = { &kFormerPersistentTypeIDAttribute, formerID };
    SerializedTestObject::s_TypeRecord.attributes = &attribute;
    SerializedTestObject::s_TypeRecord.attributeCount = 1;
    // The remap table is built from the type records' attributes, so it has to be registered again
    // after each change to them.
    RegisterTypeIDRemaps();
    EXPECT_EQ(RemapPersistentTypeID(31002), SerializedTestObject::kPersistentTypeID);

    Bytes bytes = GoodFile();
    PutLittle32(bytes, GoodLayout().typeID, 31002);
    EXPECT_EQ(Open(bytes), kSerializedFileOpened);
    EXPECT_EQ(m_File->GetObjectType(1), &SerializedTestObject::s_TypeRecord);

    // Undoes the change to the shared type record. The checks above are EXPECT, not ASSERT, so a
    // failure there still reaches this cleanup.
    SerializedTestObject::s_TypeRecord.attributes = nullptr;
    SerializedTestObject::s_TypeRecord.attributeCount = 0;
    RegisterTypeIDRemaps();
    // An id without a remap comes back unchanged.
    EXPECT_EQ(RemapPersistentTypeID(31002), 31002);
}
}

namespace
{
TEST_F(SerializedFileTest, SizeMismatchIsReportedWithTheClassName)
{
    Bytes bytes = GoodFile();
    const size_t byteSize = GoodLayout().object + 12;
    uint32_t size;
    memcpy(&size, &bytes[byteSize], 4);
    // Shrinking the entry keeps it inside the file, so the open succeeds. The mismatch shows up on
    // reading, when the object consumes 4 bytes more than its entry declares.
    PutLittle32(bytes, byteSize, size - 4);
    ASSERT_EQ(Open(bytes), kSerializedFileOpened);
    SerializedTestObject* copy = SerializedTestObject::Produce();
    ConsoleCapture console;
    m_File->ReadObject(1, 0, false, nullptr, nullptr, *copy);
    EXPECT_TRUE(console.Contains("Mismatched serialization in the builtin class 'SerializedTestObject'.")) << console.Text();
    Object::DestroySingleObject(copy);
}
}
