/*
 * Formats text into fixed buffers and builds engine strings from the result. Both variadic
 * functions go through VFormatBounded, which handles termination, failure and the length cap.
 */
#include "Runtime/Utilities/StringUtility.h"

#include <cstdio>

namespace
{
const size_t kFormatStringBufferSize = 10240;
}

int VFormatBounded(char* buffer, size_t size, const char* format, va_list arguments)
{
    // With no bytes there is no room for a terminator, and size - 1 would wrap around.
    if (size == 0)
        return 0;
    int reported = vsnprintf(buffer, size, format, arguments);
    buffer[size - 1] = '\0';
    if (reported < 0)
    {
        buffer[0] = '\0';
        return reported;
    }
    // A result equal to size means the text was cut, since at most size - 1 characters fit.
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
    // Cut output reports 10240, but only 10239 characters precede the terminator.
    size_t length = static_cast<size_t>(reported) < sizeof(buffer) ? static_cast<size_t>(reported) : sizeof(buffer) - 1;
    return core::string(buffer, length);
}

core::string FormatBytes(int64_t bytes)
{
    if (bytes < 0)
        return core::string("Unknown");
    if (bytes < 512)
        return FormatString("%lld B", static_cast<long long>(bytes));
    if (bytes < 524288)
        return FormatString("%01.1f KB", static_cast<double>(bytes) / 1024.0);
    // Integer division drops the partial kilobyte: 1048575 gives 1023, then 0.999, shown as 1.0
    // MB.
    if (bytes < 536870912)
        return FormatString("%01.1f MB", static_cast<double>(bytes / 1024) / 1024.0);
    return FormatString("%01.2f GB", static_cast<double>(bytes / 1048576) / 1024.0);
}
