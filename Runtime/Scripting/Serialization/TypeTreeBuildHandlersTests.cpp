/*
 * Checks the type tree that BuildTypeTree derives from managed test objects: node names, types,
 * byte sizes, meta flags, versions and byte offsets. A test creates an object, builds its fields
 * into the fixture's tree, then compares the whole tree as text or looks up single nodes by name.
 * The helpers share that one tree. It starts fresh for each test because gtest constructs a new
 * fixture every time, so a test that builds twice resets it in between.
 */
#include <gtest/gtest.h>

#include <string>

#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/Serialization/ManagedSerializationTestClasses.h"
#include "Runtime/Testing/Managed/ManagedModuleFixture.h"
#include "Runtime/Testing/Serialization/SerializationTestUtilities.h"

using namespace SerializationTests;

namespace
{
class TypeTreeBuildHandlersTest : public ::testing::Test
{
protected:
    // The declared fields under the "Base" root.
    template<class T>
    void Build(T* object)
    {
        ManagedFieldsValue value = MakeManagedFieldsValue(object);
        BuildTypeTree(value, m_Tree);
    }

    // "name:type:size" per node in depth-first order, indented by level, the root left out.
    std::string Describe() const
    {
        std::string text;
        for (const TypeTreeNode& node : m_Tree.Nodes())
        {
            if (node.m_Level == 0)
                continue;
            // Level 1 gets no indent because the root is left out; a level 3 node such as "size"
            // gets two spaces.
            text += std::string(node.m_Level - 1, ' ') + m_Tree.GetString(node.m_Name) + ":" + m_Tree.GetString(node.m_Type) + ":" + std::to_string(node.m_ByteSize) + "\n";
        }
        return text;
    }

    // The nth node (depth-first) of that name.
    const TypeTreeNode& Node(const char* name, int nth = 0) const
    {
        for (const TypeTreeNode& node : m_Tree.Nodes())
        {
            // The name is compared first, so nth counts down only on a match: Node("Array", 1)
            // passes over the first "Array" and returns the second.
            if (m_Tree.GetString(node.m_Name) == std::string(name) && nth-- == 0)
                return node;
        }
        // A static node gives the returned reference something to refer to after the failure is
        // recorded, so the test can run on.
        static TypeTreeNode missing {};
        ADD_FAILURE() << "no node " << name;
        return missing;
    }

    // Every bit of flags must be set on the node; further bits on it don't matter.
    bool HasFlags(const char* name, uint32_t flags, int nth = 0) const { return (Node(name, nth).m_MetaFlag & flags) == flags; }

    ScopedFixtureMonoManager m_Manager;
    TypeTree m_Tree;
};

TEST_F(TypeTreeBuildHandlersTest, WorkedExampleNodeForNode)
{
    Build(OrvaneNew<Example>());
    EXPECT_EQ(Describe(),
        "count:int:4\n"
        "on:UInt8:1\n"
        "values:vector:-1\n"
        " Array:Array:-1\n"
        "  size:int:4\n"
        "  data:float:4\n"
        "label:string:-1\n"
        " Array:Array:-1\n"
        "  size:int:4\n"
        "  data:char:1\n"
        "item:Foo:4\n"
        " id:int:4\n");
    EXPECT_TRUE(HasFlags("on", 0x100 | 0x4000));
    EXPECT_TRUE(HasFlags("values", 0x8000));
    EXPECT_TRUE(HasFlags("Array", 0x4000, 0));
    EXPECT_TRUE(HasFlags("label", 0x8000));
    // Index 1 picks the "Array" below "label", the second one in depth-first order; index 0 above
    // is the one below "values".
    EXPECT_TRUE(HasFlags("Array", 0x1 | 0x4000, 1));
    EXPECT_TRUE(m_Tree.Nodes()[1].m_Index >= 0);
}

TEST_F(TypeTreeBuildHandlersTest, ReferencesAreNamedAfterTheirClass)
{
    Build(OrvaneNew<Reference>());
    EXPECT_EQ(Describe(), "target:PPtr<$Texture2D>:12\n m_FileID:int:4\n m_PathID:SInt64:8\n");
    EXPECT_TRUE(HasFlags("m_FileID", 0x800001));
    EXPECT_TRUE(HasFlags("m_PathID", 0x800001));
}

TEST_F(TypeTreeBuildHandlersTest, LongReferenceClassNamesAreCutToFit)
{
    Build(OrvaneNew<LongNamedReference>());
    const std::string typeName = m_Tree.GetString(Node("target").m_Type);
    // 6 characters of "PPtr<$", 120 of the class name and the closing ">" make 127.
    EXPECT_EQ(typeName.size(), 127u);
    EXPECT_EQ(typeName, "PPtr<$" + std::string(GetScriptingClassName(SerializationTestClass<LongNamed>())).substr(0, 120) + ">");
}

TEST_F(TypeTreeBuildHandlersTest, Color32IsPackedColorVersionTwo)
{
    Build(OrvaneNew<Color32Field>());
    EXPECT_EQ(Describe(), "tint:ColorRGBA:4\n rgba:unsigned int:4\n");
    EXPECT_EQ(Node("tint").m_Version, 2);
    EXPECT_TRUE(HasFlags("rgba", 0x1));
}

TEST_F(TypeTreeBuildHandlersTest, OnlySmallElementArraysAlignAfterTheField)
{
    Build(OrvaneNew<ByteArray>());
    EXPECT_EQ(Describe(), "bytes:vector:-1\n Array:Array:-1\n  size:int:4\n  data:UInt8:1\n");
    EXPECT_TRUE(HasFlags("bytes", 0x4000));
    EXPECT_TRUE(HasFlags("Array", 0x4000));

    // An empty tree keeps the "Array" lookup below from meeting a node of the first build.
    m_Tree = TypeTree();
    Build(OrvaneNew<IntArray>());
    // Four-byte elements leave the data on a multiple of 4 whatever their count, so only the inner
    // node carries the flag.
    EXPECT_FALSE(HasFlags("numbers", 0x4000));
    EXPECT_TRUE(HasFlags("Array", 0x4000));
}

TEST_F(TypeTreeBuildHandlersTest, MatrixMembersRecordTheirColumnMajorOffsets)
{
    MatrixField* object = OrvaneNew<MatrixField>();
    ManagedFieldsValue value = MakeManagedFieldsValue(object);
    TypeTreeBuild build(m_Tree, 0);
    // The offsets are worked out from the object's address range, so it has to be set before the
    // transfer; this is why the test doesn't use Build.
    build.SetByteOffsetRanges(object, static_cast<int32_t>(sizeof(MatrixField)), nullptr, 0);
    testing_serialization::TransferValue(build, value);
    const int32_t matrixOffset = static_cast<int32_t>(offsetof(MatrixField, matrix));
    const dynamic_array<int32_t>& offsets = m_Tree.ByteOffsets();
    // Offsets are indexed by a node's m_Index, so the test stops here if they don't reach the
    // matrix's last member.
    ASSERT_GT(offsets.size(), static_cast<size_t>(Node("e33").m_Index));
    // Columns are stored one after another, four floats each: e01 is row 0 of column 1, at 4 * 4 =
    // 16 bytes, and e10 is row 1 of column 0, at 4 bytes.
    EXPECT_EQ(offsets[Node("e01").m_Index], matrixOffset + 16);
    EXPECT_EQ(offsets[Node("e10").m_Index], matrixOffset + 4);
}
}
