#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Runtime/File/FileEntryList.h"
#include "Runtime/Testing/ConsoleCapture.h"
#include "Runtime/Testing/FakeFileSystemHandler.h"
#include "Runtime/Testing/ScopedCurrentDirectory.h"
#include "Runtime/Testing/TemporaryFolder.h"
#include "Runtime/Paths/FileUtilities.h"

namespace
{
std::string Text(const core::string& text)
{
    return std::string(text.data(), text.size());
}

std::vector<std::string> Texts(const PathSet& paths)
{
    std::vector<std::string> texts;
    for (const core::string& path : paths)
        texts.push_back(Text(path));
    return texts;
}

core::string Path(const std::string& path)
{
    return core::string(path.c_str());
}
}

TEST(FileUtilities, CreateDirectoryRecursiveCreatesFromTheOutermostMissingDirectoryInwards)
{
    FakeFileSystemHandler handler("fake:");
    ScopedMount mount(handler);
    EXPECT_TRUE(CreateDirectoryRecursive("fake:/a/b/c"));
    std::vector<std::string> expected = { "fake:/a", "fake:/a/b", "fake:/a/b/c" };
    EXPECT_EQ(handler.createdDirectories, expected);

    handler.createdDirectories.clear();
    handler.failingDirectories.push_back("fake:/x");
    EXPECT_FALSE(CreateDirectoryRecursive("fake:/x/y"));
    EXPECT_EQ(handler.createdDirectories, std::vector<std::string>{ "fake:/x" });
}

TEST(FileUtilities, CreateDirectoryRecursiveOnDiskAbsoluteAndRelative)
{
    TemporaryFolder folder;
    EXPECT_TRUE(CreateDirectoryRecursive(Path(folder.Child("a/b/c"))));
    EXPECT_TRUE(std::filesystem::is_directory(folder.Child("a/b/c")));
    EXPECT_TRUE(CreateDirectoryRecursive(Path(folder.Child("a/b/c"))));

    ScopedCurrentDirectory currentDirectory(folder.Path());
    EXPECT_TRUE(CreateDirectoryRecursive("x/y"));
    EXPECT_TRUE(CreateDirectoryRecursive("single"));
    EXPECT_TRUE(std::filesystem::is_directory(folder.Child("x/y")));
    EXPECT_TRUE(std::filesystem::is_directory(folder.Child("single")));
}

TEST(FileUtilities, FailedCreateDirectoryPrintsWhatFailedAndWhere)
{
    TemporaryFolder folder;
    folder.WriteFile("file", "x");
    ScopedCurrentDirectory currentDirectory(folder.Path());
    ConsoleCapture console;
    EXPECT_FALSE(CreateDirectory("file/sub"));
    std::string expected = "CreateDirectory '" + folder.Child("file/sub") + "' failed:  (current dir: " + folder.Path() + ")\n";
    EXPECT_EQ(console.Text(), expected);

    console.Clear();
    EXPECT_FALSE(CreateDirectory("file"));
    EXPECT_FALSE(CreateDirectoryRecursive("file/sub/deeper"));
    EXPECT_TRUE(CreateDirectory("."));
    EXPECT_EQ(console.Text(), "");
}

TEST(FileUtilities, ExistenceQuestions)
{
    TemporaryFolder folder;
    std::string file = folder.WriteFile("file", "x");
    std::string directory = folder.MakeFolder("dir");
    std::string missing = folder.Child("missing");
    struct Case
    {
        std::string path;
        bool pathCreated;
        bool fileCreated;
        bool directoryCreated;
    };
    const Case cases[] = {
        { file, true, true, false },
        { directory, true, false, true },
        { missing, false, false, false },
        { "", false, false, false },
    };
    ScopedCurrentDirectory noCurrentDirectory("");
    for (const Case& test : cases)
    {
        EXPECT_EQ(IsPathCreated(Path(test.path)), test.pathCreated) << test.path;
        EXPECT_EQ(IsFileCreated(Path(test.path)), test.fileCreated) << test.path;
        EXPECT_EQ(IsDirectoryCreated(Path(test.path)), test.directoryCreated) << test.path;
    }
    EXPECT_TRUE(IsAbsoluteFilePath("/a"));
    EXPECT_FALSE(IsAbsoluteFilePath("a"));
}

TEST(FileUtilities, EnsureExistsCreatesWhatIsMissingAndRefusesTheOtherKind)
{
    TemporaryFolder folder;
    std::string file = folder.Child("file");
    std::string directory = folder.Child("dir");
    EXPECT_TRUE(EnsureFileExists(Path(file)));
    EXPECT_TRUE(std::filesystem::is_regular_file(file));
    EXPECT_TRUE(EnsureFileExists(Path(file)));
    EXPECT_FALSE(EnsureDirectoryExists(Path(file), true));

    EXPECT_TRUE(EnsureDirectoryExists(Path(directory), false));
    EXPECT_TRUE(std::filesystem::is_directory(directory));
    EXPECT_FALSE(EnsureFileExists(Path(directory)));
    EXPECT_FALSE(EnsureDirectoryExists(Path(folder.Child("p/q")), false));
    EXPECT_TRUE(EnsureDirectoryExists(Path(folder.Child("p/q")), true));
}

