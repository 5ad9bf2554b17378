/*
 * Turns integers and floating-point values into text and parses text back into numbers and
 * booleans. Formatting reduces a value to DecimalDigits, rounds those digits in decimal and lays
 * them out by a standard format letter or a custom pattern; plain, D and X integer formats skip
 * that step. A format that ParseStandardFormat rejects is taken as a custom pattern. Parsing trims
 * the text, checks its shape and reports through OrvaneParseResult, writing the output value only
 * on success. No mutable state is shared between calls.
 */
#include "Platform/ManagedRuntime/ClassLibrary/Text/NumberFormatter.h"

#include <charconv>
#include <cmath>
#include <algorithm>
#include <cstring>
#include <limits>

namespace
{
// A number as decimal digits: value = 0.d1d2d3... x 10^scale. No trailing zeros; empty for zero.
struct DecimalDigits
{
    // Digit characters without a point: 1200 is "12" with scale 4, and 0.05 is "5" with scale -1.
    std::string digits;
    int32_t scale = 0;
    bool negative = false;
};

// Up to this many integer digits the shortest form of a double stays in fixed notation; the next
// constant does the same for a single.
constexpr int32_t kDoubleGeneralDigits = 15;
constexpr int32_t kSingleGeneralDigits = 7;
// Used by F, N, P and C when the format gives no precision; the exponent format has its own
// default below.
constexpr int32_t kDefaultDecimals = 2;
constexpr int32_t kDefaultExponentDecimals = 6;
constexpr const char* kCurrencySymbol = "\xC2\xA4";

// Restores the rules of DecimalDigits after a change. The scale stays as it is, because the digits
// stand behind the point: 0.1200 x 10^4 equals 0.12 x 10^4. Zero gets scale 0, so it has a single
// form.
void TrimTrailingZeros(DecimalDigits& number)
{
    while (!number.digits.empty() && number.digits.back() == '0')
        number.digits.pop_back();
    if (number.digits.empty())
        number.scale = 0;
}

// Reads "d.ddde+xx" as written by to_chars in scientific form.
DecimalDigits FromScientificText(std::string_view text, bool negative)
{
    DecimalDigits number;
    number.negative = negative;
    const size_t exponentAt = text.find('e');
    for (size_t i = 0; i < exponentAt; ++i)
    {
        if (text[i] != '.')
            number.digits.push_back(text[i]);
    }
    int32_t exponent = 0;
    // from_chars does not accept a leading '+', so that sign is skipped; a '-' is left for it to
    // read.
    std::from_chars(text.data() + exponentAt + (text[exponentAt + 1] == '+' ? 2 : 1), text.data() + text.size(), exponent);
    // Scientific text has one digit before the point and DecimalDigits has none, hence one more:
    // 1.5e+00 becomes "15" with scale 1.
    number.scale = exponent + 1;
    // In scientific form a leading zero occurs only for the value zero, so removing it needs no
    // change of scale.
    while (!number.digits.empty() && number.digits.front() == '0')
        number.digits.erase(number.digits.begin());
    TrimTrailingZeros(number);
    return number;
}

// Enough digits of the exact binary value that rounding them half away from zero rounds the value.
DecimalDigits ExactDigits(double value)
{
    char buffer[128];
    const auto written = std::to_chars(buffer, buffer + sizeof(buffer), std::fabs(value), std::chars_format::scientific, 60);
    return FromScientificText(std::string_view(buffer, static_cast<size_t>(written.ptr - buffer)), std::signbit(value));
}

// Gives the fewest digits that read back as the same value. A single must be converted as a float:
// 0.1f widened to double would otherwise need far more digits than "1".
DecimalDigits ShortestDigits(double value, bool isSingle)
{
    char buffer[64];
    const auto written = isSingle
        ? std::to_chars(buffer, buffer + sizeof(buffer), std::fabs(static_cast<float>(value)), std::chars_format::scientific)
        : std::to_chars(buffer, buffer + sizeof(buffer), std::fabs(value), std::chars_format::scientific);
    return FromScientificText(std::string_view(buffer, static_cast<size_t>(written.ptr - buffer)), std::signbit(value));
}

// The scale is taken before the trailing zeros are trimmed, so it still counts all integer digits:
// 1200 has scale 4 and keeps "12".
DecimalDigits IntegerDigits(uint64_t magnitude, bool negative)
{
    DecimalDigits number;
    number.digits = std::to_string(magnitude);
    number.scale = static_cast<int32_t>(number.digits.size());
    number.negative = negative;
    if (magnitude == 0)
        number.digits.clear();
    TrimTrailingZeros(number);
    return number;
}

// Keeps `count` significant digits, rounding half away from zero.
void RoundToDigits(DecimalDigits& number, int32_t count)
{
    // With no digit to cut off there is nothing to round. A negative count means that the first
    // digit lies more than one place beyond the last one kept, so the result is zero.
    if (count < 0 || static_cast<size_t>(count) >= number.digits.size())
    {
        if (count < 0)
            number.digits.clear();
        TrimTrailingZeros(number);
        return;
    }
    // The first dropped digit alone decides, since the sign is kept apart and halves go away from
    // zero.
    const bool roundUp = number.digits[static_cast<size_t>(count)] >= '5';
    number.digits.resize(static_cast<size_t>(count));
    if (roundUp)
    {
        int32_t at = count - 1;
        // Carries through nines: 9.96 to two digits is "99" plus a carry, which turns both into
        // zeros.
        while (at >= 0 && number.digits[static_cast<size_t>(at)] == '9')
            number.digits[static_cast<size_t>(at--)] = '0';
        if (at >= 0)
            ++number.digits[static_cast<size_t>(at)];
        else
        {
            // The carry ran out of digits, so a new leading 1 moves the point: 9.96 becomes "1"
            // with scale 2, which is 10. This also covers a count of zero, where 0.5 rounded to no
            // decimals becomes 1.
            number.digits.insert(number.digits.begin(), '1');
            ++number.scale;
        }
    }
    TrimTrailingZeros(number);
}

// The scale is the number of integer digits, so adding the decimals gives the significant digits
// to keep: 123.456 to one decimal keeps 3 + 1 digits. For 0.006 to two decimals the count is 0,
// and the carry gives 0.01.
void RoundToDecimals(DecimalDigits& number, int32_t decimals) { RoundToDigits(number, number.scale + decimals); }

// Positions outside the stored digits read as '0', which supplies both the zeros behind the point
// in 0.05 and the trimmed ones at the end.
char DigitAt(const DecimalDigits& number, int32_t index)
{
    return index >= 0 && static_cast<size_t>(index) < number.digits.size() ? number.digits[static_cast<size_t>(index)] : '0';
}

// Gives an empty string for a value below 1 when no minimum is asked for, as the custom pattern
// "#.##" does.
std::string IntegerPart(const DecimalDigits& number, int32_t minimumDigits, bool grouped)
{
    std::string text;
    for (int32_t i = 0; i < number.scale; ++i)
        text.push_back(DigitAt(number, i));
    if (static_cast<int32_t>(text.size()) < minimumDigits)
        text.insert(0, static_cast<size_t>(minimumDigits) - text.size(), '0');
    if (!grouped)
        return text;
    // Works from the right so that inserted commas do not shift the positions still to come:
    // 1234567 becomes 1234,567 and then 1,234,567.
    for (int32_t at = static_cast<int32_t>(text.size()) - 3; at > 0; at -= 3)
        text.insert(static_cast<size_t>(at), 1, ',');
    return text;
}

std::string FractionPart(const DecimalDigits& number, int32_t decimals)
{
    std::string text;
    // The scale is the index of the first decimal. For 0.05 it is -1, so the indexes -1 and 0 give
    // "05".
    for (int32_t i = 0; i < decimals; ++i)
        text.push_back(DigitAt(number, number.scale + i));
    return text;
}

// The number already rounded to `decimals`.
std::string FixedText(const DecimalDigits& number, int32_t decimals, bool grouped)
{
    std::string text = IntegerPart(number, 1, grouped);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"  // GCC 12 reports a false overlap when a literal is joined to a temporary string
    if (decimals > 0)
        text += "." + FractionPart(number, decimals);
#pragma GCC diagnostic pop
    return text;
}

// Writes the sign in both directions and pads the digits: 5 with a minimum of three gives E+005.
std::string ExponentText(int32_t exponent, char exponentChar, int32_t minimumDigits)
{
    std::string digits = std::to_string(exponent < 0 ? -exponent : exponent);
    if (static_cast<int32_t>(digits.size()) < minimumDigits)
        digits.insert(0, static_cast<size_t>(minimumDigits) - digits.size(), '0');
    return std::string(1, exponentChar) + (exponent < 0 ? "-" : "+") + digits;
}

// `decimals` digits after the point, or all remaining digits when negative.
std::string ScientificText(const DecimalDigits& number, int32_t decimals, char exponentChar, int32_t exponentDigits)
{
    std::string text(1, DigitAt(number, 0));
    const int32_t shown = decimals >= 0 ? decimals : static_cast<int32_t>(number.digits.size()) - 1;
    if (shown > 0)
    {
        text.push_back('.');
        for (int32_t i = 1; i <= shown; ++i)
            text.push_back(DigitAt(number, i));
    }
    // One digit stands before the point, so the exponent is one less than the scale. Zero has
    // scale 0 and would otherwise show an exponent of -1.
    const int32_t exponent = number.digits.empty() ? 0 : number.scale - 1;
    return text + ExponentText(exponent, exponentChar, exponentDigits);
}

// Chooses between fixed and scientific notation. The number must already be rounded, because all
// its remaining digits are written.
std::string GeneralText(const DecimalDigits& number, int32_t maximumDigits, char exponentChar)
{
    if (number.digits.empty())
        return "0";
    // 0.0001 has scale -3 and stays fixed; 0.00001 has scale -4 and becomes 1E-05. At the other
    // end, 1234 rounded to three digits has scale 4 and becomes 1.23E+03.
    if (number.scale > maximumDigits || number.scale < -3)
        return ScientificText(number, -1, exponentChar, 2);
    std::string text = IntegerPart(number, 1, false);
    // Digits that lie behind the point; zero or negative for a whole number, which then gets no
    // point.
    const int32_t decimals = static_cast<int32_t>(number.digits.size()) - number.scale;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"  // GCC 12 reports a false overlap when a literal is joined to a temporary string
    if (decimals > 0)
        text += "." + FractionPart(number, decimals);
#pragma GCC diagnostic pop
    return text;
}

// The defaults describe the empty format, which means general format without a precision.
struct StandardFormat
{
    char letter = 'G';
    int32_t precision = -1;     // -1 when none was given
};

// Returns null for text that is not one letter with an optional number, and the callers then treat
// it as a custom pattern. "N2" is standard; "0.00" and "#,##0" are not.
std::optional<StandardFormat> ParseStandardFormat(std::string_view format)
{
    StandardFormat parsed;
    if (format.empty())
        return parsed;
    const char letter = format[0];
    if (!((letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z')) || format.size() > 10)
        return std::nullopt;
    // The letter keeps its case, since that decides between 'e' and 'E' in exponents and between
    // the two sets of hexadecimal digits.
    parsed.letter = letter;
    if (format.size() == 1)
        return parsed;
    int32_t precision = 0;
    const auto read = std::from_chars(format.data() + 1, format.data() + format.size(), precision);
    if (read.ec != std::errc() || read.ptr != format.data() + format.size() || precision > 999999999)
        return std::nullopt;
    parsed.precision = precision;
    return parsed;
}

char Upper(char letter) { return letter >= 'a' && letter <= 'z' ? static_cast<char>(letter - 'a' + 'A') : letter; }

std::string Signed(const DecimalDigits& number, std::string text) { return number.negative ? "-" + text : text; }

// Formats that integers and floats share; null for a letter neither knows.
std::optional<std::string> FormatDigits(DecimalDigits number, StandardFormat format)
{
    const auto decimalsOr = [&](int32_t fallback) { return format.precision >= 0 ? format.precision : fallback; };
    switch (Upper(format.letter))
    {
    case 'F':
    case 'N':
    {
        const int32_t decimals = decimalsOr(kDefaultDecimals);
        RoundToDecimals(number, decimals);
        return Signed(number, FixedText(number, decimals, Upper(format.letter) == 'N'));
    }
    case 'E':
    {
        const int32_t decimals = decimalsOr(kDefaultExponentDecimals);
        // The digit before the point counts too, so the default of six decimals keeps seven
        // digits: 1234.5 gives 1.234500E+003.
        RoundToDigits(number, decimals + 1);
        return Signed(number, ScientificText(number, decimals, format.letter == 'e' ? 'e' : 'E', 3));
    }
    case 'P':
    {
        const int32_t decimals = decimalsOr(kDefaultDecimals);
        // Multiplies by 100 before rounding, so the decimals apply to the percentage: 0.12345
        // gives 12.35 %. Zero must keep scale 0.
        number.scale += number.digits.empty() ? 0 : 2;
        RoundToDecimals(number, decimals);
        return Signed(number, FixedText(number, decimals, true) + " %");
    }
    case 'C':
    {
        const int32_t decimals = decimalsOr(kDefaultDecimals);
        RoundToDecimals(number, decimals);
        const std::string text = kCurrencySymbol + FixedText(number, decimals, true);
        // A negative amount goes in parentheses instead of getting a minus sign.
        return number.negative ? "(" + text + ")" : text;
    }
    case 'G':
        // Both callers handle a missing or zero precision themselves, so the precision is positive
        // here.
        RoundToDigits(number, format.precision);
        return Signed(number, GeneralText(number, format.precision, format.letter == 'g' ? 'e' : 'E'));
    default:
        return std::nullopt;
    }
}

// A simple custom pattern: '0' and '#' placeholders, one '.', ',' grouping, '%', quoted literals,
// and up to three ';' sections (positive, negative, zero).
struct CustomSection
{
    // Literal text before the first placeholder; literal text after it goes to the suffix.
    std::string prefix;
    std::string suffix;
    int32_t minimumIntegerDigits = 0;
    int32_t minimumDecimals = 0;
    int32_t maximumDecimals = 0;
    bool grouped = false;
    bool percent = false;
};

CustomSection ParseCustomSection(std::string_view pattern)
{
    // Reads one section from left to right. A placeholder or the point ends the prefix, and the
    // point switches the counting from integer digits to decimals.
    CustomSection section;
    bool seenPlaceholder = false;
    bool afterPoint = false;
    bool seenZero = false;
    for (size_t i = 0; i < pattern.size(); ++i)
    {
        const char c = pattern[i];
        std::string& literal = seenPlaceholder ? section.suffix : section.prefix;
        if (c == '\'' || c == '"')
        {
            // A quote without a partner takes the rest of the pattern as literal text.
            const size_t end = pattern.find(c, i + 1);
            literal += pattern.substr(i + 1, (end == std::string_view::npos ? pattern.size() : end) - i - 1);
            i = end == std::string_view::npos ? pattern.size() : end;
        }
        else if (c == '\\' && i + 1 < pattern.size())
            literal.push_back(pattern[++i]);
        else if (c == '0' || c == '#')
        {
            seenPlaceholder = true;
            if (!afterPoint)
            {
                // From the first '0' on, '#' counts towards the minimum as well: "0##" asks for
                // three digits, "#,##0" for one.
                seenZero = seenZero || c == '0';
                section.minimumIntegerDigits += seenZero ? 1 : 0;
            }
            else
            {
                ++section.maximumDecimals;
                // The last '0' sets the minimum, so "0.0##" shows one to three decimals and
                // "0.0#0" exactly three.
                if (c == '0')
                    section.minimumDecimals = section.maximumDecimals;
            }
        }
        else if (c == '.')
        {
            afterPoint = true;
            seenPlaceholder = true;
        }
        else if (c == ',')
            section.grouped = section.grouped || (seenPlaceholder && !afterPoint);
        else
        {
            // The percent sign is kept as literal text and also marks the section for scaling by
            // 100.
            section.percent = section.percent || c == '%';
            literal.push_back(c);
        }
    }
    return section;
}

std::string FormatCustom(DecimalDigits number, std::string_view pattern)
{
    std::string_view sections[3];
    size_t sectionCount = 0;
    // Takes at most three sections; text after a third ';' is ignored.
    for (size_t start = 0; sectionCount < 3;)
    {
        const size_t end = pattern.find(';', start);
        sections[sectionCount++] = pattern.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    const bool useNegativeSection = number.negative && sectionCount > 1;
    CustomSection section = ParseCustomSection(sections[useNegativeSection ? 1 : 0]);
    if (section.percent && !number.digits.empty())
        number.scale += 2;
    // Rounding comes before the zero test, so a value that rounds to nothing uses the zero
    // section: 0.004 with "0.00;-0.00;zero" gives "zero".
    RoundToDecimals(number, section.maximumDecimals);
    if (number.digits.empty() && sectionCount > 2)
        section = ParseCustomSection(sections[2]);
    std::string text = IntegerPart(number, section.minimumIntegerDigits, section.grouped);
    int32_t decimals = section.maximumDecimals;
    // Drops optional decimals that are zero, from the right: 1.5 with "0.0##" starts at three
    // decimals and stops at one.
    while (decimals > section.minimumDecimals && DigitAt(number, number.scale + decimals - 1) == '0')
        --decimals;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"  // GCC 12 reports a false overlap when a literal is joined to a temporary string
    if (decimals > 0)
        text += "." + FractionPart(number, decimals);
#pragma GCC diagnostic pop
    // A negative section supplies its own marking, so -2.5 with "0.0;(0.0)" gives (2.5) without a
    // minus. A value rounded to zero gets no sign either.
    const bool sign = number.negative && !useNegativeSection && !number.digits.empty();
    return (sign ? "-" : "") + section.prefix + text + section.suffix;
}

// An unknown single letter is still a standard format; it leads to a null result rather than to
// literal text.
bool IsCustomPattern(std::string_view format)
{
    return !ParseStandardFormat(format).has_value();
}
}

std::optional<std::string> OrvaneFormatInteger(uint64_t bits, int32_t byteSize, bool isSigned, std::string_view format)
{
    const int32_t bitCount = byteSize * 8;
    // Cuts the value down to its own width. Eight bytes are handled apart because shifting a
    // 64-bit number by 64 is undefined.
    const uint64_t truncated = bitCount >= 64 ? bits : bits & ((1ull << bitCount) - 1);
    const bool negative = isSigned && ((truncated >> (bitCount - 1)) & 1) != 0;
    // Fills the upper bits of a negative value so that the negation works in 64 bits: the byte
    // 0xFB becomes ...FFFB, and inverting and adding 1 gives 5. The smallest value also works,
    // because the result is unsigned: 0x80 gives 128.
    const uint64_t extended = negative && bitCount < 64 ? truncated | (~0ull << bitCount) : truncated;
    const uint64_t magnitude = negative ? ~extended + 1 : truncated;
    if (IsCustomPattern(format))
        return FormatCustom(IntegerDigits(magnitude, negative), format);
    const StandardFormat parsed = *ParseStandardFormat(format);
    switch (Upper(parsed.letter))
    {
    case 'D':
    {
        std::string text = std::to_string(magnitude);
        // The precision counts digits and not the sign, so -42 with "D5" gives -00042.
        if (static_cast<int32_t>(text.size()) < parsed.precision)
            text.insert(0, static_cast<size_t>(parsed.precision) - text.size(), '0');
        return negative ? "-" + text : text;
    }
    case 'X':
    {
        static const char* const kUpper = "0123456789ABCDEF";
        static const char* const kLower = "0123456789abcdef";
        const char* digits = parsed.letter == 'X' ? kUpper : kLower;
        std::string text;
        // Uses the value cut to its width and no sign, so -1 in one byte gives FF. The test for
        // empty text lets zero produce one digit.
        for (uint64_t rest = truncated; rest != 0 || text.empty(); rest >>= 4)
            text.insert(text.begin(), digits[rest & 15]);
        if (static_cast<int32_t>(text.size()) < parsed.precision)
            text.insert(0, static_cast<size_t>(parsed.precision) - text.size(), '0');
        return text;
    }
    case 'G':
        // Without a precision all digits are written, however many there are; with one, the value
        // is rounded in FormatDigits.
        if (parsed.precision <= 0)
            return (negative ? "-" : "") + std::to_string(magnitude);
        [[fallthrough]];
    default:
        return FormatDigits(IntegerDigits(magnitude, negative), parsed);
    }
}

std::optional<std::string> OrvaneFormatFloat(double value, bool isSingle, std::string_view format)
{
    // NaN and the infinities have no digits, so they are answered before any format is looked at.
    if (std::isnan(value))
        return std::string("NaN");
    if (std::isinf(value))
        return std::string(value < 0 ? "-Infinity" : "Infinity");
    if (IsCustomPattern(format))
        return FormatCustom(ExactDigits(value), format);
    StandardFormat parsed = *ParseStandardFormat(format);
    const char letter = Upper(parsed.letter);
    // Decimal and hexadecimal formats apply to integers alone, so a float gets a null result.
    if (letter == 'D' || letter == 'X')
        return std::nullopt;
    const bool shortest = letter == 'R' || (letter == 'G' && parsed.precision <= 0);
    if (!shortest)
        return FormatDigits(ExactDigits(value), parsed);
    // Shortest round-trip digits, in fixed notation while they fit the type's general precision.
    const DecimalDigits number = ShortestDigits(value, isSingle);
    const int32_t precision = isSingle ? kSingleGeneralDigits : kDoubleGeneralDigits;
    // Taking the larger of the two keeps numbers with more digits in fixed notation when all their
    // digits are integer digits. For a double, 1e14 has scale 15 and is written out, while 1e15
    // has scale 16 and becomes 1E+15.
    const int32_t maximum = std::max(static_cast<int32_t>(number.digits.size()), precision);
    return Signed(number, GeneralText(number, maximum, parsed.letter == 'g' || parsed.letter == 'r' ? 'e' : 'E'));
}

namespace
{
bool IsWhite(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::string_view TrimWhite(std::string_view text)
{
    while (!text.empty() && IsWhite(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsWhite(text.back()))
        text.remove_suffix(1);
    return text;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Accepts the float style and writes it as from_chars reads it: no separators, no '+'.
bool NormalizeFloat(std::string_view text, std::string& normalized, bool& negative)
{
    // Appends to normalized, which the caller passes in empty, and hands back the sign separately.
    text = TrimWhite(text);
    negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-'))
    {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    size_t i = 0;
    bool anyDigit = false;
    // Commas are skipped anywhere after the first digit without checking the group size, so "1,23"
    // reads as 123.
    for (; i < text.size() && (IsDigit(text[i]) || (text[i] == ',' && anyDigit)); ++i)
    {
        anyDigit = anyDigit || IsDigit(text[i]);
        if (text[i] != ',')
            normalized.push_back(text[i]);
    }
    if (i < text.size() && text[i] == '.')
    {
        normalized.push_back(text[i++]);
        for (; i < text.size() && IsDigit(text[i]); ++i, anyDigit = true)
            normalized.push_back(text[i]);
    }
    // Digits on one side of the point are enough: "5." and ".5" pass, "." does not.
    if (!anyDigit)
        return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E'))
    {
        normalized.push_back('e');
        ++i;
        // A '+' may stay here, since from_chars accepts that sign in an exponent.
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            normalized.push_back(text[i++]);
        const size_t exponentStart = i;
        for (; i < text.size() && IsDigit(text[i]); ++i)
            normalized.push_back(text[i]);
        if (i == exponentStart)
            return false;
    }
    return i == text.size();
}

// Where the first significant digit of a normalized float text stands: 1 for 1.0-9.9, 0 for 0.1-0.99.
int64_t DecimalExponent(std::string_view normalized)
{
    const size_t exponentAt = normalized.find('e');
    const std::string_view mantissa = normalized.substr(0, exponentAt);
    const size_t point = std::min(mantissa.find('.'), mantissa.size());
    const size_t first = mantissa.find_first_of("123456789");
    if (first == std::string_view::npos)
        return 0;
    // Without an exponent, 123.4 gives 3 and 0.001 gives -2, so zeros behind the point count
    // downwards.
    int64_t position = first < point ? static_cast<int64_t>(point - first) : -static_cast<int64_t>(first - point - 1);
    if (exponentAt != std::string_view::npos)
    {
        int64_t exponent = 0;
        const char* start = normalized.data() + exponentAt + 1;
        start += *start == '+' ? 1 : 0;
        const auto read = std::from_chars(start, normalized.data() + normalized.size(), exponent);
        // An exponent too long for 64 bits is replaced by a large one of the same sign, which is
        // enough for the caller's test against zero.
        if (read.ec == std::errc::result_out_of_range)
            exponent = *start == '-' ? INT32_MIN : INT32_MAX;
        position += exponent;
    }
    return position;
}

template<class F>
OrvaneParseResult ParseFloat(std::string_view text, F& value)
{
    const std::string_view trimmed = TrimWhite(text);
    struct Symbol { const char* text; F value; };
    const Symbol symbols[] = {
        { "Infinity", std::numeric_limits<F>::infinity() }, { "+Infinity", std::numeric_limits<F>::infinity() },
        { "-Infinity", -std::numeric_limits<F>::infinity() }, { "NaN", std::numeric_limits<F>::quiet_NaN() },
    };
    // These words match in this exact case only; "infinity" goes on to the number parser and fails
    // there.
    for (const Symbol& symbol : symbols)
    {
        if (trimmed == symbol.text)
        {
            value = symbol.value;
            return OrvaneParseResult::kOk;
        }
    }
    std::string normalized;
    bool negative = false;
    if (!NormalizeFloat(trimmed, normalized, negative))
        return OrvaneParseResult::kFormat;
    F magnitude = 0;
    const auto read = std::from_chars(normalized.data(), normalized.data() + normalized.size(), magnitude);
    // from_chars reports the same error for both directions, so the position of the first digit
    // decides: 1e400 gives 401 and infinity, 1e-400 gives -399 and zero.
    if (read.ec == std::errc::result_out_of_range)
    {
        // Too large gives infinity, too small zero.
        magnitude = DecimalExponent(normalized) > 0 ? std::numeric_limits<F>::infinity() : F(0);
    }
    else if (read.ec != std::errc() || read.ptr != normalized.data() + normalized.size())
        return OrvaneParseResult::kFormat;
    // The sign is applied last, so "-0" keeps its negative zero.
    value = negative ? -magnitude : magnitude;
    return OrvaneParseResult::kOk;
}
}

// Collects the magnitude without a sign and compares it with the limits afterwards, so one routine
// serves all integer types.
OrvaneParseResult OrvaneParseInteger(std::string_view text, int64_t minimum, uint64_t maximum, uint64_t& bits)
{
    text = TrimWhite(text);
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-'))
    {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    if (text.empty())
        return OrvaneParseResult::kFormat;
    uint64_t magnitude = 0;
    bool overflow = false;
    for (char c : text)
    {
        if (!IsDigit(c))
            return OrvaneParseResult::kFormat;
        const uint64_t digit = static_cast<uint64_t>(c - '0');
        // Tests before multiplying whether the next digit still fits. The loop goes on after an
        // overflow, so a later bad character is reported as a format error and not as an overflow.
        overflow = overflow || magnitude > (std::numeric_limits<uint64_t>::max() - digit) / 10;
        magnitude = magnitude * 10 + digit;
    }
    // The largest magnitude allowed below zero. Adding 1 before negating keeps the smallest 64-bit
    // value from overflowing: for -128 it is 127 + 1 = 128. Unsigned types get 0, so "-0" is
    // accepted and "-1" overflows.
    const uint64_t negativeLimit = minimum < 0 ? static_cast<uint64_t>(-(minimum + 1)) + 1 : 0;
    if (overflow || (negative ? magnitude > negativeLimit : magnitude > maximum))
        return OrvaneParseResult::kOverflow;
    // A negative result is stored as a 64-bit two's complement pattern.
    bits = negative ? ~magnitude + 1 : magnitude;
    return OrvaneParseResult::kOk;
}

OrvaneParseResult OrvaneParseDouble(std::string_view text, double& value) { return ParseFloat(text, value); }
OrvaneParseResult OrvaneParseSingle(std::string_view text, float& value) { return ParseFloat(text, value); }

OrvaneParseResult OrvaneParseBoolean(std::string_view text, bool& value)
{
    // Zero characters are trimmed here along with white space, unlike in the number parsers.
    const auto isTrimmed = [](char c) { return IsWhite(c) || c == '\0'; };
    while (!text.empty() && isTrimmed(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isTrimmed(text.back()))
        text.remove_suffix(1);
    const auto equalsIgnoringCase = [&](const char* word) {
        // Comparing the lengths first keeps the index within both words.
        if (text.size() != std::strlen(word))
            return false;
        for (size_t i = 0; i < text.size(); ++i)
        {
            if (Upper(text[i]) != Upper(word[i]))
                return false;
        }
        return true;
    };
    if (equalsIgnoringCase("True"))
        value = true;
    else if (equalsIgnoringCase("False"))
        value = false;
    else
        return OrvaneParseResult::kFormat;
    return OrvaneParseResult::kOk;
}
