/*
 * Implements the managed math functions over the C library and registers them under their managed
 * names. Most calls forward directly; the code adds its own logic for NaN, the smallest integers,
 * logarithm bases and rounding to digits. Native names carry the operand type because the managed
 * overloads share one name, such as Abs. Exceptions are raised in a few checked cases, while other
 * out-of-domain input comes back as NaN or infinity.
 */
#include "Platform/ManagedRuntime/ClassLibrary/Math.h"

#include <cmath>

#include "Platform/ManagedRuntime/ClassLibrary/Exceptions/Exception.h"
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"

namespace
{
// Comparisons with NaN are false, so without the check a NaN in a would be dropped: MinFloat(NaN,
// 1) would return 1. When both are NaN, a is returned.
template<class T>
T MinFloat(T a, T b)
{
    if (std::isnan(a) || std::isnan(b))
        return std::isnan(a) ? a : b;
    return a < b ? a : b;
}

// Same NaN rule as MinFloat, needed for the same reason when a is the NaN.
template<class T>
T MaxFloat(T a, T b)
{
    if (std::isnan(a) || std::isnan(b))
        return std::isnan(a) ? a : b;
    return a > b ? a : b;
}
}

namespace System
{
const double Math::PI = 3.14159265358979323846;
const double Math::E = 2.7182818284590452354;

int32_t Math::AbsInt32(int32_t value)
{
    // Must precede the negation: 2147483648 doesn't fit in int32_t, and signed overflow is
    // undefined in C++.
    if (value == INT32_MIN)
        RaiseNew<OverflowException>("Negating the minimum value of a twos complement number is invalid.");
    return value < 0 ? -value : value;
}

int64_t Math::AbsInt64(int64_t value)
{
    // The 64-bit counterpart of the check in AbsInt32, for 9223372036854775808.
    if (value == INT64_MIN)
        RaiseNew<OverflowException>("Negating the minimum value of a twos complement number is invalid.");
    return value < 0 ? -value : value;
}

// The floating forms need no overflow check, as clearing the sign always has a representable
// result; -0.0 becomes 0.0.
float Math::AbsSingle(float value) { return std::fabs(value); }
double Math::AbsDouble(double value) { return std::fabs(value); }
float Math::MinSingle(float a, float b) { return MinFloat(a, b); }
float Math::MaxSingle(float a, float b) { return MaxFloat(a, b); }
double Math::MinDouble(double a, double b) { return MinFloat(a, b); }
double Math::MaxDouble(double a, double b) { return MaxFloat(a, b); }

int32_t Math::SignDouble(double value)
{
    // NaN would fail both comparisons below and come out as 0, indistinguishable from a real zero.
    if (std::isnan(value))
        RaiseNew<ArithmeticException>("Function does not accept floating point Not-a-Number values.");
    // The comparisons count as 0 or 1, so -2.5 gives 0 - 1 = -1, and both zeros give 0.
    return (value > 0) - (value < 0);
}

// Out-of-domain input raises nothing here or in the next functions: Sqrt(-1) is NaN and Log(0) is
// negative infinity.
double Math::Sqrt(double value) { return std::sqrt(value); }
double Math::Pow(double x, double y) { return std::pow(x, y); }
double Math::Exp(double value) { return std::exp(value); }
double Math::Log(double value) { return std::log(value); }

// Base 1, a negative or NaN base give NaN; so does base 0 or +infinity unless the value is 1.
double Math::LogBase(double value, double newBase)
{
    // Base 1 has logarithm 0, so the division below would give an infinity for a value such as 8.
    if (std::isnan(value) || std::isnan(newBase) || newBase == 1.0 || newBase < 0)
        return std::nan("");
    // The logarithm of such a base is infinite, and the division would turn 8 into a zero. A value
    // of 1 passes through, since its logarithm is 0 and the quotient is a zero.
    if (value != 1.0 && (newBase == 0.0 || std::isinf(newBase)))
        return std::nan("");
    // Change of base: for 8 and 2 this is about 2.0794 / 0.6931 = 3. The quotient can be off in
    // its last bits, so compare results with a tolerance.
    return std::log(value) / std::log(newBase);
}

double Math::Log10(double value) { return std::log10(value); }
double Math::Floor(double value) { return std::floor(value); }
double Math::Ceiling(double value) { return std::ceil(value); }
double Math::Truncate(double value) { return std::trunc(value); }
// nearbyint follows the current floating-point rounding mode, so ties go to even only under the
// default one: 2.5 gives 2 and 3.5 gives 4.
double Math::Round(double value) { return std::nearbyint(value); }

double Math::RoundDigits(double value, int32_t digits)
{
    if (digits < 0 || digits > 15)
        RaiseArgumentOutOfRange("digits", "Rounding digits must be between 0 and 15, inclusive.");
    // Doubles this large have no fraction left to round. Returning early also keeps the scaling
    // from overflowing, as 1e300 times 1e15 would. NaN fails the test and stays NaN through the
    // arithmetic.
    if (std::fabs(value) >= 1e16)
        return value;
    const double scale = std::pow(10.0, digits);
    // For 1.125 and 2 digits: 112.5 rounds to the even 112, giving 1.12. The tie is judged on the
    // scaled double, not on the decimal text.
    return std::nearbyint(value * scale) / scale;
}

double Math::Sin(double value) { return std::sin(value); }
double Math::Cos(double value) { return std::cos(value); }
double Math::Tan(double value) { return std::tan(value); }
double Math::Asin(double value) { return std::asin(value); }
double Math::Acos(double value) { return std::acos(value); }
double Math::Atan(double value) { return std::atan(value); }
// Takes y first; the signs of both arguments choose the quadrant, so Atan2(1, -1) is three
// quarters of pi.
double Math::Atan2(double y, double x) { return std::atan2(y, x); }
}

