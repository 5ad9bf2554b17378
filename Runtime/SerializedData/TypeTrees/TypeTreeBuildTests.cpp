/*
 * Checks the trees that BuildTypeTree makes from small structs, and the bytes the binary writer
 * produces for such structs. Each struct lists its fields in a templated Transfer method, so one
 * field list can drive tree building, writing and reading. Describe prints a tree as indented
 * text, which lets a test compare a whole layout at once.
 */
#include <gtest/gtest.h>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Testing/Serialization/SerializationTestUtilities.h"

namespace
{
struct PackedByte
{
    uint8_t flag = 0;
    int32_t count = 0;

    static const char* GetTypeString() { return "PackedByte"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(flag, "flag");
        // Marks flag, the last child so far; called after count, it would mark count instead.
        transfer.Align();
        transfer.Transfer(count, "count");
    }
};

struct Mixed
{
    core::string label;
    dynamic_array<float> weights { kMemSerialization };
    PPtr<Object> target;
    uint32_t typelessSize = 0;

    static const char* GetTypeString() { return "Mixed"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(3);
        transfer.Transfer(label, "label");
        transfer.Transfer(weights, "weights");
        transfer.Transfer(target, "target", kTransferMetaFlagStrongPPtr);
        transfer.TransferTypeless(&typelessSize, "blob");
    }
};

struct Hidden
{
    int32_t shown = 0;
    int32_t hidden = 0;
    static const char* GetTypeString() { return "Hidden"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // Visited before shown although declared after it, so the test can see that the unindexed
        // field leaves no gap in the numbering.
        transfer.Transfer(hidden, "hidden", kTransferMetaFlagNoIndex);
        transfer.Transfer(shown, "shown");
    }
};

struct EmptyData
{
    int32_t before = 1;
    core::string text;
    uint32_t size = 0;
    int32_t after = 2;
    static const char* GetTypeString() { return "EmptyData"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(before, "before");
        transfer.Transfer(text, "text");
        transfer.TransferTypeless(&size, "bytes");
        transfer.TransferTypelessData(size, nullptr);
        transfer.Transfer(after, "after");
    }
};

std::string Describe(const TypeTree& tree)
{
    std::string text;
    for (uint32_t index = 0; index < tree.Nodes().size(); ++index)
    {
        const TypeTreeIterator node { &tree, index };
        const TypeTreeNode& stored = node.GetNode();
        text += std::string(stored.m_Level * 2, ' ') + node.Type() + " " + node.Name() + " " + std::to_string(stored.m_ByteSize) + (stored.m_TypeFlags ? " array" : "") + "\n";
    }
    return text;
}
}

TEST(TypeTreeBuild, AlignedFieldsCountWithoutPadding)
{
    PackedByte value { 7, 9 };
    // One byte, three of padding and a four-byte int are written: 1 + 3 + 4 = 8. The tree below
    // sums the fields alone, 1 + 4 = 5.
    EXPECT_EQ(8u, WriteBinaryBytes(value).size());

    TypeTree tree;
    BuildTypeTree(value, tree);
    const TypeTreeNode& root = tree.Root().GetNode();
    EXPECT_STREQ("Base", tree.Root().Name());
    EXPECT_STREQ("PackedByte", tree.Root().Type());
    EXPECT_EQ(5, root.m_ByteSize);
    EXPECT_EQ(uint32_t(kTransferMetaFlagAnyChildUsesAlignBytes), root.m_MetaFlag);
    EXPECT_EQ(uint32_t(kTransferMetaFlagAlignBytes), tree.Root().Children().GetNode().m_MetaFlag);
    EXPECT_EQ(0u, tree.Root().Children().Next().GetNode().m_MetaFlag);
    // Indices count in visiting order from the root: Base 0, flag 1, count 2.
    EXPECT_EQ(2, tree.Root().Children().Next().GetNode().m_Index);
}

TEST(TypeTreeBuild, StringsArraysReferencesAndTypelessData)
{
    Mixed value;
    TypeTree tree;
    BuildTypeTree(value, tree);
    // The arrays' -1 spreads to the string, the vector and Base, while the PPtr stays fixed at 4 +
    // 8 = 12. The empty value still yields element nodes, because the tree describes types and not
    // contents.
    EXPECT_EQ("Mixed Base -1\n"
              "  string label -1\n"
              "    Array Array -1 array\n"
              "      int size 4\n"
              "      char data 1\n"
              "  vector weights -1\n"
              "    Array Array -1 array\n"
              "      int size 4\n"
              "      float data 4\n"
              "  PPtr<Object> target 12\n"
              "    int m_FileID 4\n"
              "    SInt64 m_PathID 8\n"
              "  TypelessData blob -1 array\n"
              "    int size 4\n"
              "    UInt8 data 1\n",
              Describe(tree));
    const TypeTreeIterator label = tree.Root().Children();
    EXPECT_EQ(3, tree.Root().GetNode().m_Version);
    EXPECT_EQ(uint32_t(kTransferMetaFlagAlignBytes), label.Children().GetNode().m_MetaFlag & kTransferMetaFlagAlignBytes);
    EXPECT_TRUE(label.GetNode().m_MetaFlag & kTransferMetaFlagAnyChildUsesAlignBytes);
    // Children inherit the strong-reference flag of their field.
    EXPECT_TRUE(label.Next().Next().Children().GetNode().m_MetaFlag & kTransferMetaFlagStrongPPtr);
    // blob has no wrapping node, so the flag sits on the array node itself; for a string it sits
    // on the child Array.
    EXPECT_TRUE(label.Next().Next().Next().GetNode().m_MetaFlag & kTransferMetaFlagAlignBytes);
}

TEST(TypeTreeBuild, ByteOffsetsOfFieldsInsideTheGivenRange)
{
    PackedByte value;
    TypeTree tree;
    TypeTreeBuild build(tree, 0);
    // The struct is its own first range and there is no second one. count lies at 4, after flag
    // and three padding bytes.
    build.SetByteOffsetRanges(&value, sizeof(value), nullptr, 0);
    build.Transfer(value, "Base");
    EXPECT_EQ(0, tree.Root().ByteOffset());
    EXPECT_EQ(0, tree.Root().Children().ByteOffset());
    EXPECT_EQ(4, tree.Root().Children().Next().ByteOffset());
}

TEST(TypeTreeBuild, UnindexedFieldsWhenAsked)
{
    Hidden value;
    TypeTree tree;
    BuildTypeTree(value, tree, kTransferIgnoreIndexedFields);
    EXPECT_EQ(-1, tree.Root().Children().GetNode().m_Index);
    EXPECT_EQ(1, tree.Root().Children().Next().GetNode().m_Index);
}

TEST(BinaryStream, EmptyStringAndEmptyTypelessData)
{
    EmptyData value;
    const dynamic_array<uint8_t> bytes = WriteBinaryBytes(value);
    // Four values of four bytes: before, the string length, the byte count and after. Bytes 4 to
    // 11 are the two zero counts, and aligning adds nothing since each ends on a multiple of four.
    ASSERT_EQ(16u, bytes.size());
    for (size_t index = 4; index < 12; ++index)
        EXPECT_EQ(0, bytes[index]);
    // Changed so that the 2 below can only come from the bytes, which also shows that the reader
    // stepped over the two empty fields correctly.
    value.after = 0;
    EXPECT_TRUE(ReadBinaryBytes(value, bytes));
    EXPECT_EQ(2, value.after);
}
