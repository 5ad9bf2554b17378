/*
 * Checks the platform answers and the language table at its first and last entries, at some
 * between, and at values outside it.
 */
#include <gtest/gtest.h>

#include "Runtime/Misc/SystemInfo.h"

namespace
{
TEST(SystemInfo, PlatformAnswers)
{
    EXPECT_EQ(GetRuntimePlatform(), 8);
    EXPECT_STREQ(GetPlayerPlatformName().c_str(), "iPhonePlayer");
    EXPECT_EQ(systeminfo::GetOperatingSystemFamily(), 0);
}

TEST(SystemInfo, LanguageCodes)
{
    const struct
    {
        int32_t language;
        const char* code;
    } cases[] = {
        { 0, "af" }, { 6, "zh" }, { 10, "en" }, { 31, "hr" }, { 40, "zh-hant" }, { 41, "zh-hans" },
        { 42, "" }, { -1, "" }, { 1000, "" },
    };
    // The streamed value names the failing row in the test's message.
    for (const auto& row : cases)
        EXPECT_STREQ(SystemLanguageToCode(row.language).c_str(), row.code) << row.language;
}
}
