/*
 * Implements the parts of System.TimeSpan that need range checks or text, and registers the type
 * with the managed runtime. A span is one signed 64-bit count of 100-nanosecond ticks. Fractional
 * factories go through FromUnits and component constructors through FromParts, which both reduce
 * their input to that count and raise a managed exception when it does not fit. Arithmetic returns
 * new values and raises instead of wrapping. The class block at the end ties managed names to
 * these functions and to others declared in the header.
 */
#include "Platform/ManagedRuntime/ClassLibrary/Time/TimeSpan.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "Platform/ManagedRuntime/ClassLibrary/Exceptions/Exception.h"
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"

namespace
{
using System::TimeSpan;

// Being noreturn, it lets callers carry on after the check as if the value were in range.
[[noreturn]] void RaiseTooLong() { System::RaiseNew<System::OverflowException>("TimeSpan overflowed because the duration is too long."); }

// Scales the value to milliseconds, rounds half away from zero and only then converts to ticks, so
// a result is a whole number of milliseconds. FromSeconds(90.5) gives 90500 ms, or 905000000
// ticks; a value of 0.0004 seconds gives zero.
TimeSpan FromUnits(double value, int64_t ticksPerUnit)
{
    // NaN compares false with everything, so it would slip through the limit check below and reach
    // the integer cast, which is undefined for it.
    if (std::isnan(value))
        OrvaneRaiseArgument("TimeSpan does not accept floating point Not-a-Number values.");
    const double milliseconds = value * (static_cast<double>(ticksPerUnit) / TimeSpan::kTicksPerMillisecond);
    // The cast further down truncates toward zero, so the half must carry the sign of the value:
    // -1 ms becomes -1.5 and is cut back to -1.
    const double rounded = milliseconds + (milliseconds >= 0 ? 0.5 : -0.5);
    // The integer division gives 922337203685477, small enough for a double to hold exactly, and
    // guarantees that multiplying back to ticks stays within 64 bits. Infinities fail the
    // comparison too.
    const double limit = static_cast<double>(INT64_MAX / TimeSpan::kTicksPerMillisecond);
    if (rounded > limit || rounded < -limit)
        RaiseTooLong();
    return TimeSpan { static_cast<int64_t>(rounded) * TimeSpan::kTicksPerMillisecond };
}

// Components are not limited to their usual ranges and may have mixed signs: 25 hours is a day and
// an hour, and 1 hour with -30 minutes is half an hour. Only the total is checked.
TimeSpan FromParts(int64_t days, int64_t hours, int64_t minutes, int64_t seconds, int64_t milliseconds)
{
    // 128 bits are needed because the largest 32-bit day count alone is about 1.9e21 ticks, far
    // beyond int64. Checking after the sum also lets large parts of opposite sign cancel out.
    const __int128 total = ((((__int128(days) * 24 + hours) * 60 + minutes) * 60 + seconds) * 1000 + milliseconds) * TimeSpan::kTicksPerMillisecond;
    // The message matches RaiseTooLong, but the exception class differs: components out of range
    // count as a bad argument, not an arithmetic overflow.
    if (total > INT64_MAX || total < INT64_MIN)
        System::RaiseNew<System::ArgumentOutOfRangeException>("TimeSpan overflowed because the duration is too long.");
    return TimeSpan { static_cast<int64_t>(total) };
}

// Equality against a boxed value. The class must match exactly before the payload, which sits
// directly after the object header, is read as a TimeSpan; null and other classes compare unequal.
bool TimeSpan_EqualsObject(TimeSpan* self, OrvaneObject* other)
{
    return other != nullptr && other->klass == OrvaneClassOf<TimeSpan>() && self->_ticks == reinterpret_cast<TimeSpan*>(other + 1)->_ticks;
}
}

