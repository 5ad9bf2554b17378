/*
 * Exercises the preference calls against a store of its own in each test: defaults for missing or
 * differently typed entries, keys that meet in one entry, saving through PrefsSync, and a damaged
 * file. ResetStandardUserDefaults plays the part of a restart, so a read after it shows just what
 * had reached the file. The last test has a child process block in the middle of a save, by laying
 * a named pipe at the store's temporary path, kills it there and checks that the earlier file is
 * unchanged.
 */
#include "PlatformDependent/iPhonePlayer/System/Preferences.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include "Platform/iOS/System/Sandbox.h"
#include "Platform/iOS/Foundation/UserDefaults.h"
#include "Runtime/Testing/ChildProcess.h"
#include "Runtime/Testing/ConsoleCapture.h"
#include "Runtime/Utilities/Argv.h"
#include "Runtime/Testing/Player/ScopedPreferencesSandbox.h"
#include "Runtime/Testing/TemporaryFolder.h"

namespace
{
// Each test gets a store of its own under a fresh sandbox.
class PreferencesTest : public ::testing::Test
{
protected:
    // Must stay above m_Folder: members are built in declaration order, and m_Folder is bound
    // through this one.
    ScopedPreferencesSandbox m_Sandbox;
    const TemporaryFolder& m_Folder = m_Sandbox.Folder();
};
}

TEST_F(PreferencesTest, UnsetKeysGiveTheDefault)
{
    EXPECT_EQ(PrefsGetInt("never written", 5), 5);
    EXPECT_EQ(PrefsGetInt("never written", -12), -12);
    EXPECT_STREQ(PrefsGetString("never written", "fallback").c_str(), "fallback");
    EXPECT_FALSE(PrefsHasKey("never written"));
}

TEST_F(PreferencesTest, ValuesReadBackOnlyAsTheirOwnType)
{
    EXPECT_TRUE(PrefsSetInt("score", -7));
    EXPECT_EQ(PrefsGetInt("score", 0), -7);
    EXPECT_TRUE(PrefsHasKey("score"));
    // The number is not turned into the text "-7"; the type mismatch alone selects the default.
    EXPECT_STREQ(PrefsGetString("score", "default").c_str(), "default");

    EXPECT_TRUE(PrefsSetString("digits", "42"));
    EXPECT_EQ(PrefsGetInt("digits", 9), 9);
    EXPECT_STREQ(PrefsGetString("digits", "").c_str(), "42");

    EXPECT_TRUE(PrefsSetString("empty", ""));
    EXPECT_TRUE(PrefsHasKey("empty"));
    // An empty text is still a stored value, so the default must not replace it.
    EXPECT_STREQ(PrefsGetString("empty", "default").c_str(), "");

    // Stored past the Prefs calls, which have no floating-point setter. 2.0 has a whole value, yet
    // it must not read as the integer 2.
    StandardUserDefaults().SetDouble("real", 2.0);
    EXPECT_EQ(PrefsGetInt("real", 3), 3);
    EXPECT_TRUE(PrefsHasKey("real"));
}

TEST_F(PreferencesTest, AtSignAndUnderscoreNameOneEntry)
{
    EXPECT_EQ(PrefsKey("a@b@"), "a_b_");
    PrefsSetInt("a@b", 11);
    EXPECT_EQ(PrefsGetInt("a_b", 0), 11);
    EXPECT_TRUE(PrefsHasKey("a_b"));
    EXPECT_TRUE(PrefsHasKey("a@b"));
    PrefsSetInt("a_b", 12);
    EXPECT_EQ(PrefsGetInt("a@b", 0), 12);
    // Nothing else is changed: no trimming, case kept.
    PrefsSetInt(" A ", 1);
    // The stored key is " A " with its blanks. This lookup would hit only if keys were trimmed,
    // the next only if case were ignored.
    EXPECT_FALSE(PrefsHasKey("A"));
    EXPECT_FALSE(PrefsHasKey(" a "));
}

TEST_F(PreferencesTest, SyncedPreferencesReadBackInANewStore)
{
    PrefsSetInt("VorelGraphicsQuality", 2);
    PrefsSetString("vorel.cloud_userid", "user-1");
    PrefsSync();
    ResetStandardUserDefaults();
    EXPECT_EQ(PrefsGetInt("VorelGraphicsQuality", 0), 2);
    EXPECT_STREQ(PrefsGetString("vorel.cloud_userid", "").c_str(), "user-1");

    // Unsynced writes are not kept.
    PrefsSetInt("unsynced", 1);
    // Drops the value still in memory; without a PrefsSync before it there is nothing in the file
    // to bring it back.
    ResetStandardUserDefaults();
    EXPECT_FALSE(PrefsHasKey("unsynced"));
}

