/*
 * Checks that a StreamingInfo held between two other fields is written, described, remapped and
 * read back correctly. Holder has the current layout and OldHolder an older one. Both give the
 * type name "Holder", so bytes written from the old one can be read into the new one through the
 * type tree built beside them. The first test pins the exact bytes and tree, the second reads a
 * byte-swapped older layout, and the third reads data in which the field goes by another name.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/SerializedData/ExternalData/StreamingInfo.h"
#include "Runtime/Testing/Serialization/SerializationTestUtilities.h"

namespace
{
// A streaming info between two plain fields, as a texture holds one.
struct Holder
{
    // The fields on both sides expose a wrong length: if the streaming info consumed too many or
    // too few bytes, after would be read from the wrong place.
    int32_t before = 0;
    StreamingInfo info;
    uint8_t after = 0;

    static const char* GetTypeString() { return "Holder"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(before, "before");
        transfer.TransferStreamingInfo("m_StreamData", info);
        transfer.Transfer(after, "after");
    }
};

// An older stored form: another type name, the path first, an unknown field, and narrower or
// signed values.
struct OldInfo
{
    core::string path;
    float legacy = 0;
    uint16_t size = 0;
    int32_t offset = 0;

    static const char* GetTypeString() { return "StreamedData"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(path, "path");
        transfer.Transfer(legacy, "legacy");
        transfer.Transfer(size, "size");
        transfer.Transfer(offset, "offset");
    }
};

struct OldHolder
{
    int32_t before = 0;
    OldInfo info;
    uint8_t after = 0;

    static const char* GetTypeString() { return "Holder"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(before, "before");
        transfer.Transfer(info, "m_StreamData");
        transfer.Transfer(after, "after");
    }
};

// Counts the instance ids a remap passes through it. A streaming info holds a path and two numbers
// but no object reference, so the count has to stay 0.
class NoVisits : public GenerateIDFunctor
{
public:
    InstanceID GenerateInstanceID(InstanceID id, int32_t) override
    {
        ++visits;
        return id;
    }
    int visits = 0;
};

void ExpectSame(const Holder& expected, const Holder& actual)
{
    EXPECT_EQ(expected.before, actual.before);
    EXPECT_EQ(expected.info.offset, actual.info.offset);
    EXPECT_EQ(expected.info.size, actual.info.size);
    EXPECT_TRUE(expected.info.path == actual.info.path) << actual.info.path.c_str();
    EXPECT_EQ(expected.after, actual.after);
}
}

TEST(StreamingInfo, LayoutTreeAndEverySerializer)
{
    Holder value;
    value.before = -7;
    // Four different bytes make a wrong byte order visible, and the size of 70000 does not fit in
    // 16 bits, so a truncated value would show as well.
    value.info.offset = 0x01020304;
    value.info.size = 70000;
    value.info.path = "archive:/CAB-textures.resS";
    value.after = 0xAB;

    // before, offset, size, path length, 26 characters and 2 bytes of padding, after.
    const dynamic_array<uint8_t> bytes = WriteBinaryBytes(value);
    // The sum is 45: before at 0, offset at 4, size at 8, the path length at 12, characters at 16
    // to 41, padding at 42 and 43, after at 44.
    ASSERT_EQ(4u + 4u + 4u + 4u + 28u + 1u, bytes.size());
    uint32_t offset = 0;
    memcpy(&offset, bytes.data() + 4, 4);
    EXPECT_EQ(value.info.offset, offset);
    EXPECT_EQ(0, bytes[42]);
    EXPECT_EQ(0xAB, bytes[44]);

    TypeTree tree;
    BuildTypeTree(value, tree);
    const TypeTreeIterator info = tree.Root().Children().Next();
    EXPECT_STREQ("m_StreamData", info.Name());
    EXPECT_STREQ("StreamingInfo", info.Type());
    // A size of -1 marks variable length, which the node takes on because its path child is a
    // string.
    EXPECT_EQ(-1, info.GetNode().m_ByteSize);
    struct Child { const char* name; const char* type; int32_t byteSize; };
    const Child expected[] = { { "offset", "unsigned int", 4 }, { "size", "unsigned int", 4 }, { "path", "string", -1 } };
    TypeTreeIterator child = info.Children();
    for (const Child& c : expected)
    {
        ASSERT_FALSE(child.IsNull()) << c.name;
        EXPECT_STREQ(c.name, child.Name());
        EXPECT_STREQ(c.type, child.Type());
        EXPECT_EQ(c.byteSize, child.GetNode().m_ByteSize) << c.name;
        child = child.Next();
    }
    EXPECT_TRUE(child.IsNull());

    NoVisits functor;
    RemapPPtr remap(0, true, functor);
    remap.Transfer(value, "Base");
    EXPECT_EQ(0, functor.visits);

    CheckThroughEverySerializer(value, ExpectSame);
}

TEST(StreamingInfo, ConvertingReadOfAnOlderByteSwappedLayout)
{
    OldHolder stored;
    stored.before = 12;
    stored.info.path = "sharedassets0.resource";
    stored.info.legacy = 1.5f;
    stored.info.size = 0xBEEF;
    stored.info.offset = 0x00345678;
    stored.after = 9;
    dynamic_array<uint8_t> bytes = WriteBinaryBytes(stored);
    TypeTree tree;
    BuildTypeTree(stored, tree);
    SwapBytesAlongTree(bytes, tree);

    Holder current;
    // Fields are matched by name, so the path coming first and the extra legacy value do no harm.
    // The 16-bit 0xBEEF must widen to 48879; a sign-extended read would give 0xFFFFBEEF.
    EXPECT_TRUE(ReadConvertingBytes(current, bytes, tree, kTransferSwapEndianness));
    EXPECT_EQ(12, current.before);
    EXPECT_EQ(0x00345678u, current.info.offset);
    EXPECT_EQ(0xBEEFu, current.info.size);
    EXPECT_TRUE(current.info.path == "sharedassets0.resource");
    EXPECT_EQ(9, current.after);
}

TEST(StreamingInfo, AbsentFromTheStoredLayoutKeepsItsValues)
{
    Holder stored;
    stored.before = 3;
    stored.after = 4;
    const dynamic_array<uint8_t> bytes = WriteBinaryBytes(stored);
    TypeTree tree;
    BuildTypeTree(stored, tree);
    // Renaming the second child makes the stored bytes look like a field the current type does not
    // have.
    tree.SetName(tree.Root().Children().Next(), "m_Other");

    Holder current;
    // The stored offset is 0 and the stored path empty, so 77 and "kept" can survive only if the
    // read leaves the field alone.
    current.info.offset = 77;
    current.info.path = "kept";
    EXPECT_TRUE(ReadConvertingBytes(current, bytes, tree));
    EXPECT_EQ(77u, current.info.offset);
    EXPECT_TRUE(current.info.path == "kept");
    // Reading 4 here proves that the bytes of the unmatched field were stepped over.
    EXPECT_EQ(4, current.after);
}
