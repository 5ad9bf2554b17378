// The managed value types are read and written in place by native code, so each field sits where
// the native record keeps it.
#include <gtest/gtest.h>

#include <cstddef>

#include "Runtime/Math/Geometry/AABB.h"
#include "Runtime/Math/Geometry/Plane.h"
#include "Runtime/Math/Geometry/Rect.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Vector2f.h"
#include "Runtime/Math/Vector4f.h"
#include "managed/engine-api/math/Bounds.h"
#include "managed/engine-api/math/Matrix4x4.h"
#include "managed/engine-api/math/Plane.h"
#include "managed/engine-api/math/Quaternion.h"
#include "managed/engine-api/math/Rect.h"

namespace
{
namespace Managed = VorelEngine;

// Size and last-component offset are compared at compile time, so a field added to one side only
// stops the build instead of shifting what the other side reads.
static_assert(sizeof(Managed::Vector2) == sizeof(Vector2f) && offsetof(Managed::Vector2, y) == offsetof(Vector2f, y));
static_assert(sizeof(Managed::Vector3) == sizeof(Vector3f) && offsetof(Managed::Vector3, z) == offsetof(Vector3f, z));
static_assert(sizeof(Managed::Vector4) == sizeof(Vector4f) && offsetof(Managed::Vector4, w) == offsetof(Vector4f, w));
static_assert(sizeof(Managed::Quaternion) == sizeof(Quaternionf) && offsetof(Managed::Quaternion, w) == offsetof(Quaternionf, w));
// All four fields are checked because they pair up under different names, and swapping two of them
// would leave the size unchanged.
static_assert(sizeof(Managed::Rect) == sizeof(Rectf) && offsetof(Managed::Rect, m_XMin) == offsetof(Rectf, x)
    && offsetof(Managed::Rect, m_YMin) == offsetof(Rectf, y) && offsetof(Managed::Rect, m_Width) == offsetof(Rectf, width)
    && offsetof(Managed::Rect, m_Height) == offsetof(Rectf, height));
static_assert(sizeof(Managed::Bounds) == sizeof(AABB) && offsetof(Managed::Bounds, m_Extents) == offsetof(AABB, m_Extent));
static_assert(sizeof(Managed::Plane) == sizeof(Plane) && offsetof(Managed::Plane, m_DistanceTerm) == offsetof(Plane, distance));
// Equal size alone says nothing about element order, which the offsets below pin down for the
// managed side.
static_assert(sizeof(Managed::Matrix4x4) == sizeof(Matrix4x4f));
// Column-major: m(row, column) at column * 4 + row.
static_assert(offsetof(Managed::Matrix4x4, m30) == 3 * sizeof(float) && offsetof(Managed::Matrix4x4, m03) == 12 * sizeof(float)
    && offsetof(Managed::Matrix4x4, m12) == 9 * sizeof(float));

// Ties the offsets to native code's own accessor. m12 is float 2 * 4 + 1 = 9; a row-major Get(1,
// 2) would read float 6, which is m21 and still zero, so the check would fail.
TEST(ValueTypeLayoutTest, MatrixElementsSitWhereNativeCodeReadsThem)
{
    Managed::Matrix4x4 managed = Managed::Matrix4x4::kZero;
    managed.m12 = 5;
    managed.m30 = 7;
    Matrix4x4f native;
    static_assert(sizeof(native) == sizeof(managed));
    // Copying the bytes avoids reading one struct through a pointer to the other, which the
    // aliasing rules forbid.
    __builtin_memcpy(&native, &managed, sizeof(native));
    EXPECT_EQ(native.Get(1, 2), 5.0f);
    EXPECT_EQ(native.Get(3, 0), 7.0f);
}
}
