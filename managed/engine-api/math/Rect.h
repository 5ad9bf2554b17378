#pragma once
// Axis-aligned 2D rectangle from its minimum corner: screen, viewport, sprite and GUI areas. Laid
// out as native code's Rectf. Width and height may be negative; nothing normalises them unasked.
#include <cstdint>

#include "managed/engine-api/math/FloatBits.h"
#include "managed/engine-api/math/Vector2.h"

namespace VorelEngine
{
struct Rect
{
    float m_XMin, m_YMin, m_Width, m_Height;

    static Rect get_zero() { return { 0.0f, 0.0f, 0.0f, 0.0f }; }
    float get_x() const { return m_XMin; }
    void set_x(float value) { m_XMin = value; }
    float get_y() const { return m_YMin; }
    void set_y(float value) { m_YMin = value; }
    float get_width() const { return m_Width; }
    void set_width(float value) { m_Width = value; }
    float get_height() const { return m_Height; }
    void set_height(float value) { m_Height = value; }
    Vector2 get_position() const { return { m_XMin, m_YMin }; }
    Vector2 get_min() const { return { m_XMin, m_YMin }; }
    float get_xMin() const { return m_XMin; }
    float get_yMin() const { return m_YMin; }
    float get_xMax() const { return m_XMin + m_Width; }
    float get_yMax() const { return m_YMin + m_Height; }
    Vector2 get_max() const { return { get_xMax(), get_yMax() }; }
    Vector2 get_size() const { return { m_Width, m_Height }; }
    Vector2 get_center() const { return { m_XMin + m_Width * 0.5f, m_YMin + m_Height * 0.5f }; }

    // Minimum edges inside, maximum edges outside; a negative size contains nothing.
    bool Contains(Vector2 point) const
    {
        return point.x >= m_XMin && point.x < get_xMax() && point.y >= m_YMin && point.y < get_yMax();
    }
    // Strict on every edge: a shared edge or a zero size does not overlap.
    bool Overlaps(Rect other) const
    {
        return other.get_xMax() > m_XMin && other.m_XMin < get_xMax() && other.get_yMax() > m_YMin && other.m_YMin < get_yMax();
    }
    // With allowInverse both rectangles first get positive sizes.
    bool Overlaps(Rect other, bool allowInverse) const { return allowInverse ? SortMinMax(*this).Overlaps(SortMinMax(other)) : Overlaps(other); }
    static Rect SortMinMax(Rect rect);

    // Plain IEEE comparison: a NaN field makes a rectangle unequal to itself.
    static bool op_Equality(Rect a, Rect b) { return a.m_XMin == b.m_XMin && a.m_YMin == b.m_YMin && a.m_Width == b.m_Width && a.m_Height == b.m_Height; }
    static bool op_Inequality(Rect a, Rect b) { return !op_Equality(a, b); }
    // Exact, with NaN equal to NaN.
    bool Equals(Rect other) const
    {
        return FloatEqualsExactly(m_XMin, other.m_XMin) && FloatEqualsExactly(m_YMin, other.m_YMin) && FloatEqualsExactly(m_Width, other.m_Width)
            && FloatEqualsExactly(m_Height, other.m_Height);
    }
    bool Equals(OrvaneObject* other) const;
    // Width before y.
    int32_t GetHashCode() const { return CombineFieldHashes(FloatHash(m_XMin), FloatHash(m_Width), FloatHash(m_YMin), FloatHash(m_Height)); }
    OrvaneString* ToString() const;
};
static_assert(sizeof(Rect) == 16, "Rect is native code's Rectf");

inline bool operator==(Rect a, Rect b) { return Rect::op_Equality(a, b); }
inline bool operator!=(Rect a, Rect b) { return Rect::op_Inequality(a, b); }
}