TEST(FileUtilities, MovePathReplacesTheTargetAndFailsWhenTheSourceIsMissing)
{
    TemporaryFolder folder;
    const std::string source = folder.WriteFile("new", "new text");
    const std::string target = folder.WriteFile("old", "old");
    EXPECT_TRUE(MovePath(Path(source), Path(target)));
    EXPECT_FALSE(std::filesystem::exists(source));
    EXPECT_EQ(std::filesystem::file_size(target), 8u);
    EXPECT_FALSE(MovePath(Path(folder.Child("missing")), Path(target)));
    EXPECT_EQ(std::filesystem::file_size(target), 8u);
}

TEST(FileUtilities, RelativePathsResolveAgainstTheCurrentDirectory)
{
    TemporaryFolder folder;
    std::string locked = folder.WriteFile("locked", "0123456789");
    ScopedCurrentDirectory currentDirectory(folder.Path());

    EXPECT_TRUE(EnsureDirectoryExists("deep/er", true));
    EXPECT_TRUE(std::filesystem::is_directory(folder.Child("deep/er")));

    char buffer[4] = {};
    EXPECT_EQ(ReadFromFile("locked", buffer, 6, 4), 4u);
    EXPECT_EQ(std::string(buffer, 4), "6789");
    EXPECT_EQ(GetFileLength("locked"), 10u);

    int holder = open(locked.c_str(), O_RDONLY);
    ASSERT_EQ(flock(holder, LOCK_EX | LOCK_NB), 0);
    EXPECT_TRUE(IsFileLocked("locked"));
    close(holder);
    EXPECT_FALSE(IsFileLocked("locked"));

    EXPECT_TRUE(SetFileAttributes("locked", 1, 1));
    EXPECT_TRUE(DeletePath("deep", true));
    EXPECT_FALSE(std::filesystem::exists(folder.Child("deep")));
}

TEST(FileUtilities, MissingPathsGiveFalseZeroOrEmpty)
{
    TemporaryFolder folder;
    core::string missing = Path(folder.Child("missing"));
    char buffer[4] = {};
    PathSet listing;
    EXPECT_FALSE(DeletePath(missing, true));
    EXPECT_EQ(GetFileLength(missing), 0u);
    EXPECT_EQ(ReadFromFile(missing, buffer, 0, 4), 0u);
    EXPECT_FALSE(IsFileLocked(missing));
    EXPECT_FALSE(EnumerateDirectory(missing, 0, listing, kPathFull, ""));
    EXPECT_TRUE(listing.empty());
}

TEST(FileUtilities, EnumerateDirectoryNamesEntriesAsAsked)
{
    TemporaryFolder folder;
    folder.WriteFile("list/b", "");
    folder.WriteFile("list/a", "");
    folder.MakeFolder("list/dir");
    std::string list = folder.Child("list");

    PathSet full;
    EXPECT_TRUE(EnumerateDirectoryFlat(Path(list), full, kPathFull, ""));
    EXPECT_EQ(Texts(full), (std::vector<std::string>{ list + "/a", list + "/b", list + "/dir" }));

    PathSet filesOnly;
    EXPECT_TRUE(EnumerateDirectory(Path(list), kEnumerationSkipVisibleDirectories, filesOnly, kPathRelativeToBase, Path(folder.Path())));
    EXPECT_EQ(Texts(filesOnly), (std::vector<std::string>{ "list/a", "list/b" }));

    ScopedCurrentDirectory currentDirectory(list);
    PathSet relative;
    EXPECT_TRUE(EnumerateDirectoryFlat("", relative, kPathRelativeToCurrentDirectory, ""));
    EXPECT_TRUE(EnumerateDirectoryFlat(".", relative, kPathRelativeToCurrentDirectory, ""));
    EXPECT_EQ(Texts(relative), (std::vector<std::string>{ "./a", "./b", "./dir", "a", "b", "dir" }));
}

TEST(FileUtilities, EnumerateDirectoryKeepsPathsThatDoNotLieUnderThePrefix)
{
    TemporaryFolder folder;
    folder.WriteFile("ab/x", "");
    PathSet paths;

    // The prefix "<folder>/a" matches the text of "<folder>/ab/x" but not its components.
    EXPECT_TRUE(EnumerateDirectoryFlat(Path(folder.Child("ab")), paths, kPathRelativeToBase, Path(folder.Child("a"))));
    EXPECT_EQ(Texts(paths), std::vector<std::string>{ folder.Child("ab/x") });

    paths.clear();
    ScopedCurrentDirectory noCurrentDirectory("");
    EXPECT_TRUE(EnumerateDirectoryFlat(Path(folder.Child("ab")), paths, kPathRelativeToCurrentDirectory, ""));
    EXPECT_EQ(Texts(paths), std::vector<std::string>{ folder.Child("ab/x") });
}

TEST(FileUtilities, CurrentDirectoryCanBeSetReadAndCleared)
{
    ScopedCurrentDirectory restore("");
    SetCurrentDirectory("/some/where");
    EXPECT_EQ(Text(GetCurrentDirectory()), "/some/where");
    EXPECT_EQ(Text(ToAbsolutePath("x")), "/some/where/x");
    ClearCurrentDirectory();
    EXPECT_EQ(Text(GetCurrentDirectory()), "");
    EXPECT_EQ(Text(ToAbsolutePath("x")), "x");
}
