#include "Runtime/File/Memory/MemoryFileSystem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/File/FileAccessor.h"
#include "Runtime/File/FileEntryList.h"
#include "Runtime/File/FileSystem.h"
#include "Runtime/Testing/FakeFileSystemHandler.h"

namespace
{
class MemoryFileSystemTest : public ::testing::Test
{
protected:
    MemoryFileSystem handler{ "memtest:/" };
    ScopedMount mount{ handler };

    bool WriteFile(const char* path, const std::string& contents)
    {
        FileAccessor file;
        uint64_t count = 0;
        return file.OpenPath(path, kFileOpenWrite, 0) && file.Write(contents.size(), contents.data(), count) && count == contents.size();
    }

    std::string ReadFile(const char* path)
    {
        FileAccessor file;
        if (!file.OpenPath(path, kFileOpenRead, 0))
            return "<not opened>";
        std::string contents(file.Size(), '\0');
        uint64_t count = 0;
        file.ReadAt(0, contents.size(), contents.data(), count);
        return contents;
    }

    std::vector<std::string> List(const char* path, bool recursive, uint32_t filter)
    {
        FileEntryList list;
        std::vector<std::string> paths;
        if (!GetFileSystem().Enumerate(path, list, recursive, filter))
            return { "<failed>" };
        for (size_t index = 0; index < list.size(); ++index)
            paths.push_back(list[index].path);
        return paths;
    }
};
}

TEST(MemoryFileSystem, FileSystemOwnsMemoryHandlerThatServesPathsOnceMounted)
{
    FileSystem& fileSystem = GetFileSystem();
    FileSystemHandler* memory = fileSystem.GetMemoryHandler();
    ASSERT_NE(memory, nullptr);
    EXPECT_STRNE("Memory", fileSystem.FindHandler("mem:/some/file")->GetName());
    ASSERT_TRUE(fileSystem.Mount(memory));
    EXPECT_STREQ("Memory", fileSystem.FindHandler("mem:/some/file")->GetName());
    EXPECT_TRUE(fileSystem.Unmount(memory));
}

TEST_F(MemoryFileSystemTest, SecondWriterIsRefusedUntilTheFirstCloses)
{
    FileAccessor first;
    FileAccessor second;
    ASSERT_TRUE(first.OpenPath("memtest:/a", kFileOpenWrite, 0));
    EXPECT_TRUE(FileEntry("memtest:/a").IsLocked());
    EXPECT_FALSE(second.OpenPath("memtest:/a", kFileOpenReadWrite, 0));
    EXPECT_FALSE(second.OpenPath("memtest:/a", kFileOpenRead, 0));

    EXPECT_TRUE(first.Close());
    EXPECT_TRUE(second.OpenPath("memtest:/a", kFileOpenAppend, 0));
}

TEST_F(MemoryFileSystemTest, PathsDifferingInLetterCaseNameOneFile)
{
    ASSERT_TRUE(WriteFile("memtest:/Dir/Foo.txt", "hello"));
    EXPECT_EQ("hello", ReadFile("memtest:/Dir/Foo.txt"));
    EXPECT_EQ("hello", ReadFile("memtest:/dir/foo.txt"));
    EXPECT_EQ(std::vector<std::string>{ "memtest:/Dir/Foo.txt" }, List("memtest:/", true, kEnumerationSkipVisibleDirectories));
}

TEST_F(MemoryFileSystemTest, AppendWritesAtTheEndAndWriteTruncates)
{
    ASSERT_TRUE(WriteFile("memtest:/log", "one"));
    FileAccessor append;
    uint64_t count = 0;
    ASSERT_TRUE(append.OpenPath("memtest:/log", kFileOpenAppend, 0));
    append.Write(3, "two", count);
    append.Close();
    EXPECT_EQ("onetwo", ReadFile("memtest:/log"));

    ASSERT_TRUE(WriteFile("memtest:/log", "x"));
    EXPECT_EQ("x", ReadFile("memtest:/log"));
}

TEST_F(MemoryFileSystemTest, CreatingAnExistingDirectorySetsAlreadyExists)
{
    FileEntry folder("memtest:/folder");
    EXPECT_TRUE(folder.CreateAsDirectory());
    EXPECT_EQ(kFileSystemErrorNone, folder.error);
    EXPECT_TRUE(folder.IsExistingDirectory());

    EXPECT_FALSE(folder.CreateAsDirectory());
    EXPECT_EQ(kFileSystemErrorAlreadyExists, folder.error);
}

