#pragma once
// Axis-aligned 3D box by centre and half size: renderer and mesh bounds. Laid out as native code's
// AABB. Negative extents are kept as they are.
#include <cstdint>

#include "managed/engine-api/math/Vector3.h"

namespace VorelEngine
{
struct Bounds
{
    Vector3 m_Center;
    Vector3 m_Extents;

    // From the centre and the full size.
    void ctor(Vector3 center, Vector3 size)
    {
        m_Center = center;
        m_Extents = size * 0.5f;
    }

    Vector3 get_center() const { return m_Center; }
    void set_center(Vector3 value) { m_Center = value; }
    Vector3 get_size() const { return m_Extents * 2.0f; }
    void set_size(Vector3 value) { m_Extents = value * 0.5f; }
    Vector3 get_min() const { return m_Center - m_Extents; }
    Vector3 get_max() const { return m_Center + m_Extents; }
    void SetMinMax(Vector3 min, Vector3 max)
    {
        m_Extents = (max - min) * 0.5f;
        m_Center = min + m_Extents;
    }
    // Grows to take in the point, or both corners of the box.
    void Encapsulate(Vector3 point) { SetMinMax(Vector3::Min(get_min(), point), Vector3::Max(get_max(), point)); }
    void Encapsulate(Bounds bounds)
    {
        Encapsulate(bounds.m_Center - bounds.m_Extents);
        Encapsulate(bounds.m_Center + bounds.m_Extents);
    }

    // The tolerant Vector3 equality of the centres, then of the extents.
    static bool op_Equality(Bounds a, Bounds b) { return a.m_Center == b.m_Center && a.m_Extents == b.m_Extents; }
    static bool op_Inequality(Bounds a, Bounds b) { return !op_Equality(a, b); }
    bool Equals(Bounds other) const { return m_Center.Equals(other.m_Center) && m_Extents.Equals(other.m_Extents); }
    bool Equals(OrvaneObject* other) const;
    int32_t GetHashCode() const { return CombineFieldHashes(m_Center.GetHashCode(), m_Extents.GetHashCode()); }
    OrvaneString* ToString() const;
};
static_assert(sizeof(Bounds) == 24, "Bounds is native code's AABB");

inline bool operator==(Bounds a, Bounds b) { return Bounds::op_Equality(a, b); }
inline bool operator!=(Bounds a, Bounds b) { return Bounds::op_Inequality(a, b); }
}
