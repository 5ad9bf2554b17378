/*
 * Checks the archive's leading bytes directly, and its nodes by writing a file and opening it with
 * the runtime's reader.
 */
#include <gtest/gtest.h>

#include "Runtime/Testing/Serialization/ArchiveFixtures.h"
#include "Runtime/Testing/TemporaryFolder.h"
#include "Tools/DataBuilder/Files/ArchiveWriter.h"

TEST(ArchiveWriter, StartsWithTheCurrentSignatureAndBigEndianVersion)
{
    ArchiveWriter writer;
    writer.AddFile("a", "x", 1, 0);
    std::vector<uint8_t> archive;
    ASSERT_TRUE(writer.Write(ArchiveWriterSettings(), archive));
    // The signature ends in a NUL, the version 6 takes four bytes with the highest first, and the
    // default player version follows. Only this prefix is compared.
    const uint8_t expected[] = { 'V', 'o', 'r', 'e', 'l', 'F', 'S', 0, 0, 0, 0, 6, '5', '.', 'x', '.', 'x', 0 };
    ASSERT_GE(archive.size(), sizeof(expected));
    EXPECT_TRUE(std::equal(expected, expected + sizeof(expected), archive.begin()));
}

TEST(ArchiveWriter, LaterFilesReplaceEarlierOnesAndFoldersGetNodes)
{
    ArchiveWriter writer;
    writer.AddFile("x/y/z.txt", "old", 3, 0);
    writer.AddFile("x/y/z.txt", "new!", 4, 0);
    writer.AddFile("level0", "L", 1, SerializedFileFlags("level0"));
    ASSERT_EQ(2u, writer.GetMembers().size());

    TemporaryFolder folder;
    std::string path = folder.Child("w.vorel3d");
    ASSERT_TRUE(writer.WriteToFile(ArchiveWriterSettings(), path));
    LoadedArchive archive(path);
    ASSERT_EQ(0, archive.result);
    std::vector<std::string> paths;
    for (const ArchiveNode& node : archive.reader->GetNodes())
        paths.push_back(node.path.c_str());
    // "level0" was added last yet comes first, and "x" and "x/y" were never added: the writer
    // derived them from the member's path.
    EXPECT_EQ((std::vector<std::string>{ "level0", "x", "x/y", "x/y/z.txt" }), paths);
    EXPECT_EQ(1u, archive.Find("x/y")->flags);
    EXPECT_EQ(4u, archive.Find("level0")->flags);
    // Four bytes show that the replacement's size was recorded too, not the three of the old
    // content.
    EXPECT_EQ((std::vector<uint8_t>{ 'n', 'e', 'w', '!' }), archive.ReadNode("x/y/z.txt"));
}
