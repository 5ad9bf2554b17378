#pragma once

#include <cstdarg>
#include <string>
#include <vector>

// The platform log call: one formatted line in the device's system log (DeviceLog.h).
void NSLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The same with an argument list.
void NSLogv(const char* format, va_list arguments) __attribute__((format(printf, 1, 0)));

// A platform exception: its name, its reason and the call-stack symbols where it was raised.
struct NSException
{
    std::string name;
    std::string reason;
    std::vector<std::string> callStackSymbols;
};

// The handler the platform calls with an exception nothing caught, before the process ends;
// none at process start.
typedef void NSUncaughtExceptionHandler(const NSException& exception);
void NSSetUncaughtExceptionHandler(NSUncaughtExceptionHandler* handler);
NSUncaughtExceptionHandler* NSGetUncaughtExceptionHandler();

// Seconds from the platform's reference date (1 January 2001, UTC) to now, by the wall clock.
double NSDateTimeIntervalSinceReferenceDate();

// Platform strings are UTF-16. A string made from UTF-8 bytes that are not valid UTF-8 is nil:
// false, and text left empty.
bool NSStringFromUTF8(const char* utf8, std::u16string& text);
// The UTF-8 form of a string; unpaired surrogates become U+FFFD.
std::string NSStringUTF8String(const std::u16string& text);

// The calendar identifiers of the platform's calendars.
extern const char* const NSCalendarIdentifierGregorian;
extern const char* const NSCalendarIdentifierBuddhist;
extern const char* const NSCalendarIdentifierChinese;
extern const char* const NSCalendarIdentifierHebrew;
extern const char* const NSCalendarIdentifierIslamic;
extern const char* const NSCalendarIdentifierIslamicCivil;
extern const char* const NSCalendarIdentifierJapanese;
extern const char* const NSCalendarIdentifierRepublicOfChina;
extern const char* const NSCalendarIdentifierPersian;
extern const char* const NSCalendarIdentifierIndian;
extern const char* const NSCalendarIdentifierISO8601;
