/*
 * Provides the platform's basic services: logging, the uncaught exception handler, the
 * reference-date clock and conversion between UTF-8 and UTF-16. A log call passes from NSLog to
 * NSLogv, which formats the text in a stack buffer or, if it is too long, in a heap string, and
 * hands it to the device log with its length. The two string conversions differ on bad input:
 * decoding UTF-8 refuses the whole text, while encoding replaces the bad unit and goes on.
 */
#include "Platform/iOS/Foundation/Foundation.h"

#include <cstdarg>
#include <cstdio>

#include "Platform/iOS/System/DeviceLog.h"
#include "Platform/iOS/System/Uptime.h"

namespace
{
NSUncaughtExceptionHandler* s_UncaughtExceptionHandler = nullptr;

// The length of the text of length bytes once it ends with a newline; the text has room for one more.
size_t EndWithNewline(char* text, size_t length)
{
    // The length test also keeps an empty text from being read at index -1; it becomes a lone
    // newline.
    if (length > 0 && text[length - 1] == '\n')
        return length;
    text[length] = '\n';
    return length + 1;
}
}

void NSLog(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    NSLogv(format, arguments);
    va_end(arguments);
}

// The line is formatted with its newline, so that it reaches the log in one write. A text that
// already ends with one (a console line) gets no second.
void NSLogv(const char* format, va_list arguments)
{
    char line[1024];
    va_list measured;
    // Formatting uses up an argument list, so the first pass works on a copy and leaves the
    // original for a second pass.
    va_copy(measured, arguments);
    const int length = std::vsnprintf(line, sizeof(line) - 1, format, measured);
    va_end(measured);
    if (length < 0)
        return;
    // vsnprintf answers the full length even when it cut the text. Up to 1022 characters fit with
    // their terminator; from 1023 on the text is formatted again below.
    if (static_cast<size_t>(length) < sizeof(line) - 1)
    {
        WriteDeviceLogLine(line, EndWithNewline(line, static_cast<size_t>(length)));
        return;
    }
    // The extra byte first holds vsnprintf's terminator and then the newline, if one is added.
    std::string longLine(static_cast<size_t>(length) + 1, '\0');
    std::vsnprintf(longLine.data(), longLine.size(), format, arguments);
    WriteDeviceLogLine(longLine.data(), EndWithNewline(longLine.data(), static_cast<size_t>(length)));
}

void NSSetUncaughtExceptionHandler(NSUncaughtExceptionHandler* handler)
{
    s_UncaughtExceptionHandler = handler;
}

NSUncaughtExceptionHandler* NSGetUncaughtExceptionHandler()
{
    return s_UncaughtExceptionHandler;
}

double NSDateTimeIntervalSinceReferenceDate()
{
    // 1 January 2001 in seconds since 1970.
    const double kReferenceDateSince1970 = 978307200.0;
    const TimeValue now = ReadTimeOfDay();
    return static_cast<double>(now.seconds) - kReferenceDateSince1970 + static_cast<double>(now.microseconds) * 1e-6;
}

bool NSStringFromUTF8(const char* utf8, std::u16string& text)
{
    // Emptied first, so that each failure below leaves it empty; the decoded text is swapped in
    // only at the end.
    text.clear();
    if (utf8 == nullptr)
        return false;
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(utf8);
    std::u16string decoded;
    while (*bytes != 0)
    {
        const unsigned char lead = *bytes;
        int trailing = 0;
        char32_t codePoint = 0;
        // The smallest code point that needs this many bytes. The bytes C0 80 decode to 0, which
        // is below 0x80, and are refused as over-long.
        char32_t least = 0;
        if (lead < 0x80) { codePoint = lead; }
        else if ((lead & 0xE0) == 0xC0) { codePoint = lead & 0x1F; trailing = 1; least = 0x80; }
        else if ((lead & 0xF0) == 0xE0) { codePoint = lead & 0x0F; trailing = 2; least = 0x800; }
        else if ((lead & 0xF8) == 0xF0) { codePoint = lead & 0x07; trailing = 3; least = 0x10000; }
        else return false;
        ++bytes;
        for (int index = 0; index < trailing; ++index, ++bytes)
        {
            // The terminating zero fails this test too, so a sequence cut short never reads past
            // the end of the text.
            if ((*bytes & 0xC0) != 0x80)
                return false;
            // Each trailing byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
            codePoint = (codePoint << 6) | (*bytes & 0x3F);
        }
        // Over-long forms, surrogates and values past U+10FFFF are not UTF-8.
        if (codePoint < least || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
            return false;
        if (codePoint >= 0x10000)
        {
            // Past U+FFFF a surrogate pair is needed. U+1F600 leaves 0xF600, whose upper bits 0x3D
            // give D83D and lower ten bits 0x200 give DE00.
            codePoint -= 0x10000;
            decoded.push_back(static_cast<char16_t>(0xD800 + (codePoint >> 10)));
            decoded.push_back(static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF)));
        }
        else
        {
            decoded.push_back(static_cast<char16_t>(codePoint));
        }
    }
    text.swap(decoded);
    return true;
}

std::string NSStringUTF8String(const std::u16string& text)
{
    std::string utf8;
    for (size_t index = 0; index < text.size(); ++index)
    {
        char32_t codePoint = text[index];
        const bool high = codePoint >= 0xD800 && codePoint <= 0xDBFF;
        // A high surrogate joins the low one after it, and the increment inside the expression
        // skips that second unit. D83D DE00 becomes 0x10000 + 0xF400 + 0x200, or U+1F600.
        if (high && index + 1 < text.size() && text[index + 1] >= 0xDC00 && text[index + 1] <= 0xDFFF)
            codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (text[++index] - 0xDC00);
        else if (codePoint >= 0xD800 && codePoint <= 0xDFFF)
            codePoint = 0xFFFD;
        if (codePoint < 0x80)
        {
            utf8.push_back(static_cast<char>(codePoint));
        }
        else if (codePoint < 0x800)
        {
            utf8.push_back(static_cast<char>(0xC0 | (codePoint >> 6)));
            utf8.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
        }
        else if (codePoint < 0x10000)
        {
            utf8.push_back(static_cast<char>(0xE0 | (codePoint >> 12)));
            utf8.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
            utf8.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
        }
        else
        {
            // Four bytes carry 3, 6, 6 and 6 bits; U+1F600 becomes F0 9F 98 80.
            utf8.push_back(static_cast<char>(0xF0 | (codePoint >> 18)));
            utf8.push_back(static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F)));
            utf8.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
            utf8.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
        }
    }
    return utf8;
}

// Constants at namespace scope are private to their file by default; the extern declarations in
// the header make these visible elsewhere.
const char* const NSCalendarIdentifierGregorian = "gregorian";
const char* const NSCalendarIdentifierBuddhist = "buddhist";
const char* const NSCalendarIdentifierChinese = "chinese";
const char* const NSCalendarIdentifierHebrew = "hebrew";
const char* const NSCalendarIdentifierIslamic = "islamic";
const char* const NSCalendarIdentifierIslamicCivil = "islamic-civil";
const char* const NSCalendarIdentifierJapanese = "japanese";
const char* const NSCalendarIdentifierRepublicOfChina = "roc";
const char* const NSCalendarIdentifierPersian = "persian";
const char* const NSCalendarIdentifierIndian = "indian";
const char* const NSCalendarIdentifierISO8601 = "iso8601";
