/*
 * Converts between Euler angles and unit quaternions for six axis orders, in a scalar and a
 * four-lane form. Towards angles, the order picks products of quaternion components: one gives the
 * sine of the middle angle, the others the arc-tangent arguments of the outer two. Near a middle
 * angle of ±π/2 those arguments vanish, and gimbal-lock values replace them on the axes named by
 * the tables. Towards quaternions, the scalar form multiplies three axis rotations and the vector
 * form evaluates the expanded product with signs from kEulerSignTable.
 */
#include "Runtime/Math/EulerAngles.h"

#include "Runtime/Math/Float4Trig.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Vector3f.h"

#include <cmath>
#include <cstdint>

namespace
{
// Per order: the axis whose angle is the arcsine, that arcsine's sign, and the axes applied first
// and last (they share the rotation at gimbal lock).
const int kAsinAxis[6] = {1, 2, 2, 0, 0, 1};
// XYZ computes -sin y, so the sign turns it back: a quarter turn about y gives sine -1 and the
// angle +π/2.
const float kAsinSign[6] = {-1.0f, 1.0f, -1.0f, 1.0f, -1.0f, 1.0f};
const int kFirstAxis[6] = {0, 0, 1, 1, 2, 2};
const int kLastAxis[6] = {2, 1, 0, 2, 1, 0};

// The arguments of one order's three angle functions.
struct EulerArguments
{
    float middle;            // twice this is the sine of the middle angle (before its sign)
    float numerator[3];      // atan2 arguments per output angle; unused at the arcsine axis
    float denominator[3];
    float gimbalNumerator;   // atan2 arguments of the last-applied axis at gimbal lock
    float gimbalDenominator;
};

// Each atan2 pair scales as a whole with the length of q, which cancels in the arc tangent, but
// middle does not, so q must have unit length. Both q and -q give the same arguments.
EulerArguments PrepareArguments(const Quaternionf& q, EulerOrder order)
{
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    const float xx = x * x, yy = y * y, zz = z * z, ww = w * w;
    const float xy = x * y, xz = x * z, xw = x * w, yz = y * z, yw = y * w, zw = z * w;

    EulerArguments a = {};
    switch (order)
    {
    case kEulerOrderXYZ:
        a.middle = xz - yw;
        a.numerator[0] = 2.0f * (yz + xw); a.denominator[0] = ww - xx - yy + zz;
        a.numerator[2] = 2.0f * (xy + zw); a.denominator[2] = ww + xx - yy - zz;
        // Read as the complex product (C + iA)(B + iD), the gimbal pair lets atan2 return the sum
        // of two angles: here A is middle, B = xw - yz, C = yz + xw and D = xz + yw. The other
        // orders follow the same pattern with their own factors.
        a.gimbalNumerator = a.middle * (xw - yz) + (yz + xw) * (xz + yw);
        a.gimbalDenominator = (yz + xw) * (xw - yz) - a.middle * (xz + yw);
        break;
    case kEulerOrderXZY:
        a.middle = xy + zw;
        a.numerator[0] = 2.0f * (xw - yz); a.denominator[0] = ww - xx + yy - zz;
        a.numerator[1] = 2.0f * (yw - xz); a.denominator[1] = ww + xx - yy - zz;
        a.gimbalNumerator = a.middle * (yz + xw) + (xw - yz) * (xy - zw);
        a.gimbalDenominator = (xw - yz) * (yz + xw) - a.middle * (xy - zw);
        break;
    case kEulerOrderYZX:
        a.middle = xy - zw;
        a.numerator[0] = 2.0f * (yz + xw); a.denominator[0] = ww - xx + yy - zz;
        a.numerator[1] = 2.0f * (xz + yw); a.denominator[1] = ww + xx - yy - zz;
        a.gimbalNumerator = a.middle * (yw - xz) + (xz + yw) * (xy + zw);
        a.gimbalDenominator = (xz + yw) * (yw - xz) - a.middle * (xy + zw);
        break;
    case kEulerOrderYXZ:
        a.middle = yz + xw;
        a.numerator[1] = 2.0f * (yw - xz); a.denominator[1] = ww - xx - yy + zz;
        a.numerator[2] = 2.0f * (zw - xy); a.denominator[2] = ww - xx + yy - zz;
        a.gimbalNumerator = a.middle * (xz + yw) + (yw - xz) * (yz - xw);
        a.gimbalDenominator = (yw - xz) * (xz + yw) - a.middle * (yz - xw);
        break;
    case kEulerOrderZXY:
        a.middle = yz - xw;
        a.numerator[1] = 2.0f * (xz + yw); a.denominator[1] = ww - xx - yy + zz;
        a.numerator[2] = 2.0f * (xy + zw); a.denominator[2] = ww - xx + yy - zz;
        // A is xy + zw here, not middle. With x = π/2, y = 0.1 and z = 0, A is 0, B is cos(0.1) /
        // 2, C is 1/2 and D is sin(0.1) / 2, so atan2 returns 0.1.
        a.gimbalNumerator = (xy + zw) * (yz + xw) + (xw - yz) * (xy - zw);
        a.gimbalDenominator = (xw - yz) * (yz + xw) - (xy + zw) * (xy - zw);
        break;
    case kEulerOrderZYX:
        a.middle = xz + yw;
        a.numerator[0] = 2.0f * (xw - yz); a.denominator[0] = ww - xx - yy + zz;
        a.numerator[2] = 2.0f * (zw - xy); a.denominator[2] = ww + xx - yy - zz;
        a.gimbalNumerator = a.middle * (xy + zw) + (zw - xy) * (xz - yw);
        a.gimbalDenominator = (zw - xy) * (xy + zw) - a.middle * (xz - yw);
        break;
    }
    return a;
}

// Per order, the signs S and T of q = S (sx cy cz, sx cy sz, cx cy sz, cx cy cz) +
// T (cx sy sz, cx sy cz, sx sy cz, sx sy sz), s and c the sines and cosines of the half angles.
const Float4 kEulerSignTable[6][2] = {
    {{1, 1, 1, 1}, {-1, 1, -1, 1}},
    {{1, 1, 1, 1}, {1, 1, -1, -1}},
    {{1, -1, 1, 1}, {-1, 1, 1, 1}},
    {{1, 1, 1, 1}, {-1, 1, 1, -1}},
    {{1, -1, 1, 1}, {1, 1, -1, 1}},
    {{1, -1, 1, 1}, {1, 1, 1, -1}},
};

// Selects one lane for a mask ? a : b choice: lane 2 gives 0, 0, -1, 0.
Int4 LaneMask(int lane)
{
    return Int4{0, 1, 2, 3} == Int4{lane, lane, lane, lane};
}
}

