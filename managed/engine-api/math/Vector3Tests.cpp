/*
 * Pins down the edge cases of Vector3: tolerant against exact equality, hashing, boxing,
 * normalizing, stepping, NaN handling, index checks and text. Vector2 and Vector4 join in where
 * they follow the same rule. Results are mostly compared with Equals rather than ==, so a small
 * error fails the test and an expected NaN can still match. Index failures go through a helper
 * that turns the raised exception into its message.
 */
#include "managed/engine-api/math/Vector3.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Platform/ManagedRuntime/ClassLibrary/Exceptions/Exception.h"
#include "Platform/ManagedRuntime/Calls/OrvaneException.h"
#include "Runtime/Testing/Managed/ManagedModuleFixture.h"
#include "managed/engine-api/math/Vector4.h"

namespace
{
using VorelEngine::Vector2;
using VorelEngine::Vector3;
using VorelEngine::Vector4;

const float kNaN = std::nanf("");

// The message of the IndexOutOfRangeException that `action` raises; empty when it raises none.
template<class F>
std::string IndexFailure(F action)
{
    try
    {
        action();
    }
    catch (const OrvaneExceptionWrapper& wrapper)
    {
        // A different managed exception gives null here and is reported as its own text, so it
        // can't pass for the expected message or for no exception.
        auto* exception = OrvaneAs<System::IndexOutOfRangeException>(wrapper.Exception());
        return exception != nullptr ? OrvaneStringToUTF8(exception->_message) : "other exception";
    }
    // Reached only when the action returns normally, as the handler above returns on both of its
    // paths.
    return "";
}

// Boxing and exceptions need the managed classes loaded.
class Vector3Test : public ::testing::Test
{
protected:
    // GoogleTest builds a fresh fixture object for each test, so the manager is constructed before
    // every body and destroyed after it.
    ScopedFixtureMonoManager m_Manager;
};

TEST_F(Vector3Test, EqualityOperatorIsTolerantWhileEqualsIsExact)
{
    struct Case { Vector3 a, b; bool byOperator, byEquals; };
    // The first two rows sit on either side of the tolerance: 0.000005 squared is 2.5e-11, below
    // the limit of 9.9999994e-11, and 0.00001 squared is not. The NaN row reverses the outcome,
    // since a NaN difference fails any comparison while Equals accepts the pair.
    const Case cases[] = {
        { { 0, 0, 0 }, { 0.000005f, 0, 0 }, true, false },
        { { 0, 0, 0 }, { 0.00001f, 0, 0 }, false, false },
        { { 1, 2, 3 }, { 1, 2, 3 }, true, true },
        { { kNaN, 0, 0 }, { kNaN, 0, 0 }, false, true },
        { { 0.0f, 0, 0 }, { -0.0f, 0, 0 }, true, true },
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.a == c.b, c.byOperator) << c.b.x;
        EXPECT_EQ(c.a != c.b, !c.byOperator) << c.b.x;
        EXPECT_EQ(c.a.Equals(c.b), c.byEquals) << c.b.x;
    }
    const Vector3 positiveZero { 0.0f, 0, 0 };
    const Vector3 negativeZero { -0.0f, 0, 0 };
    EXPECT_NE(positiveZero.GetHashCode(), negativeZero.GetHashCode());
    // The other two vector types are probed on one side of the limit each.
    EXPECT_TRUE((Vector2 { 0.000005f, 0 } == Vector2 { 0, 0 }));
    EXPECT_FALSE((Vector4 { 0.00001f, 0, 0, 0 } == Vector4 { 0, 0, 0, 0 }));
}

// Expected values are spelled out term by term: the second hash is shifted left by 2, the third
// right by 2 and the fourth right by 1. 0x40000000 shifted left by 2 leaves the 32 bits and gives
// 0. The -2 shows that the right shift copies the sign: 0xC0000000 becomes 0xF0000000, not
// 0x30000000.
TEST_F(Vector3Test, HashCombinesFloatPatternsWithSignedShifts)
{
    // h(1) = 0x3F800000, h(2) = 0x40000000, h(-2) = 0xC0000000, h(4) = 0x40800000.
    EXPECT_EQ(Vector3({ 1, 2, -2 }).GetHashCode(), int32_t(0x3F800000 ^ 0x00000000 ^ 0xF0000000));
    EXPECT_EQ(Vector4({ 1, 1, 1, 4 }).GetHashCode(), int32_t(0x3F800000 ^ 0xFE000000 ^ 0x0FE00000 ^ 0x20400000));
}

TEST_F(Vector3Test, EqualsWithAGeneralObjectNeedsTheSameBoxedType)
{
    const Vector3 value { 1, 2, 3 };
    EXPECT_TRUE(value.Equals(OrvaneBoxValue(value)));
    EXPECT_FALSE(value.Equals(OrvaneBoxValue(Vector3 { 1, 2, 4 })));
    // The first three floats match, so only the class check made before the bytes are copied can
    // reject this box.
    EXPECT_FALSE(value.Equals(OrvaneBoxValue(Vector4 { 1, 2, 3, 0 })));
    EXPECT_FALSE(value.Equals(static_cast<OrvaneObject*>(nullptr)));
}

