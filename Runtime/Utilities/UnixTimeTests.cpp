/*
 * Checks the conversion at both epochs, one second on, and at a later date.
 */
#include <gtest/gtest.h>

#include "Runtime/Utilities/UnixTime.h"

TEST(UnixTime, TicksCountFromTheFirstDayOfYearOne)
{
    const int64_t cases[][2] = {
        { 0, 621355968000000000 },
        { 1, 621355968010000000 },
        { -62135596800, 0 },                     // 0001-01-01
        { 946684800, 630822816000000000 },      // 2000-01-01
    };
    for (const auto& row : cases)
    {
        // Starting at -1 keeps the row that expects 0 from passing unless ticks is written.
        int64_t ticks = -1;
        ConvertUnixTimeToTicks(row[0], &ticks);
        EXPECT_EQ(ticks, row[1]) << row[0];
    }
}
