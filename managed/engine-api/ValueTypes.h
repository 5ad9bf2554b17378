#pragma once
// The engine's managed value types, laid out bit for bit as native code reads them.
#include <cstdint>

#include "managed/engine-api/color/Color.h"
#include "managed/engine-api/color/Color32.h"
#include "managed/engine-api/math/Bounds.h"
#include "managed/engine-api/math/Matrix4x4.h"
#include "managed/engine-api/math/Quaternion.h"
#include "managed/engine-api/math/Rect.h"
#include "managed/engine-api/math/Vector2.h"
#include "managed/engine-api/math/Vector3.h"
#include "managed/engine-api/math/Vector4.h"

struct OrvaneObject;
struct OrvaneString;

namespace VorelEngine
{
struct Vector2Int { int32_t m_X, m_Y; };
struct Vector3Int { int32_t m_X, m_Y, m_Z; };
struct RectInt { int32_t m_XMin, m_YMin, m_Width, m_Height; };
struct BoundsInt { Vector3Int m_Position; Vector3Int m_Size; };
struct LayerMask
{
    int32_t m_Mask;

    static int32_t op_Implicit(LayerMask mask) { return mask.m_Mask; }
    static LayerMask op_Implicit(int32_t value) { return { value }; }
};
// An interned property name: equal texts give equal ids.
struct PropertyName
{
    int32_t id;

    static PropertyName FromString(OrvaneString* name);
    static PropertyName FromId(int32_t id) { return PropertyName { id }; }
    bool Equals(PropertyName other) const { return id == other.id; }
    // True exactly for a boxed PropertyName with the same id.
    bool EqualsObject(OrvaneObject* other) const;
    int32_t GetHashCode() const { return id; }
    OrvaneString* ToString() const;
    friend bool operator==(PropertyName left, PropertyName right) { return left.id == right.id; }
    friend bool operator!=(PropertyName left, PropertyName right) { return left.id != right.id; }
};
}
