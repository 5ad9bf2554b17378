#include "Platform/iOS/Foundation.h"

#include <cstdarg>
#include <cstdio>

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