Quaternionf EulerToQuaternion(const Vector3f& angles, EulerOrder order)
{
    const float sx = std::sin(angles.x * 0.5f), cx = std::cos(angles.x * 0.5f);
    const float sy = std::sin(angles.y * 0.5f), cy = std::cos(angles.y * 0.5f);
    const float sz = std::sin(angles.z * 0.5f), cz = std::cos(angles.z * 0.5f);
    const Quaternionf qx(sx, 0.0f, 0.0f, cx);
    const Quaternionf qy(0.0f, sy, 0.0f, cy);
    const Quaternionf qz(0.0f, 0.0f, sz, cz);

    // The rightmost factor turns a vector first, so the arguments run opposite to the order's
    // name.
    switch (order)
    {
    case kEulerOrderXYZ: return QuaternionTripleProduct(qz, qy, qx);
    case kEulerOrderXZY: return QuaternionTripleProduct(qy, qz, qx);
    case kEulerOrderYZX: return QuaternionTripleProduct(qx, qz, qy);
    case kEulerOrderYXZ: return QuaternionTripleProduct(qz, qx, qy);
    case kEulerOrderZXY: return QuaternionTripleProduct(qy, qx, qz);
    case kEulerOrderZYX: return QuaternionTripleProduct(qx, qy, qz);
    }
    return Quaternionf::identity;
}

