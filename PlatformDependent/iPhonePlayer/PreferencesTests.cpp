/*
 * Checks how preferences are typed, named, saved and recovered. The fixture points the sandbox at
 * a temporary folder and resets the shared defaults store, so a test starts without stored values.
 * Tests also call the reset themselves to drop the values in memory, which makes the next read
 * depend on what was saved.
 */
#include "PlatformDependent/iPhonePlayer/Preferences.h"

#include <gtest/gtest.h>

#include "Platform/iOS/Sandbox.h"
#include "Platform/iOS/UserDefaults.h"
#include "Runtime/Testing/ConsoleCapture.h"
#include "Runtime/Testing/TemporaryFolder.h"

namespace
{
// Each test gets a store of its own under a fresh sandbox.
class PreferencesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_PreviousRoot = GetSandboxRoot();
        SetSandboxRoot(m_Folder.Path());
        // Comes after the root change, so the store opened next belongs to the new folder.
        ResetStandardUserDefaults();
    }

    void TearDown() override
    {
        // The old root returns before m_Folder is destroyed, so the sandbox never points at a
        // folder that is gone.
        SetSandboxRoot(m_PreviousRoot);
        ResetStandardUserDefaults();
    }

    TemporaryFolder m_Folder;
    std::string m_PreviousRoot;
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
    EXPECT_STREQ(PrefsGetString("score", "default").c_str(), "default");

    EXPECT_TRUE(PrefsSetString("digits", "42"));
    // Text is not parsed as a number: "42" gives the caller's default, 9.
    EXPECT_EQ(PrefsGetInt("digits", 9), 9);
    EXPECT_STREQ(PrefsGetString("digits", "").c_str(), "42");

    EXPECT_TRUE(PrefsSetString("empty", ""));
    EXPECT_TRUE(PrefsHasKey("empty"));
    // A stored empty string is a value, so the default is not used.
    EXPECT_STREQ(PrefsGetString("empty", "default").c_str(), "");

    StandardUserDefaults().SetDouble("real", 2.0);
    // Even a whole real number such as 2.0 does not read as an integer, though its key exists.
    EXPECT_EQ(PrefsGetInt("real", 3), 3);
    EXPECT_TRUE(PrefsHasKey("real"));
}

TEST_F(PreferencesTest, AtSignAndUnderscoreNameOneEntry)
{
    // Every '@' is replaced, not just the first.
    EXPECT_EQ(PrefsKey("a@b@"), "a_b_");
    PrefsSetInt("a@b", 11);
    EXPECT_EQ(PrefsGetInt("a_b", 0), 11);
    EXPECT_TRUE(PrefsHasKey("a_b"));
    EXPECT_TRUE(PrefsHasKey("a@b"));
    PrefsSetInt("a_b", 12);
    EXPECT_EQ(PrefsGetInt("a@b", 0), 12);
    // Nothing else is changed: no trimming, case kept.
    PrefsSetInt(" A ", 1);
    EXPECT_FALSE(PrefsHasKey("A"));
    EXPECT_FALSE(PrefsHasKey(" a "));
}

TEST_F(PreferencesTest, SyncedPreferencesReadBackInANewStore)
{
    PrefsSetInt("VorelGraphicsQuality", 2);
    PrefsSetString("vorel.cloud_userid", "user-1");
    PrefsSync();
    // Drops the store in memory, so the values below can only come from what PrefsSync wrote.
    ResetStandardUserDefaults();
    EXPECT_EQ(PrefsGetInt("VorelGraphicsQuality", 0), 2);
    EXPECT_STREQ(PrefsGetString("vorel.cloud_userid", "").c_str(), "user-1");

    // Unsynced writes are not kept.
    PrefsSetInt("unsynced", 1);
    ResetStandardUserDefaults();
    EXPECT_FALSE(PrefsHasKey("unsynced"));
}

TEST_F(PreferencesTest, DamagedFileLogsAWarningAndStartsEmpty)
{
    m_Folder.WriteFile("Library/Preferences/vorel-player.userdefaults", "garbage");
    // Capture starts before the first read, because the store is loaded then and logs its warning.
    ConsoleCapture console;
    EXPECT_EQ(PrefsGetInt("anything", -1), -1);
    EXPECT_TRUE(console.Contains("starting with empty defaults")) << console.Text();
    PrefsSetInt("fresh", 1);
    PrefsSync();
    ResetStandardUserDefaults();
    // After the damage, a new value can be saved and read again.
    EXPECT_EQ(PrefsGetInt("fresh", 0), 1);
}
