#pragma once
// System.DateTime: a date and time in 100-nanosecond ticks since 0001-01-01 00:00, with its kind
// (unspecified, UTC, local), in the Gregorian calendar of the invariant culture.
#include "Platform/ManagedRuntime/ClassLibrary/Time/TimeSpan.h"

namespace System
{
// System.DateTimeKind
enum class DateTimeKind : int32_t
{
    Unspecified,
    Utc,
    Local,
};

// System.DayOfWeek
enum class DayOfWeek : int32_t
{
    Sunday,
    Monday,
    Tuesday,
    Wednesday,
    Thursday,
    Friday,
    Saturday,
};

struct DateTime
{
    uint64_t _dateData;     // ticks in the low 62 bits, the kind in the top two

    static constexpr int64_t kMaxTicks = 3652059 * TimeSpan::kTicksPerDay - 1;     // 9999-12-31 23:59:59.9999999
    static constexpr int64_t kUnixEpochTicks = 621355968000000000;

    static DateTime MinValue;
    static DateTime MaxValue;

    // ArgumentOutOfRangeException for ticks or components outside the calendar.
    void ctorTicks(int64_t ticks) { ctorTicksKind(ticks, DateTimeKind::Unspecified); }
    void ctorTicksKind(int64_t ticks, DateTimeKind kind);
    void ctorDate(int32_t year, int32_t month, int32_t day) { ctorFull(year, month, day, 0, 0, 0, 0, DateTimeKind::Unspecified); }
    void ctorDateTime(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second)
    {
        ctorFull(year, month, day, hour, minute, second, 0, DateTimeKind::Unspecified);
    }
    void ctorDateTimeKind(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second, DateTimeKind kind)
    {
        ctorFull(year, month, day, hour, minute, second, 0, kind);
    }
    void ctorFull(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second, int32_t millisecond, DateTimeKind kind);

    static DateTime get_UtcNow();
    static DateTime get_Now();
    static DateTime get_Today();
    static int32_t DaysInMonth(int32_t year, int32_t month);
    static bool IsLeapYear(int32_t year);

    int64_t get_Ticks() const { return static_cast<int64_t>(_dateData & 0x3FFFFFFFFFFFFFFFull); }
    DateTimeKind get_Kind() const { return static_cast<DateTimeKind>(_dateData >> 62); }
    int32_t get_Year() const;
    int32_t get_Month() const;
    int32_t get_Day() const;
    int32_t get_Hour() const { return static_cast<int32_t>(get_Ticks() / TimeSpan::kTicksPerHour % 24); }
    int32_t get_Minute() const { return static_cast<int32_t>(get_Ticks() / TimeSpan::kTicksPerMinute % 60); }
    int32_t get_Second() const { return static_cast<int32_t>(get_Ticks() / TimeSpan::kTicksPerSecond % 60); }
    int32_t get_Millisecond() const { return static_cast<int32_t>(get_Ticks() / TimeSpan::kTicksPerMillisecond % 1000); }
    DayOfWeek get_DayOfWeek() const { return static_cast<DayOfWeek>((get_Ticks() / TimeSpan::kTicksPerDay + 1) % 7); }
    int32_t get_DayOfYear() const;
    DateTime get_Date() const;
    TimeSpan get_TimeOfDay() const { return TimeSpan { get_Ticks() % TimeSpan::kTicksPerDay }; }

    // Results outside the calendar raise ArgumentOutOfRangeException.
    DateTime AddTicks(int64_t ticks) const;
    DateTime Add(TimeSpan value) const { return AddTicks(value._ticks); }
    DateTime AddMilliseconds(double value) const;
    DateTime AddSeconds(double value) const { return AddMilliseconds(value * 1000); }
    DateTime AddMinutes(double value) const { return AddMilliseconds(value * 60000); }
    DateTime AddHours(double value) const { return AddMilliseconds(value * 3600000); }
    DateTime AddDays(double value) const { return AddMilliseconds(value * 86400000); }
    DateTime AddMonths(int32_t months) const;
    DateTime AddYears(int32_t years) const { return AddMonths(years * 12); }
    TimeSpan SubtractDate(DateTime other) const { return TimeSpan { get_Ticks() - other.get_Ticks() }; }
    DateTime SubtractSpan(TimeSpan value) const { return AddTicks(-value._ticks); }

    static DateTime op_Addition(DateTime date, TimeSpan span) { return date.Add(span); }
    static DateTime op_SubtractionSpan(DateTime date, TimeSpan span) { return date.SubtractSpan(span); }
    static TimeSpan op_Subtraction(DateTime a, DateTime b) { return a.SubtractDate(b); }
    // Comparisons look at the ticks only, whatever the kinds.
    static bool op_Equality(DateTime a, DateTime b) { return a.get_Ticks() == b.get_Ticks(); }
    static bool op_Inequality(DateTime a, DateTime b) { return a.get_Ticks() != b.get_Ticks(); }
    static bool op_LessThan(DateTime a, DateTime b) { return a.get_Ticks() < b.get_Ticks(); }
    static bool op_GreaterThan(DateTime a, DateTime b) { return a.get_Ticks() > b.get_Ticks(); }
    static bool op_LessThanOrEqual(DateTime a, DateTime b) { return a.get_Ticks() <= b.get_Ticks(); }
    static bool op_GreaterThanOrEqual(DateTime a, DateTime b) { return a.get_Ticks() >= b.get_Ticks(); }
    static int32_t Compare(DateTime a, DateTime b) { return a.get_Ticks() < b.get_Ticks() ? -1 : (a.get_Ticks() > b.get_Ticks() ? 1 : 0); }
    bool Equals(DateTime other) const { return get_Ticks() == other.get_Ticks(); }
    int32_t GetHashCode() const { return static_cast<int32_t>(get_Ticks()) ^ static_cast<int32_t>(get_Ticks() >> 32); }

    // UTC stays, local converts with the machine's zone; unspecified counts as local for
    // ToUniversalTime and as UTC for ToLocalTime.
    DateTime ToUniversalTime() const;
    DateTime ToLocalTime() const;

    // "G" of the invariant culture: "MM/dd/yyyy HH:mm:ss".
    OrvaneString* ToString() const;
    // Standard formats "d", "D", "f", "F", "g", "G", "M", "o", "r", "s", "t", "T", "u", "Y", or a
    // custom pattern ("yyyy-MM-dd HH:mm:ss.fff"); FormatException for a bad one.
    OrvaneString* ToStringFormat(OrvaneString* format) const;
    // ISO 8601 ("2024-03-05", "2024-03-05T10:20:30.1234567Z", with an offset) and the invariant
    // "MM/dd/yyyy[ HH:mm:ss]". A "Z" or offset gives local time, as the class library does.
    static DateTime Parse(OrvaneString* text);
    static bool TryParse(OrvaneString* text, DateTime* result);
};
static_assert(sizeof(DateTime) == 8);
}
