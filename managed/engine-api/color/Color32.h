#pragma once
// A colour of four bytes: one 32-bit word with r in the lowest byte.
#include <cstdint>

#include "Platform/ManagedRuntime/OrvaneObject.h"

namespace VorelEngine
{
struct Color;

struct Color32
{
    uint8_t r, g, b, a;

    void ctor(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha);

    // Each channel clamped to 0-1, times 255, truncated; NaN gives 0 and +inf 255.
    static Color32 FromColor(Color color);
    // Each byte divided by 255, exactly.
    static Color ToColor(Color32 color);

    // All four bytes equal.
    bool Equals(Color32 other) const { return r == other.r && g == other.g && b == other.b && a == other.a; }
    // True only for a boxed Color32 with the same bytes.
    bool Equals(OrvaneObject* other) const;
    // The colour's 32-bit word, r in the lowest byte.
    int32_t GetHashCode() const { return static_cast<int32_t>(uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16 | uint32_t(a) << 24); }
    OrvaneString* ToString() const;
};
}
