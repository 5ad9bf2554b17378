#pragma once
// Start and length of a text selection, as the UI input field reads it.
#include <cstdint>

namespace VorelEngine
{
struct IndexRange
{
    int32_t start;
    int32_t length;

    // Wraps around on 32-bit overflow.
    int32_t get_end() const { return static_cast<int32_t>(static_cast<uint32_t>(start) + static_cast<uint32_t>(length)); }
};
}
