/*
 * Checks the metadata writer against the runtime's own loader: strings are written to a temporary
 * folder, loaded, and fetched by index. The other cases are a file with no strings and a folder
 * that cannot be made.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "Platform/ManagedRuntime/Metadata/OrvaneMetadata.h"
#include "Platform/ManagedRuntime/OrvaneApi.h"
#include "Platform/ManagedRuntime/OrvaneObject.h"
#include "Runtime/Testing/Managed/ManagedTestClasses.h"
#include "Runtime/Testing/TemporaryFolder.h"
#include "Tools/DataBuilder/MetadataWriter.h"

namespace
{
class MetadataWriterTests : public testing::Test
{
protected:
    void SetUp() override { StartManagedTestRuntime(); }
    // Runs after each test, also when an ASSERT ended it early.
    void TearDown() override { OrvaneLoadMetadata(std::string()); }

    TemporaryFolder m_DataFolder;
};

TEST_F(MetadataWriterTests, WrittenLiterals_AreReadBackByTheRuntimeAtTheirIndices)
{
    MetadataWriter writer;
    // The texts cover an empty string, a three-byte character and an embedded zero; the last needs
    // its length of 10, as a plain C string would end after "nul".
    const std::string texts[] = { "Main Camera", "", "\xE2\x9C\x93 done", std::string("nul\0inside", 10) };
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(writer.AddStringLiteral(texts[i]), i);
    ASSERT_TRUE(writer.WriteToDataFolder(m_DataFolder.Path()));
    EXPECT_TRUE(std::filesystem::exists(m_DataFolder.Child("Metadata/global-metadata.dat")));

    ASSERT_TRUE(OrvaneLoadMetadata(m_DataFolder.Path()));
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(OrvaneStringToUTF8(orvane_string_literal(i)), texts[i]) << i;
    EXPECT_EQ(orvane_string_length(orvane_string_literal(3)), 10);
    // Four literals take indices 0 to 3, so 4 is the first one out of range.
    EXPECT_EQ(orvane_string_literal(4), nullptr);
}

TEST_F(MetadataWriterTests, NoLiterals_MakeAValidEmptyFile)
{
    MetadataWriter writer;
    EXPECT_EQ(writer.Build().size(), 16u);
    ASSERT_TRUE(writer.WriteToDataFolder(m_DataFolder.Path()));
    EXPECT_TRUE(OrvaneLoadMetadata(m_DataFolder.Path()));
    EXPECT_EQ(orvane_string_literal(0), nullptr);
}

TEST_F(MetadataWriterTests, UnwritableFolder_ReportsFailure)
{
    // A plain file holds the name the folder needs, so create_directories cannot make it.
    m_DataFolder.WriteFile("Metadata", "a file where the folder belongs");
    EXPECT_FALSE(MetadataWriter().WriteToDataFolder(m_DataFolder.Path()));
}
}
