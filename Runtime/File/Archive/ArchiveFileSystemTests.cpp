/*
 * Tests the archive handler on small archives built in a temporary folder. Most tests use the
 * fixture, which mounts one archive and calls the handler directly through entries bound to it, so
 * the global file system has no say in which handler answers. They cover reading and seeking, how
 * long the archive file stays open, shadowing, listing and the refused operations. Installing a
 * player data archive changes the global file system, so that test runs in a child process and its
 * parent checks the exit code and the printed output.
 */
#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <set>

#include "Runtime/File/Archive/ArchiveFileSystem.h"
#include "Runtime/File/FileAccessor.h"
#include "Runtime/File/FileEntryList.h"
#include "Runtime/File/FileSystem.h"
#include "Runtime/Testing/ChildProcess.h"
#include "Runtime/Testing/ConsoleCapture.h"
#include "Runtime/Testing/Serialization/ArchiveFixtures.h"
#include "Runtime/Testing/TemporaryFolder.h"

namespace
{
// Follows the descriptor links in /proc/self/fd and looks for one that leads to the path. If the
// folder cannot be opened, the loop ends at once and the answer is false.
bool IsOpenInThisProcess(const std::string& path)
{
    DIR* folder = opendir("/proc/self/fd");
    bool found = false;
    while (dirent* entry = folder != nullptr ? readdir(folder) : nullptr)
    {
        char target[4096];
        std::string link = std::string("/proc/self/fd/") + entry->d_name;
        ssize_t length = readlink(link.c_str(), target, sizeof(target) - 1);
        // The call above writes no terminator, so the length bounds the string. Entries that are
        // not links, such as ".", give -1 and are passed over.
        found = found || (length > 0 && std::string(target, size_t(length)) == path);
    }
    if (folder != nullptr)
        closedir(folder);
    return found;
}

// Leaves out the terminating zero, so "inner" becomes exactly 5 bytes and the sizes in the tests
// match the visible text.
std::vector<uint8_t> Text(const char* text)
{
    return std::vector<uint8_t>(text, text + strlen(text));
}

// A handler mounted at the temporary folder, with one archive "a.vorel3d" whose members are a
// 12-byte "twelve.bytes", "sub/inner.txt", "sub/deeper/leaf" and their folders.
class ArchiveFileSystemTest : public ::testing::Test
{
protected:
    // Members are initialized in the order of their declaration, so the folder must stay declared
    // before the handler that takes its path. The added "/" also exercises the trimming of the
    // mount point.
    ArchiveFileSystemTest() : handler(kMemFile, (folder.Path() + "/").c_str()) {}

    void SetUp() override
    {
        archivePath = WriteArchive("a.vorel3d", {
            MakeMember("twelve.bytes", Text("0123456789AB")),
            MakeMember("sub/inner.txt", Text("inner")),
            MakeMember("sub/deeper/leaf", Text("leaf")),
        });
        ASSERT_TRUE(handler.MountArchive(archivePath.c_str(), nullptr));
    }

    std::string WriteArchive(const char* name, const std::vector<ArchiveWriterMember>& members)
    {
        ArchiveWriterSettings settings;
        // Smaller than the 12-byte member, so that its data cannot fit in a single block.
        settings.blockSize = 8;
        return WriteBytes(folder.Child(name), BuildArchive(members, settings));
    }

    // An entry bound to the handler under test, whatever the global file system would pick.
    FileEntry Entry(const std::string& relative)
    {
        FileEntry entry((folder.Path() + "/" + relative).c_str());
        handler.BindEntry(entry);
        return entry;
    }

    // Gathers the paths in a set, so the tests do not depend on listing order. A failed listing
    // becomes "<failed>", which keeps it apart from one that succeeds with no entries.
    std::set<std::string> List(const std::string& path, bool recursive)
    {
        FileEntryList list;
        uint64_t total = 0;
        std::set<std::string> paths;
        if (!handler.Enumerate(path.c_str(), list, recursive, total, 0))
            return { "<failed>" };
        for (size_t index = 0; index < list.size(); ++index)
            paths.insert(list[index].path);
        return paths;
    }

