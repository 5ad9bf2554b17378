#include "Platform/iOS/Foundation.h"

#include <cstdarg>
#include <cstdio>

void NSLog(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    vfprintf(stderr, format, arguments);
    va_end(arguments);
    fputc('\n', stderr);
    fflush(stderr);
}
