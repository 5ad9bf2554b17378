#pragma once

#include <cstddef>
#include <cstdint>

// The standard CRC-32 checksum (reflected polynomial 0x04C11DB7, the one zlib computes).
// A checksum is Crc32End(Crc32Update(Crc32Begin(), bytes, length)); updates may be chained
// over consecutive pieces of the input.
uint32_t Crc32Begin();
uint32_t Crc32Update(uint32_t crc, const void* bytes, size_t length);
uint32_t Crc32End(uint32_t crc);
