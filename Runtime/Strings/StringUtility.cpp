/*
 * Provides byte-wise string helpers: comparison, searching, splitting, number parsing and
 * formatting. The comparison functions share one template, the integer parsers share the digit
 * loop, and the number-to-text functions go through FormatString() and its fixed buffer.
 * FormatWithArguments() is separate: it expands numbered braces in two passes, measuring first and
 * writing second. Letter case and white space are judged by ASCII rules whatever the locale, and
 * where a length is passed, it has to match the text.
 */
#include "Runtime/Strings/StringUtility.h"

#include <cstdio>
#include <cstring>

namespace
{
const size_t kFormatStringBufferSize = 10240;
// Ten, because a placeholder is recognized by a single digit, 0 to 9.
const int kMaxFormatArguments = 10;

unsigned char FoldCase(unsigned char character)
{
    return (character >= 'A' && character <= 'Z') ? static_cast<unsigned char>(character + ('a' - 'A')) : character;
}

bool IsAsciiLetter(char character)
{
    return (character >= 'a' && character <= 'z') || (character >= 'A' && character <= 'Z');
}

bool IsDigit(char character)
{
    return character >= '0' && character <= '9';
}

bool IsWhiteSpace(char character)
{
    // The range from tab to carriage return also takes in line feed, vertical tab and form feed.
    return character == ' ' || (character >= '\t' && character <= '\r');
}

// Compares at most count characters, stopping at a zero byte of the left text.
template<bool FoldLetters>
int CompareBytes(const char* left, const char* right, size_t count)
{
    // Compared as unsigned bytes, so values from 0x80 up sort after ASCII even where char is
    // signed.
    const unsigned char* a = reinterpret_cast<const unsigned char*>(left);
    const unsigned char* b = reinterpret_cast<const unsigned char*>(right);
    for (size_t index = 0; index < count; ++index)
    {
        unsigned char x = FoldLetters ? FoldCase(a[index]) : a[index];
        unsigned char y = FoldLetters ? FoldCase(b[index]) : b[index];
        // Checking one side for zero is enough: if only the right text ends here, the bytes
        // already differ. The result is the difference of the two bytes, so callers should use
        // only its sign.
        if (x != y || x == 0)
            return static_cast<int>(x) - static_cast<int>(y);
    }
    return 0;
}

template<bool FoldLetters>
bool BeginsWithPrefix(const char* text, const char* prefix)
{
    for (; *prefix != 0; ++text, ++prefix)
    {
        // A text shorter than the prefix fails here, as its terminator differs from the prefix
        // character, and so nothing after it is read. An empty prefix matches any text.
        if (CompareBytes<FoldLetters>(text, prefix, 1) != 0)
            return false;
    }
    return true;
}

const char* SkipWhiteSpace(const char* cursor, const char* end)
{
    while (cursor != end && IsWhiteSpace(*cursor))
        ++cursor;
    return cursor;
}

// Decimal digits up to the first other character, wrapping at the width of UInt.
template<class UInt>
UInt AccumulateDigits(const char* cursor, const char* end)
{
    UInt value = 0;
    for (; cursor != end && IsDigit(*cursor); ++cursor)
        value = value * 10u + static_cast<UInt>(*cursor - '0');
    return value;
}

template<class UInt>
UInt ParseSignedDigits(const char* text, size_t length)
{
    const char* end = text + length;
    const char* cursor = SkipWhiteSpace(text, end);
    bool negative = false;
    if (cursor != end && (*cursor == '+' || *cursor == '-'))
    {
        negative = *cursor == '-';
        ++cursor;
    }
    // Working in an unsigned type keeps overflow well defined and lets the lowest value through:
    // "-2147483648" gives 2147483648, whose 32-bit negation is the same bit pattern, INT32_MIN
    // once converted.
    UInt magnitude = AccumulateDigits<UInt>(cursor, end);
    return negative ? UInt(0) - magnitude : magnitude;
}

// Relies on the ASCII order of digits, then capitals, then small letters. The character must be a
// hex digit; nothing is reported for others.
int HexDigitValue(char character)
{
    if (character <= '9')
        return character - '0';
    if (character <= 'Z')
        return character - 'A' + 10;
    return character - 'a' + 10;
}
}

bool BeginsWith(const char* text, const char* prefix)
{
    return BeginsWithPrefix<false>(text, prefix);
}

bool BeginsWithCaseInsensitive(const char* text, const char* prefix)
{
    return BeginsWithPrefix<true>(text, prefix);
}

bool EndsWith(const char* text, size_t textLength, const char* suffix, size_t suffixLength)
{
    // Must come first, since the subtraction below would wrap around for a suffix longer than the
    // text.
    if (suffixLength > textLength)
        return false;
    return memcmp(text + textLength - suffixLength, suffix, suffixLength) == 0;
}

