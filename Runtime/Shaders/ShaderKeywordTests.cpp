/*
 * Checks the process-wide keyword table and the bit set built on it. The table tests look names up
 * by way of Create and GetName, in one thread and in several racing ones, and the set tests drive
 * parsing, printing and bit operations. The table is shared by the whole process, so names created
 * in one test stay for the next. Filling it up would spoil other tests, so the overflow case runs
 * in a child process and its printed line is matched by the parent.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Shaders/ShaderKeyword.h"
#include "Runtime/Shaders/ShaderKeywordSet.h"
#include "Runtime/Testing/ChildProcess.h"
#include "Runtime/Testing/LogRecorder.h"

TEST(ShaderKeyword, BuiltinKeywordsHoldFixedIndices)
{
    // Checked both ways: the name must give the index and the index must give the name back.
    struct Case
    {
        const char* name;
        int32_t index;
    };
    const Case cases[] = {
        { "SPOT", 0 }, { "LIGHTMAP_ON", 11 }, { "_EMISSION", 20 }, { "VOREL_HDR_ON", 23 }, { "INSTANCING_ON", 25 },
        { "PROCEDURAL_INSTANCING_ON", 26 }, { "EDITOR_VISUALIZATION", 32 },
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(ShaderKeyword::Create(c.name), c.index) << c.name;
        EXPECT_STREQ(ShaderKeyword::GetName(c.index), c.name);
    }
    // Holds while fewer than 256 keywords exist, as 255 would be the index of the 256th.
    EXPECT_STREQ(ShaderKeyword::GetName(255), "");
    EXPECT_STREQ(ShaderKeyword::GetName(-1), "");
    // Names are case-sensitive, so "spot" must not be taken for "SPOT" at index 0.
    EXPECT_NE(ShaderKeyword::Create("spot"), 0);
}

TEST(ShaderKeyword, ThreadsCreatingOneNameGetOneIndex)
{
    const int kThreads = 6;
    // -2 is neither an index nor the -1 of a refused keyword, so a slot no thread wrote would
    // show.
    std::vector<int32_t> indices(kThreads, -2);
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            // A start barrier: threads spin until the sixth has counted itself in, so that the
            // Create calls overlap as much as possible.
            ready.fetch_add(1);
            while (ready.load() < kThreads)
                std::this_thread::yield();
            indices[size_t(t)] = ShaderKeyword::Create("_KEYWORD_RACE_ON");
        });
    for (std::thread& thread : threads)
        thread.join();
    // A new name comes after the built-in ones. This also rules out six equal results of -1.
    EXPECT_GE(indices[0], int32_t(kBuiltinShaderKeywordCount));
    for (int32_t index : indices)
        EXPECT_EQ(index, indices[0]);
}

TEST(ShaderKeywordSet, TextParsesAtBlanksAndWritesBackSorted)
{
    ShaderKeywordSet set;
    // Enabled first to show that FromString replaces the contents: a count of 2 rather than 3 is
    // expected.
    set.Enable(3);
    set.FromString("  _EMISSION   LIGHTMAP_ON ");
    EXPECT_EQ(set.Count(), 2);
    EXPECT_TRUE(set.IsEnabled(kShaderKeywordLightmapOn));
    EXPECT_TRUE(set.IsEnabled(kShaderKeywordEmission));
    core::string text;
    set.ToString(text);
    EXPECT_STREQ(text.c_str(), "LIGHTMAP_ON _EMISSION");

    ShaderKeywordSet prefixes;
    // Parsed in the order B, AB, A but expected back as A, AB, B, so the order follows the names
    // and a prefix comes before the longer name.
    prefixes.FromString("KW_SORT_B KW_SORT_AB KW_SORT_A");
    prefixes.ToString(text);
    EXPECT_STREQ(text.c_str(), "KW_SORT_A KW_SORT_AB KW_SORT_B");

    ShaderKeywordSet empty;
    empty.FromString("   ");
    EXPECT_TRUE(empty.IsEmpty());
    // The text still holds the previous result, so ToString has to replace it rather than append.
    empty.ToString(text);
    EXPECT_STREQ(text.c_str(), "");

    // Texts longer than the stack buffer parse the same way.
    std::string longText(3000, ' ');
    // The keyword starts after 3000 blanks, so cutting the text short would lose it.
    longText += "FOG_EXP2";
    ShaderKeywordSet fromLong;
    fromLong.FromString(longText.c_str());
    EXPECT_EQ(fromLong.Count(), 1);
    EXPECT_TRUE(fromLong.IsEnabled(kShaderKeywordFogExp2));
}

TEST(ShaderKeywordSet, BitOperationsAndInvalidIndices)
{
    ShaderKeywordSet set;
    // These sit on word borders: 63 is the top bit of word 0, 64 the lowest bit of word 1 and 255
    // the top bit of word 3.
    set.Enable(0);
    set.Enable(63);
    set.Enable(64);
    set.Enable(255);
    // Neither -1 nor 256 may set a bit, so the count stays 4.
    set.Enable(kInvalidShaderKeyword);
    set.Enable(256);
    EXPECT_EQ(set.Count(), 4);
    EXPECT_EQ(set.words[0], 0x8000000000000001ull);
    EXPECT_EQ(set.words[1], 1ull);
    EXPECT_EQ(set.words[3], 0x8000000000000000ull);
    EXPECT_FALSE(set.IsEnabled(kInvalidShaderKeyword));
    set.Disable(63);
    EXPECT_FALSE(set.IsEnabled(63));

    ShaderKeywordSet other;
    other.Enable(100);
    ShaderKeywordSet combined = set;
    combined.Add(other);
    // Disabling 63 left 0, 64 and 255; adding 100 makes four again.
    EXPECT_EQ(combined.Count(), 4);
    EXPECT_TRUE(combined.IsEnabled(100));
    EXPECT_NE(combined, set);
}

// Fills a fresh table to its capacity, then overflows it twice with one name and once with another.
TEST(ShaderKeyword, DISABLED_ChildOverflow)
{
    // Starts from a table holding just the built-in keywords, whatever was created before.
    ShaderKeyword::StaticCleanup();
    ShaderKeyword::StaticInitialize();
    const int32_t firstContent = ShaderKeyword::Create("CONTENT_KEYWORD_0");
    // Runs by the table's count: with 33 built-in names, the last one added is
    // CONTENT_KEYWORD_222.
    for (int i = 1; ShaderKeyword::GetCount() < kMaxShaderKeywords; ++i)
        ShaderKeyword::Create(("CONTENT_KEYWORD_" + std::to_string(i)).c_str());
    LogRecorder log;
    const int32_t overflow = ShaderKeyword::Create("ONE_TOO_MANY");
    const int32_t overflowAgain = ShaderKeyword::Create("ONE_TOO_MANY");
    const int32_t otherOverflow = ShaderKeyword::Create("TWO_TOO_MANY");
    const std::vector<RecordedLogEntry> errors = log.WithPrefix("Maximum number (256) of shader keywords exceeded, keyword ONE_TOO_MANY will be ignored.\n");
    ShaderKeywordSet set;
    set.FromString("ONE_TOO_MANY");
    printf("first=%d overflow=%d,%d,%d count=%d reports=%zu,%zu lists=%d empty=%d\n", firstContent, overflow, overflowAgain, otherOverflow,
        ShaderKeyword::GetCount(), errors.size(), log.OfType(kLogTypeError).size(),
        errors.empty() ? 0 : int(errors[0].message.find("now: CONTENT_KEYWORD_0 CONTENT_KEYWORD_1 CONTENT_KEYWORD_10") != std::string::npos),
        int(set.IsEmpty()));
}

// The DISABLED_ prefix keeps the child test out of normal runs, so it is named explicitly here.
// The expected line says that content starts at 33, that three refused calls give -1, and that two
// errors are logged, one per refused name.
TEST(ShaderKeyword, OverflowIsReportedOnceAndSetsNoBit)
{
    ChildProcessResult child = RunTestInChildProcess("ShaderKeyword.DISABLED_ChildOverflow", { "-runtime-only" });
    EXPECT_EQ(child.exitCode, 0) << child.output;
    EXPECT_NE(child.output.find("first=33 overflow=-1,-1,-1 count=256 reports=1,2 lists=1 empty=1"), std::string::npos) << child.output;
}
