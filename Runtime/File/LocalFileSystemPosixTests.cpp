/*
 * Runs the POSIX local file handler against real files and checks the results with the standard
 * library, stat and flock. The tests that work on files create them in a TemporaryFolder, wrap
 * their paths in FileEntry objects, and reach the handler directly, through the entry's own
 * methods or through a FileAccessor. Tests that depend on the home directory build their own
 * LocalFileSystemPosix once HOME is redirected, because a handler remembers the home directory
 * after first use. Several tests change or measure process-wide state (HOME, the current
 * directory, the open descriptors), so they must not run beside other threads that touch it.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "Runtime/File/FileAccessor.h"
#include "Runtime/File/FileEntry.h"
#include "Runtime/File/FileEntryList.h"
#include "Runtime/File/FileSystem.h"
#include "Runtime/File/LocalFileSystemHandler.h"
#include "Runtime/File/LocalFileSystemPosix.h"
#include "Runtime/Testing/ConsoleCapture.h"
#include "Runtime/Testing/ScopedCurrentDirectory.h"
#include "Runtime/Testing/TemporaryFolder.h"

namespace
{
FileSystemHandler& Local()
{
    return *GetFileSystem().GetLocalHandler();
}

// Counts the entries of /proc/self/fd, so it needs Linux. The iterator has a descriptor of its own
// open while it counts, and that one is included; only the difference between two calls means
// anything.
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
    // An flock lock belongs to the open file description, not to the process. This separate open
    // therefore conflicts with the handler's own opens although both happen in the same process.
    // LOCK_NB keeps the constructor from waiting when the lock is taken.
    HeldLock(const std::string& path, int operation) : m_Descriptor(open(path.c_str(), O_RDONLY)) { flock(m_Descriptor, operation | LOCK_NB); }
    // The descriptor is never duplicated, so closing it releases the lock; the lock lasts exactly
    // as long as the object's scope.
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
        // Cuts off the listed directory and one separator, so the path passed in must not end in a
        // slash. For "/t/x" (4 characters) the entry "/t/x/sub/b.bin" is cut at index 5 and filed
        // under "sub/b.bin": recursive listings are keyed by relative path, not by bare name. An
        // entry listed twice would show up once.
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
    // A failed open still leaves its state cell on the entry, holding descriptor -1. The Close
    // below is what releases the cell and clears the handle, so it is needed after a failure too.
    EXPECT_NE(missing.handle, nullptr);
    EXPECT_TRUE(Local().Close(missing));
    EXPECT_EQ(missing.handle, nullptr);

    FileEntry created(folder.Child("created").c_str());
    // Read-write mode creates a missing file, where read mode above reported it as not found.
    EXPECT_TRUE(Local().Open(created, kFileOpenReadWrite, 0));
    EXPECT_EQ(created.error, kFileSystemErrorNone);
    EXPECT_TRUE(Local().Close(created));
    EXPECT_TRUE(created.Exists());

    FileEntry truncated(folder.WriteFile("truncated", "contents").c_str());
    EXPECT_EQ(truncated.Size(), 8u);
    // Write mode empties the file on opening: the size falls from 8 to 0 although nothing is
    // written.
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

    // Only 3 of the 8 bytes asked for exist past offset 7. A short read counts as success, and
    // bytesRead tells how much of the buffer is valid.
    EXPECT_TRUE(Local().ReadAt(entry, 7, 8, buffer, bytesRead));
    EXPECT_EQ(std::string(buffer, bytesRead), "789");
    // The position is now 10, the end of the file. A read that delivers no bytes answers false.
    EXPECT_FALSE(Local().Read(entry, 4, buffer, bytesRead));
    EXPECT_EQ(bytesRead, 0u);

    // Four before the end of 10 bytes is position 6. Reading "67" moves to 8, the relative seek
    // skips the "8" to reach 9, and the last read gets "9".
    EXPECT_TRUE(Local().Seek(entry, -4, kSeekEnd));
    EXPECT_TRUE(Local().Read(entry, 2, buffer, bytesRead));
    EXPECT_EQ(std::string(buffer, bytesRead), "67");
    EXPECT_TRUE(Local().Seek(entry, 1, kSeekCurrent));
    EXPECT_TRUE(Local().Read(entry, 1, buffer, bytesRead));
    EXPECT_EQ(std::string(buffer, bytesRead), "9");
    // A seek to before the start of the file is refused.
    EXPECT_FALSE(Local().Seek(entry, -1, kSeekBegin));

    // After a read at a position the entry stands after the bytes read, for every operation
    // that uses the position.
    EXPECT_TRUE(Local().ReadAt(entry, 2, 3, buffer, bytesRead));
    EXPECT_EQ(std::string(buffer, bytesRead), "234");
    EXPECT_EQ(Local().Position(entry), 5u);
    EXPECT_TRUE(Local().Read(entry, 2, buffer, bytesRead));
    EXPECT_EQ(std::string(buffer, bytesRead), "56");
    // Reading one byte at 0 leaves the position at 1, so the relative seek of 2 lands on 3. If
    // ReadAt left the position where it was, at 7, the seek would land on 9 and the read would
    // give "9".
    EXPECT_TRUE(Local().ReadAt(entry, 0, 1, buffer, bytesRead));
    EXPECT_TRUE(Local().Seek(entry, 2, kSeekCurrent));
    EXPECT_TRUE(Local().Read(entry, 1, buffer, bytesRead));
    EXPECT_EQ(std::string(buffer, bytesRead), "3");
    EXPECT_TRUE(Local().Close(entry));

    EXPECT_FALSE(Local().Read(entry, 1, buffer, bytesRead));
    EXPECT_FALSE(Local().Seek(entry, 0, kSeekBegin));
}

TEST(LocalFileSystemPosix, AccessorClosesTwiceAndReopensWithoutLeakingTheFirstFile)
{
    TemporaryFolder folder;
    FileEntry first(folder.WriteFile("first", "1").c_str());
    FileEntry second(folder.WriteFile("second", "2").c_str());
    // Taken after both files are written, so that only descriptors held by the accessor can change
    // the count.
    size_t descriptorsBefore = OpenDescriptorCount();
    {
        FileAccessor accessor;
        // Closing an accessor that was never opened succeeds, as does the repeated close at the
        // end of this block.
        EXPECT_TRUE(accessor.Close());
        ASSERT_TRUE(accessor.Open(first, kFileOpenRead, 0));
        ASSERT_TRUE(accessor.Open(second, kFileOpenRead, 0));
        // One more descriptor, not two: opening the second file must have closed the first.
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
    // Creating a file fails where one exists already, instead of emptying or reusing it.
    EXPECT_FALSE(file.CreateAsFile());

    FileEntry directory(folder.Child("dir").c_str());
    EXPECT_TRUE(directory.CreateAsDirectory());
    EXPECT_TRUE(directory.IsExistingDirectory());
    EXPECT_FALSE(directory.CreateAsDirectory());
    EXPECT_EQ(directory.error, kFileSystemErrorAlreadyExists);

    // Only the last level of a path is created; with its parents missing the call reports not
    // found.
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
    // The five are a.txt, .hidden, sub, CVS and link.txt; "." and ".." are not listed. Checking
    // the size first matters because operator[] below would silently insert a default entry for a
    // missing name.
    ASSERT_EQ(all.size(), 5u);
    EXPECT_TRUE(all["sub"].isDirectory);
    EXPECT_FALSE(all["sub"].isSymbolicLink);
    EXPECT_FALSE(all["a.txt"].isDirectory);
    EXPECT_TRUE(all[".hidden"].isHidden);
    EXPECT_TRUE(all["link.txt"].isSymbolicLink);
    EXPECT_FALSE(all["link.txt"].isDirectory);
    EXPECT_GT(all["a.txt"].modificationTime, 621355968000000000);

    std::map<std::string, EnumeratedEntry> recursive = List(folder.Path(), true, 0);
    // The five direct children plus sub/b.bin; CVS is empty and adds nothing below itself.
    EXPECT_EQ(recursive.size(), 6u);
    EXPECT_EQ(recursive.count("sub/b.bin"), 1u);

    // With this filter value only the two directories remain. A name counts at most once in the
    // map, so a sum of 2 proves that both are there.
    std::map<std::string, EnumeratedEntry> directoriesOnly = List(folder.Path(), false, 0x0A);
    EXPECT_EQ(directoriesOnly.size(), 2u);
    EXPECT_EQ(directoriesOnly.count("sub") + directoriesOnly.count("CVS"), 2u);

    std::map<std::string, EnumeratedEntry> withoutIgnored = List(folder.Path(), false, kEnumerationSkipIgnoredNames);
    EXPECT_EQ(withoutIgnored.count("CVS"), 0u);
    EXPECT_EQ(withoutIgnored.count(".hidden"), 0u);
    // CVS and .hidden are dropped from the five, which leaves a.txt, sub and link.txt.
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
    // 3 + 5 + 2 bytes from files at three depths; the directories themselves add no size.
    EXPECT_EQ(total, 10u);
}

TEST(LocalFileSystemPosix, DeleteEmptiesDirectoriesOnlyWhenRecursiveAndNeverFollowsLinks)
{
    TemporaryFolder folder;
    std::string outside = folder.WriteFile("outside/keep", "k");
    folder.WriteFile("tree/file", "f");
    folder.WriteFile("tree/sub/file", "f");
    // The link inside the tree points at a folder beside it. A delete that followed the link would
    // remove outside/keep, which is what the check on that file detects.
    std::filesystem::create_directory_symlink(folder.Child("outside"), folder.Child("tree/link"));

    FileEntry tree(folder.Child("tree").c_str());
    // A directory with contents is refused without the recursive flag, and the tree must still be
    // there afterwards.
    EXPECT_FALSE(tree.Delete(false));
    EXPECT_TRUE(tree.Exists());
    EXPECT_TRUE(tree.Delete(true));
    EXPECT_FALSE(tree.Exists());
    EXPECT_TRUE(std::filesystem::exists(outside));

    std::filesystem::create_directory_symlink(folder.Child("outside"), folder.Child("top-link"));
    FileEntry link(folder.Child("top-link").c_str());
    // Here the entry itself is the link. Even a recursive delete removes just the link and not the
    // contents of its target.
    EXPECT_TRUE(link.Delete(true));
    // is_symlink looks at the link itself, whereas exists would follow it to the folder that is
    // still there.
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
        // Even a shared lock must be seen. A probe that merely asked for another shared lock would
        // be granted it and miss this one.
        HeldLock shared(path, LOCK_SH);
        EXPECT_TRUE(file.IsLocked());
        // Nothing locks the directory itself; it counts as locked because of the file inside it.
        EXPECT_TRUE(directory.IsLocked());
    }
    EXPECT_FALSE(file.IsLocked());
}

TEST(LocalFileSystemPosix, AttributesAreAcceptedAndIgnored)
{
    TemporaryFolder folder;
    FileEntry file(folder.WriteFile("file", "x").c_str());
    LocalFileSystemPosix posix;
    EXPECT_TRUE(posix.SetAttributes(file, 0xFF, 0x1));
    EXPECT_EQ(file.Size(), 1u);
}

namespace
{
// Points HOME at a folder for the extent of a scope.
class ScopedHome
{
public:
    // Copies the old value before setenv, since the pointer from getenv may not stay valid once
    // the variable changes. A handler that has already looked up its home directory is not
    // affected, so create the handler after this object.
    explicit ScopedHome(const std::string& home)
    {
        const char* previous = getenv("HOME");
        // Remembers an unset HOME separately from an empty one, so that the destructor can unset
        // it again rather than leave it empty.
        m_HadHome = previous != nullptr;
        if (m_HadHome)
            m_Previous = previous;
        setenv("HOME", home.c_str(), 1);
    }
    ~ScopedHome()
    {
        if (m_HadHome)
            setenv("HOME", m_Previous.c_str(), 1);
        else
            unsetenv("HOME");
    }

private:
    bool m_HadHome;
    std::string m_Previous;
};

// A file that cannot be opened gives an empty string, so an empty result does not prove that the
// file exists.
std::string ReadAll(const std::string& path)
{
    std::ifstream stream(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}
}

TEST(LocalFileSystemPosix, ErrorNumbersMapToFileSystemErrors)
{
    // Both EPERM and EACCES become access denied, while numbers without an error of their own,
    // such as EIO and ENOSPC, fall back to the general one.
    const std::pair<int, int32_t> cases[] = {
        { 0, kFileSystemErrorNone }, { ENOENT, kFileSystemErrorNotFound }, { EEXIST, kFileSystemErrorAlreadyExists },
        { EPERM, kFileSystemErrorAccessDenied }, { EACCES, kFileSystemErrorAccessDenied }, { EXDEV, kFileSystemErrorCrossDevice },
        { EIO, kFileSystemErrorOther }, { ENOSPC, kFileSystemErrorOther },
    };
    for (const auto& [errorNumber, expected] : cases)
        EXPECT_EQ(LocalFileSystemPosix::MapErrorNumber(errorNumber), expected) << errorNumber;

    FileEntry entry("/tmp");
    EXPECT_FALSE(Local().UnsupportedOperation(entry));
    EXPECT_EQ(entry.error, kFileSystemErrorNotSupported);
}

TEST(LocalFileSystemPosix, InterruptedCallsAreRepeated)
{
    int calls = 0;
    // The first two calls fail with EINTR and are repeated; the third returns 7 and ends the loop.
    // errno is read only after a result of -1.
    int result = RetryOnInterrupt([&] {
        ++calls;
        errno = calls < 3 ? EINTR : 0;
        return calls < 3 ? -1 : 7;
    });
    EXPECT_EQ(result, 7);
    EXPECT_EQ(calls, 3);

    calls = 0;
    // Any other error ends the loop at once, so a lasting failure cannot make it spin.
    RetryOnInterrupt([&] { ++calls; errno = EIO; return -1; });
    EXPECT_EQ(calls, 1);
}

TEST(LocalFileSystemPosix, AppendWritesAtTheEndAndWritesMoveThePosition)
{
    TemporaryFolder folder;
    std::string path = folder.WriteFile("log", "abc");
    FileAccessor appender;
    ASSERT_TRUE(appender.OpenPath(path.c_str(), kFileOpenAppend, 0));
    // Opening for append already places the position at the end, before anything is written.
    EXPECT_EQ(appender.Position(), 3u);
    uint64_t written = 0;
    EXPECT_TRUE(appender.Write(2, "de", written));
    EXPECT_EQ(written, 2u);
    EXPECT_TRUE(appender.Close());
    EXPECT_EQ(ReadAll(path), "abcde");

    FileAccessor writer;
    ASSERT_TRUE(writer.OpenPath(path.c_str(), kFileOpenReadWrite, 0));
    // Overwrites the "b" at offset 1 and leaves the position at 2. The size stays 5 because the
    // write lies inside the file.
    EXPECT_TRUE(writer.WriteAt(1, 1, "X", written));
    EXPECT_EQ(writer.Position(), 2u);
    EXPECT_EQ(writer.Size(), 5u);
    char byte = 0;
    uint64_t bytesRead = 0;
    // This read moves the position from 2 to 3, so the write after it replaces the "d" and "aXcde"
    // becomes "aXcYe".
    EXPECT_TRUE(writer.ReadAt(2, 1, &byte, bytesRead));
    EXPECT_TRUE(writer.Write(1, "Y", written));  // a write follows the read
    EXPECT_TRUE(writer.Close());
    EXPECT_EQ(ReadAll(path), "aXcYe");

    FileEntry entry(path.c_str());
    // The entry was never opened, as truncating goes by path.
    EXPECT_TRUE(Local().Truncate(entry, 2));
    EXPECT_EQ(ReadAll(path), "aX");
    EXPECT_FALSE(writer.Write(1, "y", written));
}

TEST(LocalFileSystemPosix, PathsResolveAgainstHomeAndTheCurrentDirectory)
{
    TemporaryFolder folder;
    ScopedHome home(folder.Path());
    LocalFileSystemPosix local;
    EXPECT_EQ(std::string(local.ToAbsolutePath("~/x").c_str()), folder.Path() + "/x");
    {
        // The test creates no /base folder; the expected answers come from joining strings alone.
        ScopedCurrentDirectory current("/base");
        EXPECT_EQ(std::string(local.ToAbsolutePath("a/b").c_str()), "/base/a/b");
        EXPECT_EQ(std::string(local.ToAbsolutePath("/abs").c_str()), "/abs");
    }

    struct Case
    {
        const char* path;
        bool found;
        const char* parent;
    };
    // A trailing separator is skipped before the parent is cut off, so "a/b/" gives "a".
    // Backslashes separate too and come back as slashes. "/x" has a parent, the empty string,
    // which differs from "name" and "/", where none is found.
    const Case cases[] = {
        { "a/b/", true, "a" }, { "a\\b\\c", true, "a/b" }, { "name", false, "" }, { "/x", true, "" }, { "/", false, "" },
    };
    for (const Case& test : cases)
    {
        // The preset text shows that a failed lookup leaves the output string alone.
        core::string parent("untouched");
        EXPECT_EQ(local.GetParentDirectory(test.path, parent), test.found) << test.path;
        EXPECT_STREQ(parent.c_str(), test.found ? test.parent : "untouched") << test.path;
    }
    EXPECT_STREQ(local.GetLastComponent("bare"), "bare");
    EXPECT_STREQ(local.GetLastComponent("a/b/c"), "c");
}

TEST(LocalFileSystemPosix, LockFailsOnAFileAnotherHolderLockedAndLeavesTheEntryClosed)
{
    TemporaryFolder folder;
    std::string path = folder.WriteFile("locked", "x");
    FileEntry entry(path.c_str());
    {
        HeldLock other(path, LOCK_EX);
        EXPECT_TRUE(entry.IsLocked());
        EXPECT_FALSE(entry.Lock(kFileLockExclusive));
        // A failed lock leaves no open state behind, unlike a failed Open, which keeps its cell
        // until Close.
        EXPECT_EQ(entry.handle, nullptr);
    }
    FileAccessor holder;
    // Given an accessor, the lock hands the open file over to it. The entry's handle is null again
    // while the lock lives on, until the accessor closes.
    ASSERT_TRUE(entry.Lock(kFileLockExclusive, &holder));
    EXPECT_EQ(entry.handle, nullptr);
    FileEntry probe(path.c_str());
    EXPECT_TRUE(probe.IsLocked());
    EXPECT_TRUE(holder.Close());
    EXPECT_FALSE(probe.IsLocked());

    // The entry has no open file now, since the accessor took it over, so there is nothing to
    // unlock.
    EXPECT_FALSE(entry.Lock(kFileLockUnlock));
    // Without an accessor the entry itself keeps the file open. Unlocking then closes it and
    // clears the handle.
    ASSERT_TRUE(entry.Lock(kFileLockShared));
    EXPECT_TRUE(entry.Lock(kFileLockUnlock));
    EXPECT_EQ(entry.handle, nullptr);

    FileEntry missingFolder(folder.Child("no/such/file").c_str());
    // Here the open fails because the parent folders are missing, and the handle must be null in
    // this case as well.
    EXPECT_FALSE(missingFolder.Lock(kFileLockExclusive));
    EXPECT_EQ(missingFolder.handle, nullptr);
}

TEST(LocalFileSystemPosix, CopyCarriesBytesAndPermissionBits)
{
    TemporaryFolder folder;
    std::string empty = folder.WriteFile("empty", "");
    // chmod is not reduced by the umask, so the source has exactly 0640 and the copy must match it
    // bit for bit.
    chmod(empty.c_str(), 0640);
    FileEntry emptySource(empty.c_str());
    FileEntry emptyTarget(folder.Child("empty-copy").c_str());
    ASSERT_TRUE(Local().Copy(emptySource, emptyTarget));
    EXPECT_EQ(emptyTarget.Size(), 0u);
    struct stat status;
    ASSERT_EQ(stat(emptyTarget.path, &status), 0);
    // The mask removes the file type bits, which st_mode holds as well.
    EXPECT_EQ(status.st_mode & 0777, 0640u);

    // Makes 131195 bytes: with steps of at most 64 KiB the copy needs two full steps and a rest of
    // 123 bytes, or more steps if they are smaller.
    std::string large(65536 * 2 + 123, '\0');
    // index * 31 alone repeats every 256 bytes and would make all 64 KiB blocks look the same.
    // Adding the block number shifts each block by one, so the blocks start with 0, 1 and 2 and a
    // repeated or swapped block is noticed.
    for (size_t index = 0; index < large.size(); ++index)
        large[index] = static_cast<char>(index * 31 + index / 65536);
    FileEntry largeSource(folder.WriteFile("large", large).c_str());
    FileEntry largeTarget(folder.Child("large-copy").c_str());
    ASSERT_TRUE(Local().Copy(largeSource, largeTarget));
    EXPECT_EQ(ReadAll(largeTarget.path), large);

    FileEntry missing(folder.Child("missing").c_str());
    FileEntry target(folder.Child("never").c_str());
    EXPECT_FALSE(Local().Copy(missing, target));
    // A missing source must fail before the target is created.
    EXPECT_FALSE(target.Exists());
}

TEST(LocalFileSystemPosix, TemporaryFilterDropsOnlyTemporaryFiles)
{
    TemporaryFolder folder;
    // The upper-case extension checks that the match ignores case; the directory dir.tmp below
    // checks that the filter drops files only.
    folder.WriteFile("data.TMP", "t");
    folder.WriteFile("keep.txt", "k");
    folder.MakeFolder("dir.tmp");
    folder.WriteFile("backup~", "b");
    std::map<std::string, EnumeratedEntry> listed = List(folder.Path(), false, kEnumerationSkipTemporaryFiles);
    EXPECT_EQ(listed.count("data.TMP"), 0u);
    EXPECT_EQ(listed.count("keep.txt"), 1u);
    EXPECT_EQ(listed.count("dir.tmp"), 1u);
    // The name ending in "~" is dropped by the filter for ignored names.
    EXPECT_EQ(List(folder.Path(), false, kEnumerationSkipIgnoredNames).count("backup~"), 0u);
}

TEST(LocalFileSystemPosix, DanglingLinksAndClosedEntriesAnswerNeutrally)
{
    TemporaryFolder folder;
    std::filesystem::create_symlink(folder.Child("nowhere"), folder.Child("dangling"));
    // A link whose target is missing is left out of the listing, although the entry below still
    // recognises it as a link.
    EXPECT_EQ(List(folder.Path(), false, 0).size(), 0u);

    FileEntry dangling(folder.Child("dangling").c_str());
    EXPECT_TRUE(dangling.handler->IsSymbolicLink(dangling));
    EXPECT_EQ(dangling.Size(), 0u);
    EXPECT_EQ(dangling.handler->GetModificationTime(dangling), 0);
    EXPECT_FALSE(dangling.IsLocked());
    uint64_t written = 0;
    // The entry was never opened. Writing fails, but the position is 0 and closing succeeds, so
    // callers may close without tracking whether they opened.
    EXPECT_FALSE(Local().Write(dangling, 1, "x", written));
    EXPECT_EQ(Local().Position(dangling), 0u);
    EXPECT_TRUE(Local().Close(dangling));
}

TEST(LocalFileSystemPosix, ReadOnlyMoveAndLocationWorkOnThePath)
{
    TemporaryFolder folder;
    FileEntry file(folder.WriteFile("file", "abc").c_str());
    EXPECT_TRUE(Local().SetReadOnly(file, true));
    EXPECT_TRUE(Local().IsReadOnly(file));
    EXPECT_TRUE(Local().SetReadOnly(file, false));
    EXPECT_FALSE(Local().IsReadOnly(file));

    core::string location;
    // Starts at 1 so that the 0 checked below must have been written by the call.
    uint64_t offset = 1;
    uint64_t size = 0;
    EXPECT_TRUE(file.GetFileLocation(location, offset, size));
    EXPECT_STREQ(location.c_str(), file.path);
    EXPECT_EQ(offset, 0u);
    EXPECT_EQ(size, 3u);

    FileEntry moved(folder.Child("moved").c_str());
    EXPECT_TRUE(Local().Move(file, moved));
    EXPECT_TRUE(moved.Exists());
    // Moving does not change the path held by the source entry. It still names the old place, so
    // the second move reports not found.
    EXPECT_FALSE(Local().Move(file, moved));
    EXPECT_EQ(file.error, kFileSystemErrorNotFound);
    EXPECT_FALSE(file.GetFileLocation(location, offset, size));
}

TEST(LocalFileSystemPosix, UserConfigFolderIsCreatedPrivateOnce)
{
    TemporaryFolder folder;
    // Creates the parent beforehand, which leaves just the last folder for the handler to make.
    folder.MakeFolder(".config");
    ScopedHome home(folder.Path());
    LocalFileSystemPosix local;
    std::string expected = folder.Child(".config/vorel3d");
    {
        // This capture ends with its block, so the later one holds nothing but the output of the
        // second call.
        ConsoleCapture console;
        EXPECT_EQ(std::string(local.GetUserConfigFolder().c_str()), expected);
        EXPECT_TRUE(console.Contains(("Creating user config folder: " + expected + "\n").c_str()));
    }
    struct stat status;
    ASSERT_EQ(stat(expected.c_str(), &status), 0);
    // The folder is open to its owner alone, with no rights for group or others.
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    ConsoleCapture console;
    EXPECT_EQ(std::string(local.GetUserConfigFolder().c_str()), expected);
    // The message belongs to the creation: a folder that already exists is returned silently.
    EXPECT_EQ(console.Text(), "");
}
