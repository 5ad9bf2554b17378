/*
 * Runs the folder getters, the local file handler and the backup attributes against a sandbox root
 * that the fixture swaps for a temporary folder. The root is shared by the whole process, so the
 * fixture saves the previous one and puts it back. The tests compare returned paths with what
 * appears on disk.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "Platform/iOS/System/Sandbox.h"
#include "Runtime/File/ApplicationDataFolders.h"
#include "Runtime/File/FileEntry.h"
#include "Runtime/File/FileSystem.h"
#include "Runtime/File/FileSystemHandler.h"
#include "Runtime/File/LocalFileSystemHandler.h"
#include "Runtime/Testing/TemporaryFolder.h"

namespace
{
// Points the application sandbox at a fresh folder (or at none) for the extent of a test.
class SandboxFolders : public ::testing::Test
{
protected:
    SandboxFolders() : m_Previous(GetSandboxRoot()) { SetSandboxRoot(root.Path()); }
    // The body runs before the members are destroyed, so the sandbox no longer points at the
    // temporary folder when that goes away.
    ~SandboxFolders() override { SetSandboxRoot(m_Previous); }

    TemporaryFolder root;

private:
    std::string m_Previous;
};
}

TEST_F(SandboxFolders, MissingDocumentsFolderIsCreatedOnceAndKept)
{
    std::string documents = root.Child("Documents");
    ASSERT_FALSE(std::filesystem::exists(documents));
    EXPECT_EQ(std::string(GetPersistentDataFolder().c_str()), documents);
    ASSERT_TRUE(std::filesystem::is_directory(documents));

    // The marker would be lost if the second call made the folder anew instead of returning the
    // one it finds.
    std::string marker = root.WriteFile("Documents/kept", "k");
    EXPECT_EQ(std::string(GetPersistentDataFolder().c_str()), documents);
    EXPECT_TRUE(std::filesystem::exists(marker));

    EXPECT_EQ(std::string(GetTemporaryCacheFolder().c_str()), root.Child("Library/Caches"));
    EXPECT_TRUE(std::filesystem::is_directory(root.Child("Library/Caches")));
}

TEST_F(SandboxFolders, NoPlatformFolderGivesEmptyFolders)
{
    SetSandboxRoot("");
    EXPECT_TRUE(GetTemporaryCacheFolder().empty());
    EXPECT_TRUE(GetPersistentDataFolder().empty());

    // With a regular file as the root, Documents cannot be created below it, so the getter gives
    // an empty string.
    root.WriteFile("blocked", "a file where a folder should be");
    SetSandboxRoot(root.Child("blocked"));
    EXPECT_TRUE(GetPersistentDataFolder().empty());
}

TEST_F(SandboxFolders, LocalHandlerUsesThePlatformFolders)
{
    LocalFileSystemHandler& local = *GetFileSystem().GetLocalHandler();
    EXPECT_EQ(std::string(local.GetApplicationPath().c_str()), root.Path());
    EXPECT_EQ(std::string(local.GetDataFolder().c_str()), root.Child("Data"));
    EXPECT_EQ(std::string(local.GetManagedFolder().c_str()), root.Child("Data/Managed"));
    // The handler's persistent folder is Library, not the Documents folder that the free function
    // GetPersistentDataFolder returns.
    EXPECT_EQ(std::string(local.GetPersistentDataFolder().c_str()), root.Child("Library"));
    EXPECT_EQ(std::string(local.GetCachesFolder().c_str()), root.Child("Library/Caches"));
}

TEST_F(SandboxFolders, BackupMarkFollowsAttributeBitsZeroAndThree)
{
    FileEntry file(root.WriteFile("save", "s").c_str());
    struct Case
    {
        uint32_t mask;
        uint32_t value;
        bool excludedAfter;
    };
    const uint32_t keep = kFileAttributeKeepOutOfBackup;
    const uint32_t excluded = kFileAttributeExcludedFromBackup;
    const uint32_t unrelated = 0x2;
    const Case cases[] = {
        { keep, keep, true }, { keep, 0, true }, { excluded, 0, false }, { excluded, excluded, true }, { unrelated, 0, true },
        { keep | excluded, 0, false },
    };
    // The cases share one file and build on each other, so their order matters: clearing the keep
    // bit (second case) leaves the file excluded, clearing the excluded bit (third) lifts that,
    // and the unrelated bit changes nothing.
    for (const Case& test : cases)
    {
        EXPECT_TRUE(file.SetAttributes(test.mask, test.value)) << test.mask << " " << test.value;
        EXPECT_EQ(SandboxIsExcludedFromBackup(file.path), test.excludedAfter) << test.mask << " " << test.value;
    }
    FileEntry missing(root.Child("missing").c_str());
    EXPECT_FALSE(missing.SetAttributes(kFileAttributeKeepOutOfBackup, kFileAttributeKeepOutOfBackup));
}
