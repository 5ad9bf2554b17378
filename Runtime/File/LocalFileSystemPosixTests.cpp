#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>

#include "Runtime/File/FileAccessor.h"
#include "Runtime/File/FileEntry.h"
#include "Runtime/File/FileEntryList.h"
#include "Runtime/File/FileSystem.h"
#include "Runtime/File/LocalFileSystemHandler.h"
#include "Runtime/Testing/TemporaryFolder.h"

namespace
{
FileSystemHandler& Local()
{
    return *GetFileSystem().GetLocalHandler();
}

size_t OpenDescriptorCount()
{
    size_t count = 0;
    for (const auto& item : std::filesystem::directory_iterator("/proc/self/fd"))
    {
        (void)item;
        ++count;
    }
    return count;
}

// A file held with an advisory lock by a descriptor of its own, as another holder would.
class HeldLock
{
public:
    HeldLock(const std::string& path, int operation) : m_Descriptor(open(path.c_str(), O_RDONLY)) { flock(m_Descriptor, operation | LOCK_NB); }
    ~HeldLock() { close(m_Descriptor); }

private:
    int m_Descriptor;
};

// The listing of a directory, by last path component.
std::map<std::string, EnumeratedEntry> List(const std::string& path, bool recursive, uint32_t filter, bool* listed = nullptr)
{
    FileEntryList list;
    uint64_t total = 0;
    bool answer = Local().Enumerate(path.c_str(), list, recursive, total, filter);
    if (listed != nullptr)
        *listed = answer;
    std::map<std::string, EnumeratedEntry> byName;
    for (size_t index = 0; index < list.size(); ++index)
    {
        std::string full = list[index].path;
        byName[full.substr(path.size() + 1)] = list[index];
    }
    return byName;
}
}

TEST(LocalFileSystemPosix, OpenModesCreateTruncateOrFail)
{
    TemporaryFolder folder;
    FileEntry missing(folder.Child("missing").c_str());
    EXPECT_FALSE(Local().Open(missing, kFileOpenRead, 0));
    EXPECT_EQ(missing.error, kFileSystemErrorNotFound);
    EXPECT_NE(missing.handle, nullptr);
    EXPECT_TRUE(Local().Close(missing));
    EXPECT_EQ(missing.handle, nullptr);

    FileEntry created(folder.Child("created").c_str());
    EXPECT_TRUE(Local().Open(created, kFileOpenReadWrite, 0));
    EXPECT_EQ(created.error, kFileSystemErrorNone);
    EXPECT_TRUE(Local().Close(created));
    EXPECT_TRUE(created.Exists());

    FileEntry truncated(folder.WriteFile("truncated", "contents").c_str());
    EXPECT_EQ(truncated.Size(), 8u);
    EXPECT_TRUE(Local().Open(truncated, kFileOpenWrite, 0));
    EXPECT_TRUE(Local().Close(truncated));
    EXPECT_EQ(truncated.Size(), 0u);
}

TEST(LocalFileSystemPosix, ReadsAtOffsetsAndStopsAtTheEnd)
{
    TemporaryFolder folder;
    FileEntry entry(folder.WriteFile("data", "0123456789").c_str());
    ASSERT_TRUE(Local().Open(entry, kFileOpenRead, 0));
    char buffer[16] = {};
    uint64_t bytesRead = 0;

    EXPECT_TRUE(Local().ReadAt(entry, 7, 8, buffer, bytesRead));
    EXPECT_EQ(std::string(buffer, bytesRead), "789");
    EXPECT_FALSE(Local().Read(entry, 4, buffer, bytesRead));
    EXPECT_EQ(bytesRead, 0u);

    EXPECT_TRUE(Local().Seek(entry, -4, kSeekEnd));
    EXPECT_TRUE(Local().Read(entry, 2, buffer, bytesRead));
    EXPECT_EQ(std::string(buffer, bytesRead), "67");
    EXPECT_TRUE(Local().Seek(entry, 1, kSeekCurrent));
    EXPECT_TRUE(Local().Read(entry, 1, buffer, bytesRead));
    EXPECT_EQ(std::string(buffer, bytesRead), "9");
    EXPECT_FALSE(Local().Seek(entry, -1, kSeekBegin));
    EXPECT_TRUE(Local().Close(entry));

    EXPECT_FALSE(Local().Read(entry, 1, buffer, bytesRead));
    EXPECT_FALSE(Local().Seek(entry, 0, kSeekBegin));
}

