#pragma once

#include <cstdarg>

// The platform log call: one formatted line on the standard error stream.
void NSLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The same with an argument list.
void NSLogv(const char* format, va_list arguments) __attribute__((format(printf, 1, 0)));