    TemporaryFolder folder;
    ArchiveFileSystem handler;
    std::string archivePath;
};
}

TEST_F(ArchiveFileSystemTest, MembersReadAndSeekWithinTheirSize)
{
    FileEntry entry = Entry("twelve.bytes");
    EXPECT_TRUE(handler.Exists(entry));
    EXPECT_EQ(12u, handler.Size(entry));
    EXPECT_FALSE(handler.Open(entry, kFileOpenWrite, 0));
    EXPECT_FALSE(handler.Open(entry, kFileOpenReadWrite, 0));
    ASSERT_TRUE(handler.Open(entry, kFileOpenRead, 0));

    char buffer[16] = {};
    uint64_t bytesRead = 0;
    // Only 12 - 5 = 7 bytes are left at offset 5, so a request for 10 succeeds with 7. Starting at
    // 13, beyond the end, fails.
    ASSERT_TRUE(handler.ReadAt(entry, 5, 10, buffer, bytesRead));
    EXPECT_EQ(7u, bytesRead);
    EXPECT_EQ("56789AB", std::string(buffer, 7));
    EXPECT_FALSE(handler.ReadAt(entry, 13, 1, buffer, bytesRead));

    struct SeekCase { int64_t offset; SeekOrigin origin; bool succeeds; uint64_t position; };
    // Valid positions are 0 to 11, so seeking to the size itself fails. Offsets from the end are
    // subtracted: 3 gives 12 - 3 = 9. The cases run in sequence, so -2 from the current position
    // goes from 9 to 7, and 5 more would reach 12 and is refused.
    const SeekCase seeks[] = {
        { 12, kSeekBegin, false, 0 },
        { 11, kSeekBegin, true, 11 },
        { -1, kSeekBegin, false, 0 },
        { 3, kSeekEnd, true, 9 },
        { 0, kSeekEnd, false, 0 },
        { -2, kSeekCurrent, true, 7 },
        { 5, kSeekCurrent, false, 0 },
    };
    for (const SeekCase& seek : seeks)
    {
        // A refused seek must leave the position where it was, hence the value taken beforehand.
        uint64_t before = handler.Position(entry);
        EXPECT_EQ(seek.succeeds, handler.Seek(entry, seek.offset, seek.origin)) << seek.offset << " from " << seek.origin;
        EXPECT_EQ(seek.succeeds ? seek.position : before, handler.Position(entry));
    }
    ASSERT_TRUE(handler.Seek(entry, 3, kSeekEnd));
    ASSERT_TRUE(handler.Read(entry, 10, buffer, bytesRead));
    EXPECT_EQ("9AB", std::string(buffer, bytesRead));
    EXPECT_TRUE(handler.Close(entry));
    EXPECT_EQ(nullptr, entry.handle);

    // An absent member is a plain "not here" and not an error, so the entry's error stays clear.
    FileEntry missing = Entry("absent");
    EXPECT_FALSE(handler.Open(missing, kFileOpenRead, 0));
    EXPECT_EQ(kFileSystemErrorNone, missing.error);
    EXPECT_FALSE(handler.Exists(missing));
}

TEST_F(ArchiveFileSystemTest, ArchiveFileIsOpenOnlyWhileAMemberIsOpen)
{
    EXPECT_FALSE(IsOpenInThisProcess(archivePath));
    FileEntry first = Entry("twelve.bytes");
    FileEntry second = Entry("sub/inner.txt");
    ASSERT_TRUE(handler.Open(first, kFileOpenRead, 0));
    ASSERT_TRUE(handler.Open(second, kFileOpenRead, 0));
    EXPECT_TRUE(IsOpenInThisProcess(archivePath));
    // The two open members share one reader, so the archive file has to stay open until the second
    // is closed as well.
    handler.Close(first);
    EXPECT_TRUE(IsOpenInThisProcess(archivePath));
    char buffer[8];
    uint64_t bytesRead = 0;
    ASSERT_TRUE(handler.Read(second, 8, buffer, bytesRead));
    EXPECT_EQ("inner", std::string(buffer, bytesRead));
    handler.Close(second);
    EXPECT_FALSE(IsOpenInThisProcess(archivePath));
}

