#pragma once
// The engine's managed value types, laid out bit for bit as native code reads them.
#include <cstdint>

#include "managed/engine-api/color/Color.h"
#include "managed/engine-api/color/Color32.h"

namespace VorelEngine
{
struct Vector2 { float x, y; };
struct Vector3
{
    float x, y, z;
    static Vector3 get_up() { return { 0.0f, 1.0f, 0.0f }; }
    static Vector3 op_Addition(Vector3 a, Vector3 b) { return { a.x + b.x, a.y + b.y, a.z + b.z }; }
};
struct Vector4 { float x, y, z, w; };
struct Vector2Int { int32_t m_X, m_Y; };
struct Vector3Int { int32_t m_X, m_Y, m_Z; };
struct Quaternion { float x, y, z, w; };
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
