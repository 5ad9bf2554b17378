#pragma once

#include <cstdint>

// The start-up table of single- to half-precision conversion, indexed by a float's exponent
// byte. Bits 0-15 of an entry hold twice the half-precision pattern of the exponent part (one
// extra low bit for rounding), bits 16-23 the right shift applied to the 23-bit mantissa.
// Built by the static initialisation registry at engine start.
enum { kFloatToHalfTableSize = 256 };

void InitFloatToHalfTable();
const uint32_t* GetFloatToHalfTable();

inline uint32_t FloatToHalfTableBase(uint32_t entry) { return entry & 0xffffu; }
inline uint32_t FloatToHalfTableShift(uint32_t entry) { return (entry >> 16) & 0xffu; }