namespace System
{
TimeSpan TimeSpan::Zero { 0 };
TimeSpan TimeSpan::MaxValue { INT64_MAX };
TimeSpan TimeSpan::MinValue { INT64_MIN };

void TimeSpan::ctorHMS(int32_t hours, int32_t minutes, int32_t seconds) { *this = FromParts(0, hours, minutes, seconds, 0); }
void TimeSpan::ctorDHMS(int32_t days, int32_t hours, int32_t minutes, int32_t seconds) { *this = FromParts(days, hours, minutes, seconds, 0); }
void TimeSpan::ctorDHMSM(int32_t days, int32_t hours, int32_t minutes, int32_t seconds, int32_t milliseconds)
{
    *this = FromParts(days, hours, minutes, seconds, milliseconds);
}

// The unit size is all that differs between these factories: FromDays(1.25) is 108000000 ms, or
// 1080000000000 ticks.
TimeSpan TimeSpan::FromDays(double value) { return FromUnits(value, kTicksPerDay); }
TimeSpan TimeSpan::FromHours(double value) { return FromUnits(value, kTicksPerHour); }
TimeSpan TimeSpan::FromMinutes(double value) { return FromUnits(value, kTicksPerMinute); }
TimeSpan TimeSpan::FromSeconds(double value) { return FromUnits(value, kTicksPerSecond); }
TimeSpan TimeSpan::FromMilliseconds(double value) { return FromUnits(value, kTicksPerMillisecond); }

TimeSpan TimeSpan::Add(TimeSpan other) const
{
    int64_t sum = 0;
    // Signed overflow is undefined in C++, so the builtin detects it without performing it;
    // testing the sum afterwards would not be reliable.
    if (__builtin_add_overflow(_ticks, other._ticks, &sum))
        RaiseTooLong();
    return TimeSpan { sum };
}

TimeSpan TimeSpan::Subtract(TimeSpan other) const
{
    int64_t difference = 0;
    if (__builtin_sub_overflow(_ticks, other._ticks, &difference))
        RaiseTooLong();
    return TimeSpan { difference };
}

TimeSpan TimeSpan::Negate() const
{
    // The minimum has no positive counterpart, since the range reaches one further below zero than
    // above. Duration refuses it for the same reason.
    if (_ticks == INT64_MIN)
        RaiseNew<OverflowException>("Negating the minimum value of a twos complement number is invalid.");
    return TimeSpan { -_ticks };
}

TimeSpan TimeSpan::Duration() const
{
    if (_ticks == INT64_MIN)
        RaiseNew<OverflowException>("The duration cannot be returned for TimeSpan.MinValue because the absolute value of TimeSpan.MinValue exceeds the value of TimeSpan.MaxValue.");
    return TimeSpan { _ticks < 0 ? -_ticks : _ticks };
}

// Builds "[-][d.]hh:mm:ss[.fffffff]", leaving out the day part and the fraction when they are
// zero. For 1.25 days the quotient is 1 and the rest is six hours, giving "1.06:00:00".
OrvaneString* TimeSpan::ToString() const
{
    // Negating in unsigned arithmetic is well defined even for MinValue, whose magnitude of 2^63
    // does not fit in int64. The sign is printed once and the remaining fields work on the
    // magnitude.
    const uint64_t magnitude = _ticks < 0 ? 0 - static_cast<uint64_t>(_ticks) : static_cast<uint64_t>(_ticks);
    const uint64_t days = magnitude / kTicksPerDay;
    const uint64_t rest = magnitude % kTicksPerDay;
    char text[64];
    int length = std::snprintf(text, sizeof(text), "%s", _ticks < 0 ? "-" : "");
    if (days > 0)
        length += std::snprintf(text + length, sizeof(text) - length, "%llu.", static_cast<unsigned long long>(days));
    // The hours need no modulo because the rest is already less than a day.
    length += std::snprintf(text + length, sizeof(text) - length, "%02llu:%02llu:%02llu", static_cast<unsigned long long>(rest / kTicksPerHour),
        static_cast<unsigned long long>(rest / kTicksPerMinute % 60), static_cast<unsigned long long>(rest / kTicksPerSecond % 60));
    // A second holds ten million ticks, so the remainder is padded to seven digits; without the
    // zeros, 10000 ticks would read as a tenth of a second instead of a millisecond.
    if (rest % kTicksPerSecond != 0)
        std::snprintf(text + length, sizeof(text) - length, ".%07llu", static_cast<unsigned long long>(rest % kTicksPerSecond));
    return OrvaneNewString(text);
}
}

