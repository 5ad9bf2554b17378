#include "Runtime/Utilities/Crc32.h"

#include <zlib.h>

// zlib's CRC-32 is the same checksum, computed several words at a time; it needs no tables built
// at start-up, so it also serves before engine start and after shutdown. zlib takes and returns
// the finished checksum, while a running value here is the inverted one.
uint32_t Crc32Begin()
{
    return 0xFFFFFFFFu;
}

uint32_t Crc32Update(uint32_t crc, const void* bytes, size_t length)
{
    if (length == 0)
        return crc;
    return ~uint32_t(crc32_z(~crc, static_cast<const Bytef*>(bytes), length));
}

uint32_t Crc32End(uint32_t crc)
{
    return ~crc;
}