bool EndsWithCaseInsensitive(const char* text, size_t textLength, const char* suffix, size_t suffixLength)
{
    if (suffixLength > textLength)
        return false;
    return StrNICmp(text + textLength - suffixLength, suffix, suffixLength) == 0;
}

int StrCmp(const char* left, const char* right)
{
    // The largest size_t serves as "no limit"; the comparison ends at a difference or at the
    // terminator.
    return CompareBytes<false>(left, right, ~size_t(0));
}

int StrICmp(const char* left, const char* right)
{
    return CompareBytes<true>(left, right, ~size_t(0));
}

int StrNCmp(const char* left, const char* right, size_t count)
{
    return CompareBytes<false>(left, right, count);
}

int StrNICmp(const char* left, const char* right, size_t count)
{
    return CompareBytes<true>(left, right, count);
}

const char* FindSubstring(const char* text, const char* pattern)
{
    return strstr(text, pattern);
}

const char* FindSubstringBounded(const char* text, const char* pattern, size_t textLength)
{
    size_t patternLength = strlen(pattern);
    if (patternLength == 0)
        return text;
    // Also keeps the unsigned subtraction in the loop from wrapping. With a length of 5 and a
    // pattern of 3, the start positions tried are 0 to 2.
    if (patternLength > textLength)
        return nullptr;
    // strncmp stops at the text's terminator, so a short text is never read past its end.
    for (size_t index = 0; index <= textLength - patternLength && text[index] != 0; ++index)
    {
        if (strncmp(text + index, pattern, patternLength) == 0)
            return text + index;
    }
    return nullptr;
}

bool HasUrlScheme(const core::string& text)
{
    const char* cursor = text.c_str();
    const char* letters = cursor;
    while (IsAsciiLetter(*cursor))
        ++cursor;
    return cursor != letters && BeginsWith(cursor, "://");
}

core::string ConcatCStrings(const char* left, const char* right)
{
    size_t leftLength = strlen(left);
    size_t rightLength = strlen(right);
    core::string result;
    result.Reserve(leftLength + rightLength);
    result.Append(left, leftLength);
    result.Append(right, rightLength);
    return result;
}

core::string AppendCString(const core::string& text, const char* tail)
{
    core::string result(text.data(), text.size());
    result += tail;
    return result;
}

core::string ToUpperCopy(const char* text)
{
    core::string result;
    char chunk[64];
    size_t used = 0;
    for (const char* c = text; *c != 0; ++c)
    {
        // Collected in small chunks so that the result grows by up to 64 characters at a time and
        // not one by one. Only a to z change.
        chunk[used++] = (*c >= 'a' && *c <= 'z') ? static_cast<char>(*c - ('a' - 'A')) : *c;
        if (used == sizeof(chunk))
        {
            result.Append(chunk, used);
            used = 0;
        }
    }
    result.Append(chunk, used);
    return result;
}

core::string JoinWithSeparator(const core::string& left, const char* separator, const core::string& right)
{
    core::string result(left.data(), left.size());
    // The separator appears only between two non-empty parts, so joining with an empty side
    // returns the other side unchanged.
    if (!left.empty() && !right.empty())
        result += separator;
    result += right;
    return result;
}

core::string Trim(const core::string& text, const char* characterSet)
{
    size_t first = 0;
    size_t last = text.size();
    // strchr also finds the set's own terminator, so without the last test a zero byte inside the
    // text would be trimmed as if it were in the set.
    while (first < last && strchr(characterSet, text[first]) != nullptr && text[first] != 0)
        ++first;
    while (last > first && strchr(characterSet, text[last - 1]) != nullptr && text[last - 1] != 0)
        --last;
    return core::string(text.data() + first, last - first);
}

// Appends to the list without clearing it, and skips empty parts: "a,,b" gives "a" and "b". With a
// limit of 2, "a,b,c" gives "a" and "b,c". A limit of 1 keeps the text whole, and 0 or less means
// no limit.
void SplitString(const core::string& text, char separator, StringVector& out, int partLimit)
{
    size_t position = 0;
    if (partLimit != 1)
    {
        for (;;)
        {
            // The separator is a lone character without a terminator, hence the explicit length of
            // 1.
            size_t found = text.find(&separator, position, 1);
            if (found == core::string::npos)
                break;
            if (found > position)
            {
                out.push_back(core::string(text.data() + position, found - position));
                // One part is left to hand out, so the rest goes out unsplit below, with any
                // separators it contains.
                if (partLimit == 2)
                {
                    position = found + 1;
                    break;
                }
                --partLimit;
            }
            position = found + 1;
        }
    }
    if (position < text.size())
        out.push_back(core::string(text.data() + position, text.size() - position));
}

