#include "Platform/iOS/Foundation.h"

#include <cstdarg>
#include <cstdio>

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
