#include "Runtime/SerializedData/TypeTrees/ManagedReferenceTypeTree.h"

#include <gtest/gtest.h>

#include <string>

#include "Runtime/SerializedData/TypeTrees/TypeTreeBuild.h"

namespace
{
// "name:type" for every node in depth-first order, children indented by level.
std::string Describe(const TypeTree& tree)
{
    std::string text;
    for (const TypeTreeNode& node : tree.Nodes())
        text += std::string(node.m_Level, ' ') + tree.GetString(node.m_Name) + ":" + tree.GetString(node.m_Type) + "\n";
    return text;
}

void DeclareHealth(TypeTreeBuild& build, void*)
{
    int32_t health = 0;
    build.Transfer(health, "health");
}

TEST(ManagedReferenceTypeTreeTest, FieldsGetTheirStoredTypeNames)
{
    const std::string longName(200, 'E');
    const std::string cutName(120, 'E');
    struct Case
    {
        const char* name;
        void (*declare)(TypeTreeBuild&, const char* className);
        const char* className;
        std::string expected;
    };
    const Case cases[] = {
        { "reference", [](TypeTreeBuild& b, const char* c) { TransferManagedPPtrTypeTree(b, "target", c, 0); }, "Enemy",
            " target:PPtr<$Enemy>\n  m_FileID:int\n  m_PathID:SInt64\n" },
        { "long class name", [](TypeTreeBuild& b, const char* c) { TransferManagedPPtrTypeTree(b, "target", c, 0); }, longName.c_str(),
            " target:PPtr<$" + cutName + ">\n  m_FileID:int\n  m_PathID:SInt64\n" },
        { "reference list", [](TypeTreeBuild& b, const char* c) { TransferManagedPPtrVectorTypeTree(b, "targets", c, 0); }, "Enemy",
            " targets:vector\n  Array:Array\n   size:int\n   data:PPtr<$Enemy>\n    m_FileID:int\n    m_PathID:SInt64\n" },
        { "nested object", [](TypeTreeBuild& b, const char* c) { TransferManagedObjectTypeTree(b, "stats", c, 0, DeclareHealth, nullptr); }, "Stats",
            " stats:Stats\n  health:int\n" },
        { "nested object without class", [](TypeTreeBuild& b, const char* c) { TransferManagedObjectTypeTree(b, "stats", c, 0, DeclareHealth, nullptr); }, nullptr,
            " stats:Generic Mono\n  health:int\n" },
        { "array of nested objects", [](TypeTreeBuild& b, const char* c) { TransferManagedObjectArrayTypeTree(b, c, DeclareHealth, nullptr); }, "Stats",
            " Array:Array\n  size:int\n  data:Stats\n   health:int\n" },
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        TypeTree tree;
        TypeTreeBuild build(tree, 0);
        build.BeginTransfer("Base", "MonoBehaviour", nullptr, 0);
        test.declare(build, test.className);
        build.EndTransfer();
        EXPECT_EQ(Describe(tree), "Base:MonoBehaviour\n" + test.expected);
    }
}

TEST(ManagedReferenceTypeTreeTest, ReferenceMembersCarryFixedSizesAndFlags)
{
    TypeTree tree;
    TypeTreeBuild build(tree, 0);
    build.BeginTransfer("Base", "MonoBehaviour", nullptr, 0);
    TransferManagedPPtrTypeTree(build, "target", "Enemy", kTransferMetaFlagStrongPPtr);
    build.EndTransfer();
    ASSERT_EQ(tree.Nodes().size(), 4u);
    EXPECT_EQ(tree.Nodes()[1].m_ByteSize, 12);
    EXPECT_EQ(tree.Nodes()[1].m_MetaFlag & kTransferMetaFlagStrongPPtr, uint32_t(kTransferMetaFlagStrongPPtr));
    EXPECT_EQ(tree.Nodes()[2].m_ByteSize, 4);
    EXPECT_EQ(tree.Nodes()[3].m_ByteSize, 8);
    EXPECT_EQ(tree.Nodes()[3].m_MetaFlag & 0x800001u, 0x800001u);
}
}
