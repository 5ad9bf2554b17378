/*
 * Pins down the edge behaviour of the managed geometry types: which borders count as inside, how
 * NaN and signed zero compare, what a missed raycast reports and when a projective divide happens.
 * Most tests work on plain values. Those that need managed strings, boxed objects or managed
 * exceptions start a runtime first, either by a call in the test or through the matrix fixture.
 * The boxed tests compare each virtual call with the type's direct method, so both routes must
 * agree.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Platform/ManagedRuntime/ClassLibrary/Exceptions/Exception.h"
#include "Platform/ManagedRuntime/Calls/OrvaneException.h"
#include "Runtime/Testing/Managed/ManagedModuleFixture.h"
#include "Runtime/Testing/Managed/ManagedTestClasses.h"
#include "managed/engine-api/math/Bounds.h"
#include "managed/engine-api/math/IndexRange.h"
#include "managed/engine-api/math/Matrix4x4.h"
#include "managed/engine-api/math/Plane.h"
#include "managed/engine-api/math/Rect.h"

namespace
{
using VorelEngine::Bounds;
using VorelEngine::Matrix4x4;
using VorelEngine::Plane;
using VorelEngine::Ray;
using VorelEngine::Rect;
using VorelEngine::Vector3;
using VorelEngine::Vector4;

// Goes through ctor because that is where the direction is normalised; filling the fields directly
// would skip it.
Ray MakeRay(Vector3 origin, Vector3 direction)
{
    Ray ray;
    ray.ctor(origin, direction);
    return ray;
}

TEST(RectTest, ContainsIncludesOnlyTheMinimumEdges)
{
    const Rect rect { 0, 0, 10, 10 };
    struct Case { float x, y; bool inside; };
    // The two points at 10 lie on the maximum edges and are outside, while 0,0 on the minimum
    // edges is inside. A NaN coordinate fails every ordered comparison, so it is outside as well.
    const Case cases[] = { { 0, 0, true }, { 10, 5, false }, { 5, 10, false }, { 9.99f, 9.99f, true }, { NAN, 5, false } };
    for (const Case& c : cases)
        EXPECT_EQ(rect.Contains({ c.x, c.y }), c.inside) << c.x << " " << c.y;
    // With negative sizes the minimum is 10 and the maximum is 0, so no coordinate can be at or
    // above the one and below the other.
    EXPECT_FALSE((Rect { 10, 10, -10, -10 }).Contains({ 5, 5 }));
}

TEST(RectTest, OverlapsIsStrictAndSortsOnlyWhenAskedTo)
{
    const Rect rect { 0, 0, 10, 10 };
    // Both rectangles share the edge x = 10 but no area, which a strict comparison rejects; moving
    // the second one to 9.9 makes them overlap.
    EXPECT_FALSE(rect.Overlaps({ 10, 0, 5, 5 }));
    EXPECT_TRUE(rect.Overlaps({ 9.9f, 0, 5, 5 }));
    EXPECT_FALSE(rect.Overlaps({ 10, 5, 0, 0 }));
    const Rect inverted { 10, 10, -10, -10 };
    // Leaving out the flag must give the same answer as passing false: the inverted rectangle is
    // compared as it stands, running from 10 down to 0.
    EXPECT_FALSE(inverted.Overlaps({ 5, 5, 1, 1 }));
    EXPECT_FALSE(inverted.Overlaps({ 5, 5, 1, 1 }, false));
    // Sorted first, the rectangle spans 0 to 10 on both axes and contains the tested one.
    EXPECT_TRUE(inverted.Overlaps({ 5, 5, 1, 1 }, true));
    EXPECT_TRUE(Rect::SortMinMax(inverted).Equals({ 0, 0, 10, 10 }));
}

TEST(RectTest, AccessorsEqualityAndHash)
{
    const Rect rect { 1, 2, 3, 4 };
    // Half the size is added to the position: 1 + 3 / 2 = 2.5 and 2 + 4 / 2 = 4.
    EXPECT_TRUE(rect.get_center().Equals({ 2.5f, 4 }));
    EXPECT_EQ(rect.get_xMax(), 4.0f);
    EXPECT_EQ(rect.get_yMax(), 6.0f);
    const Rect withNaN { NAN, 0, 1, 1 };
    // The operators follow float comparison, where NaN differs even from itself, while Equals
    // treats two NaNs as equal. Collections that rely on Equals can therefore still find such a
    // value.
    EXPECT_FALSE(withNaN == withNaN);
    EXPECT_TRUE(withNaN != withNaN);
    EXPECT_TRUE(withNaN.Equals(withNaN));
    // Width is shifted left and y right: swapping them changes the hash.
    EXPECT_NE((Rect { 0, 1, 2, 0 }).GetHashCode(), (Rect { 0, 2, 1, 0 }).GetHashCode());
}

TEST(BoundsTest, EncapsulateGrowsFromTheCurrentCorners)
{
    Bounds bounds;
    bounds.ctor({ 0, 0, 0 }, { 2, 2, 2 });
    // The box spans -1 to 1 on each axis. Taking in x = 3 stretches x to -1..3, which gives centre
    // 1 and half size 2, and leaves y and z alone.
    bounds.Encapsulate(Vector3 { 3, 0, 0 });
    EXPECT_TRUE(bounds.get_center().Equals({ 1, 0, 0 }));
    EXPECT_TRUE(bounds.m_Extents.Equals({ 2, 1, 1 }));

    Bounds other;
    // A size of 1 means a half size of 0.5, so this box reaches from 4.5 to 5.5 in y. The union
    // then spans -1 to 5.5, a height of 6.5.
    other.ctor({ 0, 5, 0 }, { 1, 1, 1 });
    bounds.Encapsulate(other);
    EXPECT_TRUE(bounds.get_min().Equals({ -1, -1, -1 }));
    EXPECT_TRUE(bounds.get_max().Equals({ 3, 5.5f, 1 }));
    EXPECT_TRUE(bounds.get_size().Equals({ 4, 6.5f, 2 }));
}

TEST(RayTest, DirectionIsNormalisedOrZero)
{
    const Ray ray = MakeRay({ 1, 2, 3 }, { 0, 0, 10 });
    EXPECT_TRUE(ray.get_direction().Equals({ 0, 0, 1 }));
    // The distance is measured along the unit direction: z = 3 + 2 * 1 = 5, not 3 + 2 * 10.
    EXPECT_TRUE(ray.GetPoint(2).Equals({ 1, 2, 5 }));
    // A direction this short becomes zero instead of being scaled up to unit length.
    EXPECT_TRUE(MakeRay({ 0, 0, 0 }, { 0, 0, 0.000001f }).get_direction().Equals({ 0, 0, 0 }));
}

TEST(IndexRangeTest, EndWrapsAroundOnOverflow)
{
    EXPECT_EQ((VorelEngine::IndexRange { 3, 4 }).get_end(), 7);
    EXPECT_EQ((VorelEngine::IndexRange { INT32_MAX, 1 }).get_end(), INT32_MIN);
}

TEST(PlaneTest, RaycastWritesTheDistanceEvenWhenItMisses)
{
    Plane plane;
    // Built from a normal and a point on the plane. The normal is scaled to length 1, and the
    // distance term is minus its dot product with the point: -(-1 * 5) = 5.
    plane.ctor({ 0, 0, -2 }, { 0, 0, 5 });
    EXPECT_TRUE(plane.m_UnitNormal.Equals({ 0, 0, -1 }));
    EXPECT_EQ(plane.m_DistanceTerm, 5.0f);

    struct Case { Vector3 origin, direction; bool hits; float enter; };
    // The distance is -(normal · origin + 5) / (normal · direction). The first ray gives -5 / -1 =
    // 5. The second runs parallel to the plane and reports 0. The third points away and gives -5 /
    // 1 = -5. The last starts on the plane, and its distance of 0 does not count as a hit.
    const Case cases[] = {
        { { 0, 0, 0 }, { 0, 0, 1 }, true, 5 },
        { { 0, 0, 0 }, { 1, 0, 0 }, false, 0 },
        { { 0, 0, 0 }, { 0, 0, -1 }, false, -5 },
        { { 0, 0, 5 }, { 0, 0, 1 }, false, 0 },
    };
    for (const Case& c : cases)
    {
        // No case expects 99, so a raycast that left the output unwritten would be noticed.
        float enter = 99;
        EXPECT_EQ(plane.Raycast(MakeRay(c.origin, c.direction), &enter), c.hits) << c.direction.z;
        EXPECT_EQ(enter, c.enter) << c.direction.z;
    }
}

TEST(PlaneTest, ToStringListsTheNormalAndTheDistance)
{
    // ToString allocates a managed string, which needs a running runtime.
    StartManagedTestRuntime();
    Plane plane;
    plane.ctor({ 0, 0, -2 }, { 0, 0, 5 });
    EXPECT_EQ(OrvaneStringToUTF8(plane.ToString()), "(normal:(0.0, 0.0, -1.0), distance:5.0)");
}

// Boxed value types answer System.Object's virtual methods with their own, which composite
// formatting, collections and Debug.Log reach through the vtable.
TEST(BoxedValueTypeTest, ObjectVirtualMethodsAreTheTypesOwn)
{
    StartManagedTestRuntime();
    // Calls through the vtable slot, not the C++ method, so a type registered without its own
    // override would give different text here.
    auto virtualText = [](OrvaneObject* boxed) { return OrvaneStringToUTF8(OrvaneCallVirtual<OrvaneString*>(boxed, OrvaneObject::kSlotToString)); };
    // A ray and bounds format their vectors through the vectors' own text.
    const Ray ray = MakeRay({ 1, 2, 3 }, { 0, 0, 10 });
    EXPECT_EQ(OrvaneStringToUTF8(ray.ToString()), "Origin: (1.0, 2.0, 3.0), Dir: (0.0, 0.0, 1.0)");
    EXPECT_EQ(virtualText(OrvaneBoxValue(ray)), OrvaneStringToUTF8(ray.ToString()));
    const Bounds bounds { { 1, 0, 0 }, { 2, 1, 1 } };
    EXPECT_EQ(OrvaneStringToUTF8(bounds.ToString()), "Center: (1.0, 0.0, 0.0), Extents: (2.0, 1.0, 1.0)");
    Plane plane;
    plane.ctor({ 0, 0, -2 }, { 0, 0, 5 });
    EXPECT_EQ(virtualText(OrvaneBoxValue(plane)), OrvaneStringToUTF8(plane.ToString()));

    // Each type's pair: two values equal by Equals (+0 and -0, NaN and NaN) whose bytes differ.
    struct Case { const char* type; OrvaneObject* a; OrvaneObject* b; int32_t hash; std::string text; };
    // The y component is NaN in both, so this pair covers the NaN rule and the signed zero rule at
    // once.
    const Vector3 zero { 0, NAN, 0 }, negativeZero { -0.0f, NAN, 0 };
    const VorelEngine::Vector2 zero2 { 0, 1 }, negativeZero2 { -0.0f, 1 };
    const Vector4 zero4 { 0, 1, 2, 3 }, negativeZero4 { -0.0f, 1, 2, 3 };
    const VorelEngine::Quaternion zeroQ { 0, 0, 0, 1 }, negativeZeroQ { -0.0f, 0, 0, 1 };
    const Rect zeroRect { 0, 1, 2, 3 }, negativeZeroRect { -0.0f, 1, 2, 3 };
    const Bounds zeroBounds { { 0, 0, 0 }, { 1, 1, 1 } }, negativeZeroBounds { { -0.0f, 0, 0 }, { 1, 1, 1 } };
    // Both matrices start with every element zero; only the sign of m00 tells them apart.
    Matrix4x4 matrix {}, negativeZeroMatrix {};
    negativeZeroMatrix.m00 = -0.0f;
    const Case cases[] = {
        { "Vector2", OrvaneBoxValue(zero2), OrvaneBoxValue(negativeZero2), zero2.GetHashCode(), OrvaneStringToUTF8(zero2.ToString()) },
        { "Vector3", OrvaneBoxValue(zero), OrvaneBoxValue(negativeZero), zero.GetHashCode(), OrvaneStringToUTF8(zero.ToString()) },
        { "Vector4", OrvaneBoxValue(zero4), OrvaneBoxValue(negativeZero4), zero4.GetHashCode(), OrvaneStringToUTF8(zero4.ToString()) },
        { "Quaternion", OrvaneBoxValue(zeroQ), OrvaneBoxValue(negativeZeroQ), zeroQ.GetHashCode(), OrvaneStringToUTF8(zeroQ.ToString()) },
        { "Rect", OrvaneBoxValue(zeroRect), OrvaneBoxValue(negativeZeroRect), zeroRect.GetHashCode(), OrvaneStringToUTF8(zeroRect.ToString()) },
        { "Bounds", OrvaneBoxValue(zeroBounds), OrvaneBoxValue(negativeZeroBounds), zeroBounds.GetHashCode(), OrvaneStringToUTF8(zeroBounds.ToString()) },
        { "Matrix4x4", OrvaneBoxValue(matrix), OrvaneBoxValue(negativeZeroMatrix), matrix.GetHashCode(), OrvaneStringToUTF8(matrix.ToString()) },
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(virtualText(c.a), c.text) << c.type;
        EXPECT_EQ(OrvaneCallVirtual<int32_t>(c.a, OrvaneObject::kSlotGetHashCode), c.hash) << c.type;
        EXPECT_TRUE(OrvaneCallVirtual<bool>(c.a, OrvaneObject::kSlotEquals, c.b)) << c.type;
        // A boxed ray is of another type than every case in the table, so equality has to check
        // the type before reading any fields.
        EXPECT_FALSE(OrvaneCallVirtual<bool>(c.a, OrvaneObject::kSlotEquals, OrvaneBoxValue(ray))) << c.type;
        EXPECT_FALSE(OrvaneCallVirtual<bool>(c.a, OrvaneObject::kSlotEquals, static_cast<OrvaneObject*>(nullptr))) << c.type;
    }
}

// Holds the managed runtime for the length of each test, because the column index check raises a
// managed exception and one comparison boxes a matrix.
class Matrix4x4Test : public ::testing::Test
{
protected:
    ScopedFixtureMonoManager m_Manager;
};

TEST_F(Matrix4x4Test, PointTransformsDifferOnlyInTheProjectiveRow)
{
    // Columns are given in order, so column3 holds the translation and w. With translation 5, 6, 7
    // the point 1, 2, 3 moves to 6, 8, 10 either way. With w = 2 only MultiplyPoint divides,
    // turning 2, 4, 6 into 1, 2, 3.
    struct Case { Vector4 column0, column1, column2, column3; Vector3 input, projected, affine; };
    const Case cases[] = {
        { { 1, 0, 0, 0 }, { 0, 1, 0, 0 }, { 0, 0, 1, 0 }, { 0, 0, 0, 1 }, { 1, 2, 3 }, { 1, 2, 3 }, { 1, 2, 3 } },
        { { 1, 0, 0, 0 }, { 0, 1, 0, 0 }, { 0, 0, 1, 0 }, { 5, 6, 7, 1 }, { 1, 2, 3 }, { 6, 8, 10 }, { 6, 8, 10 } },
        { { 1, 0, 0, 0 }, { 0, 1, 0, 0 }, { 0, 0, 1, 0 }, { 0, 0, 0, 2 }, { 2, 4, 6 }, { 1, 2, 3 }, { 2, 4, 6 } },
    };
    for (const Case& c : cases)
    {
        Matrix4x4 matrix;
        matrix.ctor(c.column0, c.column1, c.column2, c.column3);
        EXPECT_TRUE(matrix.MultiplyPoint(c.input).Equals(c.projected)) << c.column3.x << " " << c.column3.w;
        EXPECT_TRUE(matrix.MultiplyPoint3x4(c.input).Equals(c.affine)) << c.column3.x << " " << c.column3.w;
        EXPECT_TRUE(matrix.GetColumn(3).Equals(c.column3));
    }
}

TEST_F(Matrix4x4Test, ColumnIndexOutsideTheMatrixRaises)
{
    // These are the nearest indices on either side of the valid range 0 to 3.
    for (int32_t index : { -1, 4 })
        EXPECT_THROW(Matrix4x4::kIdentity.GetColumn(index), OrvaneExceptionWrapper) << index;
    EXPECT_TRUE(Matrix4x4::kIdentity.Equals(Matrix4x4::kIdentity));
    EXPECT_FALSE(Matrix4x4::kIdentity.Equals(Matrix4x4::kZero));
    // Selects the overload that takes an object, which must unbox before comparing.
    EXPECT_TRUE(Matrix4x4::kIdentity.Equals(OrvaneBoxValue(Matrix4x4::kIdentity)));
}
}