TEST(LocalFileSystemPosix, AccessorClosesTwiceAndReopensWithoutLeakingTheFirstFile)
{
    TemporaryFolder folder;
    FileEntry first(folder.WriteFile("first", "1").c_str());
    FileEntry second(folder.WriteFile("second", "2").c_str());
    size_t descriptorsBefore = OpenDescriptorCount();
    {
        FileAccessor accessor;
        EXPECT_TRUE(accessor.Close());
        ASSERT_TRUE(accessor.Open(first, kFileOpenRead, 0));
        ASSERT_TRUE(accessor.Open(second, kFileOpenRead, 0));
        EXPECT_EQ(OpenDescriptorCount(), descriptorsBefore + 1);
        char byte = 0;
        uint64_t bytesRead = 0;
        EXPECT_TRUE(accessor.Read(1, &byte, bytesRead));
        EXPECT_EQ(byte, '2');
        EXPECT_TRUE(accessor.Close());
        EXPECT_TRUE(accessor.Close());
    }
    EXPECT_EQ(OpenDescriptorCount(), descriptorsBefore);
}

TEST(LocalFileSystemPosix, CreatesFilesAndDirectoriesOnlyWhereNothingIs)
{
    TemporaryFolder folder;
    FileEntry file(folder.Child("file").c_str());
    EXPECT_TRUE(file.CreateAsFile());
    EXPECT_TRUE(file.Exists());
    EXPECT_FALSE(file.IsDirectory());
    EXPECT_EQ(file.Size(), 0u);
    EXPECT_FALSE(file.CreateAsFile());

    FileEntry directory(folder.Child("dir").c_str());
    EXPECT_TRUE(directory.CreateAsDirectory());
    EXPECT_TRUE(directory.IsExistingDirectory());
    EXPECT_FALSE(directory.CreateAsDirectory());
    EXPECT_EQ(directory.error, kFileSystemErrorAlreadyExists);

    FileEntry deep(folder.Child("no/such/dir").c_str());
    EXPECT_FALSE(deep.CreateAsDirectory());
    EXPECT_EQ(deep.error, kFileSystemErrorNotFound);
}

TEST(LocalFileSystemPosix, EnumerateListsChildrenWithTheirKindsAndAppliesFilters)
{
    TemporaryFolder folder;
    folder.WriteFile("a.txt", "aaa");
    folder.WriteFile(".hidden", "hh");
    folder.WriteFile("sub/b.bin", "bbbbb");
    folder.MakeFolder("CVS");
    std::filesystem::create_symlink(folder.Child("a.txt"), folder.Child("link.txt"));

    std::map<std::string, EnumeratedEntry> all = List(folder.Path(), false, 0);
    ASSERT_EQ(all.size(), 5u);
    EXPECT_TRUE(all["sub"].isDirectory);
    EXPECT_FALSE(all["sub"].isSymbolicLink);
    EXPECT_FALSE(all["a.txt"].isDirectory);
    EXPECT_TRUE(all[".hidden"].isHidden);
    EXPECT_TRUE(all["link.txt"].isSymbolicLink);
    EXPECT_FALSE(all["link.txt"].isDirectory);
    EXPECT_GT(all["a.txt"].modificationTime, 621355968000000000);

    std::map<std::string, EnumeratedEntry> recursive = List(folder.Path(), true, 0);
    EXPECT_EQ(recursive.size(), 6u);
    EXPECT_EQ(recursive.count("sub/b.bin"), 1u);

    std::map<std::string, EnumeratedEntry> directoriesOnly = List(folder.Path(), false, 0x0A);
    EXPECT_EQ(directoriesOnly.size(), 2u);
    EXPECT_EQ(directoriesOnly.count("sub") + directoriesOnly.count("CVS"), 2u);

    std::map<std::string, EnumeratedEntry> withoutIgnored = List(folder.Path(), false, kEnumerationSkipIgnoredNames);
    EXPECT_EQ(withoutIgnored.count("CVS"), 0u);
    EXPECT_EQ(withoutIgnored.count(".hidden"), 0u);
    EXPECT_EQ(withoutIgnored.size(), 3u);

    bool listed = false;
    List(folder.Child("missing"), false, 0, &listed);
    EXPECT_FALSE(listed);
}

