/*
 * Checks XXHash32 against fixed values for texts of 0, 1, 3 and 39 bytes, all with seed 0; only
 * the last is long enough for the four-lane loop.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Math/Hash/XXHash32.h"

TEST(XXHash32, MatchesTheReferenceValues)
{
    struct Case
    {
        const char* text;
        uint32_t seed;
        uint32_t expected;
    };
    const Case cases[] = {
        { "", 0, 0x02CC5D05u },
        { "a", 0, 0x550D7456u },
        { "abc", 0, 0x32D153FFu },
        { "Nobody inspects the spammish repetition", 0, 0xE2293B2Fu },
    };
    for (const Case& row : cases)
        EXPECT_EQ(XXHash32(row.text, strlen(row.text), row.seed), row.expected) << row.text;
}