ORVANE_CLASS(System::Math, "System", "Math", "mscorlib.dll", System::Object)
{
    using System::Math;
    // Abstract together with sealed is how .NET metadata marks a static class, one that can be
    // neither created nor derived from.
    builder.Abstract();
    ORVANE_CLASS_FLAGS(kOrvaneClassSealed);
    ORVANE_STATIC_FIELD(PI, kOrvaneFieldPublic | kOrvaneFieldReadOnly);
    ORVANE_STATIC_FIELD(E, kOrvaneFieldPublic | kOrvaneFieldReadOnly);
    // Overloads of one managed name are told apart by the signature of the native function passed
    // in.
    ORVANE_METHOD("Abs", &Math::AbsInt32, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("Abs", &Math::AbsInt64, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("Abs", &Math::AbsSingle, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("Abs", &Math::AbsDouble, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("Min", &Math::MinInt32, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("Min", &Math::MinInt64, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("Min", &Math::MinSingle, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("Min", &Math::MinDouble, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("Max", &Math::MaxInt32, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("Max", &Math::MaxInt64, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("Max", &Math::MaxSingle, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("Max", &Math::MaxDouble, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("Sign", &Math::SignInt32, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("Sign", &Math::SignDouble, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("Sqrt", &Math::Sqrt, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("Pow", &Math::Pow, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("Exp", &Math::Exp, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("Log", &Math::Log, kOrvaneStatic, kOrvaneNotVirtual);
    // The two-argument Log, with the value first and the base second.
    ORVANE_METHOD("Log", &Math::LogBase, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("Log10", &Math::Log10, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("Floor", &Math::Floor, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("Ceiling", &Math::Ceiling, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("Truncate", &Math::Truncate, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("Round", &Math::Round, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("Round", &Math::RoundDigits, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("Sin", &Math::Sin, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("Cos", &Math::Cos, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("Tan", &Math::Tan, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("Asin", &Math::Asin, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("Acos", &Math::Acos, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("Atan", &Math::Atan, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("Atan2", &Math::Atan2, kOrvaneStatic, kOrvaneNotVirtual);
}