TEST_F(MemoryFileSystemTest, DeletingAFolderWithChildrenNeedsRecursiveAndSparesSiblings)
{
    FileEntry foo("memtest:/foo");
    FileEntry child("memtest:/foo/bar");
    FileEntry sibling("memtest:/foo2");
    ASSERT_TRUE(foo.CreateAsDirectory());
    ASSERT_TRUE(child.CreateAsFile());
    ASSERT_TRUE(sibling.CreateAsFile());

    EXPECT_FALSE(foo.Delete(false));
    EXPECT_TRUE(child.Exists());
    EXPECT_TRUE(foo.Delete(true));
    EXPECT_FALSE(foo.Exists());
    EXPECT_FALSE(child.Exists());
    EXPECT_TRUE(sibling.Exists());

    FileEntry lone("memtest:/lone");
    FileEntry loneSibling("memtest:/lone2");
    ASSERT_TRUE(lone.CreateAsDirectory());
    ASSERT_TRUE(loneSibling.CreateAsFile());
    EXPECT_TRUE(lone.Delete(false));
    EXPECT_TRUE(loneSibling.Exists());
    EXPECT_FALSE(FileEntry("memtest:/").Delete(true));
}

TEST_F(MemoryFileSystemTest, AfterCopyAWriteToEitherSideLeavesTheOtherUnchanged)
{
    for (const char* written : { "memtest:/copy", "memtest:/original" })
    {
        ASSERT_TRUE(WriteFile("memtest:/original", "same"));
        FileEntry from("memtest:/original");
        FileEntry to("memtest:/copy");
        ASSERT_TRUE(handler.Copy(from, to));
        EXPECT_EQ("same", ReadFile("memtest:/copy"));

        ASSERT_TRUE(WriteFile(written, "changed"));
        const char* other = std::string(written) == "memtest:/copy" ? "memtest:/original" : "memtest:/copy";
        EXPECT_EQ("changed", ReadFile(written));
        EXPECT_EQ("same", ReadFile(other)) << written;
    }
}

TEST_F(MemoryFileSystemTest, CopyOntoItselfKeepsTheFile)
{
    ASSERT_TRUE(WriteFile("memtest:/self", "bytes"));
    FileEntry self("memtest:/self");
    EXPECT_TRUE(handler.Copy(self, self));
    EXPECT_EQ("bytes", ReadFile("memtest:/self"));
}

TEST_F(MemoryFileSystemTest, EnumerateListsChildrenOrTheWholeTree)
{
    FileEntry("memtest:/d").CreateAsDirectory();
    FileEntry("memtest:/d/sub").CreateAsDirectory();
    FileEntry("memtest:/d/sub/deep").CreateAsFile();
    FileEntry("memtest:/d/file").CreateAsFile();
    FileEntry("memtest:/d-other").CreateAsFile();

    EXPECT_EQ((std::vector<std::string>{ "memtest:/d/file", "memtest:/d/sub" }), List("memtest:/d", false, 0));
    EXPECT_EQ((std::vector<std::string>{ "memtest:/d/file", "memtest:/d/sub", "memtest:/d/sub/deep" }), List("memtest:/d", true, 0));
    EXPECT_EQ((std::vector<std::string>{ "memtest:/d/sub" }), List("memtest:/d", true, kEnumerationSkipVisibleFiles));
    EXPECT_EQ(std::vector<std::string>{ "<failed>" }, List("memtest:/missing", false, 0));
}

TEST_F(MemoryFileSystemTest, MoveCarriesAFolderTreeAndRefusesItsOwnSubtree)
{
    FileEntry("memtest:/src").CreateAsDirectory();
    ASSERT_TRUE(WriteFile("memtest:/src/a", "A"));
    FileEntry from("memtest:/src");
    FileEntry into("memtest:/src/inner");
    EXPECT_FALSE(handler.Move(from, into));

    FileEntry to("memtest:/dst");
    EXPECT_TRUE(handler.Move(from, to));
    EXPECT_FALSE(from.Exists());
    EXPECT_TRUE(to.IsExistingDirectory());
    EXPECT_EQ("A", ReadFile("memtest:/dst/a"));
}
