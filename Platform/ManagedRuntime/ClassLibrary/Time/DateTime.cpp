/*
 * Implements a date and time as one 64-bit value: a count of 100-nanosecond ticks from 0001-01-01
 * in the low bits and the kind in the top two. Calendar fields are not stored; they are worked out
 * from the day count on demand and turned back into days when a date is built. Formatting expands
 * a one-letter standard format into a custom pattern and runs it through a single interpreter.
 * Parsing walks the text once with a cursor. Conversions between UTC and local time ask the C
 * library for the machine zone's offset at a given instant.
 */
#include "Platform/ManagedRuntime/ClassLibrary/Time/DateTime.h"

#include <chrono>
#include <cmath>
#include <ctime>
#include <string>

#include "Platform/ManagedRuntime/ClassLibrary/Exceptions/Exception.h"
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/ClassLibrary/String.h"

namespace
{
using System::DateTime;
using System::DateTimeKind;
using System::TimeSpan;

// Fixed English names, whatever the machine's locale. The short forms are their first three
// letters, so "MMM" gives "Jan".
const char* const kMonthNames[] = { "January", "February", "March", "April", "May", "June", "July", "August", "September", "October", "November", "December" };
// Indexed by the value of get_DayOfWeek, so Sunday has to stay first.
const char* const kDayNames[] = { "Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday" };

// Month and day both count from 1.
struct CivilDate
{
    int32_t year;
    int32_t month;
    int32_t day;
};

// Days from 0001-01-01 of a proleptic Gregorian date, and back.
int64_t DaysFromCivil(int32_t year, int32_t month, int32_t day)
{
    // Counts years from March, so that a leap day is the last day of its year. January and
    // February therefore belong to the year before.
    const int64_t y = year - (month <= 2 ? 1 : 0);
    // The year is at least 1, so y is never negative and plain division rounds down as needed. The
    // Gregorian calendar repeats every 400 years.
    const int64_t era = y / 400;
    const int64_t yearOfEra = y - era * 400;
    // Gives the days before a month counted from March: 0 for March, 155 / 5 = 31 for April, 308 /
    // 5 = 61 for May.
    const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // 400 years have 146097 days. The 306 moves the origin from March 1 of year 0 to 0001-01-01:
    // that date has y = 0 and dayOfYear = 1532 / 5 = 306, which gives 0.
    return era * 146097 + dayOfEra - 306;
}

CivilDate CivilFromDays(int64_t days)
{
    // Undoes the shift at the end of DaysFromCivil, so the count starts on a March 1 again.
    days += 306;
    const int64_t era = days / 146097;
    const int64_t dayOfEra = days - era * 146097;
    // Takes out the leap days before dividing by 365. The last day of an era, 146096, gives
    // (146096 - 100 + 4 - 1) / 365 = 399; without the corrections it would give year 400.
    const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Inverts the month formula of DaysFromCivil. Day 306 gives 1532 / 153 = 10, which the lines
    // below turn into January 1.
    const int64_t monthIndex = (5 * dayOfYear + 2) / 153;
    const int32_t day = static_cast<int32_t>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
    const int32_t month = static_cast<int32_t>(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
    // January and February go back to the following calendar year, the reverse of the step in
    // DaysFromCivil.
    return CivilDate { static_cast<int32_t>(yearOfEra + era * 400 + (month <= 2 ? 1 : 0)), month, day };
}

// The division drops the time of day.
CivilDate CivilOf(const DateTime& date) { return CivilFromDays(date.get_Ticks() / TimeSpan::kTicksPerDay); }

// The range check has to come before the packing: a negative count would set the top two bits,
// which hold the kind.
DateTime Make(int64_t ticks, DateTimeKind kind)
{
    if (ticks < 0 || ticks > DateTime::kMaxTicks)
        System::RaiseArgumentOutOfRange("ticks", "Ticks must be between DateTime.MinValue.Ticks and DateTime.MaxValue.Ticks.");
    return DateTime { static_cast<uint64_t>(ticks) | (static_cast<uint64_t>(kind) << 62) };
}

// The machine zone's offset from UTC at a UTC instant, in ticks.
int64_t LocalOffsetTicks(int64_t utcTicks)
{
    // Instants before 1970 give negative seconds, which localtime_r accepts as well.
    const std::time_t seconds = static_cast<std::time_t>((utcTicks - DateTime::kUnixEpochTicks) / TimeSpan::kTicksPerSecond);
    std::tm local {};
    // When the library cannot convert the instant, local time is treated as equal to UTC.
    if (localtime_r(&seconds, &local) == nullptr)
        return 0;
    // tm_gmtoff is in seconds east of UTC and already includes daylight saving time.
    return static_cast<int64_t>(local.tm_gmtoff) * TimeSpan::kTicksPerSecond;
}

// Zone shifts close to either end of the range stop at the limit instead of raising in Make.
int64_t ClampTicks(int64_t ticks) { return ticks < 0 ? 0 : (ticks > DateTime::kMaxTicks ? DateTime::kMaxTicks : ticks); }

// --- formatting ---

void AppendNumber(std::string& out, int64_t value, int digits)
{
    // The width is a minimum: 5 in two digits becomes "05", while 12 in one digit stays "12".
    std::string text = std::to_string(value);
    if (static_cast<int>(text.size()) < digits)
        text.insert(0, static_cast<size_t>(digits - static_cast<int>(text.size())), '0');
    out += text;
}

// The number of times the character at `i` repeats.
size_t RunLength(std::u16string_view pattern, size_t i)
{
    // At least 1 for a valid index, so a caller that steps by the result moves forward.
    size_t end = i;
    while (end < pattern.size() && pattern[end] == pattern[i])
        ++end;
    return end - i;
}

// For two hours east, width 1 writes "+2", width 2 "+02" and width 3 or more "+02:00".
void AppendOffset(std::string& out, int64_t offsetTicks, size_t width)
{
    out += offsetTicks < 0 ? '-' : '+';
    // Works on the magnitude, as the sign is already written. An offset of -5:30 is 330 minutes,
    // so 330 / 60 = 5 and 330 % 60 = 30.
    const int64_t minutes = (offsetTicks < 0 ? -offsetTicks : offsetTicks) / TimeSpan::kTicksPerMinute;
    AppendNumber(out, minutes / 60, width == 1 ? 1 : 2);
    if (width >= 3)
    {
        out += ':';
        AppendNumber(out, minutes % 60, 2);
    }
}

void AppendFraction(std::string& out, int64_t ticks, size_t width, bool trim)
{
    std::string digits;
    // Padding to seven digits keeps the leading zeros: 50 milliseconds are 500000 ticks and become
    // "0500000".
    AppendNumber(digits, ticks % TimeSpan::kTicksPerSecond, 7);
    // Cuts without rounding, so width 3 leaves "050". The width must not exceed 7, or the string
    // would be filled up with null characters; FormatCustom checks that.
    digits.resize(width);
    if (trim)
    {
        while (!digits.empty() && digits.back() == '0')
            digits.pop_back();
        // With nothing left of the fraction, the point already written goes too: "ss.FFF" at a
        // whole second gives no trailing point.
        if (digits.empty() && !out.empty() && out.back() == '.')
            out.pop_back();
    }
    out += digits;
}

// Reads the pattern as runs of one repeated character, where the length of the run chooses the
// form. Each case sets or keeps run as the number of pattern characters it has used.
std::string FormatCustom(const DateTime& date, std::u16string_view pattern)
{
    const CivilDate civil = CivilOf(date);
    const int64_t ticks = date.get_Ticks();
    std::string out;
    for (size_t i = 0; i < pattern.size();)
    {
        const char16_t c = pattern[i];
        size_t run = RunLength(pattern, i);
        switch (c)
        {
            // For 2005, "y" gives "5", "yy" gives "05" and "yyyy" gives "2005". From three letters
            // on, the run is the minimum width.
            case u'y': AppendNumber(out, run <= 2 ? civil.year % 100 : civil.year, static_cast<int>(run)); break;
            case u'M':
                if (run <= 2)
                    AppendNumber(out, civil.month, static_cast<int>(run));
                else
                    out += std::string(kMonthNames[civil.month - 1]).substr(0, run == 3 ? 3 : std::string::npos);
                break;
            // One or two letters give the day of the month; three give the short weekday name and
            // more the full one.
            case u'd':
                if (run <= 2)
                    AppendNumber(out, civil.day, static_cast<int>(run));
                else
                    out += std::string(kDayNames[static_cast<int>(date.get_DayOfWeek())]).substr(0, run == 3 ? 3 : std::string::npos);
                break;
            case u'H': AppendNumber(out, date.get_Hour(), run >= 2 ? 2 : 1); break;
            // Maps 0 to 12, 12 to 12 and 13 to 1: (13 + 11) % 12 + 1 = 1.
            case u'h': AppendNumber(out, (date.get_Hour() + 11) % 12 + 1, run >= 2 ? 2 : 1); break;
            case u'm': AppendNumber(out, date.get_Minute(), run >= 2 ? 2 : 1); break;
            case u's': AppendNumber(out, date.get_Second(), run >= 2 ? 2 : 1); break;
            case u'f':
            case u'F':
                // A tick is the seventh decimal of a second, so there are no further digits to
                // show.
                if (run > 7)
                    System::RaiseNew<System::FormatException>("Input string was not in a correct format.");
                AppendFraction(out, ticks, run, c == u'F');
                break;
            case u't': out += std::string(date.get_Hour() < 12 ? "AM" : "PM").substr(0, run == 1 ? 1 : 2); break;
            case u'z':
            {
                // The offset lookup expects a UTC instant but the ticks are local. The inner call
                // makes an approximate UTC instant and the outer one looks up the offset there. An
                // unspecified kind is treated as local.
                const int64_t offset = date.get_Kind() == DateTimeKind::Utc ? 0 : LocalOffsetTicks(ticks - LocalOffsetTicks(ticks));
                AppendOffset(out, offset, run);
                break;
            }
            case u'K':
                // Every K stands alone, even when repeated. UTC gives "Z", local time an offset
                // such as "+02:00", and an unspecified kind nothing.
                run = 1;
                if (date.get_Kind() == DateTimeKind::Utc)
                    out += 'Z';
                else if (date.get_Kind() == DateTimeKind::Local)
                    AppendOffset(out, LocalOffsetTicks(ticks - LocalOffsetTicks(ticks)), 3);
                break;
            case u'\'':
            case u'"':
            {
                // Looks for the same quote character that opened the text, so the other kind may
                // appear inside.
                const size_t close = pattern.find(c, i + 1);
                if (close == std::u16string_view::npos)
                    System::RaiseNew<System::FormatException>("Cannot find a matching quote character for the character '\"'.");
                out += OrvaneStringToUTF8(System::String_FromView(pattern.substr(i + 1, close - i - 1)));
                // Counts both quotes: for 'T' the closing one is two places on, so run is 3 and
                // one character is copied.
                run = close - i + 1;
                break;
            }
            case u'\\':
                if (i + 1 >= pattern.size())
                    System::RaiseNew<System::FormatException>("Input string was not in a correct format.");
                out += OrvaneStringToUTF8(System::String_FromView(pattern.substr(i + 1, 1)));
                // The backslash and the character after it, which is copied even if it is a format
                // letter.
                run = 2;
                break;
            default:
                // Other characters, such as ':' and '/', stand for themselves and are taken one at
                // a time.
                run = 1;
                out += OrvaneStringToUTF8(System::String_FromView(pattern.substr(i, 1)));
                break;
        }
        // The run is at least 1 in each case, so the loop ends.
        i += run;
    }
    return out;
}

// The custom pattern of a one-letter standard format, null for an unknown letter.
const char16_t* StandardPattern(char16_t letter)
{
    switch (letter)
    {
        case u'd': return u"MM/dd/yyyy";
        case u'D': return u"dddd, dd MMMM yyyy";
        case u'f': return u"dddd, dd MMMM yyyy HH:mm";
        case u'F': return u"dddd, dd MMMM yyyy HH:mm:ss";
        case u'g': return u"MM/dd/yyyy HH:mm";
        case u'G': return u"MM/dd/yyyy HH:mm:ss";
        case u'm':
        case u'M': return u"MMMM dd";
        case u'o':
        // Seven fraction digits show the ticks in full, and K records the kind.
        case u'O': return u"yyyy'-'MM'-'dd'T'HH':'mm':'ss'.'fffffffK";
        case u'r':
        // Without the quotes, the M in GMT would be read as a month.
        case u'R': return u"ddd, dd MMM yyyy HH':'mm':'ss 'GMT'";
        case u's': return u"yyyy'-'MM'-'dd'T'HH':'mm':'ss";
        case u't': return u"HH:mm";
        case u'T': return u"HH:mm:ss";
        case u'u': return u"yyyy'-'MM'-'dd HH':'mm':'ss'Z'";
        case u'y':
        case u'Y': return u"yyyy MMMM";
        default: return nullptr;
    }
}

// --- parsing ---

struct Cursor
{
    // A view and not a copy, so the text must outlive the cursor. The position only moves forward;
    // a failed read does not put digits back.
    std::u16string_view text;
    size_t at = 0;

    bool Done() const { return at >= text.size(); }
    // Moves on only when the character matches, so it also serves to test for optional parts.
    bool Take(char16_t c)
    {
        if (Done() || text[at] != c)
            return false;
        ++at;
        return true;
    }
    // Exactly `minimum` to `maximum` digits.
    bool Number(size_t minimum, size_t maximum, int64_t& value, size_t* count = nullptr)
    {
        size_t digits = 0;
        value = 0;
        // Stops at the maximum and leaves further digits unread: with a maximum of 2, "2024"
        // yields 20 and stands before "24".
        while (!Done() && digits < maximum && text[at] >= u'0' && text[at] <= u'9')
        {
            value = value * 10 + (text[at++] - u'0');
            ++digits;
        }
        if (count != nullptr)
            *count = digits;
        return digits >= minimum;
    }
};

// The order of the tests matters: DaysInMonth raises on a bad month, so the month must have passed
// before it is called. A bad date then gives false and no exception.
bool ValidDate(int64_t year, int64_t month, int64_t day)
{
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 && day <= DateTime::DaysInMonth(static_cast<int32_t>(year), static_cast<int32_t>(month));
}

// "HH:mm[:ss[.fffffff]]" into ticks of the day.
bool ParseTime(Cursor& cursor, int64_t& ticks)
{
    int64_t hour = 0, minute = 0, second = 0;
    if (!cursor.Number(1, 2, hour) || !cursor.Take(u':') || !cursor.Number(2, 2, minute))
        return false;
    // Seconds may be missing, but once the colon is there, two digits must follow.
    if (cursor.Take(u':') && !cursor.Number(2, 2, second))
        return false;
    int64_t fraction = 0;
    size_t digits = 0;
    if (cursor.Take(u'.') && !cursor.Number(1, 7, fraction, &digits))
        return false;
    while (!cursor.Done() && cursor.text[cursor.at] >= u'0' && cursor.text[cursor.at] <= u'9')
        ++cursor.at;        // digits past the seventh are dropped
    // Scales the fraction to ticks: ".5" is read as 5 with one digit and multiplied by ten six
    // times, giving 5000000, half a second.
    for (size_t i = digits; i < 7; ++i)
        fraction *= 10;
    // Checked after reading, since two digits can hold up to 99. An hour of 24 and a second of 60
    // are refused.
    if (hour > 23 || minute > 59 || second > 59)
        return false;
    ticks = hour * TimeSpan::kTicksPerHour + minute * TimeSpan::kTicksPerMinute + second * TimeSpan::kTicksPerSecond + fraction;
    return true;
}

// Accepts a date, an optional time and an optional zone, with spaces around the whole. The result
// is written only on success.
bool TryParseView(std::u16string_view text, DateTime& result)
{
    while (!text.empty() && text.front() == u' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == u' ')
        text.remove_suffix(1);
    Cursor cursor { text };
    int64_t year = 0, month = 0, day = 0;
    // A dash in fifth place means year first, as in "2024-03-01"; otherwise the text is read as
    // month/day/year, as in "03/01/2024".
    const bool iso = text.size() >= 5 && text[4] == u'-';
    if (iso)
    {
        if (!cursor.Number(4, 4, year) || !cursor.Take(u'-') || !cursor.Number(1, 2, month) || !cursor.Take(u'-') || !cursor.Number(1, 2, day))
            return false;
    }
    else if (!cursor.Number(1, 2, month) || !cursor.Take(u'/') || !cursor.Number(1, 2, day) || !cursor.Take(u'/') || !cursor.Number(4, 4, year))
        return false;
    if (!ValidDate(year, month, day))
        return false;
    int64_t timeTicks = 0;
    // A 'T' or a space commits the text to a time. Anything else that remains is left for the zone
    // step.
    if (!cursor.Done() && (cursor.Take(u'T') || cursor.Take(u' ')) && !ParseTime(cursor, timeTicks))
        return false;
    int64_t ticks = DaysFromCivil(static_cast<int32_t>(year), static_cast<int32_t>(month), static_cast<int32_t>(day)) * TimeSpan::kTicksPerDay + timeTicks;
    // Without a zone the ticks are kept as read and the kind bits stay zero.
    if (cursor.Done())
    {
        result = DateTime { static_cast<uint64_t>(ticks) };
        return true;
    }
    int64_t offset = 0;
    if (!cursor.Take(u'Z'))
    {
        // Has to look at the sign before Take moves past it.
        const bool negative = !cursor.Done() && cursor.text[cursor.at] == u'-';
        int64_t hours = 0, minutes = 0;
        if (!(cursor.Take(u'+') || cursor.Take(u'-')) || !cursor.Number(2, 2, hours))
            return false;
        // Minutes may follow with or without the colon, or be absent: "+05:30", "+0530" and "+05"
        // are all accepted.
        if (cursor.Take(u':') || (!cursor.Done()))
        {
            if (!cursor.Number(2, 2, minutes))
                return false;
        }
        if (hours > 14 || minutes > 59)
            return false;
        // "+05:30" becomes 330 minutes' worth of ticks.
        offset = (hours * 60 + minutes) * TimeSpan::kTicksPerMinute * (negative ? -1 : 1);
    }
    if (!cursor.Done())
        return false;
    // The written time is ahead of UTC by the offset, so the offset is subtracted: 12:00+05:30 is
    // 06:30 UTC.
    const int64_t utc = ClampTicks(ticks - offset);
    // Any text with a zone, "Z" included, comes back in the machine's local time with the kind set
    // to Local.
    result = System::DateTime { static_cast<uint64_t>(ClampTicks(utc + LocalOffsetTicks(utc))) | (uint64_t(DateTimeKind::Local) << 62) };
    return true;
}

// The class is compared first, because the bytes after the object header are a DateTime only in a
// boxed DateTime.
bool DateTime_EqualsObject(DateTime* self, OrvaneObject* other)
{
    return other != nullptr && other->klass == OrvaneClassOf<DateTime>() && self->Equals(*reinterpret_cast<DateTime*>(other + 1));
}
}

namespace System
{
DateTime DateTime::MinValue { 0 };
DateTime DateTime::MaxValue { static_cast<uint64_t>(kMaxTicks) };

void DateTime::ctorTicksKind(int64_t ticks, DateTimeKind kind)
{
    // The unsigned cast turns a negative kind into a large number, so one comparison covers both
    // ends.
    if (static_cast<uint32_t>(kind) > 2)
        RaiseArgumentWithParameter("Invalid DateTimeKind value.", "kind");
    *this = Make(ticks, kind);
}

// Checks each part before combining them, as a wrong part could still add up to a valid tick
// count: hour 25 would silently become the next day.
void DateTime::ctorFull(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second, int32_t millisecond, DateTimeKind kind)
{
    if (!ValidDate(year, month, day))
        RaiseArgumentOutOfRange("year", "Year, Month, and Day parameters describe an un-representable DateTime.");
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
        RaiseArgumentOutOfRange("hour", "Hour, Minute, and Second parameters describe an un-representable DateTime.");
    if (millisecond < 0 || millisecond > 999)
        RaiseArgumentOutOfRange("millisecond", "Valid values are between 0 and 999, inclusive.");
    const int64_t ticks = DaysFromCivil(year, month, day) * TimeSpan::kTicksPerDay + hour * TimeSpan::kTicksPerHour + minute * TimeSpan::kTicksPerMinute +
        second * TimeSpan::kTicksPerSecond + millisecond * TimeSpan::kTicksPerMillisecond;
    ctorTicksKind(ticks, kind);
}

DateTime DateTime::get_UtcNow()
{
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    // A tick is 100 nanoseconds. The added constant moves the origin from 1970 to year 1.
    const int64_t ticks = std::chrono::duration_cast<std::chrono::nanoseconds>(sinceEpoch).count() / 100 + kUnixEpochTicks;
    return Make(ClampTicks(ticks), DateTimeKind::Utc);
}

DateTime DateTime::get_Now() { return get_UtcNow().ToLocalTime(); }
// Midnight of the local day, still marked as local.
DateTime DateTime::get_Today() { return get_Now().get_Date(); }

bool DateTime::IsLeapYear(int32_t year)
{
    if (year < 1 || year > 9999)
        RaiseArgumentOutOfRange("year", "Year must be between 1 and 9999.");
    // 2000 is a leap year as a multiple of 400, while 1900 is not.
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int32_t DateTime::DaysInMonth(int32_t year, int32_t month)
{
    if (month < 1 || month > 12)
        RaiseArgumentOutOfRange("month", "Month must be between one and twelve.");
    static const int32_t kDays[] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

int32_t DateTime::get_Year() const { return CivilOf(*this).year; }
int32_t DateTime::get_Month() const { return CivilOf(*this).month; }
int32_t DateTime::get_Day() const { return CivilOf(*this).day; }

int32_t DateTime::get_DayOfYear() const
{
    const int64_t days = get_Ticks() / TimeSpan::kTicksPerDay;
    // Subtracts the year's first day and counts from 1: February 1 is 31 days after it, so the
    // result is 32.
    return static_cast<int32_t>(days - DaysFromCivil(CivilFromDays(days).year, 1, 1)) + 1;
}

DateTime DateTime::get_Date() const { return Make(get_Ticks() - get_Ticks() % TimeSpan::kTicksPerDay, get_Kind()); }

DateTime DateTime::AddTicks(int64_t ticks) const
{
    int64_t sum = 0;
    // Signed overflow is undefined in C++, so the addition itself is checked before the range.
    if (__builtin_add_overflow(get_Ticks(), ticks, &sum) || sum < 0 || sum > kMaxTicks)
        RaiseArgumentOutOfRange("value", "The added or subtracted value results in an un-representable DateTime.");
    return Make(sum, get_Kind());
}

DateTime DateTime::AddMilliseconds(double value) const
{
    // Rounds to the nearest whole millisecond, halves away from zero, once the cast below drops
    // the fraction: 1.5 becomes 2 and -1.5 becomes -2.
    const double rounded = value + (value >= 0 ? 0.5 : -0.5);
    const double limit = static_cast<double>(kMaxTicks / TimeSpan::kTicksPerMillisecond);
    // Written as a negated test so that NaN, which fails every comparison, is refused too. The
    // limit also keeps the cast and the multiplication within 64 bits.
    if (!(rounded > -limit && rounded < limit))
        RaiseArgumentOutOfRange("value", "Value to add was out of range.");
    return AddTicks(static_cast<int64_t>(rounded) * TimeSpan::kTicksPerMillisecond);
}

DateTime DateTime::AddMonths(int32_t months) const
{
    if (months < -120000 || months > 120000)
        RaiseArgumentOutOfRange("months", "Months value must be between +/-120000.");
    const CivilDate civil = CivilOf(*this);
    // Counts months from year 0, so carrying into other years is plain division. For 2024-01-31
    // plus one month, the index is 24289, giving year 2024 and month 2.
    const int32_t index = civil.year * 12 + (civil.month - 1) + months;
    const int32_t year = index / 12;
    const int32_t month = index % 12 + 1;
    // A negative index gives a year below 1 and is refused here, before its meaningless month
    // reaches DaysInMonth.
    if (year < 1 || year > 9999)
        RaiseArgumentOutOfRange("months", "The added or subtracted value results in an un-representable DateTime.");
    // Falls back to the last day of a shorter month: January 31 plus one month is February 29 in
    // 2024.
    const int32_t day = civil.day < DaysInMonth(year, month) ? civil.day : DaysInMonth(year, month);
    return Make(DaysFromCivil(year, month, day) * TimeSpan::kTicksPerDay + get_Ticks() % TimeSpan::kTicksPerDay, get_Kind());
}

// Any kind other than UTC is taken as local time.
DateTime DateTime::ToUniversalTime() const
{
    if (get_Kind() == DateTimeKind::Utc)
        return *this;
    // The offset at the local time read as UTC, corrected once: exact outside the hour of a change.
    const int64_t local = get_Ticks();
    // At two hours east, local 12:00 gives a guess of 10:00, and the offset is then looked up
    // again at that instant.
    const int64_t guess = local - LocalOffsetTicks(local);
    return Make(ClampTicks(local - LocalOffsetTicks(guess)), DateTimeKind::Utc);
}

// An unspecified kind is taken as UTC here, whereas ToUniversalTime takes it as local.
DateTime DateTime::ToLocalTime() const
{
    if (get_Kind() == DateTimeKind::Local)
        return *this;
    return Make(ClampTicks(get_Ticks() + LocalOffsetTicks(get_Ticks())), DateTimeKind::Local);
}

OrvaneString* DateTime::ToString() const { return OrvaneNewString(FormatCustom(*this, StandardPattern(u'G')).c_str()); }

OrvaneString* DateTime::ToStringFormat(OrvaneString* format) const
{
    std::u16string_view pattern = String_View(format);
    if (pattern.empty())
        return ToString();
    // A single character always names a standard format, so "d" is the whole short date and not
    // the day of the month.
    if (pattern.size() == 1)
    {
        const char16_t* standard = StandardPattern(pattern[0]);
        if (standard == nullptr)
            RaiseNew<FormatException>("Input string was not in a correct format.");
        // "r" and "u" show the time in UTC.
        const bool universal = pattern[0] == u'r' || pattern[0] == u'R' || pattern[0] == u'u';
        // Only local times are converted; an unspecified kind is written unchanged, as if it were
        // UTC already.
        return OrvaneNewString(FormatCustom(universal && get_Kind() == DateTimeKind::Local ? ToUniversalTime() : *this, standard).c_str());
    }
    return OrvaneNewString(FormatCustom(*this, pattern).c_str());
}

// Null and unreadable text raise different exceptions; TryParse reports both as false.
DateTime DateTime::Parse(OrvaneString* text)
{
    if (text == nullptr)
        OrvaneRaiseArgumentNull("s");
    DateTime result {};
    if (!TryParseView(String_View(text), result))
        RaiseNew<FormatException>("String was not recognized as a valid DateTime.");
    return result;
}

bool DateTime::TryParse(OrvaneString* text, DateTime* result)
{
    // Parses into a local so that the caller's value is set in one step, to the default value on
    // failure.
    DateTime parsed {};
    const bool ok = text != nullptr && TryParseView(String_View(text), parsed);
    *result = ok ? parsed : DateTime {};
    return ok;
}
}

ORVANE_CLASS(System::DateTimeKind, "System", "DateTimeKind", "mscorlib.dll", System::Enum) {}
ORVANE_CLASS(System::DayOfWeek, "System", "DayOfWeek", "mscorlib.dll", System::Enum) {}

ORVANE_CLASS(System::DateTime, "System", "DateTime", "mscorlib.dll", System::ValueType)
{
    using System::DateTime;
    ORVANE_CLASS_FLAGS(kOrvaneClassSerializable);
    // The only instance field registered, since the ticks and the kind share it.
    ORVANE_FIELD(_dateData, kOrvaneFieldPrivate);
    ORVANE_STATIC_FIELD(MinValue, kOrvaneFieldPublic | kOrvaneFieldReadOnly);
    ORVANE_STATIC_FIELD(MaxValue, kOrvaneFieldPublic | kOrvaneFieldReadOnly);
    // The constructors share one managed name and differ only in their parameters.
    ORVANE_METHOD(".ctor", &DateTime::ctorTicks, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD(".ctor", &DateTime::ctorTicksKind, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD(".ctor", &DateTime::ctorDate, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD(".ctor", &DateTime::ctorDateTime, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD(".ctor", &DateTime::ctorDateTimeKind, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD(".ctor", &DateTime::ctorFull, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_UtcNow", &DateTime::get_UtcNow, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("get_Now", &DateTime::get_Now, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("get_Today", &DateTime::get_Today, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("DaysInMonth", &DateTime::DaysInMonth, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("IsLeapYear", &DateTime::IsLeapYear, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("get_Ticks", &DateTime::get_Ticks, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_Kind", &DateTime::get_Kind, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_Year", &DateTime::get_Year, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_Month", &DateTime::get_Month, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_Day", &DateTime::get_Day, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_Hour", &DateTime::get_Hour, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_Minute", &DateTime::get_Minute, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_Second", &DateTime::get_Second, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_Millisecond", &DateTime::get_Millisecond, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_DayOfWeek", &DateTime::get_DayOfWeek, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_DayOfYear", &DateTime::get_DayOfYear, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_Date", &DateTime::get_Date, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_TimeOfDay", &DateTime::get_TimeOfDay, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("AddTicks", &DateTime::AddTicks, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Add", &DateTime::Add, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("AddMilliseconds", &DateTime::AddMilliseconds, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("AddSeconds", &DateTime::AddSeconds, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("AddMinutes", &DateTime::AddMinutes, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("AddHours", &DateTime::AddHours, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("AddDays", &DateTime::AddDays, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("AddMonths", &DateTime::AddMonths, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("AddYears", &DateTime::AddYears, kOrvaneInstance, kOrvaneNotVirtual);
    // Subtracting a date and subtracting a span are overloads of one name, here and for the
    // operator below.
    ORVANE_METHOD("Subtract", &DateTime::SubtractDate, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Subtract", &DateTime::SubtractSpan, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("op_Addition", &DateTime::op_Addition, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("op_Subtraction", &DateTime::op_Subtraction, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("op_Subtraction", &DateTime::op_SubtractionSpan, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("op_Equality", &DateTime::op_Equality, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("op_Inequality", &DateTime::op_Inequality, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("op_LessThan", &DateTime::op_LessThan, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("op_GreaterThan", &DateTime::op_GreaterThan, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("op_LessThanOrEqual", &DateTime::op_LessThanOrEqual, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("op_GreaterThanOrEqual", &DateTime::op_GreaterThanOrEqual, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("Compare", &DateTime::Compare, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("Equals", &DateTime::Equals, kOrvaneInstance, kOrvaneNotVirtual);
    // The overload for a boxed argument; the one above takes a DateTime directly.
    ORVANE_METHOD("Equals", &DateTime_EqualsObject, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetHashCode", &DateTime::GetHashCode, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("ToUniversalTime", &DateTime::ToUniversalTime, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("ToLocalTime", &DateTime::ToLocalTime, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("ToString", &DateTime::ToString, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("ToString", &DateTime::ToStringFormat, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Parse", &DateTime::Parse, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("TryParse", &DateTime::TryParse, kOrvaneStatic, kOrvaneNotVirtual);
}
