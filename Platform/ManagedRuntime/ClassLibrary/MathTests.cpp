/*
 * Checks the places where managed math adds rules to the C library: ties to even, NaN, logarithm
 * bases and the exceptions raised for bad arguments.
 */
#include "Platform/ManagedRuntime/ClassLibrary/Math.h"

#include <cmath>

#include <gtest/gtest.h>

#include "Platform/ManagedRuntime/ClassLibrary/Exceptions/RaisedException.h"
#include "Platform/ManagedRuntime/OrvaneTestClasses.h"

namespace
{
using System::Math;

TEST(ManagedMath, RoundsHalvesToEvenAndChecksWhatTheClassLibraryChecks)
{
    StartTestRuntime();
    // The first four are exact ties, including a negative one; 2.6 shows that other values still
    // go to the nearest integer.
    const struct
    {
        double value;
        double expected;
    } halves[] = { { 0.5, 0.0 }, { 1.5, 2.0 }, { 2.5, 2.0 }, { -2.5, -2.0 }, { 2.6, 3.0 } };
    for (const auto& c : halves)
        EXPECT_EQ(Math::Round(c.value), c.expected) << c.value;
    // 1.125 is exact in binary, so scaling gives a true tie at 112.5.
    EXPECT_DOUBLE_EQ(Math::RoundDigits(1.125, 2), 1.12);
    EXPECT_TRUE(std::isnan(Math::MaxDouble(1.0, std::nan(""))));
    EXPECT_DOUBLE_EQ(Math::LogBase(8.0, 2.0), 3.0);
    EXPECT_TRUE(std::isnan(Math::LogBase(8.0, 1.0)));
    EXPECT_EQ(RaisedExceptionClass([] { Math::AbsInt32(INT32_MIN); }), "System.OverflowException");
    EXPECT_EQ(RaisedExceptionClass([] { Math::SignDouble(std::nan("")); }), "System.ArithmeticException");
    // 16 is the first digit count above the accepted range.
    EXPECT_EQ(RaisedExceptionClass([] { Math::RoundDigits(1.0, 16); }), "System.ArgumentOutOfRangeException");
}
}