TEST_F(Vector3Test, NormalizeGivesZeroAtOrBelowTheThreshold)
{
    struct Case { Vector3 input, expected; };
    const Case cases[] = {
        { { 0.000009f, 0, 0 }, { 0, 0, 0 } },
        { { 0.00002f, 0, 0 }, { 1, 0, 0 } },
        { { 0, 3, 4 }, { 0, 0.6f, 0.8f } },
        { { kNaN, 0, 0 }, { 0, 0, 0 } },
    };
    // Both forms of Normalize are checked, the in-place one on a copy so that the table stays as
    // written.
    for (const Case& c : cases)
    {
        EXPECT_TRUE(Vector3::Normalize(c.input).Equals(c.expected)) << c.input.x;
        Vector3 inPlace = c.input;
        inPlace.Normalize();
        EXPECT_TRUE(inPlace.Equals(c.expected)) << c.input.x;
    }
}

TEST_F(Vector3Test, MoveTowardsAndLerp)
{
    EXPECT_TRUE(Vector3::MoveTowards({ 0, 0, 0 }, { 3, 4, 0 }, 10).Equals({ 3, 4, 0 }));
    EXPECT_TRUE(Vector3::MoveTowards({ 0, 0, 0 }, { 3, 4, 0 }, 1).Equals({ 0.6f, 0.8f, 0 }));
    // With no distance to cover, 0 <= -5 is false, so it is the zero-distance test that returns
    // the target here.
    EXPECT_TRUE(Vector3::MoveTowards({ 1, 1, 1 }, { 1, 1, 1 }, -5).Equals({ 1, 1, 1 }));
    EXPECT_TRUE(Vector3::MoveTowards({ 0, 0, 0 }, { 3, 4, 0 }, -5).Equals({ -3, -4, 0 }));
    // Factors of -1 and 2 are clamped to 0 and 1, so Lerp stops at the end points.
    EXPECT_TRUE(Vector3::Lerp({ 1, 2, 3 }, { 3, 6, 9 }, -1).Equals({ 1, 2, 3 }));
    EXPECT_TRUE(Vector3::Lerp({ 1, 2, 3 }, { 3, 6, 9 }, 2).Equals({ 3, 6, 9 }));
    EXPECT_TRUE(Vector3::Lerp({ 1, 2, 3 }, { 3, 6, 9 }, 0.5f).Equals({ 2, 4, 6 }));
}

// Comparing with NaN is false, so the second argument is chosen even when it is the NaN itself: x
// gives 2 and y gives NaN. Only z, with 5 and 3, tells Min from Max.
TEST_F(Vector3Test, MinAndMaxReturnTheSecondArgumentForNaN)
{
    const Vector3 min = Vector3::Min({ kNaN, 1, 5 }, { 2, kNaN, 3 });
    EXPECT_TRUE(min.Equals({ 2, kNaN, 3 }));
    const Vector3 max = Vector3::Max({ kNaN, 1, 5 }, { 2, kNaN, 3 });
    EXPECT_TRUE(max.Equals({ 2, kNaN, 5 }));
}

TEST_F(Vector3Test, IndexersRaiseOutsideTheirRangeAndChangeNothing)
{
    Vector3 value { 1, 2, 3 };
    value.set_Item(2, 7);
    EXPECT_EQ(value.get_Item(2), 7.0f);
    // These are the nearest invalid indexes on each side of 0 to 2.
    for (int32_t index : { -1, 3 })
    {
        EXPECT_EQ(IndexFailure([&] { value.get_Item(index); }), "Invalid Vector3 index!");
        EXPECT_EQ(IndexFailure([&] { value.set_Item(index, 9); }), "Invalid Vector3 index!");
    }
    // The 7 comes from the valid write above; the raise happens before ComponentAt returns a
    // reference, so the 9 is never stored.
    EXPECT_TRUE(value.Equals({ 1, 2, 7 }));
    Vector2 flat { 1, 2 };
    EXPECT_EQ(IndexFailure([&] { flat.set_Item(2, 9); }), "Invalid Vector2 index!");
    Vector4 wide { 1, 2, 3, 4 };
    EXPECT_EQ(IndexFailure([&] { wide.get_Item(4); }), "Invalid Vector4 index!");
    EXPECT_TRUE(flat.Equals({ 1, 2 }));
}

TEST_F(Vector3Test, ToStringFormatsEachComponent)
{
    EXPECT_EQ(OrvaneStringToUTF8(Vector3 { 1, 2.5f, -3 }.ToString()), "(1.0, 2.5, -3.0)");
    EXPECT_EQ(OrvaneStringToUTF8(Vector2 { 1, 2 }.ToString()), "(1.0, 2.0)");
}
}
