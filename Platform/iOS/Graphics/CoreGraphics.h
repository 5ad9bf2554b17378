#pragma once

// The geometry records of the platform's 2D graphics: points, sizes, rectangles (all in doubles)
// and affine transforms, with the few operations the shell uses.

struct CGPoint
{
    double x;
    double y;
};

struct CGSize
{
    double width;
    double height;
};

struct CGRect
{
    CGPoint origin;
    CGSize size;
};

// Maps (x, y) to (a·x + c·y + tx, b·x + d·y + ty).
struct CGAffineTransform
{
    double a;
    double b;
    double c;
    double d;
    double tx;
    double ty;
};

inline bool operator==(const CGSize& left, const CGSize& right)
{
    return left.width == right.width && left.height == right.height;
}

inline bool operator!=(const CGSize& left, const CGSize& right)
{
    return !(left == right);
}

inline CGRect CGRectMake(double x, double y, double width, double height)
{
    return CGRect { { x, y }, { width, height } };
}

extern const CGAffineTransform CGAffineTransformIdentity;

CGAffineTransform CGAffineTransformMakeRotation(double angle);
// The inverse; a transform that cannot be inverted comes back unchanged.
CGAffineTransform CGAffineTransformInvert(const CGAffineTransform& transform);
// first, then second.
CGAffineTransform CGAffineTransformConcat(const CGAffineTransform& first, const CGAffineTransform& second);
