/*
 * Checks how a text asset is stored: its exact binary layout, its way through the serializers and
 * the type tree that describes it. The tests make assets through the object factory and destroy
 * them by hand at the end. Describe turns an asset into one string, so that the round trip can
 * compare name and text together.
 */
#include "Runtime/Scripting/TextAsset.h"

#include <gtest/gtest.h>

#include <string>

#include "Runtime/Testing/Serialization/ObjectRoundTrip.h"
#include "Runtime/Testing/Serialization/SerializationTestUtilities.h"

namespace
{
TextAsset* MakeTextAsset(const char* name, const core::string& text)
{
    TextAsset* asset = static_cast<TextAsset*>(Object::Produce(&TextAsset::s_TypeRecord, &TextAsset::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
    asset->SetName(name);
    asset->SetText(text);
    return asset;
}

std::string Describe(const TextAsset& asset)
{
    // The size is passed along because a zero byte inside the text would otherwise end the string
    // and hide a loss behind it.
    return std::string(asset.GetName()) + "|" + std::string(asset.GetText().c_str(), asset.GetText().size());
}

TEST(TextAssetTests, TextIsALengthAndItsBytesPaddedToFour)
{
    const struct
    {
        const char* text;
        size_t textBytes;
    } cases[] = { { "", 0 }, { "hello", 5 }, { "four", 4 } };
    for (const auto& test : cases)
    {
        TextAsset* asset = MakeTextAsset("", core::string(test.text));
        const dynamic_array<uint8_t> bytes = WriteBinaryBytes(*asset);
        // An empty name takes its 4-byte length alone.
        const size_t expected = 4 + 4 + (test.textBytes + 3) / 4 * 4;
        // "hello" gives 4 for the name's length, 4 for the text's length and 5 rounded up to 8, so
        // 16; "four" needs no padding and gives 12.
        EXPECT_EQ(bytes.size(), expected) << test.text;
        ASSERT_GE(bytes.size(), 8u);
        // The text's length starts at byte 4, and its low byte comes first, which is enough for
        // texts this short.
        EXPECT_EQ(bytes[4], test.textBytes) << test.text;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data()) + 8, test.textBytes), test.text);
        Object::DestroySingleObject(asset);
    }
}

TEST(TextAssetTests, TextWithAnyBytesSurvivesEverySerializer)
{
    // The array has no terminator, so sizeof gives exactly the 4 bytes, the inner zero included.
    const char raw[] = { 'a', '\0', 'b', '\xff' };
    TextAsset* source = MakeTextAsset("Notes", core::string(raw, sizeof(raw)));
    CheckObjectThroughEverySerializer(*source,
        [] { return MakeTextAsset("", core::string()); },
        [](const TextAsset& asset) { return Describe(asset); });
    Object::DestroySingleObject(source);
}

TEST(TextAssetTests, TypeTreeDescribesTheTextAsAnAlignedString)
{
    TextAsset* asset = MakeTextAsset("", core::string());
    TypeTree tree;
    BuildTypeTree(*asset, tree);
    TypeTreeIterator field = tree.Root().Children();
    // The walk also ends on a null iterator, so a missing field fails the assertion below instead
    // of looping on.
    while (!field.IsNull() && std::string(field.Name()) != "m_Script")
        field = field.Next();
    ASSERT_FALSE(field.IsNull());
    EXPECT_STREQ(field.Type(), "string");
    EXPECT_NE(field.GetNode().m_MetaFlag & kTransferMetaFlagAlignBytes, 0u);
    const TypeTreeIterator array = field.Children();
    ASSERT_FALSE(array.IsNull());
    EXPECT_STREQ(array.Name(), "Array");
    // The first child of "Array" is passed over; the element is the second.
    const TypeTreeIterator element = array.Children().Next();
    ASSERT_FALSE(element.IsNull());
    EXPECT_STREQ(element.Name(), "data");
    EXPECT_STREQ(element.Type(), "char");
    EXPECT_EQ(element.GetNode().m_ByteSize, 1);
    Object::DestroySingleObject(asset);
}
}