TEST_F(ArchiveFileSystemTest, MountingTwiceKeepsTheFirstAndLaterArchivesShadowEarlierOnes)
{
    EXPECT_FALSE(handler.MountArchive(archivePath.c_str(), nullptr));
    std::string laterPath = WriteArchive("b.vorel3d", { MakeMember("twelve.bytes", Text("later")) });
    ASSERT_TRUE(handler.MountArchive(laterPath.c_str(), nullptr));
    FileEntry entry = Entry("twelve.bytes");
    // The size is now 5 instead of 12, which shows that the lookup reaches the later archive even
    // before anything is opened.
    EXPECT_EQ(5u, handler.Size(entry));
    ASSERT_TRUE(handler.Open(entry, kFileOpenRead, 0));
    char buffer[8];
    uint64_t bytesRead = 0;
    ASSERT_TRUE(handler.Read(entry, 8, buffer, bytesRead));
    EXPECT_EQ("later", std::string(buffer, bytesRead));
    handler.Close(entry);

    // Seven bytes of text do not make a loadable archive, so mounting must fail just as it does
    // for a file that is not there.
    std::string broken = WriteBytes(folder.Child("broken.vorel3d"), Text("VorelFS"));
    ConsoleCapture console;
    EXPECT_FALSE(handler.MountArchive(broken.c_str(), nullptr));
    EXPECT_FALSE(handler.MountArchive(folder.Child("missing.vorel3d").c_str(), nullptr));
}

TEST_F(ArchiveFileSystemTest, EnumerateListsOneLevelUnlessRecursive)
{
    const std::string root = folder.Path();
    // At the mount point the key is empty, so the listing starts with the first member, and only
    // keys without a "/" count as the top level. The recursive call adds a trailing "/" to show
    // that it makes no difference.
    EXPECT_EQ((std::set<std::string>{ root + "/sub", root + "/twelve.bytes" }), List(root, false));
    EXPECT_EQ((std::set<std::string>{ root + "/sub", root + "/twelve.bytes", root + "/sub/inner.txt", root + "/sub/deeper",
                  root + "/sub/deeper/leaf" }),
        List(root + "/", true));
    EXPECT_EQ((std::set<std::string>{ root + "/sub/inner.txt", root + "/sub/deeper" }), List(root + "/sub", false));
    // An unknown folder makes the call fail; it does not give an empty list.
    EXPECT_EQ((std::set<std::string>{ "<failed>" }), List(root + "/nothing", false));

    FileEntry sub = Entry("sub");
    EXPECT_TRUE(handler.IsDirectory(sub));
    core::string parent;
    EXPECT_TRUE(handler.GetParentDirectory((root + "/sub/inner.txt").c_str(), parent));
    EXPECT_EQ(root + "/sub", parent.c_str());
}

TEST_F(ArchiveFileSystemTest, WritingCreatingAndDeletingAlwaysFail)
{
    FileEntry entry = Entry("twelve.bytes");
    EXPECT_FALSE(handler.CreateAsFile(entry));
    EXPECT_FALSE(handler.CreateAsDirectory(entry));
    EXPECT_FALSE(handler.Delete(entry, true));
    EXPECT_FALSE(handler.Lock(entry, kFileLockExclusive));
    // ArchiveFileSystem does not override this call, so the answer and the error code come from
    // the base class.
    EXPECT_FALSE(handler.IsReadOnly(entry));
    EXPECT_EQ(kFileSystemErrorNotSupported, entry.error);
    ASSERT_TRUE(handler.Open(entry, kFileOpenRead, 0));
    uint64_t written = 0;
    EXPECT_FALSE(handler.Write(entry, 1, "x", written));
    handler.Close(entry);
}

