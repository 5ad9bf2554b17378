/*
 * Writes log lines to standard error, keeps the process's uncaught exception handler and converts
 * wall-clock time to the platform's reference date.
 */
#include "Platform/iOS/Foundation.h"

#include <cstdarg>
#include <cstdio>

#include "Platform/iOS/Uptime.h"

namespace
{
NSUncaughtExceptionHandler* s_UncaughtExceptionHandler = nullptr;
}

void NSLog(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    NSLogv(format, arguments);
    va_end(arguments);
}

void NSLogv(const char* format, va_list arguments)
{
    vfprintf(stderr, format, arguments);
    fputc('\n', stderr);
    // Pushes the line out at once even if stderr has been given a buffer.
    fflush(stderr);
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
    // Times before 2001 come out negative; 978307201 seconds and 500000 microseconds give 1.5.
    return static_cast<double>(now.seconds) - kReferenceDateSince1970 + static_cast<double>(now.microseconds) * 1e-6;
}
