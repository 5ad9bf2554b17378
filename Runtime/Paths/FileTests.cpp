/*
 * Tests the file handle on temporary files and on a fake file system that counts open attempts.
 */
#include <gtest/gtest.h>

#include <string>

#include "Runtime/File/FileEntry.h"
#include "Runtime/Testing/FakeFileSystemHandler.h"
#include "Runtime/Testing/ScopedCurrentDirectory.h"
#include "Runtime/Testing/TemporaryFolder.h"
#include "Runtime/Paths/File.h"

TEST(File, ReadsSequentiallyAndAtPositions)
{
    TemporaryFolder folder;
    folder.WriteFile("data", "abcdefgh");
    // Lets the relative name "data" resolve to the file in the temporary folder.
    ScopedCurrentDirectory currentDirectory(folder.Path());
    File file;
    ASSERT_TRUE(file.Open("data", kFileOpenRead));
    EXPECT_TRUE(file.IsOpen());
    EXPECT_EQ(file.GetLength(), 8u);

    char buffer[8] = {};
    EXPECT_EQ(file.Read(buffer, 3), 3u);
    EXPECT_EQ(std::string(buffer, 3), "abc");
    // Only two of the eight bytes asked for remain after position 6, which leaves the position at
    // the end, so the next read gives 0.
    EXPECT_EQ(file.ReadAt(6, buffer, 8), 2u);
    EXPECT_EQ(std::string(buffer, 2), "gh");
    EXPECT_EQ(file.Read(buffer, 1), 0u);
    // Reads "bc" and leaves the position at 3, so the sequential read that follows yields "de".
    EXPECT_EQ(file.ReadAt(1, buffer, 2), 2u);
    EXPECT_EQ(file.Read(buffer, 2), 2u);
    EXPECT_EQ(std::string(buffer, 2), "de");

    EXPECT_TRUE(file.Close());
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(file.Read(buffer, 1), 0u);
    EXPECT_EQ(file.ReadAt(0, buffer, 1), 0u);
    EXPECT_EQ(file.GetLength(), 0u);
    // Closing twice is allowed and still reports success.
    EXPECT_TRUE(file.Close());
}

TEST(File, OpeningAMissingFileFailsAndLeavesTheHandleClosed)
{
    TemporaryFolder folder;
    File file;
    EXPECT_FALSE(file.Open(folder.Child("missing").c_str(), kFileOpenRead));
    EXPECT_FALSE(file.IsOpen());

    // A failed open also closes what the handle had open before.
    folder.WriteFile("present", "x");
    ASSERT_TRUE(file.Open(folder.Child("present").c_str(), kFileOpenRead));
    // The handle drops "present" before it tries the missing file, so nothing is open afterwards.
    EXPECT_FALSE(file.Open(folder.Child("missing").c_str(), kFileOpenRead));
    EXPECT_FALSE(file.IsOpen());
}

TEST(File, RetryFlagMakesFiveAttemptsOtherwiseOne)
{
    FakeFileSystemHandler handler("fake:");
    ScopedMount mount(handler);
    File file;

    EXPECT_FALSE(file.Open("fake:/never", kFileOpenRead, 0));
    EXPECT_EQ(handler.openAttempts, 1);

    // Reset so that the second count does not include the attempt above.
    handler.openAttempts = 0;
    // This call really sleeps between its attempts, about 0.8 seconds in all.
    EXPECT_FALSE(file.Open("fake:/never", kFileOpenRead, kFileFlagRetryOpen));
    EXPECT_EQ(handler.openAttempts, 5);
    EXPECT_FALSE(file.IsOpen());
}