Vector3f QuaternionToEuler(const Quaternionf& q, EulerOrder order)
{
    const EulerArguments arguments = PrepareArguments(q, order);
    const int asinAxis = kAsinAxis[order];

    Vector3f angles;
    for (int axis = 0; axis < 3; ++axis)
    {
        if (axis != asinAxis)
            angles[axis] = std::atan2(arguments.numerator[axis], arguments.denominator[axis]);
    }

    float sine = 2.0f * arguments.middle;
    // Rounding can carry the sine slightly past ±1, where asin gives a NaN.
    sine = sine < -1.0f ? -1.0f : (sine > 1.0f ? 1.0f : sine);
    angles[asinAxis] = static_cast<float>(kAsinSign[order] * std::asin(static_cast<double>(sine)));

    // 0.499999 is a sine of 0.999998, about 0.002 radian from ±π/2. The negated test also sends a
    // NaN this way.
    if (!(std::fabs(arguments.middle) < 0.499999f))
    {
        angles[kFirstAxis[order]] = 0.0f;
        angles[kLastAxis[order]] = std::atan2(arguments.gimbalNumerator, arguments.gimbalDenominator);
    }
    return angles;
}

Float4 QuaternionToEulerSimd(Float4 q, EulerOrder order)
{
    if (static_cast<unsigned>(order) > kEulerOrderZYX)
        return Float4{};

    const Float4 w = __builtin_shufflevector(q, q, 3, 3, 3, 3);
    // The factor 2 of the doubled products is applied here and in pairs, so the cases below add
    // lanes without further scaling.
    const Float4 timesW = SplatFloat4(2.0f) * q * w;                              // 2xw, 2yw, 2zw, 2ww
    const Float4 pairs = SplatFloat4(2.0f) * q * __builtin_shufflevector(q, q, 1, 2, 0, 3); // 2xy, 2yz, 2zx
    const Float4 squares = q * q;
    const float xw2 = timesW[0], yw2 = timesW[1], zw2 = timesW[2];
    const float xy2 = pairs[0], yz2 = pairs[1], zx2 = pairs[2];
    const float xx = squares[0], yy = squares[1], zz = squares[2], ww = squares[3];

    // Numerators and denominators of the two arc-tangent angles, and the signed sine of the middle one.
    Float4 numerator = {};
    // Lanes that carry no angle get atan2(0, 1) = 0, which keeps lane 3 at zero.
    Float4 denominator = SplatFloat4(1.0f);
    float sine = 0.0f;
    switch (order)
    {
    case kEulerOrderXYZ:
        // The sign is already applied here: this is -2 times the scalar form's middle, so
        // kAsinSign is not used.
        sine = yw2 - zx2;
        numerator = Float4{yz2 + xw2, 0.0f, xy2 + zw2, 0.0f};
        denominator = Float4{ww - xx - yy + zz, 1.0f, ww + xx - yy - zz, 1.0f};
        break;
    case kEulerOrderXZY:
        sine = xy2 + zw2;
        numerator = Float4{xw2 - yz2, yw2 - zx2, 0.0f, 0.0f};
        denominator = Float4{ww - xx + yy - zz, ww + xx - yy - zz, 1.0f, 1.0f};
        break;
    case kEulerOrderYZX:
        sine = zw2 - xy2;
        numerator = Float4{yz2 + xw2, zx2 + yw2, 0.0f, 0.0f};
        denominator = Float4{ww - xx + yy - zz, ww + xx - yy - zz, 1.0f, 1.0f};
        break;
    case kEulerOrderYXZ:
        sine = yz2 + xw2;
        numerator = Float4{0.0f, yw2 - zx2, zw2 - xy2, 0.0f};
        denominator = Float4{1.0f, ww - xx - yy + zz, ww - xx + yy - zz, 1.0f};
        break;
    case kEulerOrderZXY:
        sine = xw2 - yz2;
        numerator = Float4{0.0f, zx2 + yw2, xy2 + zw2, 0.0f};
        denominator = Float4{1.0f, ww - xx - yy + zz, ww - xx + yy - zz, 1.0f};
        break;
    case kEulerOrderZYX:
        sine = zx2 + yw2;
        numerator = Float4{xw2 - yz2, 0.0f, zw2 - xy2, 0.0f};
        denominator = Float4{ww - xx - yy + zz, 1.0f, ww + xx - yy - zz, 1.0f};
        break;
    }

    // Gimbal lock: the sine of the middle angle within the single-precision tolerance of ±1.
    if (!(sine * sine < 0.99999595f))
    {
        // Needed before the square root below, which would get a negative argument for a sine past
        // ±1.
        sine = sine < -1.0f ? -1.0f : (sine > 1.0f ? 1.0f : sine);
        const Int4 last = LaneMask(kLastAxis[order]);
        numerator = last ? SplatFloat4(0.0f) : numerator;
        denominator = last ? SplatFloat4(1.0f) : denominator;

        // The first-applied axis takes the whole remaining rotation about it: twice the angle of
        // its quaternion component c.
        const int firstAxis = kFirstAxis[order];
        // 2cw and w² - c² are, up to a common factor, the sine and cosine of twice the angle
        // atan2(c, w). With c = -sin(0.05) / √2 and w = cos(0.05) / √2 they are -sin(0.1) / 2 and
        // cos(0.1) / 2, which gives -0.1.
        const float c = q[firstAxis];
        const float cw2 = timesW[firstAxis];
        const Int4 first = LaneMask(firstAxis);
        numerator = first ? SplatFloat4(cw2) : numerator;
        denominator = first ? SplatFloat4(ww - c * c) : denominator;
    }

    // asin(t) = atan2(t, sqrt(1 - t²)).
    const Int4 middle = LaneMask(kAsinAxis[order]);
    // The middle lane held only the filler 0 and 1 until here. Its new denominator is not
    // negative, so the angle stays within ±π/2; a sine of 0.5 gives atan2(0.5, 0.866) = π/6.
    numerator = middle ? SplatFloat4(sine) : numerator;
    denominator = middle ? SplatFloat4(__builtin_sqrtf(1.0f - sine * sine)) : denominator;
    return Atan2Float4(numerator, denominator);
}