TEST(LocalFileSystemPosix, SizeOnlyEnumerationListsNothingAndAddsUpTheTree)
{
    TemporaryFolder folder;
    folder.WriteFile("a", "aaa");
    folder.WriteFile("sub/b", "bbbbb");
    folder.WriteFile("sub/deeper/c", "cc");
    FileEntryList list;
    uint64_t total = 0;
    EXPECT_TRUE(Local().Enumerate(folder.Path().c_str(), list, true, total, kEnumerationSumSizesOnly));
    EXPECT_EQ(list.size(), 0u);
    EXPECT_EQ(total, 10u);
}

TEST(LocalFileSystemPosix, DeleteEmptiesDirectoriesOnlyWhenRecursiveAndNeverFollowsLinks)
{
    TemporaryFolder folder;
    std::string outside = folder.WriteFile("outside/keep", "k");
    folder.WriteFile("tree/file", "f");
    folder.WriteFile("tree/sub/file", "f");
    std::filesystem::create_directory_symlink(folder.Child("outside"), folder.Child("tree/link"));

    FileEntry tree(folder.Child("tree").c_str());
    EXPECT_FALSE(tree.Delete(false));
    EXPECT_TRUE(tree.Exists());
    EXPECT_TRUE(tree.Delete(true));
    EXPECT_FALSE(tree.Exists());
    EXPECT_TRUE(std::filesystem::exists(outside));

    std::filesystem::create_directory_symlink(folder.Child("outside"), folder.Child("top-link"));
    FileEntry link(folder.Child("top-link").c_str());
    EXPECT_TRUE(link.Delete(true));
    EXPECT_FALSE(std::filesystem::is_symlink(folder.Child("top-link")));
    EXPECT_TRUE(std::filesystem::exists(outside));

    FileEntry missing(folder.Child("missing").c_str());
    EXPECT_FALSE(missing.Delete(true));
}

TEST(LocalFileSystemPosix, IsLockedSeesAnotherHoldersLock)
{
    TemporaryFolder folder;
    std::string path = folder.WriteFile("dir/file", "x");
    FileEntry file(path.c_str());
    FileEntry directory(folder.Child("dir").c_str());
    FileEntry missing(folder.Child("missing").c_str());
    EXPECT_FALSE(file.IsLocked());
    EXPECT_FALSE(directory.IsLocked());
    EXPECT_FALSE(missing.IsLocked());
    {
        HeldLock shared(path, LOCK_SH);
        EXPECT_TRUE(file.IsLocked());
        EXPECT_TRUE(directory.IsLocked());
    }
    EXPECT_FALSE(file.IsLocked());
}

TEST(LocalFileSystemPosix, AttributesAreAcceptedAndIgnored)
{
    TemporaryFolder folder;
    FileEntry file(folder.WriteFile("file", "x").c_str());
    EXPECT_TRUE(file.SetAttributes(0xFF, 0x1));
    EXPECT_EQ(file.Size(), 1u);
}
