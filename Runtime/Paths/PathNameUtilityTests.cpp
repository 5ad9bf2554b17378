#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Runtime/Paths/PathNameUtility.h"

namespace
{
std::string Text(const core::string& text)
{
    return std::string(text.data(), text.size());
}

struct OneArgumentCase
{
    const char* input;
    const char* expected;
};

struct TwoArgumentCase
{
    const char* first;
    const char* second;
    const char* expected;
};
}

TEST(PathNameUtility, GetParentPathIgnoresTrailingAndRepeatedSlashes)
{
    const OneArgumentCase cases[] = {
        { "a/b/c", "a/b" },
        { "a/b//", "a" },
        { "/a", "/" },
        { "a", "" },
        { "///", "" },
        { "", "" },
        { "a//b", "a" },
        { "//a/", "/" },
        { "/a/b/", "/a" },
    };
    for (const OneArgumentCase& test : cases)
        EXPECT_EQ(Text(GetParentPath(test.input)), test.expected) << "path '" << test.input << "'";
}

TEST(PathNameUtility, AppendPathJoinsWithOneSlashAtTheSeam)
{
    const TwoArgumentCase cases[] = {
        { "a/", "/b", "a/b" },
        { "a", "b", "a/b" },
        { "a/", "//b", "a//b" },
        { "a", "/b", "a/b" },
        { "a/", "b", "a/b" },
        { "", "b", "b" },
        { "a", "", "a" },
        { "", "", "" },
    };
    for (const TwoArgumentCase& test : cases)
        EXPECT_EQ(Text(AppendPath(test.first, test.second)), test.expected) << "'" << test.first << "' + '" << test.second << "'";
}

TEST(PathNameUtility, ExtensionsLookOnlyAtTheLastComponent)
{
    const OneArgumentCase extensions[] = {
        { "file.tar.gz", "gz" },
        { "dir.x/file", "" },
        { "file.", "" },
        { "file", "" },
        { "a/b.txt", "txt" },
    };
    for (const OneArgumentCase& test : extensions)
        EXPECT_EQ(Text(GetPathExtension(test.input)), test.expected) << "path '" << test.input << "'";

    const OneArgumentCase removals[] = {
        { "dir.x/file", "dir.x/file" },
        { "a/b.txt", "a/b" },
        { "file.tar.gz", "file.tar" },
        { "file", "file" },
    };
    for (const OneArgumentCase& test : removals)
        EXPECT_EQ(Text(RemovePathExtension(test.input)), test.expected) << "path '" << test.input << "'";

    EXPECT_EQ(Text(AppendPathExtension("a/b", "txt")), "a/b.txt");
    EXPECT_EQ(Text(AppendPathExtension("a/b", "")), "a/b");
}

TEST(PathNameUtility, ComponentsAroundSlashes)
{
    EXPECT_EQ(Text(GetLastPathComponent("a/b/c")), "c");
    EXPECT_EQ(Text(GetLastPathComponent("abc")), "abc");
    EXPECT_EQ(Text(GetLastPathComponent("a/")), "");
    EXPECT_EQ(Text(GetPathAfterFirstSlash("a/b/c")), "b/c");
    EXPECT_EQ(Text(GetPathAfterFirstSlash("abc")), "");
}

TEST(PathNameUtility, RemoveLeadingSlashDropsOnlyASingleLeadingSlash)
{
    const OneArgumentCase cases[] = {
        { "/x", "x" },
        { "/", "/" },
        { "//x", "//x" },
        { "x", "x" },
        { "", "" },
    };
    for (const OneArgumentCase& test : cases)
        EXPECT_EQ(Text(RemoveLeadingSlash(test.input)), test.expected) << "path '" << test.input << "'";
}

TEST(PathNameUtility, ConvertBackslashesRewritesInPlace)
{
    char path[] = "a\\b\\\\c/d";
    ConvertBackslashes(path);
    EXPECT_STREQ(path, "a/b//c/d");
    ConvertBackslashes(nullptr);
}

TEST(PathNameUtility, SkipPathPrefixAtStartOrAnywhere)
{
    const char* path = "/root/dir//file";
    EXPECT_STREQ(SkipPathPrefix(path, "/root", 5, true), "dir//file");
    EXPECT_STREQ(SkipPathPrefix(path, "dir", 3, true), path);
    EXPECT_STREQ(SkipPathPrefix(path, "dir", 3, false), "file");
    EXPECT_STREQ(SkipPathPrefix(path, "none", 4, false), path);
    // The length counts, not the terminator.
    EXPECT_STREQ(SkipPathPrefix(path, "/rootXYZ", 5, true), "dir//file");
}

TEST(PathNameUtility, ReplacePathRootOnlyReplacesARootThePathLiesUnder)
{
    struct Case
    {
        const char* path;
        const char* oldRoot;
        const char* newRoot;
        const char* expected;
    };
    const Case cases[] = {
        { "/old/a/b", "/old", "/new", "/new/a/b" },
        { "\\old\\a", "/old", "/new/", "/new/a" },
        { "/old/a", "\\old\\", "/new", "/new/a" },
        { "/old", "/old", "/new", "/new" },
        { "/other/a/b", "/old", "/new", "/other/a/b" },
        { "/older/a", "/old", "/new", "/older/a" },
        { "/o", "/old", "/new", "/o" },
        { "a/b", "", "/new", "/new/a/b" },
    };
    for (const Case& test : cases)
        EXPECT_EQ(Text(ReplacePathRoot(test.path, test.oldRoot, test.newRoot)), test.expected) << "path '" << test.path << "' root '" << test.oldRoot << "'";
}

TEST(PathNameUtility, CharacterSetSearchesAnswerMinusOneWhenNothingMatches)
{
    core::string text("ab//cd");
    EXPECT_EQ(FindFirstOf(text, "/", 0), 2);
    EXPECT_EQ(FindFirstOf(text, "/", 4), -1);
    EXPECT_EQ(FindLastOf(text, "/", 100), 3);
    EXPECT_EQ(FindLastOf(text, "/", 1), -1);
    EXPECT_EQ(FindLastNotOf(text, "/", 3), 1);
    EXPECT_EQ(FindLastNotOf(core::string("//"), "/", 1), -1);
    EXPECT_EQ(FindLastOf(core::string(), "/", 0), -1);

    core::string built("x");
    const char* range = "yz!";
    AppendRange(built, range, range + 2);
    EXPECT_EQ(Text(built), "xyz");
}
