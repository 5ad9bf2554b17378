/*
 * Covers building a TypeTree by hand, walking it with iterators and reading it from stored
 * metadata in two forms. Metadata writes the node-by-node form, where each record is followed by
 * its child count and then its children; MakeBlob writes the blob form, with all nodes in one
 * block and a string buffer after them. The reading tests go through ReadTypeTree, with versions 3
 * and 9 for the first form and 17 for the second, and try malformed input as well as good trees.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Runtime/SerializedData/Streams/SwapEndianBytes.h"
#include "Runtime/SerializedData/TypeTrees/CommonString.h"
#include "Runtime/SerializedData/TypeTrees/TypeTree.h"
#include "Runtime/Testing/ConsoleCapture.h"
#include "Runtime/Testing/GrowthOfWork.h"
#include "Runtime/Testing/Serialization/LargeReaderInputs.h"

namespace
{
// Stored metadata written by hand, little- or big-endian.
struct Metadata
{
    std::string bytes;
    bool bigEndian = false;

    // The terminating NUL is stored too; it is what ends the string, as no length is written.
    void Text(const char* text) { bytes.append(text, strlen(text) + 1); }
    template<class T>
    void Value(T value)
    {
        // value is the method's own copy, so swapping it leaves the caller's variable alone. The
        // swap assumes a little-endian host.
        if (bigEndian)
            SwapEndianBytes(value);
        bytes.append(reinterpret_cast<const char*>(&value), sizeof(value));
    }

    // One node-by-node record of a version other than 2 and 3, before its child count.
    void NodeRecord(const char* type, const char* name, int32_t byteSize)
    {
        // The caller must append the child count next, or whatever bytes follow are taken for it.
        Text(type);
        Text(name);
        Value(byteSize);
        Value<int32_t>(7);  // m_Index
        Value<int32_t>(0);  // m_IsArray
        Value<int32_t>(1);  // m_Version
        Value<int32_t>(0);  // m_MetaFlag
    }

    // A chain of nodes, each the only child of the one before.
    void Chain(int depth)
    {
        for (int level = 0; level < depth; ++level)
        {
            NodeRecord("Nested", "child", -1);
            // Chain(3) writes the counts 1, 1, 0, so the last node ends the chain.
            Value<int32_t>(level + 1 < depth ? 1 : 0);
        }
    }

    bool Read(TypeTree& tree, int32_t version) const
    {
        const uint8_t* read = reinterpret_cast<const uint8_t*>(bytes.data());
        return ReadTypeTree(tree, &read, read + bytes.size(), version, bigEndian);
    }
};

// Blob-form metadata of nodes and a string buffer.
std::string MakeBlob(const std::initializer_list<TypeTreeNode>& nodes, const std::string& strings)
{
    std::string bytes;
    // The header is the node count and then the string size: two nodes with 8 string bytes give 2,
    // 8. It is in host byte order like the raw nodes, which is why ReadBlob passes false for
    // bigEndian.
    const uint32_t counts[2] = { static_cast<uint32_t>(nodes.size()), static_cast<uint32_t>(strings.size()) };
    bytes.append(reinterpret_cast<const char*>(counts), sizeof(counts));
    for (const TypeTreeNode& node : nodes)
        bytes.append(reinterpret_cast<const char*>(&node), sizeof(node));
    return bytes + strings;
}

bool ReadBlob(TypeTree& tree, const std::string& bytes)
{
    const uint8_t* read = reinterpret_cast<const uint8_t*>(bytes.data());
    return ReadTypeTree(tree, &read, read + bytes.size(), 17, false);
}

TypeTreeNode SizedBlobNode(uint8_t level, uint32_t type, uint32_t name, int32_t byteSize)
{
    // Filled by position, so the order must match the declaration of TypeTreeNode. type and name
    // are string offsets: with bit 31 set they point into the common block, otherwise into the
    // tree's own buffer.
    return TypeTreeNode { 1, level, 0, type, name, byteSize, 0, 0 };
}

TypeTreeNode BlobNode(uint8_t level, uint32_t type, uint32_t name)
{
    return SizedBlobNode(level, type, name, 4);
}
}

TEST(TypeTree, NodeStringsUseTheCommonBlockOrAreStoredOnce)
{
    TypeTree tree;
    const TypeTreeIterator first = tree.AddChildNode(tree.Root());
    const TypeTreeIterator second = tree.AddChildNode(tree.Root());

    tree.SetName(first, "m_Name");
    // A name found in the common block is stored as its offset there and adds nothing to the
    // tree's own buffer.
    EXPECT_EQ(427u | 0x80000000u, tree.GetNode(first).m_Name);

    tree.SetType(tree.Root(), "MyClass");
    // The type set just before fills bytes 0 to 7, so this first use lands at 8. The second use
    // shares it, and the buffer ends at 8 + 8 = 16.
    tree.SetName(first, "m_Speed");
    tree.SetName(second, "m_Speed");
    EXPECT_EQ(8u, tree.GetNode(first).m_Name);  // after "MyClass" and its NUL
    EXPECT_EQ(tree.GetNode(first).m_Name, tree.GetNode(second).m_Name);
    EXPECT_EQ(16u, tree.StringBuffer().size());
    EXPECT_STREQ("m_Speed", second.Name());
    EXPECT_STREQ("MyClass", tree.Root().Type());
}

TEST(TypeTree, IteratorsFollowLevels)
{
    TypeTree tree;
    const TypeTreeIterator a = tree.AddChildNode(tree.Root());
    const TypeTreeIterator a1 = tree.AddChildNode(a);
    const TypeTreeIterator a2 = tree.AddChildNode(a);
    const TypeTreeIterator b = tree.AddChildNode(tree.Root());

    // Nodes lie in depth-first order, root, a, a1, a2, b, with levels 0, 1, 2, 2, 1. a.Next()
    // therefore has to step over a's two children.
    EXPECT_EQ(a, tree.Root().Children());
    EXPECT_EQ(b, a.Next());
    EXPECT_EQ(a2, a1.Next());
    // The last child has no next sibling even though a shallower node follows.
    EXPECT_TRUE(a2.Next().IsNull());
    EXPECT_EQ(a2, a.Children().Last());
    EXPECT_EQ(a, a2.Parent());
    EXPECT_TRUE(tree.Root().Parent().IsNull());
    EXPECT_EQ(-1, a1.ByteOffset());
}

TEST(TypeTree, NodeByNodeReadLimitsDepthAndChildren)
{
    // With children at 0 a case is a chain of depth nodes; otherwise a root claims that many
    // children and depth is not used.
    struct Case
    {
        const char* what;
        int depth;
        int32_t children;
        bool reads;
    };
    const Case cases[] = {
        { "50 levels", 50, 0, true },
        { "51 levels", 51, 0, false },
        { "5000 children", 1, 5000, true },
        { "5001 children", 1, 5001, false },
        { "negative child count", 1, -1, false },
    };
    for (const Case& test : cases)
    {
        Metadata metadata;
        if (test.children == 0)
            metadata.Chain(test.depth);
        else
        {
            metadata.NodeRecord("Root", "Base", -1);
            metadata.Value(test.children);
            // In the -1 case no child is written, so the count itself has to be refused.
            for (int32_t child = 0; child < std::max(test.children, 0); ++child)
            {
                metadata.NodeRecord("int", "value", 4);
                metadata.Value<int32_t>(0);
            }
        }
        ConsoleCapture console;
        TypeTree tree;
        EXPECT_EQ(test.reads, metadata.Read(tree, 9)) << test.what;
        EXPECT_EQ(!test.reads, console.Contains("Fatal error while reading file. Header is invalid!")) << test.what;
        // A chain has one node per level, while the wide case adds the root: 5000 children make
        // 5001 nodes. Compared only after a successful read.
        const size_t nodeCount = test.children == 0 ? test.depth : test.children + 1;
        EXPECT_TRUE(!test.reads || tree.Nodes().size() == nodeCount) << test.what;
    }
}

TEST(TypeTree, ByteSizesBelowMinusOneAreRejectedInTheNodeByNodeForm)
{
    // -1 marks a variable size and is the lowest value accepted. The tested size sits on a child,
    // so the check has to reach beyond the root.
    for (int32_t byteSize : { -1, 0, 4, -2, -8, INT32_MIN })
    {
        Metadata metadata;
        metadata.NodeRecord("Root", "Base", -1);
        metadata.Value<int32_t>(1);
        metadata.NodeRecord("int", "value", byteSize);
        metadata.Value<int32_t>(0);
        TypeTree tree;
        EXPECT_EQ(byteSize >= -1, metadata.Read(tree, 9)) << byteSize;
    }
}

TEST(TypeTree, NodeByNodeReadOfAMegabyteStoresEachNameOnceInLinearTime)
{
    Metadata megabyte;
    megabyte.bytes = NodeByNodeTreeOfGroups(4400);
    ASSERT_GT(megabyte.bytes.size(), 1000000u);
    TypeTree tree;
    ASSERT_TRUE(megabyte.Read(tree, 9));
    // One root, four groups and 4 * 4400 leaves make 17605 nodes.
    ASSERT_EQ(size_t(1 + 4 + 4 * 4400), tree.Nodes().size());
    const TypeTreeIterator first = tree.Root().Children().Children();
    const TypeTreeIterator lastGroupFirst = tree.Root().Children().Last().Children();
    EXPECT_STREQ("shared_name_prefix_0000000000", first.Name());
    EXPECT_STREQ("int", first.Type());
    EXPECT_EQ(first.GetNode().m_Name, lastGroupFirst.GetNode().m_Name);
    EXPECT_STREQ("shared_name_prefix_0000000001", lastGroupFirst.Next().Name());
    // The 17600 leaves share 13200 names, each 29 characters and a NUL. Their type int adds
    // nothing, since it lives in the common block.
    const size_t distinctNames = 3 * 4400;
    EXPECT_EQ(distinctNames * 30 + 4 * 8 + strlen("Root") + 1 + strlen("Group") + 1, tree.StringBuffer().size());

    // Sixteen times the nodes cost about sixteen times the work; a search per name would cost 256.
    // The bound lies a factor four from both, so a loaded machine's cache misses cannot cross it.
    // The sizes stay small enough that the C heap keeps its pages between runs: a tree whose
    // blocks are mapped afresh for every read would time the page faults too.
    Metadata small;
    // Both inputs, 70 and 16 * 70 = 1120, are built outside the measured function, so building
    // them does not count as work.
    small.bytes = NodeByNodeTreeOfGroups(70);
    Metadata large;
    large.bytes = NodeByNodeTreeOfGroups(1120);
    const double growth = GrowthOfWork([&](int size) {
        TypeTree read;
        EXPECT_TRUE((size == 1 ? small : large).Read(read, 9));
    }, 1, 16);
    EXPECT_LT(growth, 64.0);
}

TEST(TypeTree, NodeByNodeVersionsAndTypeNames)
{
    for (bool bigEndian : { false, true })
    {
        Metadata metadata;
        metadata.bigEndian = bigEndian;
        // Written by hand because a version 3 record has neither index nor meta flag, unlike
        // NodeRecord. The tree fills in -1 and 0 for them.
        metadata.Text("SInt32");
        metadata.Text("m_Count");
        metadata.Value<int32_t>(4);
        metadata.Value<int32_t>(1);     // m_IsArray
        metadata.Value<int32_t>(3);     // m_Version
        metadata.Value<int32_t>(0);     // no children
        TypeTree tree;
        ASSERT_TRUE(metadata.Read(tree, 3));
        const TypeTreeNode& root = tree.Root().GetNode();
        // The stored type SInt32 is turned into int, which the common block holds at offset 222.
        EXPECT_STREQ("int", tree.Root().Type());
        EXPECT_EQ(222u | 0x80000000u, root.m_Type);
        EXPECT_STREQ("m_Count", tree.Root().Name());
        EXPECT_EQ(4, root.m_ByteSize);
        EXPECT_EQ(-1, root.m_Index);
        EXPECT_EQ(0u, root.m_MetaFlag);
        EXPECT_EQ(1, root.m_TypeFlags);
        EXPECT_EQ(3, root.m_Version);
    }
}

TEST(TypeTree, BlobReadCopiesNodesAndRejectsMalformedTrees)
{
    const uint32_t base = 55u | 0x80000000u;
    const uint32_t intName = 222u | 0x80000000u;
    // The explicit length keeps the NUL; taken as a plain C string the buffer would be seven
    // characters and the name would have no end.
    const std::string strings("m_Speed\0", 8);

    TypeTree good;
    ASSERT_TRUE(ReadBlob(good, MakeBlob({ BlobNode(0, base, base), BlobNode(1, intName, 0) }, strings)));
    ASSERT_EQ(2u, good.Nodes().size());
    EXPECT_STREQ("m_Speed", good.Root().Children().Name());
    EXPECT_STREQ("int", good.Root().Children().Type());

    struct Case
    {
        const char* what;
        std::string bytes;
    };
    std::string truncated = MakeBlob({ BlobNode(0, base, base) }, strings);
    // The header still announces 8 string bytes while 7 remain.
    truncated.pop_back();
    // Each case carries a single defect. In the second, offset 8 is one past the 8-byte buffer; in
    // the last, the buffer has 12 bytes, so offset 8 is inside it but no NUL follows.
    const Case cases[] = {
        { "string size past the end", truncated },
        { "name offset outside the buffer", MakeBlob({ BlobNode(0, base, base), BlobNode(1, intName, 8) }, strings) },
        { "common offset outside the block", MakeBlob({ BlobNode(0, base, 5000u | 0x80000000u) }, strings) },
        { "first node not at level 0", MakeBlob({ BlobNode(1, base, base) }, strings) },
        { "level grows by two", MakeBlob({ BlobNode(0, base, base), BlobNode(2, intName, 0) }, strings) },
        { "second root", MakeBlob({ BlobNode(0, base, base), BlobNode(0, intName, 0) }, strings) },
        { "byte size below -1", MakeBlob({ BlobNode(0, base, base), SizedBlobNode(1, intName, 0, -8) }, strings) },
        { "name after the last NUL", MakeBlob({ BlobNode(0, base, base), BlobNode(1, intName, 8) }, strings + "tail") },
    };
    for (const Case& test : cases)
    {
        TypeTree tree;
        EXPECT_FALSE(ReadBlob(tree, test.bytes)) << test.what;
    }
}
