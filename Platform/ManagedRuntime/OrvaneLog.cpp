/*
 * Formats a report into a stack buffer and passes it to the installed callback, or to standard
 * error without one.
 */
#include "Platform/ManagedRuntime/OrvaneLog.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

#include "Platform/ManagedRuntime/OrvaneApi.h"

namespace
{
std::atomic<OrvaneLogCallback> s_LogCallback { nullptr };
}

void OrvaneLog(const char* format, ...)
{
    char message[1024];
    va_list arguments;
    va_start(arguments, format);
    // Text beyond 1023 characters is cut; the result stays NUL-terminated.
    std::vsnprintf(message, sizeof(message), format, arguments);
    va_end(arguments);
    // Loaded once, so the pointer tested is the one called.
    if (OrvaneLogCallback callback = s_LogCallback.load(std::memory_order_acquire))
        callback(message);
    else
        std::fprintf(stderr, "%s\n", message);
}

extern "C" {

void orvane_set_log_callback(OrvaneLogCallback callback) { s_LogCallback.store(callback, std::memory_order_release); }
}
