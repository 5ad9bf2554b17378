#pragma once

#include <cstddef>
#include <cstdint>

// Converts byteCount bytes of UTF-8 to UTF-16 code units; characters above U+FFFF become
// surrogate pairs. The destination needs room for byteCount units (no sequence yields more units
// than bytes). On success writes the number of units produced into length and answers true.
// Malformed input (a stray or missing continuation byte, an overlong form, an encoded surrogate,
// a value above U+10FFFF, a sequence cut off by the end) answers false with length 0; units
// already written to the destination are left there.
bool UTF8ToUTF16(const char* source, size_t byteCount, char16_t* destination, int32_t& length);