void StrCpyTruncate(char* destination, const char* source, size_t capacity, size_t sourceLength)
{
    if (capacity == 0)
        return;
    // One place is reserved for the terminator: a capacity of 4 turns "hello" into "hel". The
    // check above keeps capacity - 1 from wrapping.
    size_t count = sourceLength < capacity - 1 ? sourceLength : capacity - 1;
    memcpy(destination, source, count);
    destination[count] = '\0';
}

core::string IntToString(int32_t value)
{
    return FormatString("%i", value);
}

core::string UIntToString(uint32_t value)
{
    return FormatString("%u", value);
}

core::string Int64ToString(int64_t value)
{
    return FormatString("%lli", static_cast<long long>(value));
}

core::string UInt64ToString(uint64_t value)
{
    return FormatString("%llu", static_cast<unsigned long long>(value));
}

core::string DoubleToString(double value)
{
    // Gives six decimals, so 0.5 becomes "0.500000".
    return FormatString("%f", value);
}

int32_t StringToInt(const char* text, size_t length)
{
    return static_cast<int32_t>(ParseSignedDigits<uint32_t>(text, length));
}

int64_t StringToInt64(const char* text, size_t length)
{
    return static_cast<int64_t>(ParseSignedDigits<uint64_t>(text, length));
}

uint64_t StringToUInt64(const char* text, size_t length)
{
    const char* end = text + length;
    const char* cursor = SkipWhiteSpace(text, end);
    // A negative number becomes 0 and does not wrap to a huge value, unlike in the signed parsers.
    if (cursor != end && *cursor == '-')
        return 0;
    if (cursor != end && *cursor == '+')
        ++cursor;
    return AccumulateDigits<uint64_t>(cursor, end);
}

// Reads a sign, digits and a fraction, but skips no white space and knows no exponent: "-1.5e3"
// gives -1.5 with 4 characters consumed. Without digits the value is zero, though a sign or point
// still counts as consumed.
float ParseDecimal(const char* text, int* consumed)
{
    const char* cursor = text;
    bool negative = false;
    if (*cursor == '+' || *cursor == '-')
    {
        negative = *cursor == '-';
        ++cursor;
    }
    // Summed in double and narrowed once at the end, which keeps rounding errors small.
    double value = 0.0;
    for (; IsDigit(*cursor); ++cursor)
        value = value * 10.0 + (*cursor - '0');
    if (*cursor == '.')
    {
        double weight = 0.1;
        for (++cursor; IsDigit(*cursor); ++cursor, weight *= 0.1)
            value += (*cursor - '0') * weight;
    }
    if (consumed != nullptr)
        *consumed = static_cast<int>(cursor - text);
    return static_cast<float>(negative ? -value : value);
}

int VFormatBounded(char* buffer, size_t size, const char* format, va_list arguments)
{
    if (size == 0)
        return 0;
    int reported = vsnprintf(buffer, size, format, arguments);
    buffer[size - 1] = '\0';
    if (reported < 0)
    {
        buffer[0] = '\0';
        return reported;
    }
    // vsnprintf reports the length the full text would have had. A result equal to size therefore
    // means the text was cut: 25 characters into a buffer of 10 return 10, with 9 stored before
    // the terminator.
    return static_cast<size_t>(reported) > size ? static_cast<int>(size) : reported;
}

int FormatBounded(char* buffer, size_t size, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    int result = VFormatBounded(buffer, size, format, arguments);
    va_end(arguments);
    return result;
}

core::string FormatString(const char* format, ...)
{
    char buffer[kFormatStringBufferSize];
    va_list arguments;
    va_start(arguments, format);
    int reported = VFormatBounded(buffer, sizeof(buffer), format, arguments);
    va_end(arguments);
    if (reported <= 0)
        return core::string();
    // A cut text reports the whole buffer size, but its last byte is the terminator, so at most
    // 10239 characters are returned. Errors and empty output both give an empty string.
    size_t length = static_cast<size_t>(reported) < sizeof(buffer) ? static_cast<size_t>(reported) : sizeof(buffer) - 1;
    return core::string(buffer, length);
}

namespace
{
// Writes (or, with a null output, only counts) the expansion of the pattern.
class PatternExpander
{
public:
    PatternExpander(const char* const* arguments, const size_t* lengths, int argumentCount, char* out)
        : m_Arguments(arguments), m_Lengths(lengths), m_ArgumentCount(argumentCount), m_Out(out), m_Length(0)
    {
    }

