#pragma once

#include <cstddef>
#include <cstdint>

// The 32-bit xxHash of a byte range; chaining passes one result as the next seed.
uint32_t XXHash32(const void* data, size_t length, uint32_t seed);
