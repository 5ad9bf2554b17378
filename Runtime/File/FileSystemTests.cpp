/*
 * Checks handler lookup, path handling, entry copying, listing storage and the listing filter. The
 * file system tests share the one process-wide instance, so each must leave the mounts and the
 * current directory as it found them. Several expectations also need the local handler to be the
 * default, which holds only while no player data archive has been installed in the process.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "Runtime/File/FileEntry.h"
#include "Runtime/File/FileEntryList.h"
#include "Runtime/File/FileSystem.h"
#include "Runtime/File/LocalFileSystemHandler.h"
#include "Runtime/Testing/FakeFileSystemHandler.h"
#include "Runtime/Testing/ScopedCurrentDirectory.h"

namespace
{
// Builds a std::string from data and size, which lets the expectations compare against literals
// and print both sides on failure.
std::string Text(const core::string& text)
{
    return std::string(text.data(), text.size());
}
}

TEST(FileSystem, PathsGoToTheNewestMountedHandlerThatClaimsThem)
{
    FakeFileSystemHandler older("fake:");
    FakeFileSystemHandler newer("fake:");
    FileSystem& fileSystem = GetFileSystem();
    // The mount order decides the result: both handlers claim "fake:", so the one mounted second
    // has to win.
    ScopedMount olderMount(older);
    ScopedMount newerMount(newer);

    EXPECT_EQ(fileSystem.FindHandler("fake:/a"), &newer);
    EXPECT_EQ(fileSystem.FindHandler("/tmp/a"), fileSystem.GetLocalHandler());
    // A null path is looked up as "", which no mounted handler claims here.
    EXPECT_EQ(fileSystem.FindHandler(nullptr), fileSystem.GetLocalHandler());

    FileEntry entry("fake:/a");
    EXPECT_EQ(entry.handler, &newer);
    EXPECT_EQ(entry.accessorHandler, &newer);
}

TEST(FileSystem, MountAndUnmountRefuseWhatTheyCannotDo)
{
    FakeFileSystemHandler handler("fake:");
    FileSystem& fileSystem = GetFileSystem();
    EXPECT_FALSE(fileSystem.Mount(nullptr));
    EXPECT_TRUE(fileSystem.Mount(&handler));
    // Accepting the handler twice would leave one copy behind after the single Unmount below, and
    // the final lookup would still find it.
    EXPECT_FALSE(fileSystem.Mount(&handler));
    EXPECT_TRUE(fileSystem.Unmount(&handler));
    EXPECT_FALSE(fileSystem.Unmount(&handler));
    EXPECT_EQ(fileSystem.FindHandler("fake:/a"), fileSystem.GetLocalHandler());
}

TEST(FileSystem, AbsolutePathsComeFromTheHandlerThatCallsThemAbsolute)
{
    FakeFileSystemHandler handler("fake:");
    ScopedMount mount(handler);
    ScopedCurrentDirectory currentDirectory("/work/dir");
    FileSystem& fileSystem = GetFileSystem();

    // "fake:x" has no leading slash, so only the mounted handler can call it absolute; "/x" is
    // left to the local handler.
    EXPECT_TRUE(fileSystem.IsAbsolutePath("fake:x"));
    EXPECT_TRUE(fileSystem.IsAbsolutePath("/x"));
    EXPECT_FALSE(fileSystem.IsAbsolutePath("x"));
    EXPECT_FALSE(fileSystem.IsAbsolutePath(nullptr));

    EXPECT_EQ(Text(fileSystem.ToAbsolutePath("fake:x")), "fake:x");
    EXPECT_EQ(Text(fileSystem.ToAbsolutePath("/x/y")), "/x/y");
    // The local handler joins the relative path to the current directory: "/work/dir" and "x/y"
    // give "/work/dir/x/y".
    EXPECT_EQ(Text(fileSystem.ToAbsolutePath("x/y")), "/work/dir/x/y");
    const char* home = getenv("HOME");
    // Without HOME there is no expected value to build, so the "~" case is skipped.
    if (home != nullptr)
    {
        EXPECT_EQ(Text(fileSystem.ToAbsolutePath("~/x")), std::string(home) + "/x");
    }
}

TEST(FileSystem, SetCurrentDirectoryReturnsThePreviousOneAndCutsLongPaths)
{
    // Starts from an empty current directory, which is what the first call below must return.
    ScopedCurrentDirectory restore("");
    FileSystem& fileSystem = GetFileSystem();
    EXPECT_EQ(Text(fileSystem.SetCurrentDirectory("/first")), "");
    EXPECT_EQ(Text(fileSystem.SetCurrentDirectory("/second")), "/first");
    EXPECT_EQ(Text(fileSystem.GetCurrentDirectory()), "/second");

    std::string longPath(2000, 'd');
    fileSystem.SetCurrentDirectory(longPath.c_str());
    // Of the 2000 characters 1039 remain, since one of the 1040 bytes holds the terminator.
    EXPECT_EQ(fileSystem.GetCurrentDirectory().size(), FileEntry::kPathCapacity - 1);
    EXPECT_EQ(Text(fileSystem.GetLastErrorText()), "");
}

TEST(FileEntry, PathsTurnBackslashesIntoSlashes)
{
    // The literal stands for C:\dir\file. No mounted handler claims it, so it falls to the local
    // one.
    FileEntry entry("C:\\dir\\file");
    EXPECT_STREQ(entry.path, "C:/dir/file");
    EXPECT_EQ(entry.handler, GetFileSystem().GetLocalHandler());
}

TEST(FileEntry, OverlongPathIsCutAndLeftUnbound)
{
    // 5 + 1040 gives 1045 characters, 6 more than fit beside the terminator.
    std::string longPath = "/tmp/" + std::string(FileEntry::kPathCapacity, 'x');
    FileEntry entry(longPath.c_str());
    EXPECT_EQ(strlen(entry.path), FileEntry::kPathCapacity - 1);
    EXPECT_EQ(entry.handler, nullptr);
    EXPECT_EQ(entry.accessorHandler, nullptr);
    // Nothing may act on the shortened path.
    EXPECT_FALSE(entry.Exists());
    EXPECT_FALSE(entry.Delete(true));
    EXPECT_FALSE(entry.CreateAsDirectory());
    EXPECT_EQ(entry.Size(), 0u);

    // 1 + 1038 gives 1039 characters, the longest path that fits. Setting it on the same entry
    // also shows that an unbound entry can be bound again.
    std::string fitting = "/" + std::string(FileEntry::kPathCapacity - 2, 'x');
    entry.SetPath(fitting.c_str());
    EXPECT_EQ(strlen(entry.path), FileEntry::kPathCapacity - 1);
    EXPECT_NE(entry.handler, nullptr);
}

TEST(FileEntry, CopyRebindsAndLeavesOpenStateBehind)
{
    FakeFileSystemHandler handler("fake:");
    ScopedMount mount(handler);
    FileEntry original("fake:/a");
    int openState = 0;
    // Any non-null address will do as open state; the copy must not share it, or two entries would
    // hold one open file.
    original.handle = &openState;
    original.error = kFileSystemErrorNotFound;

    FileEntry copy(original);
    EXPECT_STREQ(copy.path, "fake:/a");
    EXPECT_EQ(copy.handler, &handler);
    EXPECT_EQ(copy.handle, nullptr);
    EXPECT_EQ(copy.error, kFileSystemErrorNone);

    FileEntry assigned("/tmp");
    assigned = original;
    EXPECT_EQ(assigned.handler, &handler);
    const FileEntry& same = assigned;
    // Self-assignment must not clear the path before copying it.
    assigned = same;
    EXPECT_STREQ(assigned.path, "fake:/a");
    // No handler opened this state, so it is taken away before the entry's destructor runs.
    original.handle = nullptr;
}

TEST(FileEntryList, AppendingKeepsEarlierEntriesInPlace)
{
    FileEntryList list;
    EnumeratedEntry* first = list.Append();
    ASSERT_NE(first, nullptr);
    strcpy(first->path, "first");
    // 70 entries fill two blocks of 32 and put 6 in a third, so the loop crosses two block
    // boundaries.
    for (int index = 1; index < 70; ++index)
    {
        EnumeratedEntry* added = list.Append();
        ASSERT_NE(added, nullptr);
        EXPECT_EQ(added->path[0], '\0');
        EXPECT_EQ(added->reserved[0], nullptr);
        snprintf(added->path, sizeof(added->path), "entry %d", index);
    }
    EXPECT_EQ(list.size(), 70u);
    EXPECT_EQ(&list[0], first);
    EXPECT_STREQ(list[0].path, "first");
    // Entry 32 is the first of the second block; entry 69 sits in the third at slot 69 - 64 = 5.
    EXPECT_STREQ(list[32].path, "entry 32");
    EXPECT_STREQ(list[69].path, "entry 69");
}

TEST(FileEntryList, FilterLeavesOutWhatItsBitsName)
{
    struct Case
    {
        const char* name;
        bool isDirectory;
        uint32_t filter;
        bool leftOut;
    };
    // 0x0A joins the bits for hidden and visible files (0x02 and 0x08), so it drops every file and
    // keeps directories. "cvsroot" stays because "cvs" must match the whole name, and "data.tmp"
    // stays as a directory because the rule for temporary files tests files alone.
    const Case cases[] = {
        { "file", false, 0, false },
        { ".hidden", false, kEnumerationSkipHiddenFiles, true },
        { ".hidden", true, kEnumerationSkipHiddenFiles, false },
        { ".hidden", true, kEnumerationSkipHiddenDirectories, true },
        { "file", false, kEnumerationSkipVisibleFiles, true },
        { "dir", true, kEnumerationSkipVisibleFiles, false },
        { "dir", true, kEnumerationSkipVisibleDirectories, true },
        { "dir", true, 0x0A, false },
        { "file", false, 0x0A, true },
        { "CVS", true, kEnumerationSkipIgnoredNames, true },
        { "backup~", false, kEnumerationSkipIgnoredNames, true },
        { ".git", true, kEnumerationSkipIgnoredNames, true },
        { "cvsroot", true, kEnumerationSkipIgnoredNames, false },
        { "data.TMP", false, kEnumerationSkipTemporaryFiles, true },
        { "data.tmp", true, kEnumerationSkipTemporaryFiles, false },
    };
    for (const Case& test : cases)
    {
        // The function relies on the caller's flag for its visibility rules, so the test derives
        // it from the leading dot.
        bool isHidden = test.name[0] == '.';
        EXPECT_EQ(IsLeftOutOfListing(test.name, test.isDirectory, isHidden, test.filter), test.leftOut)
            << test.name << " filter " << test.filter;
    }
}
