#pragma once
// The engine's managed value types, laid out bit for bit as native code reads them.
#include <cstdint>

#include "managed/engine-api/math/Quaternion.h"
#include "managed/engine-api/math/Vector2.h"
#include "managed/engine-api/math/Vector3.h"
#include "managed/engine-api/math/Vector4.h"

namespace VorelEngine
{
struct Vector2Int { int32_t m_X, m_Y; };
struct Vector3Int { int32_t m_X, m_Y, m_Z; };
struct Color { float r, g, b, a; };
struct Color32 { uint8_t r, g, b, a; };
struct Rect { float m_XMin, m_YMin, m_Width, m_Height; };
struct RectInt { int32_t m_XMin, m_YMin, m_Width, m_Height; };
struct Bounds { Vector3 m_Center; Vector3 m_Extents; };
struct BoundsInt { Vector3Int m_Position; Vector3Int m_Size; };
// Column by column: m00, m10, m20, m30, m01, ...
struct Matrix4x4
{
    float m00, m10, m20, m30;
    float m01, m11, m21, m31;
    float m02, m12, m22, m32;
    float m03, m13, m23, m33;
};
struct LayerMask { int32_t m_Mask; };
struct PropertyName { int32_t id; };
}