TEST_F(PreferencesTest, DamagedFileLogsAWarningAndStartsEmpty)
{
    // Laid down before the test's first preference call, since the read below is expected to load
    // it and log the warning.
    m_Folder.WriteFile("Library/Preferences/vorel-player.userdefaults", "garbage");
    ConsoleCapture console;
    EXPECT_EQ(PrefsGetInt("anything", -1), -1);
    EXPECT_TRUE(console.Contains("starting with empty defaults")) << console.Text();
    // A damaged file must not block later saves: this value has to survive a sync and a reload.
    PrefsSetInt("fresh", 1);
    PrefsSync();
    ResetStandardUserDefaults();
    EXPECT_EQ(PrefsGetInt("fresh", 0), 1);
}

namespace
{
// Enough entries that the store's file is several times a pipe's buffer (64 KiB), so that a
// write into a pipe always blocks part-way.
const int32_t kManyEntries = 20000;
// Keys are the prefix and a running number, "entry0" to "entry19999", so a second call with the
// same prefix overwrites the same entries.
void SetManyEntries(const char* prefix, int32_t value)
{
    for (int32_t index = 0; index < kManyEntries; ++index)
        PrefsSetInt((std::string(prefix) + std::to_string(index)).c_str(), value);
}
}

// Started by the test below with its sandbox: records its process id, then writes the store out
// through a pipe laid where the store's temporary file goes, and blocks there until killed.
TEST(PreferencesChild, DISABLED_ChildBlocksInsideSync)
{
    // In a run that includes disabled tests nobody would lay the pipe or kill the process, so the
    // body is left to the child alone.
    if (!IsChildTestProcess())
        return;
    // Points the child at the parent's folder; the reset after it keeps a store opened earlier
    // from being used.
    SetSandboxRoot(GetCommandLineArgumentValue("test-data-folder").c_str());
    ResetStandardUserDefaults();
    // The parent saved 1 for these keys and has no "added", so either change would betray the
    // child's data in the file.
    SetManyEntries("entry", 2);
    PrefsSetInt("added", 1);
    const std::string pidPath = GetSandboxRoot() + "/child.pid";
    {
        // Written under another name and then renamed, so child.pid never appears half written.
        // The inner scope closes the stream, which flushes the id, before the rename.
        std::ofstream(pidPath + ".part") << getpid();
    }
    std::rename((pidPath + ".part").c_str(), pidPath.c_str());
    // Has to come after the rename: the parent looks for the id as soon as bytes arrive in the
    // pipe.
    PrefsSync();
}

TEST_F(PreferencesTest, ProcessKilledInsideSyncLeavesThePreviousFileWholeAndReadable)
{
    SetManyEntries("entry", 1);
    PrefsSync();
    const std::string path = StandardUserDefaultsPath();
    const std::string previous = m_Folder.ReadFile("Library/Preferences/vorel-player.userdefaults");
    // 4 * 65536 is 262144 bytes, which 20000 entries pass at a little over 13 bytes each.
    ASSERT_GT(previous.size(), 4u * 65536u) << "the write must not fit in the pipe";
    const std::string pipePath = path + ".tmp";
    ASSERT_EQ(mkfifo(pipePath.c_str(), 0600), 0);
    // Opened before the child starts. A non-blocking open of the read end returns without waiting
    // for a writer, and a reader already there lets the child's open for writing go through.
    const int pipe = open(pipePath.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(pipe, 0);

    ChildProcessResult child;
    // The child's result comes back from this call, so it waits on a thread of its own while this
    // one watches the pipe and kills.
    std::thread runner([&] { child = RunTestInChildProcess("PreferencesChild.DISABLED_ChildBlocksInsideSync", { "-test-data-folder", m_Folder.Path().c_str() }); });
    // The first bytes show the child inside the write; it cannot finish it while nothing reads.
    pollfd ready { pipe, POLLIN, 0 };
    char bytes[512];
    // Waits up to 120 seconds and takes at most 512 bytes, far too few to let the child's write
    // finish.
    const bool writing = poll(&ready, 1, 120000) == 1 && read(pipe, bytes, sizeof(bytes)) > 0;
    std::ifstream pidFile(m_Folder.Child("child.pid"));
    pid_t pid = 0;
    pidFile >> pid;
    // The id stays 0 when the file is missing or unreadable, and kill with 0 would signal this
    // test's own process group.
    if (pid > 0)
        kill(pid, SIGKILL);
    // Joined before child is looked at, because the thread assigns it.
    runner.join();
    close(pipe);
    std::remove(pipePath.c_str());
    // Checked only after the join and the cleanup: a failed ASSERT returns at once, and destroying
    // a thread not yet joined ends the process.
    ASSERT_TRUE(writing) << child.output;
    EXPECT_EQ(child.signal, SIGKILL) << child.output;

    EXPECT_EQ(m_Folder.ReadFile("Library/Preferences/vorel-player.userdefaults"), previous);
    ResetStandardUserDefaults();
    EXPECT_FALSE(PrefsHasKey("added"));
    EXPECT_EQ(PrefsGetInt("entry0", 0), 1);
    EXPECT_EQ(PrefsGetInt("entry3999", 0), 1);
}
