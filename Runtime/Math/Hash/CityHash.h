#pragma once

#include <cstddef>
#include <cstdint>

// CityHash64 of CityHash 1.1: the 64-bit hash for hash-table keys and short identifiers.
// Stored hashes depend on its exact values, so it must never change version.
uint64_t CityHash64(const void* bytes, size_t length);
