/*
 * Exercises the asset catalog handler through the file system, with a catalog made of plain files
 * in a temporary sandbox. The fixture changes global state, namely the sandbox root and the
 * mounted handler, and puts it back after each test. The tests open "res:" paths with FileAccessor
 * or ask a FileEntry directly, and check the bytes, sizes and positions of the 10-byte asset "ten"
 * as well as the refusals.
 */
#include "Runtime/File/AssetCatalogFileSystemHandler.h"

#include <gtest/gtest.h>

#include <string>

#include "Platform/iOS/System/Sandbox.h"
#include "Platform/iOS/UIKit/AssetCatalog.h"
#include "PlatformDependent/iPhonePlayer/EngineData.h"
#include "Runtime/File/FileAccessor.h"
#include "Runtime/File/FileSystem.h"
#include "Runtime/Testing/ConsoleCapture.h"
#include "Runtime/Testing/TemporaryFolder.h"

namespace
{
// A bundle in a temporary sandbox whose catalogue holds "ten" (10 bytes); "res:" is mounted.
class AssetCatalogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_PreviousRoot = GetSandboxRoot();
        SetSandboxRoot(m_Sandbox.Path());
        m_Sandbox.WriteFile("AssetCatalog/ten", "0123456789");
        MountAssetCatalog();
    }

    void TearDown() override
    {
        // The mounting test has already unmounted when it gets here, so a second unmount must do
        // no harm.
        UnmountAssetCatalog();
        // Undoes the last test's change to a global switch, also when a test ends early.
        SetDataAssetClassAvailable(true);
        SetSandboxRoot(m_PreviousRoot);
    }

    TemporaryFolder m_Sandbox;
    std::string m_PreviousRoot;
};
}

TEST_F(AssetCatalogTest, MountingTheCatalogAddsTheHandlerAndUnmountingRemovesIt)
{
    EXPECT_STREQ("AssetCatalog", GetFileSystem().FindHandler("res:ten")->GetName());
    UnmountAssetCatalog();
    EXPECT_STRNE("AssetCatalog", GetFileSystem().FindHandler("res:ten")->GetName());
}

TEST_F(AssetCatalogTest, OpensTheNamedAssetWithOrWithoutLeadingSlashes)
{
    for (const char* path : { "res:ten", "res:/ten", "res://ten" })
    {
        FileAccessor file;
        ASSERT_TRUE(file.OpenPath(path, kFileOpenRead, 0)) << path;
        EXPECT_EQ(10u, file.Size());
        char bytes[10];
        uint64_t count = 0;
        EXPECT_TRUE(file.Read(10, bytes, count));
        EXPECT_EQ("0123456789", std::string(bytes, count));
    }
    EXPECT_EQ(10u, FileEntry("res:ten").Size());
    EXPECT_TRUE(FileEntry("res:ten").Exists());
}

TEST_F(AssetCatalogTest, ReadsPastTheEndAnswerTrueWithNothing)
{
    FileAccessor file;
    ASSERT_TRUE(file.OpenPath("res:ten", kFileOpenRead, 0));
    char bytes[4];
    uint64_t count = 99;
    EXPECT_TRUE(file.ReadAt(20, 4, bytes, count));
    EXPECT_EQ(0u, count);
}

TEST_F(AssetCatalogTest, SeekBackFromTheEndThenReadGivesTheTail)
{
    FileAccessor file;
    ASSERT_TRUE(file.OpenPath("res:ten", kFileOpenRead, 0));
    // 10 - 4 puts the position at 6, so a read of 10 gets just the four bytes 6 to 9.
    ASSERT_TRUE(file.Seek(4, kSeekEnd));
    char bytes[10];
    uint64_t count = 0;
    EXPECT_TRUE(file.Read(10, bytes, count));
    EXPECT_EQ("6789", std::string(bytes, count));

    EXPECT_FALSE(file.Seek(11, kSeekBegin));
    // Origin 0 is outside 1-3: the offset 99 is ignored and the position goes from 10, where the
    // read left it, to 0.
    EXPECT_TRUE(file.Seek(99, static_cast<SeekOrigin>(0)));
    EXPECT_EQ(0u, file.Position());
}

TEST_F(AssetCatalogTest, ClosingAnUnopenedEntryAnswersFalse)
{
    FileEntry entry("res:ten");
    EXPECT_FALSE(entry.handler->Close(entry));
}

TEST_F(AssetCatalogTest, EveryWriteModeFails)
{
    for (FileOpenMode mode : { kFileOpenWrite, kFileOpenReadWrite, kFileOpenAppend })
    {
        FileAccessor file;
        EXPECT_FALSE(file.OpenPath("res:ten", mode, 0)) << mode;
    }
}

TEST_F(AssetCatalogTest, NamesThatAreNotPlainNamesAreNotFound)
{
    // This file really exists one level above the catalog, so a lookup that followed ".." would
    // find it and fail the test.
    m_Sandbox.WriteFile("secret", "outside");
    m_Sandbox.WriteFile("AssetCatalog/sub/inner", "nested");
    m_Sandbox.MakeFolder("AssetCatalog/folder");
    // AssetName drops only the slashes in front, so "ten/" and "sub/inner" reach the lookup as
    // they are.
    for (const char* path : { "res:../secret", "res:/../secret", "res:sub/../../secret", "res:sub/inner", "res:ten/", "res:folder", "res:", "res:.." })
    {
        FileAccessor file;
        EXPECT_FALSE(file.OpenPath(path, kFileOpenRead, 0)) << path;
        EXPECT_FALSE(FileEntry(path).Exists()) << path;
    }
}

TEST_F(AssetCatalogTest, WithoutTheDataAssetClassNothingIsFoundAndTheReasonIsPrinted)
{
    SetDataAssetClassAvailable(false);
    ConsoleCapture console;
    FileAccessor file;
    EXPECT_FALSE(file.OpenPath("res:ten", kFileOpenRead, 0));
    // The message names "ten" and not "res:ten", because the prefix is gone before the lookup.
    EXPECT_TRUE(console.Contains("Asset catalog file system is available since iOS9 (path: \"ten\")"));
}
