/*
 * Makes identifiers from the operating system's random source and writes them as hex text.
 * CreateGUID gathers the bytes in a local buffer and copies them only once all 16 have arrived, so
 * a partial read never reaches the caller's GUID.
 */
#include "Runtime/Utilities/GUID.h"

#include <cerrno>
#include <cstring>
#include <sys/random.h>

#include "Runtime/Logging/LogSystem.h"

namespace
{
// Fills the bytes from the system's random source; false when it cannot.
bool FillRandomBytes(uint8_t* bytes, size_t count)
{
    size_t filled = 0;
    while (filled < count)
    {
        // getrandom may return fewer bytes than asked for, or be interrupted by a signal, so the
        // loop requests the rest.
        ssize_t got = getrandom(bytes + filled, count - filled, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        filled += static_cast<size_t>(got);
    }
    return true;
}
}

void CreateGUID(GUID* guid)
{
    uint8_t bytes[16];
    if (!FillRandomBytes(bytes, sizeof(bytes)))
    {
        LogFormatted(kLogModeError, 0, __LINE__, "Could not create a GUID: the system's random source failed (errno %d).", errno);
        memset(guid->data, 0, sizeof(guid->data));
        return;
    }
    memcpy(guid->data, bytes, sizeof(bytes));
}

core::string GUIDToString(const GUID& guid)
{
    static const char kDigits[] = "0123456789abcdef";
    char text[32];
    for (int word = 0; word < 4; ++word)
    {
        uint32_t value = guid.data[word];
        // Shifting after each digit puts the lowest nibble first: 0x12345678 becomes "87654321".
        for (int nibble = 0; nibble < 8; ++nibble, value >>= 4)
            text[word * 8 + nibble] = kDigits[value & 0xFu];
    }
    return core::string(text, sizeof(text));
}
