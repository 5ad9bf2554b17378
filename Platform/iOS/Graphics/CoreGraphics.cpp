/*
 * Builds, inverts and chains 2D affine transforms as pure functions, with no state beyond the
 * identity constant.
 */
#include "Platform/iOS/Graphics/CoreGraphics.h"

#include <cmath>

const CGAffineTransform CGAffineTransformIdentity = { 1.0, 0.0, 0.0, 1.0, 0.0, 0.0 };

CGAffineTransform CGAffineTransformMakeRotation(double angle)
{
    const double cosine = std::cos(angle);
    const double sine = std::sin(angle);
    // The angle is in radians; a quarter turn takes (1, 0) to about (0, 1).
    return CGAffineTransform { cosine, sine, -sine, cosine, 0.0, 0.0 };
}

CGAffineTransform CGAffineTransformInvert(const CGAffineTransform& t)
{
    const double determinant = t.a * t.d - t.b * t.c;
    if (determinant == 0.0)
        return t;
    const double a = t.d / determinant;
    const double b = -t.b / determinant;
    const double c = -t.c / determinant;
    const double d = t.a / determinant;
    // The translation goes through the inverted linear part: scale 2 with tx 10 gives a = 0.5 and
    // tx = -5, which takes 10 back to 0.
    return CGAffineTransform { a, b, c, d, -(a * t.tx + c * t.ty), -(b * t.tx + d * t.ty) };
}

CGAffineTransform CGAffineTransformConcat(const CGAffineTransform& t1, const CGAffineTransform& t2)
{
    return CGAffineTransform {
        t1.a * t2.a + t1.b * t2.c,
        t1.a * t2.b + t1.b * t2.d,
        t1.c * t2.a + t1.d * t2.c,
        t1.c * t2.b + t1.d * t2.d,
        t1.tx * t2.a + t1.ty * t2.c + t2.tx,
        t1.tx * t2.b + t1.ty * t2.d + t2.ty,
    };
}
