/*
 * Exercises the user-defaults store against real files, with a fresh temporary folder for each
 * test. Most tests write through one store, or put raw bytes in the file, and then open another
 * store on the same path to see what loading makes of it. A callback collects the store's reports
 * in a shared list, so tests can check both that a failure is reported and that normal use stays
 * silent.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Platform/iOS/Foundation/UserDefaults.h"
#include "Platform/iOS/System/Sandbox.h"

namespace
{
// Global because the callback is a plain function pointer and cannot carry a capture; SetUp
// empties it for each test.
std::vector<std::string> g_Reports;

void RecordReport(const char* message)
{
    g_Reports.push_back(message);
}

class UserDefaultsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "vorel-defaults-XXXXXX").string();
        // mkdtemp replaces the trailing XXXXXX in place, so it needs the string's writable buffer,
        // and pattern then holds the real folder name.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_Folder = pattern;
        // The Preferences folder is not created here, so a first Synchronize has to make it.
        m_Path = m_Folder + "/Preferences/defaults";
        g_Reports.clear();
        SetUserDefaultsLogCallback(RecordReport);
    }

    void TearDown() override
    {
        // Goes back to the platform log, so stores used after this test do not add to g_Reports.
        SetUserDefaultsLogCallback(nullptr);
        std::error_code ignored;
        std::filesystem::remove_all(m_Folder, ignored);
    }

    // Bypasses the store to plant exact bytes, and makes the parent folder itself because no store
    // may have written yet.
    void WriteRaw(const std::string& contents)
    {
        std::filesystem::create_directories(std::filesystem::path(m_Path).parent_path());
        std::ofstream(m_Path, std::ios::binary) << contents;
    }

    std::string ReadRaw() const
    {
        std::ifstream file(m_Path, std::ios::binary);
        std::stringstream contents;
        contents << file.rdbuf();
        return contents.str();
    }

    std::string m_Folder;
    std::string m_Path;
};
}

TEST_F(UserDefaultsTest, SynchronizedValuesOfEveryKindReadBackInANewStore)
{
    // The length is passed explicitly because the literal holds a nul, at which the constructor
    // would otherwise stop: 30 bytes before it, the nul, and 10 after it make 41.
    const std::string awkwardKey("key with spaces\nand a newline \0 and a nul", 41);
    {
        UserDefaults defaults(m_Path);
        defaults.SetInteger("negative", -7);
        // Needs more than 32 bits, so the full integer and the truncated IntValue can be told
        // apart below.
        defaults.SetInteger("wide", INT64_C(0x123456789));
        defaults.SetDouble("real", 0.1);
        // Looks like part of the layout itself, with digits, a colon and a newline; it survives
        // only because texts are read by length.
        defaults.SetString("text", "12 3:4\n5");
        defaults.SetString("empty", "");
        defaults.SetString(awkwardKey, "x");
        defaults.SetInteger("removed", 1);
        defaults.RemoveObject("removed");
        EXPECT_TRUE(defaults.Synchronize());
    }
    UserDefaults reloaded(m_Path);
    UserDefaultsValue value;
    ASSERT_TRUE(reloaded.ValueForKey("negative", value));
    EXPECT_EQ(value.typeEncoding, 'q');
    EXPECT_EQ(value.IntValue(), -7);
    ASSERT_TRUE(reloaded.ValueForKey("wide", value));
    EXPECT_EQ(value.integer, INT64_C(0x123456789));
    EXPECT_EQ(value.IntValue(), 0x23456789);
    ASSERT_TRUE(reloaded.ValueForKey("real", value));
    EXPECT_EQ(value.typeEncoding, 'd');
    // An exact comparison is right here, as the double is stored without rounding.
    EXPECT_EQ(value.real, 0.1);
    ASSERT_TRUE(reloaded.ValueForKey("text", value));
    EXPECT_EQ(value.kind, UserDefaultsValue::kString);
    EXPECT_EQ(value.text, "12 3:4\n5");
    ASSERT_TRUE(reloaded.ValueForKey("empty", value));
    EXPECT_EQ(value.text, "");
    EXPECT_TRUE(reloaded.HasKey(awkwardKey));
    EXPECT_FALSE(reloaded.HasKey("removed"));
    EXPECT_TRUE(g_Reports.empty());
}

TEST_F(UserDefaultsTest, StoredDoublesReadAsIntegersTruncatedAndSaturated)
{
    struct Case
    {
        const char* stored;
        int32_t expected;
    };
    // Covers truncation toward zero, values just past both 32-bit limits, values far outside them,
    // infinities and NaN.
    const Case cases[] = {
        { "3.9", 3 }, { "-3.9", -3 }, { "2147483647.5", INT32_MAX }, { "-2147483648.5", INT32_MIN }, { "5e9", INT32_MAX },
        { "1e300", INT32_MAX }, { "-1e300", INT32_MIN }, { "inf", INT32_MAX }, { "-inf", INT32_MIN }, { "nan", 0 },
    };
    for (const Case& c : cases)
    {
        // Written raw in decimal, which the loader accepts as well as the hexadecimal the store
        // writes.
        WriteRaw(std::string("VorelUserDefaults 1\nd 3:key ") + c.stored + "\n");
        UserDefaults defaults(m_Path);
        UserDefaultsValue value;
        ASSERT_TRUE(defaults.ValueForKey("key", value)) << c.stored;
        EXPECT_EQ(value.typeEncoding, 'd') << c.stored;
        EXPECT_EQ(value.IntValue(), c.expected) << c.stored;
    }
    EXPECT_TRUE(g_Reports.empty());
}

TEST_F(UserDefaultsTest, WritesReplaceTheValueWhateverItsType)
{
    UserDefaults defaults(m_Path);
    defaults.SetString("key", "text");
    // The kind has to change along with the number, or the entry would still read as a string.
    defaults.SetInteger("key", 3);
    UserDefaultsValue value;
    ASSERT_TRUE(defaults.ValueForKey("key", value));
    EXPECT_EQ(value.kind, UserDefaultsValue::kNumber);
    EXPECT_EQ(value.IntValue(), 3);
}

TEST_F(UserDefaultsTest, NothingIsWrittenBeforeSynchronize)
{
    UserDefaults defaults(m_Path);
    defaults.SetInteger("key", 1);
    EXPECT_FALSE(std::filesystem::exists(m_Path));
    // A second store on the same path sees only what is in the file, so the first one's pending
    // change must not show.
    UserDefaults other(m_Path);
    EXPECT_FALSE(other.HasKey("key"));
}

TEST_F(UserDefaultsTest, DamagedOrUnreadableFileIsReportedAndTheStoreStartsEmpty)
{
    // In turn: a wrong header, a number with a trailing letter, a length beyond the end of the
    // file, and a good record followed by one of unknown kind.
    const std::string damaged[] = {
        "not a defaults file\n",
        "VorelUserDefaults 1\ni 3:key 12x\n",
        "VorelUserDefaults 1\ns 3:key 99:short\n",
        "VorelUserDefaults 1\ni 3:key 5\nz 1:k 1\n",
    };
    for (const std::string& contents : damaged)
    {
        g_Reports.clear();
        WriteRaw(contents);
        UserDefaults defaults(m_Path);
        // The last case matters most: its first record is valid, yet it must be dropped with the
        // rest.
        EXPECT_FALSE(defaults.HasKey("key")) << contents;
        // Asserted, as the next line indexes the first report.
        ASSERT_EQ(g_Reports.size(), 1u) << contents;
        EXPECT_NE(g_Reports[0].find("starting with empty defaults"), std::string::npos);
    }

    // A folder where the file should be cannot be read.
    g_Reports.clear();
    // The last loop pass left a file under this name, which has to go before a folder can take it.
    std::filesystem::remove(m_Path);
    std::filesystem::create_directories(m_Path);
    UserDefaults unreadable(m_Path);
    EXPECT_EQ(g_Reports.size(), 1u);
}

TEST_F(UserDefaultsTest, MissingFileIsAnEmptyStoreWithoutReport)
{
    UserDefaults defaults(m_Path);
    EXPECT_FALSE(defaults.HasKey("anything"));
    EXPECT_TRUE(g_Reports.empty());
}

TEST_F(UserDefaultsTest, FailedWriteKeepsThePreviousFileAndLeavesNoTemporary)
{
    UserDefaults defaults(m_Path);
    defaults.SetInteger("kept", 1);
    ASSERT_TRUE(defaults.Synchronize());
    const std::string before = ReadRaw();

    // The temporary file's name is taken by a folder, so the write fails before the rename.
    std::filesystem::create_directories(m_Path + ".tmp");
    // Marks the store dirty again; without a change Synchronize would succeed without trying to
    // write.
    defaults.SetInteger("lost", 2);
    EXPECT_FALSE(defaults.Synchronize());
    EXPECT_EQ(ReadRaw(), before);
    EXPECT_EQ(g_Reports.size(), 1u);

    // The store returns as soon as the temporary file fails to open, so the blocking folder is
    // still there for the test to remove.
    std::filesystem::remove(m_Path + ".tmp");
    // Nothing is set again in between: the failed write left the change pending, and this call
    // writes it.
    EXPECT_TRUE(defaults.Synchronize());
    EXPECT_FALSE(std::filesystem::exists(m_Path + ".tmp"));
    UserDefaults reloaded(m_Path);
    EXPECT_TRUE(reloaded.HasKey("lost"));
}

TEST_F(UserDefaultsTest, StandardStoreLivesUnderTheSandboxPreferencesFolder)
{
    // The root outlives this test, so it is saved and put back at the end. The checks use EXPECT
    // rather than ASSERT, so a failed one does not skip that.
    const std::string previousRoot = GetSandboxRoot();
    SetSandboxRoot(m_Folder);
    // Drops any instance made earlier, so the next use works out its path from the new root.
    ResetStandardUserDefaults();
    EXPECT_EQ(StandardUserDefaultsPath(), m_Folder + "/Library/Preferences/vorel-player.userdefaults");
    StandardUserDefaults().SetInteger("standard", 4);
    EXPECT_TRUE(StandardUserDefaults().Synchronize());
    // Forces a reload, so the value checked below comes from the file and not from memory.
    ResetStandardUserDefaults();
    UserDefaultsValue value;
    EXPECT_TRUE(StandardUserDefaults().ValueForKey("standard", value));
    EXPECT_EQ(value.IntValue(), 4);
    SetSandboxRoot(previousRoot);
    // Keeps later users from getting an instance still bound to this test's folder.
    ResetStandardUserDefaults();
}