// Makes the type visible to managed code. Names in quotes are the managed ones and may differ from
// the C++ ones, so renaming a function here must leave its string alone.
ORVANE_CLASS(System::TimeSpan, "System", "TimeSpan", "mscorlib.dll", System::ValueType)
{
    using System::TimeSpan;
    ORVANE_CLASS_FLAGS(kOrvaneClassSerializable);
    ORVANE_FIELD(_ticks, kOrvaneFieldPrivate);
    ORVANE_STATIC_FIELD(Zero, kOrvaneFieldPublic | kOrvaneFieldReadOnly);
    ORVANE_STATIC_FIELD(MaxValue, kOrvaneFieldPublic | kOrvaneFieldReadOnly);
    ORVANE_STATIC_FIELD(MinValue, kOrvaneFieldPublic | kOrvaneFieldReadOnly);
    // The four constructors share one managed name and differ only in their parameters.
    ORVANE_METHOD(".ctor", &TimeSpan::ctorTicks, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD(".ctor", &TimeSpan::ctorHMS, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD(".ctor", &TimeSpan::ctorDHMS, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD(".ctor", &TimeSpan::ctorDHMSM, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("FromDays", &TimeSpan::FromDays, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("FromHours", &TimeSpan::FromHours, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("FromMinutes", &TimeSpan::FromMinutes, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("FromSeconds", &TimeSpan::FromSeconds, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("FromMilliseconds", &TimeSpan::FromMilliseconds, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("FromTicks", &TimeSpan::FromTicks, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("get_Ticks", &TimeSpan::get_Ticks, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_Days", &TimeSpan::get_Days, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_Hours", &TimeSpan::get_Hours, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_Minutes", &TimeSpan::get_Minutes, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_Seconds", &TimeSpan::get_Seconds, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_Milliseconds", &TimeSpan::get_Milliseconds, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_TotalDays", &TimeSpan::get_TotalDays, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_TotalHours", &TimeSpan::get_TotalHours, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_TotalMinutes", &TimeSpan::get_TotalMinutes, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_TotalSeconds", &TimeSpan::get_TotalSeconds, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_TotalMilliseconds", &TimeSpan::get_TotalMilliseconds, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Add", &TimeSpan::Add, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Subtract", &TimeSpan::Subtract, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Negate", &TimeSpan::Negate, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Duration", &TimeSpan::Duration, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("op_Addition", &TimeSpan::op_Addition, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("op_Subtraction", &TimeSpan::op_Subtraction, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("op_UnaryNegation", &TimeSpan::op_UnaryNegation, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("op_Equality", &TimeSpan::op_Equality, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("op_Inequality", &TimeSpan::op_Inequality, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("op_LessThan", &TimeSpan::op_LessThan, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("op_GreaterThan", &TimeSpan::op_GreaterThan, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("Compare", &TimeSpan::Compare, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("Equals", &TimeSpan::Equals, kOrvaneInstance, kOrvaneNotVirtual);
    // Second overload of Equals, taking an object rather than a TimeSpan. It is a free function
    // whose explicit self parameter stands in for the instance.
    ORVANE_METHOD("Equals", &TimeSpan_EqualsObject, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetHashCode", &TimeSpan::GetHashCode, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("ToString", &TimeSpan::ToString, kOrvaneInstance, kOrvaneNotVirtual);
}
