#pragma once
// System.Math: the double-precision functions of the C library, with the class library's
// rounding (to even) and its checks (Abs of the smallest integer, Sign of NaN).
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"

namespace System
{
struct Math : OrvaneObject
{
    static const double PI;
    static const double E;

    // OverflowException for the smallest value, which has no positive counterpart.
    static int32_t AbsInt32(int32_t value);
    static int64_t AbsInt64(int64_t value);
    static float AbsSingle(float value);
    static double AbsDouble(double value);
    static int32_t MinInt32(int32_t a, int32_t b) { return a < b ? a : b; }
    static int32_t MaxInt32(int32_t a, int32_t b) { return a > b ? a : b; }
    static int64_t MinInt64(int64_t a, int64_t b) { return a < b ? a : b; }
    static int64_t MaxInt64(int64_t a, int64_t b) { return a > b ? a : b; }
    // NaN wins in the floating forms.
    static float MinSingle(float a, float b);
    static float MaxSingle(float a, float b);
    static double MinDouble(double a, double b);
    static double MaxDouble(double a, double b);
    static int32_t SignInt32(int32_t value) { return (value > 0) - (value < 0); }
    // ArithmeticException for NaN.
    static int32_t SignDouble(double value);

    static double Sqrt(double value);
    static double Pow(double x, double y);
    static double Exp(double value);
    static double Log(double value);
    static double LogBase(double value, double newBase);
    static double Log10(double value);
    static double Floor(double value);
    static double Ceiling(double value);
    static double Truncate(double value);
    // Halves go to the even neighbour.
    static double Round(double value);
    // `digits` 0 to 15, else ArgumentOutOfRangeException.
    static double RoundDigits(double value, int32_t digits);
    static double Sin(double value);
    static double Cos(double value);
    static double Tan(double value);
    static double Asin(double value);
    static double Acos(double value);
    static double Atan(double value);
    static double Atan2(double y, double x);
};
}