    // Returns the expanded length in both modes. The same walk has to serve measuring and writing,
    // or the buffer would not fit what is written.
    size_t Expand(const char* cursor)
    {
        while (*cursor != 0)
        {
            char current = cursor[0];
            // Doubled braces are tested before placeholders, so "{{0}}" comes out as "{0}". A
            // single closing brace is copied as it stands.
            if ((current == '{' || current == '}') && cursor[1] == current)
            {
                Emit(cursor, 1);
                cursor += 2;
            }
            else if (current == '{')
            {
                cursor = ExpandBraces(cursor);
                // An opening brace that is never closed drops the rest of the pattern.
                if (cursor == nullptr)
                    break;
            }
            else
            {
                Emit(cursor++, 1);
            }
        }
        return m_Length;
    }

private:
    // An argument, a number without an argument kept as it is, or anything else dropped.
    // Returns where the text goes on, or null when the pattern ends inside the braces.
    const char* ExpandBraces(const char* opening)
    {
        const char* closing = strchr(opening, '}');
        if (closing == nullptr)
            return nullptr;
        char next = opening[1];
        // Only the first character after the brace counts, so "{0:x}" also inserts argument 0.
        // With two arguments, "{7}" stays in the text and "{name}" vanishes.
        if (IsDigit(next) && next - '0' < m_ArgumentCount)
            Emit(m_Arguments[next - '0'], m_Lengths[next - '0']);
        else if (IsDigit(next))
            Emit(opening, static_cast<size_t>(closing - opening) + 1);
        return closing + 1;
    }

    void Emit(const char* text, size_t count)
    {
        if (m_Out != nullptr)
            memcpy(m_Out + m_Length, text, count);
        m_Length += count;
    }

    const char* const* m_Arguments;
    const size_t* m_Lengths;
    int m_ArgumentCount;
    char* m_Out;  // null while measuring
    size_t m_Length;
};

core::string ExpandArguments(const char* pattern, const char* const* arguments, const size_t* lengths, int argumentCount)
{
    size_t length = PatternExpander(arguments, lengths, argumentCount, nullptr).Expand(pattern);
    core::string result;
    result.Resize(length);
    char* out = result.MutableData();
    // Covers a buffer that did not reach its size; the second pass writes without checking bounds.
    if (result.size() != length || out == nullptr)
        return core::string();
    PatternExpander(arguments, lengths, argumentCount, out).Expand(pattern);
    return result;
}
}

// Arguments are C strings, and a list of fewer than ten must end with a null pointer of that type,
// because nothing else marks where it stops.
core::string FormatWithArguments(const char* pattern, ...)
{
    const char* arguments[kMaxFormatArguments];
    size_t lengths[kMaxFormatArguments];
    int argumentCount = 0;
    va_list list;
    va_start(list, pattern);
    for (; argumentCount < kMaxFormatArguments; ++argumentCount)
    {
        const char* argument = va_arg(list, const char*);
        if (argument == nullptr)
            break;
        arguments[argumentCount] = argument;
        lengths[argumentCount] = strlen(argument);
    }
    va_end(list);
    // Without arguments the pattern is returned untouched, so doubled braces stay doubled.
    if (argumentCount == 0)
        return core::string(pattern);
    return ExpandArguments(pattern, arguments, lengths, argumentCount);
}

core::string FormatBytes(int64_t bytes)
{
    if (bytes < 0)
        return core::string("Unknown");
    // Each unit takes over at half its size: 512 bytes already show as "0.5 KB", and 524288 bytes,
    // which is 512 KB, as "0.5 MB".
    if (bytes < 512)
        return FormatString("%lld B", static_cast<long long>(bytes));
    if (bytes < 524288)
        return FormatString("%01.1f KB", static_cast<double>(bytes) / 1024.0);
    // The whole-number division drops the odd bytes first: 600000 becomes 585 KB, then 0.571,
    // shown as "0.6 MB".
    if (bytes < 536870912)
        return FormatString("%01.1f MB", static_cast<double>(bytes / 1024) / 1024.0);
    return FormatString("%01.2f GB", static_cast<double>(bytes / 1048576) / 1024.0);
}

// Reads exactly two characters per byte, high half first: "1f" gives 16 * 1 + 15 = 31. The text
// must hold 2 * byteCount hex digits, in either case.
void HexToBytes(const char* text, size_t byteCount, uint8_t* out)
{
    for (size_t index = 0; index < byteCount; ++index)
    {
        int value = 16 * HexDigitValue(text[2 * index]) + HexDigitValue(text[2 * index + 1]);
        out[index] = static_cast<uint8_t>(value & 0xFF);
    }
}

// The reverse of HexToBytes(), in small letters. It writes 2 * byteCount characters and no
// terminator, so a caller wanting a C string has to add one.
void BytesToHexString(const void* bytes, size_t byteCount, char* out)
{
    static const char kDigits[] = "0123456789abcdef";
    const uint8_t* source = static_cast<const uint8_t*>(bytes);
    for (size_t index = 0; index < byteCount; ++index)
    {
        out[2 * index] = kDigits[source[index] >> 4];
        out[2 * index + 1] = kDigits[source[index] & 0xF];
    }
}
