/*
 * Runs BootConfig through small texts, argument lists and temporary files and compares the
 * resulting tables with literal expectations. The parsing tests build local tables and hand each
 * result to ExpectTable or query it directly. The two start-up tests go through the global table
 * of GetBootConfig, which outlives a test, so they clear it at their end. One test measures how
 * parsing time grows with the input, and others aim at file sizes and at paths that cannot be
 * read.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "Runtime/Misc/Settings/BootConfig.h"
#include "Runtime/Testing/ConsoleCapture.h"
#include "Runtime/Testing/GrowthOfWork.h"
#include "Runtime/Testing/Serialization/LargeReaderInputs.h"
#include "Runtime/Testing/TemporaryFolder.h"

namespace
{
struct Expected
{
    const char* key;
    std::vector<const char*> values;
};

// Checks that each expected key exists and holds exactly the listed values in order. It looks up
// expected keys only, so a key that the table holds beyond them goes unnoticed; a caller that
// needs a key to be absent checks HasKey itself.
void ExpectTable(const BootConfig& config, const std::vector<Expected>& expected, const char* context)
{
    for (const Expected& entry : expected)
    {
        EXPECT_TRUE(config.HasKey(entry.key)) << context << " / " << entry.key;
        for (size_t index = 0; index < entry.values.size(); ++index)
        {
            const char* value = config.GetValue(entry.key, index);
            // A failed ASSERT leaves this helper, not the calling test, and keeps a null from
            // reaching the string comparison.
            ASSERT_NE(value, nullptr) << context << " / " << entry.key << " #" << index;
            EXPECT_STREQ(value, entry.values[index]) << context << " / " << entry.key;
        }
        // The index just past the expected values must give null, which catches surplus values.
        // For a bare key with an empty list this is index 0.
        EXPECT_EQ(config.GetValue(entry.key, entry.values.size()), nullptr) << context << " / " << entry.key;
    }
}

TEST(BootConfig, ParsesLinesAndMergesTheCommandLine)
{
    // The rows pin the edge cases of both sources. After "-s", the arguments "-5" and "-" are
    // values and not switches; "first", standing before any switch, goes to the key ""; and "-K
    // cmd" replaces the text's value of "k", since keys ignore case. "bare" has no value at all,
    // while "empty=" has one empty value.
    const struct
    {
        const char* text;
        std::vector<const char*> arguments;
        std::vector<Expected> expected;
    } cases[] = {
        { "a b = c d \n", {}, { { "a b", { "c d" } } } },
        { "=x\nempty=\r\n", {}, { { "", { "x" } }, { "empty", { "" } } } },
        { "k=1\n\n  k = 2\tv # not a comment\n", {}, { { "k", { "1", "2\tv # not a comment" } } } },
        { "bare\n\n\n", { "-s", "-5", "-" }, { { "bare", {} }, { "s", { "-5", "-" } } } },
        { "last=1\nlast", { "first", "-x" }, { { "last", { "1" } }, { "", { "first" } }, { "x", {} } } },
        { "k=file\nother=2", { "-K", "cmd" }, { { "k", { "cmd" } }, { "other", { "2" } } } },
        { "", {}, {} },
    };
    for (const auto& row : cases)
    {
        BootConfig config;
        config.ParseText(row.arguments.data(), static_cast<int>(row.arguments.size()), row.text);
        ExpectTable(config, row.expected, row.text);
    }
}

TEST(BootConfig, KeysIgnoreCaseAndKeepFirstAppearanceOrder)
{
    BootConfig config;
    config.Append("Alpha", "1");
    config.Append("ALPHA", "2");
    config.Append("beta", nullptr);
    // "Alpha" and "ALPHA" share one list, so the second Append lands at index 1.
    EXPECT_STREQ(config.GetValue("alpha", 1), "2");
    EXPECT_TRUE(config.HasKey("BETA"));
    // A prefix of a stored key is not a match.
    EXPECT_FALSE(config.HasKey("alph"));
    config.Set("alpha", "3");
    ExpectTable(config, { { "alpha", { "3" } }, { "beta", {} } }, "set");
    config.Clear();
    EXPECT_FALSE(config.HasKey("alpha"));
}

TEST(BootConfig, AMegabyteOfLinesParsesInLinearTime)
{
    // The checks below rely on the shape of this text: numbered keys with one value each, and the
    // repeated key "many" with 36000 values, v0 to v35999. The first exercises the key index, the
    // second appending to one long list.
    const std::string megabyte = BootConfigOfKeysAndValues(36000);
    ASSERT_GT(megabyte.size(), 1000000u);
    BootConfig config;
    config.ParseText(nullptr, 0, megabyte.c_str());
    EXPECT_STREQ(config.GetValue("KEY_0012345", 0), "12345");
    EXPECT_EQ(config.GetValue("key_0012345", 1), nullptr);
    EXPECT_STREQ(config.GetValue("Many", 0), "v0");
    EXPECT_STREQ(config.GetValue("many", 35999), "v35999");
    EXPECT_EQ(config.GetValue("many", 36000), nullptr);
    EXPECT_FALSE(config.HasKey("key_0036000"));

    // Sixteen times the lines cost about sixteen times the work; a search per line would cost 256.
    // The bound lies a factor four from both, so a loaded machine's cache misses cannot cross it.
    // The sizes stay small enough that the C heap keeps its pages between runs.
    const std::string small = BootConfigOfKeysAndValues(280);
    // 4500 / 280 is about 16.07, which matches the sizes 1 and 16 given to GrowthOfWork.
    const std::string large = BootConfigOfKeysAndValues(4500);
    const double growth = GrowthOfWork([&](int size) {
        BootConfig parsed;
        parsed.ParseText(nullptr, 0, (size == 1 ? small : large).c_str());
    }, 1, 16);
    EXPECT_LT(growth, 64.0);
}

TEST(BootConfig, BooleanParameters)
{
    BootConfig config;
    // "-bare" gets no value because another switch follows it, while "-empty" gets the empty
    // string; both must read true. "ON" here and "Yes" in the text show that values ignore case
    // too.
    const std::vector<const char*> arguments = { "-bare", "-empty", "", "-on", "ON", "-no", "no", "-odd", "maybe" };
    config.ParseText(arguments.data(), static_cast<int>(arguments.size()), "zero=0\nyes=Yes\n");
    const struct
    {
        const char* key;
        bool whenDefaultFalse;
        bool whenDefaultTrue;
        const char* unaccepted;  // the value that reads as neither, or null
    } cases[] = {
        { "bare", true, true, nullptr }, { "empty", true, true, nullptr }, { "on", true, true, nullptr }, { "yes", true, true, nullptr },
        { "no", false, false, nullptr }, { "zero", false, false, nullptr }, { "odd", false, true, "maybe" }, { "absent", false, true, nullptr },
    };
    for (const auto& row : cases)
    {
        EXPECT_EQ(BootConfigBoolParameter(config, row.key, false).Get(), row.whenDefaultFalse) << row.key;
        EXPECT_EQ(BootConfigBoolParameter(config, row.key, true).Get(), row.whenDefaultTrue) << row.key;
        const char* unaccepted = BootConfigBoolParameter(config, row.key, false).UnacceptedValue();
        // EXPECT_STREQ takes two null pointers as equal, so rows without an unaccepted value need
        // no branch.
        EXPECT_STREQ(unaccepted, row.unaccepted) << row.key;
    }
}

TEST(BootConfig, BareSwitchOverridesTheFileValue)
{
    TemporaryFolder folder;
    const std::string path = folder.Child("boot.config");
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before ReadFile opens it.
    std::ofstream(path) << "wait-for-native-debugger=0\n";
    const char* arguments[] = { "-wait-for-native-debugger" };
    BootConfig config;
    ASSERT_TRUE(config.ReadFile(arguments, 1, path.c_str()));
    // The switch drops the file's "0" and leaves the key without a value, which reads true. The
    // default is false, so a true result cannot come from the default.
    EXPECT_TRUE(BootConfigBoolParameter(config, "wait-for-native-debugger", false).Get());
    EXPECT_FALSE(config.ReadFile(nullptr, 0, folder.Child("missing").c_str()));
    // A folder is tried apart from a missing file, because on some platforms opening a folder
    // succeeds and only reading it fails.
    EXPECT_FALSE(config.ReadFile(nullptr, 0, folder.Path().c_str()));
}

TEST(BootConfig, FilesAroundTheStackBufferSizeParseWhole)
{
    TemporaryFolder folder;
    for (size_t size : { 1997u, 1998u, 1999u, 5000u })
    {
        // "k=" and a final "=end" line around a value that fills the rest.
        const std::string tail = "\nz=end";
        // The tail has 6 characters, so a size of 1997 gives a value of 1997 - 2 - 6 = 1989
        // characters.
        const std::string text = "k=" + std::string(size - 2 - tail.size(), 'v') + tail;
        ASSERT_EQ(text.size(), size);
        const std::string path = folder.Child("boot" + std::to_string(size));
        // Binary mode keeps the newline one byte on every platform, so the file has exactly the
        // intended size.
        std::ofstream(path, std::ios::binary) << text;
        BootConfig config;
        ASSERT_TRUE(config.ReadFile(nullptr, 0, path.c_str())) << size;
        EXPECT_EQ(strlen(config.GetValue("k", 0)), size - 2 - tail.size()) << size;
        EXPECT_STREQ(config.GetValue("z", 0), "end") << size;
    }
}

TEST(BootConfig, StartupWithoutFileWarnsAndUsesTheCommandLine)
{
    TemporaryFolder folder;
    const char* arguments[] = { "-force-gfx-st", "-v", "2" };
    {
        ConsoleCapture console;
        EXPECT_FALSE(LoadBootConfigAtStartup(folder.Path().c_str(), arguments, 3));
        EXPECT_TRUE(console.Contains("no boot config - using default values"));
    }
    ExpectTable(GetBootConfig(), { { "force-gfx-st", {} }, { "v", { "2" } } }, "command line");

    std::filesystem::create_directories(folder.Child("Data"));
    std::ofstream(folder.Child("Data/boot.config")) << "from-file=1\n";
    {
        // A fresh capture for the second load keeps the first load's warning out of this check.
        ConsoleCapture console;
        EXPECT_TRUE(LoadBootConfigAtStartup(folder.Path().c_str(), arguments, 3));
        EXPECT_FALSE(console.Contains("no boot config"));
    }
    ExpectTable(GetBootConfig(), { { "from-file", { "1" } }, { "v", { "2" } } }, "file");
    GetBootConfig().Clear();
}

// A tool names its boot configuration file itself: read when it is a readable file, else the
// same warning and the command line alone.
TEST(BootConfig, StartupFromANamedFileWarnsOnlyWhenItCannotBeRead)
{
    TemporaryFolder folder;
    std::ofstream(folder.Child("tool.config")) << "from-file=1\n";
    const char* arguments[] = { "-v", "2" };
    struct Case
    {
        std::string path;
        bool read;
    };
    for (const Case& c : { Case { folder.Child("tool.config"), true }, Case { folder.Child("missing.config"), false }, Case { folder.Path(), false } })
    {
        // A key left from before must vanish whether or not the file can be read, so the table is
        // marked anew for each case.
        GetBootConfig().Set("stale", nullptr);
        ConsoleCapture console;
        EXPECT_EQ(LoadBootConfigFileAtStartup(c.path.c_str(), arguments, 2), c.read) << c.path;
        EXPECT_EQ(console.Contains("no boot config - using default values"), !c.read) << c.path;
        EXPECT_EQ(GetBootConfig().HasKey("from-file"), c.read) << c.path;
        EXPECT_FALSE(GetBootConfig().HasKey("stale")) << c.path;
        ExpectTable(GetBootConfig(), { { "v", { "2" } } }, c.path.c_str());
    }
    GetBootConfig().Clear();
}
}
