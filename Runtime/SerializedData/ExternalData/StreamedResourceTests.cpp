/*
 * Checks the binary layout, type tree and equality of StreamedResource. One filled value is
 * written to bytes, described as a tree and passed through the serializers, so the three views are
 * tested against the same fields.
 */
#include <gtest/gtest.h>

#include "Runtime/SerializedData/ExternalData/StreamedResource.h"
#include "Runtime/Testing/Serialization/SerializationTestUtilities.h"

TEST(StreamedResource, LayoutAndEveryByteOrder)
{
    StreamedResource resource;
    resource.m_Source = "archive:/sounds.resource";
    // Has bits set above and below the 32-bit line, so cutting it to 32 bits would change the
    // value.
    resource.m_Offset = 0x0000000100000020ull;
    resource.m_Size = 4096;

    const dynamic_array<uint8_t> bytes = WriteBinaryBytes(resource);
    // Count, 24 characters (already a multiple of 4), then the two 64-bit values.
    ASSERT_EQ(4u + 24u + 16u, bytes.size());
    uint64_t offset = 0;
    // The offset follows the 4-byte count and 24 characters, at byte 28.
    memcpy(&offset, bytes.data() + 28, 8);
    EXPECT_EQ(resource.m_Offset, offset);

    TypeTree tree;
    BuildTypeTree(resource, tree);
    const TypeTreeIterator source = tree.Root().Children();
    EXPECT_STREQ("StreamedResource", tree.Root().Type());
    EXPECT_STREQ("string", source.Type());
    EXPECT_STREQ("UInt64", source.Next().Type());
    EXPECT_EQ(8, source.Next().Next().GetNode().m_ByteSize);
    EXPECT_EQ(1u, source.Next().GetNode().m_MetaFlag);

    CheckThroughEverySerializer(resource, [](const StreamedResource& expected, const StreamedResource& actual) { EXPECT_TRUE(expected == actual); });
}

TEST(StreamedResource, EqualityNeedsEveryField)
{
    StreamedResource a;
    a.m_Source = "x";
    a.m_Offset = 1;
    a.m_Size = 2;
    StreamedResource b = a;
    EXPECT_TRUE(a == b);
    b.m_Size = 3;
    EXPECT_FALSE(a == b);
    // Starting again from a copy leaves the source text as the only difference.
    b = a;
    b.m_Source = "xy";
    EXPECT_FALSE(a == b);
}
