/*
 * Checks System.DateTime and System.TimeSpan through their native methods: formatting, parsing,
 * calendar arithmetic and the exceptions raised for bad input. The fixture starts the test runtime
 * before each test; the tests then build dates with Make, cross between C++ and managed strings
 * with S and U8, and compare text, components or raw ticks. Expected failures are matched by the
 * managed class name of the raised exception.
 */
#include "Platform/ManagedRuntime/ClassLibrary/Time/DateTime.h"

#include <gtest/gtest.h>

#include "Platform/ManagedRuntime/ClassLibrary/Exceptions/RaisedException.h"
#include "Platform/ManagedRuntime/OrvaneTestClasses.h"

namespace
{
using System::DateTime;
using System::DateTimeKind;
using System::TimeSpan;

class ManagedDateTime : public ::testing::Test
{
protected:
    void SetUp() override { StartTestRuntime(); }
    static OrvaneString* S(const char* text) { return OrvaneNewString(text); }
    static std::string U8(OrvaneString* text) { return OrvaneStringToUTF8(text); }
    // Managed constructors are ordinary methods here, so a zeroed value is made first and ctorFull
    // fills it in. An impossible date raises from inside Make, which the 29 February 2023 check
    // below relies on.
    static DateTime Make(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second, int32_t millisecond, DateTimeKind kind)
    {
        DateTime date {};
        date.ctorFull(year, month, day, hour, minute, second, millisecond, kind);
        return date;
    }
};

TEST_F(ManagedDateTime, FormatsTheWayManagedCodeAsksFor)
{
    // The 120 milliseconds tell the fraction formats apart: "o" prints seven digits (1200000),
    // "fff" prints 120 and "FFF" drops the trailing zero to give 12.
    const DateTime utc = Make(2024, 3, 5, 14, 7, 9, 120, DateTimeKind::Utc);
    const DateTime plain = Make(2024, 3, 5, 14, 7, 9, 0, DateTimeKind::Unspecified);
    const struct
    {
        const DateTime* date;
        const char* format;
        const char* expected;
    } cases[] = {
        { &utc, "o", "2024-03-05T14:07:09.1200000Z" },
        { &plain, "o", "2024-03-05T14:07:09.0000000" },
        { &utc, "yyyy-MM-dd", "2024-03-05" },
        { &utc, "yyyy-MM-dd HH:mm:ss.fff", "2024-03-05 14:07:09.120" },
        { &utc, "s", "2024-03-05T14:07:09" },
        { &utc, "u", "2024-03-05 14:07:09Z" },
        { &utc, "d", "03/05/2024" },
        { &utc, "G", "03/05/2024 14:07:09" },
        { &utc, "r", "Tue, 05 Mar 2024 14:07:09 GMT" },
        { &utc, "h:mm tt 'at' dddd", "2:07 PM at Tuesday" },
        { &utc, "FFF", "12" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(U8(c.date->ToStringFormat(S(c.format))), c.expected) << c.format;
    EXPECT_EQ(U8(utc.ToString()), "03/05/2024 14:07:09");
    // A single letter is taken as a standard format, and "q" is not one of them.
    EXPECT_EQ(RaisedExceptionClass([&] { utc.ToStringFormat(S("q")); }), "System.FormatException");
}

TEST_F(ManagedDateTime, ParsesIsoAndInvariantTextAndRejectsTheRest)
{
    const struct
    {
        const char* text;
        // Expected values are ticks, so these rows do not check the kind. Seven fraction digits
        // are exactly one tick each step, hence .1234567 s adds 1234567 ticks.
        int64_t ticks;
    } cases[] = {
        { "2024-03-05", Make(2024, 3, 5, 0, 0, 0, 0, DateTimeKind::Unspecified).get_Ticks() },
        { "2024-03-05T14:07:09", Make(2024, 3, 5, 14, 7, 9, 0, DateTimeKind::Unspecified).get_Ticks() },
        { "2024-03-05T14:07:09.1234567", Make(2024, 3, 5, 14, 7, 9, 0, DateTimeKind::Unspecified).get_Ticks() + 1234567 },
        { "03/05/2024 14:07:09", Make(2024, 3, 5, 14, 7, 9, 0, DateTimeKind::Unspecified).get_Ticks() },
    };
    for (const auto& c : cases)
        EXPECT_EQ(DateTime::Parse(S(c.text)).get_Ticks(), c.ticks) << c.text;

    // A zone designator gives local time of the same instant.
    const DateTime zoned = DateTime::Parse(S("2024-03-05T14:07:09Z"));
    EXPECT_EQ(zoned.get_Kind(), DateTimeKind::Local);
    EXPECT_EQ(zoned.ToUniversalTime().get_Ticks(), Make(2024, 3, 5, 14, 7, 9, 0, DateTimeKind::Utc).get_Ticks());
    EXPECT_EQ(DateTime::Parse(S("2024-03-05T16:07:09+02:00")).ToUniversalTime().get_Ticks(), zoned.ToUniversalTime().get_Ticks());

    // The rows include a month 13, 29 February in a common year, an hour 25 and an offset with a
    // single digit. Parse must raise for each, while TryParse reports the same text by returning
    // false.
    for (const char* text : { "", "2024-13-01", "2023-02-29", "2024-03-05T25:00", "yesterday", "2024-03-05T14:07:09+2" })
    {
        EXPECT_EQ(RaisedExceptionClass([&] { DateTime::Parse(S(text)); }), "System.FormatException") << text;
        DateTime result {};
        EXPECT_FALSE(DateTime::TryParse(S(text), &result));
    }
}

TEST_F(ManagedDateTime, CalendarArithmeticAndTimeSpans)
{
    const DateTime date = Make(2024, 1, 31, 23, 0, 0, 0, DateTimeKind::Utc);
    // 31 January plus a month has no matching day, so it is clamped to the last of February, the
    // 29th in leap year 2024.
    EXPECT_EQ(date.AddMonths(1).get_Day(), 29);
    // 23:00 plus an hour and a half crosses midnight into 00:30 on 1 February, so both month and
    // minute change.
    EXPECT_EQ(date.AddHours(1.5).get_Month(), 2);
    EXPECT_EQ(date.AddHours(1.5).get_Minute(), 30);
    EXPECT_EQ(date.get_DayOfWeek(), System::DayOfWeek::Wednesday);
    EXPECT_EQ(date.get_DayOfYear(), 31);
    EXPECT_EQ(Make(1970, 1, 1, 0, 0, 0, 0, DateTimeKind::Utc).get_Ticks(), DateTime::kUnixEpochTicks);
    EXPECT_EQ(DateTime::op_Subtraction(date, Make(2024, 1, 30, 22, 0, 0, 0, DateTimeKind::Utc)).get_TotalHours(), 25.0);
    EXPECT_EQ(RaisedExceptionClass([&] { DateTime::MaxValue.AddDays(1); }), "System.ArgumentOutOfRangeException");
    EXPECT_EQ(RaisedExceptionClass([&] { Make(2023, 2, 29, 0, 0, 0, 0, DateTimeKind::Utc); }), "System.ArgumentOutOfRangeException");

    const struct
    {
        TimeSpan span;
        const char* expected;
    } spans[] = {
        { TimeSpan::FromSeconds(90.5), "00:01:30.5000000" },
        { TimeSpan::FromDays(1.25), "1.06:00:00" },
        { TimeSpan::FromMilliseconds(-1), "-00:00:00.0010000" },
        { TimeSpan::Zero, "00:00:00" },
    };
    for (const auto& c : spans)
        EXPECT_EQ(U8(c.span.ToString()), c.expected);
    // One tick past the maximum is the smallest step that overflows.
    EXPECT_EQ(RaisedExceptionClass([] { TimeSpan::MaxValue.Add(TimeSpan::FromTicks(1)); }), "System.OverflowException");

    // Now and UtcNow describe the same instant.
    const DateTime utcNow = DateTime::get_UtcNow();
    const int64_t apart = DateTime::get_Now().ToUniversalTime().get_Ticks() - utcNow.get_Ticks();
    // The clock is read twice, so the two values differ a little. A minute of slack absorbs that,
    // yet an error of an hour in the zone conversion would still fail.
    EXPECT_LT(apart < 0 ? -apart : apart, 60 * TimeSpan::kTicksPerSecond);
    EXPECT_EQ(utcNow.get_Kind(), DateTimeKind::Utc);
}
}
