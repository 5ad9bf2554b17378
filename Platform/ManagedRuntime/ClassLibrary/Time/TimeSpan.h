/*
 * Holds a signed interval as one 64-bit tick count and derives its components and totals from that
 * count on demand. The ctor functions fill in an existing value, while the From functions return a
 * new one. The arithmetic operators forward to Add, Subtract and Negate, so overflow is dealt with
 * there; comparisons read the ticks directly.
 */
#pragma once
// System.TimeSpan: a signed interval in 100-nanosecond ticks.
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"

namespace System
{
struct TimeSpan
{
    int64_t _ticks;

    static constexpr int64_t kTicksPerMillisecond = 10000;
    // Each unit is built from the one below it in 64 bits, since a day is 864,000,000,000 ticks
    // and would not fit in 32.
    static constexpr int64_t kTicksPerSecond = kTicksPerMillisecond * 1000;
    static constexpr int64_t kTicksPerMinute = kTicksPerSecond * 60;
    static constexpr int64_t kTicksPerHour = kTicksPerMinute * 60;
    static constexpr int64_t kTicksPerDay = kTicksPerHour * 24;

    static TimeSpan Zero;
    static TimeSpan MaxValue;
    static TimeSpan MinValue;

    void ctorTicks(int64_t ticks) { _ticks = ticks; }
    // OverflowException ("TimeSpan overflowed ...") when the total leaves the 64-bit tick range.
    void ctorHMS(int32_t hours, int32_t minutes, int32_t seconds);
    void ctorDHMS(int32_t days, int32_t hours, int32_t minutes, int32_t seconds);
    void ctorDHMSM(int32_t days, int32_t hours, int32_t minutes, int32_t seconds, int32_t milliseconds);

    // The double forms round to the nearest millisecond; NaN raises ArgumentException, a value
    // out of range OverflowException.
    static TimeSpan FromDays(double value);
    static TimeSpan FromHours(double value);
    static TimeSpan FromMinutes(double value);
    static TimeSpan FromSeconds(double value);
    static TimeSpan FromMilliseconds(double value);
    static TimeSpan FromTicks(int64_t ticks) { return TimeSpan { ticks }; }

    int64_t get_Ticks() const { return _ticks; }
    // Division truncates toward zero, so minus 36 hours gives -1 day and -12 hours: the parts
    // carry the sign of the interval. The largest tick count is about 10.7 million days, which
    // fits the 32-bit result.
    int32_t get_Days() const { return static_cast<int32_t>(_ticks / kTicksPerDay); }
    // The quotient counts whole hours and the remainder drops those that make up full days: 30
    // hours gives 30 % 24 = 6.
    int32_t get_Hours() const { return static_cast<int32_t>(_ticks / kTicksPerHour % 24); }
    int32_t get_Minutes() const { return static_cast<int32_t>(_ticks / kTicksPerMinute % 60); }
    int32_t get_Seconds() const { return static_cast<int32_t>(_ticks / kTicksPerSecond % 60); }
    int32_t get_Milliseconds() const { return static_cast<int32_t>(_ticks / kTicksPerMillisecond % 1000); }
    // Totals keep the fraction, so 36 hours gives 1.5 here where get_Days gives 1.
    double get_TotalDays() const { return static_cast<double>(_ticks) / kTicksPerDay; }
    double get_TotalHours() const { return static_cast<double>(_ticks) / kTicksPerHour; }
    double get_TotalMinutes() const { return static_cast<double>(_ticks) / kTicksPerMinute; }
    double get_TotalSeconds() const { return static_cast<double>(_ticks) / kTicksPerSecond; }
    double get_TotalMilliseconds() const { return static_cast<double>(_ticks) / kTicksPerMillisecond; }

    // OverflowException when the result leaves the range.
    TimeSpan Add(TimeSpan other) const;
    TimeSpan Subtract(TimeSpan other) const;
    TimeSpan Negate() const;
    TimeSpan Duration() const;
    static TimeSpan op_Addition(TimeSpan a, TimeSpan b) { return a.Add(b); }
    static TimeSpan op_Subtraction(TimeSpan a, TimeSpan b) { return a.Subtract(b); }
    static TimeSpan op_UnaryNegation(TimeSpan a) { return a.Negate(); }
    static bool op_Equality(TimeSpan a, TimeSpan b) { return a._ticks == b._ticks; }
    static bool op_Inequality(TimeSpan a, TimeSpan b) { return a._ticks != b._ticks; }
    static bool op_LessThan(TimeSpan a, TimeSpan b) { return a._ticks < b._ticks; }
    static bool op_GreaterThan(TimeSpan a, TimeSpan b) { return a._ticks > b._ticks; }
    // Compares instead of subtracting, because the difference of two far-apart tick counts can
    // overflow.
    static int32_t Compare(TimeSpan a, TimeSpan b) { return a._ticks < b._ticks ? -1 : (a._ticks > b._ticks ? 1 : 0); }
    bool Equals(TimeSpan other) const { return _ticks == other._ticks; }
    // Folds the high half into the low one, so intervals that differ just above bit 31 still hash
    // apart.
    int32_t GetHashCode() const { return static_cast<int32_t>(_ticks) ^ static_cast<int32_t>(_ticks >> 32); }
    // "[-][d.]hh:mm:ss[.fffffff]"
    OrvaneString* ToString() const;
};
static_assert(sizeof(TimeSpan) == 8);
}