Float4 EulerToQuaternionSimd(Float4 angles, EulerOrder order)
{
    if (static_cast<unsigned>(order) > kEulerOrderZYX)
        return Float4{0.0f, 0.0f, 0.0f, 1.0f};
    // 0.15915494 is 1 / 2π and turns radians into turns, and the 0.5 halves the angle: π becomes
    // 0.25 turn.
    const Float4 halfTurns = angles * (0.5f * 0.15915494f);
    const Float4 s = SinTurnsFloat4(halfTurns);
    const Float4 c = CosTurnsFloat4(halfTurns);
    // Shuffle indices 4-7 pick lanes of the second operand, so 0, 0, 4, 4 on s and c is sx, sx,
    // cx, cx. Lane 3 of angles is not picked.
    const Float4 a = __builtin_shufflevector(s, c, 0, 0, 4, 4) * __builtin_shufflevector(c, c, 1, 1, 1, 1) * __builtin_shufflevector(s, c, 6, 2, 2, 6);
    const Float4 b = __builtin_shufflevector(s, c, 4, 4, 0, 0) * __builtin_shufflevector(s, s, 1, 1, 1, 1) * __builtin_shufflevector(s, c, 2, 6, 6, 2);
    // Every lane of b contains sy, so with only x turning the sum reduces to (sx, 0, 0, cx).
    return kEulerSignTable[order][0] * a + kEulerSignTable[order][1] * b;
}
