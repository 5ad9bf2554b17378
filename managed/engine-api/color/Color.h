#pragma once
// A float colour with the memory image of the engine's colour record; channels are never clamped.
#include <cstdint>

#include "Platform/ManagedRuntime/OrvaneObject.h"

namespace VorelEngine
{
struct Vector4;

struct Color
{
    float r, g, b, a;

    void ctor(float red, float green, float blue, float alpha);
    // Opaque.
    void ctor(float red, float green, float blue);

    static Color get_white() { return { 1.0f, 1.0f, 1.0f, 1.0f }; }
    static Color get_black() { return { 0.0f, 0.0f, 0.0f, 1.0f }; }
    // 235/255 and 4/255 as the nearest floats.
    static Color get_yellow() { return { 1.0f, 0.92156863f, 0.015686275f, 1.0f }; }
    static Color get_clear() { return { 0.0f, 0.0f, 0.0f, 0.0f }; }

    // Alpha is scaled too.
    static Color op_Multiply(Color color, float factor);
    // t clamped to 0-1 (NaN stays NaN); alpha interpolated too.
    static Color Lerp(Color from, Color to, float t);
    static Vector4 ToVector4(Color color);
    static Color FromVector4(Vector4 vector);

    // Tolerant, through Vector4: the squared length of the difference below 9.9999994e-11.
    static bool op_Equality(Color a, Color b);
    static bool op_Inequality(Color a, Color b) { return !op_Equality(a, b); }
    // The Vector4 hash of the exact channels.
    int32_t GetHashCode() const;
    // Exact per channel; NaN equals NaN, +0 equals -0.
    bool Equals(Color other) const;
    // True only for a boxed Color exactly equal.
    bool EqualsObject(OrvaneObject* other) const;
    OrvaneString* ToString() const;
};
}