// The DISABLED_ prefix keeps this body out of ordinary runs, and the check at its start covers
// runs that include disabled tests. The parent test below starts it by name in a process of its
// own.
TEST(ArchiveFileSystem, DISABLED_InstallPlayerDataArchiveChild)
{
    if (!IsChildTestProcess())
        return;
    TemporaryFolder data;
    FileSystem& fileSystem = GetFileSystem();
    // An archive that does not exist must leave the file system without an archive handler.
    EXPECT_FALSE(fileSystem.InstallPlayerDataArchive(data.Path().c_str(), data.Child("data.vorel3d").c_str()));
    EXPECT_EQ(nullptr, fileSystem.GetArchiveHandler());

    data.WriteFile("globalgamemanagers", "archived");
    data.WriteFile("level0", "level from the archive");
    ArchiveWriterSettings settings;
    std::string archive = BuildPlayerDataArchive(data.Path(), settings);
    ASSERT_FALSE(archive.empty());
    // Rewritten after the archive was built, so the two copies differ and the contents read back
    // tell which one was used.
    data.WriteFile("globalgamemanagers", "on disk");
    data.WriteFile("loose.txt", "loose");
    EXPECT_TRUE(fileSystem.InstallPlayerDataArchive(data.Path().c_str(), archive.c_str()));
    ASSERT_NE(nullptr, fileSystem.GetArchiveHandler());

    struct Case { const char* name; const char* contents; };
    // The first name exists in both places and must come from the archive. The loose file was
    // added after the archive was built, so it can only come from disk, which shows that paths the
    // archive lacks still reach the next handler.
    for (const Case& c : { Case{ "globalgamemanagers", "archived" }, Case{ "level0", "level from the archive" }, Case{ "loose.txt", "loose" } })
    {
        FileAccessor file;
        ASSERT_TRUE(file.OpenPath(data.Child(c.name).c_str(), kFileOpenRead, 0)) << c.name;
        char buffer[64] = {};
        uint64_t bytesRead = 0;
        ASSERT_TRUE(file.Read(sizeof(buffer), buffer, bytesRead));
        EXPECT_EQ(c.contents, std::string(buffer, bytesRead)) << c.name;
    }
    std::string broken = data.WriteFile("broken.vorel3d", "VorelFS");
    // A second install, this time with a file that is no archive, must report failure; the parent
    // looks for its message.
    EXPECT_FALSE(fileSystem.InstallPlayerDataArchive(data.Path().c_str(), broken.c_str()));
}

TEST(ArchiveFileSystem, InstallPlayerDataArchiveMountsTheArchiveBeforeTheDisk)
{
    ChildProcessResult child = RunTestInChildProcess("ArchiveFileSystem.DISABLED_InstallPlayerDataArchiveChild");
    // The child's expectations reach this process only through its exit code, so its output is
    // added to each failure message.
    EXPECT_EQ(0, child.exitCode) << child.output;
    EXPECT_NE(std::string::npos, child.output.find("Loading player data from ")) << child.output;
    EXPECT_NE(std::string::npos, child.output.find("data.vorel3d\n")) << child.output;
    EXPECT_NE(std::string::npos, child.output.find("Failed to install Player data archive: ")) << child.output;
    EXPECT_NE(std::string::npos, child.output.find("broken.vorel3d!")) << child.output;
    // The missing archive printed nothing: one loading line for each archive that exists.
    size_t loading = 0;
    for (size_t at = child.output.find("Loading player data from "); at != std::string::npos; at = child.output.find("Loading player data from ", at + 1))
        ++loading;
    // The child tries three installs: the missing archive prints no loading line, the good and the
    // broken one print one each, which makes 2.
    EXPECT_EQ(2u, loading) << child.output;
}
