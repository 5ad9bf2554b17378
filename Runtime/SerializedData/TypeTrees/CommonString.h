#pragma once

#include <cstddef>

// The built-in block of frequent type and field names, NUL-terminated and back to back, then one
// more NUL (the empty string). Serialized type trees store these names as offsets into the block,
// so its content and order never change. Engine code compares names that lie in the block by
// pointer: two such names are equal exactly when their pointers are.
constexpr size_t kCommonStringBufferSize = 1122;
constexpr size_t kCommonStringEmptyOffset = 1121;

extern const char CommonStringBuffer[kCommonStringBufferSize];

inline bool IsCommonString(const char* text)
{
    return text >= CommonStringBuffer && text < CommonStringBuffer + kCommonStringBufferSize;
}

// The block's copy of a text equal to the given one, or null when the block has none. A null text
// or a pointer already inside the block comes back as given. The empty string is not looked up.
// The index behind the look-up is built at engine start-up; before that nothing is found.
const char* FindInternedString(const char* text);
