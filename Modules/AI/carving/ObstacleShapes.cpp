/*
 * Computes world bounds of boxes and capsules, the x/z footprint of their part inside a height
 * band, and how deep a disc enters that footprint. A box goes from corners through SliceBoxPoints
 * and ConvexHull2D to a polygon, which BoxSliceHull offsets and PenetrationInHull tests. A capsule
 * is reduced by CapsuleSlice to a disc or a widened segment for PenetrationInCapsule. The
 * functions share no state and write results to the caller's buffers; axes are expected to have
 * unit length.
 */
#include "Modules/AI/carving/ObstacleShapes.h"

#include <cmath>

#include "Modules/AI/carving/ConvexHull2D.h"

namespace
{
float CapsuleRadius(const Vector3f& e)
{
    return e.x > e.z ? e.x : e.z;
}

float CapsuleHalfLength(const Vector3f& e)
{
    // The half length of the straight part between the caps. It is clamped at zero, so a capsule
    // whose e.y is below its radius becomes a sphere of that radius.
    const float h = e.y - CapsuleRadius(e);
    return h > 0.0f ? h : 0.0f;
}

Vector2f ToXZ(const Vector3f& v)
{
    return Vector2f(v.x, v.z);
}

float LengthSqr(const Vector2f& v)
{
    return v.x * v.x + v.y * v.y;
}

// The (x, z) of the point at height y on the edge from the lower end l to the upper end u.
Vector2f CrossingAt(const Vector3f& l, const Vector3f& u, float y)
{
    // SliceBoxPoints calls this only for edges with ends strictly on either side of y, so the
    // divisor is positive and s lies between 0 and 1. From l.y = 0 to u.y = 2, y = 0.5 gives s =
    // 0.25, a quarter of the way up.
    const float s = (y - l.y) / (u.y - l.y);
    return ToXZ(u * s + l * (1.0f - s));
}

// Pairs of BoxCorners indices. The two ends of an edge differ in exactly one bit, the bit of the
// axis the edge runs along, so a change to the corner numbering has to be matched here.
const int kBoxEdges[12][2] = {{0, 1}, {1, 3}, {3, 2}, {2, 0}, {4, 5}, {5, 7}, {7, 6}, {6, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
}

Vector3f CapsuleBounds(const Vector3f& e, const Vector3f&, const Vector3f& yAxis, const Vector3f&)
{
    const float r = CapsuleRadius(e);
    const float h = CapsuleHalfLength(e);
    // The reach of the axis segment plus the radius in every direction. Radius 0.5 and half length
    // 0.5 lying along x give (1, 0.5, 0.5). Turning about Y changes nothing, so the other two axes
    // are not needed.
    return Vector3f(r + std::fabs(yAxis.x) * h, r + std::fabs(yAxis.y) * h, r + std::fabs(yAxis.z) * h);
}

Vector3f BoxBounds(const Vector3f& e, const Vector3f& xAxis, const Vector3f& yAxis, const Vector3f& zAxis)
{
    Vector3f size;
    // Along a world axis the farthest corner is the one where the three contributions have the
    // same sign, hence the sum of absolute values.
    for (int c = 0; c < 3; ++c)
        size[c] = std::fabs(xAxis[c]) * e.x + std::fabs(yAxis[c]) * e.y + std::fabs(zAxis[c]) * e.z;
    return size;
}

void BoxCorners(Vector3f* corners, const Vector3f& centre, const Vector3f& e, const Vector3f& xAxis, const Vector3f& yAxis, const Vector3f& zAxis)
{
    for (int i = 0; i < 8; ++i)
    {
        corners[i] = centre + xAxis * ((i & 1) ? e.x : -e.x) + yAxis * ((i & 2) ? e.y : -e.y) + zAxis * ((i & 4) ? e.z : -e.z);
    }
}

int SliceBoxPoints(Vector2f* points, const Vector3f* corners, float lo, float hi)
{
    int count = 0;
    for (int i = 0; i < 8; ++i)
    {
        if (corners[i].y > lo && corners[i].y < hi)
            points[count++] = ToXZ(corners[i]);
    }
    for (const int* edge : kBoxEdges)
    {
        const Vector3f& first = corners[edge[0]];
        const Vector3f& second = corners[edge[1]];
        const bool firstLower = first.y < second.y;
        const Vector3f& l = firstLower ? first : second;
        const Vector3f& u = firstLower ? second : first;
        // An edge that spans the whole band yields two points: from 0 to 2 with a band of 0.5 to
        // 1.5, one at each plane. The count checks keep writes inside the caller's array.
        if (u.y > hi && l.y < hi && count < kBoxSlicePoints)
            points[count++] = CrossingAt(l, u, hi);
        if (u.y > lo && l.y < lo && count < kBoxSlicePoints)
            points[count++] = CrossingAt(l, u, lo);
    }
    return count;
}

int BoxSliceHull(Vector2f* offsetEdges, Vector2f* hull, const Vector3f* corners, float lo, float hi, float r)
{
    Vector2f points[kBoxSlicePoints];
    const int pointCount = SliceBoxPoints(points, corners, lo, hi);
    Vector2f chain[kBoxSlicePoints + 1];
    const int count = ConvexHull2D(points, pointCount, chain);
    // Two points or fewer enclose no area, so there is no footprint.
    if (count <= 2)
        return 0;
    for (int k = 0; k < count; ++k)
    {
        const Vector2f& v0 = chain[k];
        const Vector2f& v1 = chain[(k + 1) % count];
        const Vector2f d = v1 - v0;
        const float l = std::sqrt(LengthSqr(d));
        // On a clockwise hull this normal points outward: the edge (0, 0) to (0, 1) has its
        // interior at x > 0 and gets (-1, 0). An edge no longer than 1e-5 gets a zero normal
        // instead of a division by almost nothing, and stays in place.
        const Vector2f n = l > 1e-5f ? Vector2f(-d.y / l, d.x / l) : Vector2f::zero;
        offsetEdges[2 * k] = v0 + n * r;
        offsetEdges[2 * k + 1] = v1 + n * r;
        hull[k] = v0;
    }
    return count;
}

// Slices and hulls the box again on every call, then leaves the test to PenetrationInPolygon. The
// depth is 0 whenever the result is false.
bool PenetrationInHull(float* depth, const Vector3f* corners, const Vector2f& p, float r, float lo, float hi)
{
    *depth = 0.0f;
    Vector2f points[kBoxSlicePoints];
    const int pointCount = SliceBoxPoints(points, corners, lo, hi);
    Vector2f hull[kBoxSlicePoints + 1];
    const int count = ConvexHull2D(points, pointCount, hull);
    if (count <= 2)
        return false;
    return PenetrationInPolygon(depth, hull, count, p, r);
}

// Splits the polygon into sectors around the average of its vertices, finds the sector that holds
// p and measures against that sector's edge alone. The hull must be convex and clockwise, or the
// sector and side tests pick wrongly.
bool PenetrationInPolygon(float* depth, const Vector2f* hull, int count, const Vector2f& p, float r)
{
    *depth = 0.0f;
    if (count <= 0)
        return false;
    Vector2f g = Vector2f::zero;
    for (int k = 0; k < count; ++k)
        g += hull[k];
    g = g * (1.0f / float(count));
    for (int k = 0; k < count; ++k)
    {
        const Vector2f& a = hull[k == 0 ? count - 1 : k - 1];
        const Vector2f& b = hull[k];
        // The two tests skip the edge unless p, seen from g, lies clockwise of a and not past b. A
        // point on a sector border passes for both neighbours, and the first one in the loop
        // decides.
        if ((a.x - g.x) * (p.y - g.y) - (a.y - g.y) * (p.x - g.x) > 0.0f)
            continue;
        if ((p.y - g.y) * (b.x - g.x) - (p.x - g.x) * (b.y - g.y) < 0.0f)
            continue;
        const Vector2f ab = b - a;
        const float abLengthSqr = LengthSqr(ab);
        // An edge of zero length uses its start point, avoiding a division by zero.
        float t = abLengthSqr > 0.0f ? ((p.x - a.x) * ab.x + (p.y - a.y) * ab.y) / abLengthSqr : 0.0f;
        t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
        const Vector2f q = a + ab * t;
        const float u = LengthSqr(q - p);
        // Negative means p is on the inner side. With the side at x = 1 and r = 0.5, p at x = 0.7
        // gives 0.3 + 0.5 = 0.8, while p at 1.2 falls through to 0.5 - 0.2 = 0.3. Outside, a
        // distance of exactly r is no overlap.
        if (ab.x * (p.y - a.y) - ab.y * (p.x - a.x) < 0.0f)
        {
            *depth = std::sqrt(u) + r;
            return true;
        }
        if (u >= r * r)
            return false;
        *depth = r - std::sqrt(u);
        return true;
    }
    return false;
}

int CapsuleSlice(Vector2f* a, Vector2f* b, float* rho, const Vector3f& centre, const Vector3f& e, const Vector3f& yAxis, float lo, float hi)
{
    const float r = CapsuleRadius(e);
    const float h = CapsuleHalfLength(e);
    // Turning the axis upward makes bottom the lower end, which the band comparisons below rely
    // on.
    const Vector3f up = yAxis.y >= 0.0f ? yAxis : -yAxis;
    const Vector3f bottom = centre - up * h;
    const Vector3f top = centre + up * h;
    // Zero for an upright capsule and r for a lying one. Where the axis crosses a band plane, the
    // cut is moved this much in height beyond the band, but not past the axis end.
    const float w = r * (1.0f - up.y);
    const float span = top.y - bottom.y;
    auto lerp = [&](float t) {
        t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
        return ToXZ(top * t + bottom * (1.0f - t));
    };
    if (bottom.y > hi)
    {
        // The whole axis is above the band, so just the lower cap can reach in. Its slice at hi
        // has radius sqrt(r^2 - gap^2): r = 0.5 and gap = 0.3 give 0.4.
        const float gap = bottom.y - hi;
        if (gap > r)
            return 0;
        *a = ToXZ(bottom);
        *rho = std::sqrt(r * r - gap * gap);
        // Near upright, both axis ends have almost the same x/z, so one disc is enough.
        if (up.y > 0.99f)
            return 1;
        *b = top.y - hi < r ? ToXZ(top) : lerp((gap + w) / span);
        return 2;
    }
    if (top.y < lo)
    {
        const float gap = lo - top.y;
        if (gap > r)
            return 0;
        *a = ToXZ(top);
        *rho = std::sqrt(r * r - gap * gap);
        if (up.y > 0.99f)
            return 1;
        *b = lo - bottom.y < r ? ToXZ(bottom) : lerp((lo - bottom.y - w) / span);
        return 2;
    }
    *a = bottom.y >= lo ? ToXZ(bottom) : lerp((lo - bottom.y - w) / span);
    *b = top.y <= hi ? ToXZ(top) : lerp((hi - bottom.y + w) / span);
    *rho = r;
    // An upright capsule ends up here too, with a and b together; PenetrationInCapsule copes with
    // that length of zero.
    return 2;
}

bool PenetrationInCapsule(float* depth, const Vector3f& centre, const Vector3f& e, const Vector3f& yAxis, const Vector2f& p, float r, float lo, float hi)
{
    *depth = 0.0f;
    Vector2f a, b;
    float rho = 0.0f;
    const int kind = CapsuleSlice(&a, &b, &rho, centre, e, yAxis, lo, hi);
    if (kind == 0)
        return false;
    float distanceSqr = LengthSqr(p - a);
    if (kind == 2)
    {
        const Vector2f ab = b - a;
        const float length = std::sqrt(LengthSqr(ab));
        Vector2f q = a;
        // A segment this short has no usable direction, so a alone is the nearest point.
        if (length > 1e-5f)
        {
            const Vector2f direction = ab * (1.0f / length);
            float t = (p.x - a.x) * direction.x + (p.y - a.y) * direction.y;
            t = t < 0.0f ? 0.0f : (t > length ? length : t);
            q = a + direction * t;
        }
        distanceSqr = LengthSqr(q - p);
    }
    // The gap between disc and footprint, negative on overlap. Exact contact returns true with
    // depth 0, unlike in PenetrationInPolygon.
    const float s = std::sqrt(distanceSqr) - rho - r;
    if (s > 0.0f)
        return false;
    *depth = -s;
    return true;
}
