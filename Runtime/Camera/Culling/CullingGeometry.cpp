/*
 * Answers culling questions about boxes, spheres, planes, rays, triangles and frustums, and builds
 * the shapes those tests work on. Boxes come as centre plus half-size (AABB) or as a corner pair
 * (MinMaxAABB); an empty corner pair is stored as minimum +infinity, maximum -infinity, so growing
 * it needs no first-point case. For culling and clipping, the kept side of a plane is where
 * dot(normal, point) + distance >= 0. The eight corners from GetFrustumCorners can be cut by
 * InterpolateFrustumSlice and then bounded or extruded, and those steps depend on its corner
 * order. Nothing is remembered between calls.
 */
#include "Runtime/Camera/Culling/CullingGeometry.h"

#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Math/Matrix3x3f.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// Rotates the centre normally but sums absolute values for the extent, which gives the tightest
// axis-aligned box around the rotated one without visiting eight corners. Extents (1, 2, 3) turned
// 90 degrees about z become (2, 1, 3). The centre is a separate argument so that the inverse
// transform can pass one already moved by the position.
AABB RotateAABB(const AABB& box, const Vector3f& center, const Matrix3x3f& rotation)
{
    AABB result;
    float* outCenter = &result.m_Center.x;
    float* outExtent = &result.m_Extent.x;
    const float* inCenter = &center.x;
    const float* inExtent = &box.m_Extent.x;
    for (int row = 0; row < 3; ++row)
    {
        outCenter[row] = 0.0f;
        outExtent[row] = 0.0f;
        for (int column = 0; column < 3; ++column)
        {
            outCenter[row] += rotation.Get(row, column) * inCenter[column];
            // The absolute value covers the whole product, so a negative extent counts as positive
            // here, unlike in TransformAABB.
            outExtent[row] += std::fabs(rotation.Get(row, column) * inExtent[column]);
        }
    }
    return result;
}
}

// Rotates about the origin first and adds the position afterwards; swapping the two would rotate
// the position as well.
AABB TransformAABBByQuaternion(const AABB& box, const Vector3f& position, const Quaternionf& rotation)
{
    Matrix3x3f matrix;
    QuaternionToMatrix(rotation, &matrix);
    AABB result = RotateAABB(box, box.m_Center, matrix);
    result.m_Center = result.m_Center + position;
    return result;
}

// Undoes the position before the rotation, the reverse of TransformAABBByQuaternion. The conjugate
// equals the inverse only for a unit quaternion. A round trip through both functions restores the
// centre but can enlarge the extent, because each rotation wraps the box in a new axis-aligned
// one.
AABB InverseTransformAABBByQuaternion(const AABB& box, const Vector3f& position, const Quaternionf& rotation)
{
    Matrix3x3f matrix;
    QuaternionToMatrix(Conjugate(rotation), &matrix);
    return RotateAABB(box, box.m_Center - position, matrix);
}

// Same absolute-value method as RotateAABB, with scale and shear allowed. Only the top three rows
// are read and there is no divide by w, so the matrix must be affine; a projection gives wrong
// bounds.
AABB TransformAABB(const AABB& box, const Matrix4x4f& matrix)
{
    AABB result;
    float* outCenter = &result.m_Center.x;
    float* outExtent = &result.m_Extent.x;
    const float* inCenter = &box.m_Center.x;
    const float* inExtent = &box.m_Extent.x;
    for (int row = 0; row < 3; ++row)
    {
        // Column 3 holds the translation. It seeds the centre but not the extent, since moving a
        // box does not change its size.
        outCenter[row] = matrix.Get(row, 3);
        outExtent[row] = 0.0f;
        for (int column = 0; column < 3; ++column)
        {
            outCenter[row] += matrix.Get(row, column) * inCenter[column];
            outExtent[row] += std::fabs(matrix.Get(row, column)) * inExtent[column];
        }
    }
    return result;
}

MinMaxAABB TransformAABBSlow(const MinMaxAABB& box, const Matrix4x4f& matrix)
{
    MinMaxAABB result(Vector3f::infinity, -Vector3f::infinity);
    // Bits 0, 1 and 2 of the index choose maximum over minimum for x, y and z: corner 5 is binary
    // 101, so it takes maximum x, minimum y and maximum z.
    for (int corner = 0; corner < 8; ++corner)
    {
        const Vector3f point((corner & 1) ? box.m_Max.x : box.m_Min.x, (corner & 2) ? box.m_Max.y : box.m_Min.y, (corner & 4) ? box.m_Max.z : box.m_Min.z);
        Vector3f moved;
        TransformPointsStrided(matrix, &point, sizeof(Vector3f), &moved, sizeof(Vector3f), 1);
        result.m_Min = Vector3f(std::fmin(result.m_Min.x, moved.x), std::fmin(result.m_Min.y, moved.y), std::fmin(result.m_Min.z, moved.z));
        result.m_Max = Vector3f(std::fmax(result.m_Max.x, moved.x), std::fmax(result.m_Max.y, moved.y), std::fmax(result.m_Max.z, moved.z));
    }
    return result;
}

// Two boxes are apart as soon as one axis separates them. The comparisons are strict, so boxes
// that only share a face still intersect, and an empty box with infinite inverted limits
// intersects no finite box.
bool IntersectMinMaxAABB(const MinMaxAABB& a, const MinMaxAABB& b)
{
    if (a.m_Min.x > b.m_Max.x || a.m_Min.y > b.m_Max.y || a.m_Min.z > b.m_Max.z)
        return false;
    if (a.m_Max.x < b.m_Min.x || a.m_Max.y < b.m_Min.y || a.m_Max.z < b.m_Min.z)
        return false;
    return true;
}

// Leaves out untouched when the boxes are apart. Boxes that only touch succeed with a
// zero-thickness result. The minimum is built from minimums and the maximum from maximums, so out
// may be the same object as a or b.
bool IntersectionMinMaxAABB(const MinMaxAABB& a, const MinMaxAABB& b, MinMaxAABB& out)
{
    if (!IntersectMinMaxAABB(a, b))
        return false;
    out.m_Min = Vector3f(std::fmax(a.m_Min.x, b.m_Min.x), std::fmax(a.m_Min.y, b.m_Min.y), std::fmax(a.m_Min.z, b.m_Min.z));
    out.m_Max = Vector3f(std::fmin(a.m_Max.x, b.m_Max.x), std::fmin(a.m_Max.y, b.m_Max.y), std::fmin(a.m_Max.z, b.m_Max.z));
    return true;
}

bool IsPointInAABB(const AABB& box, const Vector3f& point)
{
    const Vector3f low = box.m_Center - box.m_Extent;
    const Vector3f high = box.m_Center + box.m_Extent;
    return low.x <= point.x && point.x <= high.x && low.y <= point.y && point.y <= high.y && low.z <= point.z && point.z <= high.z;
}

// Sums the squared overshoot past the faces, axis by axis, so a point inside or on the box gives
// 0. With centre 0 and extents 1, the point (3, 0, 3) overshoots by 2, 0 and 2, giving 8.
float AABBDistanceSquared(const Vector3f& point, const AABB& box)
{
    const float* p = &point.x;
    const float* center = &box.m_Center.x;
    const float* extent = &box.m_Extent.x;
    float distance = 0.0f;
    for (int axis = 0; axis < 3; ++axis)
    {
        const float outside = std::fmax(std::fabs(p[axis] - center[axis]) - extent[axis], 0.0f);
        distance += outside * outside;
    }
    return distance;
}

AABB TransformAABBCornersToAABB(const AABB& box, const Matrix4x4f& matrix)
{
    const MinMaxAABB corners = TransformAABBSlow(MinMaxAABB(box.m_Center - box.m_Extent, box.m_Center + box.m_Extent), matrix);
    // The centre is half the sum and the extent half the difference: limits 2 and 6 on an axis
    // become centre 4, extent 2.
    return AABB((corners.m_Min + corners.m_Max) * 0.5f, (corners.m_Max - corners.m_Min) * 0.5f);
}

// Uses the bit order of TransformAABBSlow, not the winding order of GetFrustumCorners. Corner 2
// here is low x, high y, while there it is high x, high y, so this array must not be passed to
// code that expects frustum corners.
void GetAABBCorners(const AABB& box, Vector3f corners[8])
{
    const Vector3f low = box.m_Center - box.m_Extent;
    const Vector3f high = box.m_Center + box.m_Extent;
    for (int corner = 0; corner < 8; ++corner)
        corners[corner] = Vector3f((corner & 1) ? high.x : low.x, (corner & 2) ? high.y : low.y, (corner & 4) ? high.z : low.z);
}

// Limits may coincide, so a box counts as inside itself.
bool IsAABBInsideAABB(const AABB& inner, const AABB& outer)
{
    for (int axis = 0; axis < 3; ++axis)
    {
        if (inner.m_Center[axis] - inner.m_Extent[axis] < outer.m_Center[axis] - outer.m_Extent[axis])
            return false;
        if (inner.m_Center[axis] + inner.m_Extent[axis] > outer.m_Center[axis] + outer.m_Extent[axis])
            return false;
    }
    return true;
}

// Boxes that merely touch do not intersect: centres 0 and 2 with extents 1 and 1 give 2 < 2, which
// fails. IntersectAABBAABBInclusive accepts that case.
bool IntersectAABBAABB(const AABB& a, const AABB& b)
{
    for (int axis = 0; axis < 3; ++axis)
    {
        // The negated comparison makes a NaN in either box report no intersection, since every
        // ordered comparison with NaN is false.
        if (!(std::fabs(a.m_Center[axis] - b.m_Center[axis]) < a.m_Extent[axis] + b.m_Extent[axis]))
            return false;
    }
    return true;
}

bool IntersectAABBAABBInclusive(const AABB& a, const AABB& b)
{
    for (int axis = 0; axis < 3; ++axis)
    {
        if (!(std::fabs(a.m_Center[axis] - b.m_Center[axis]) <= a.m_Extent[axis] + b.m_Extent[axis]))
            return false;
    }
    return true;
}

// Strict comparison of squared distances: a sphere that only touches the box is rejected, and so
// is one of radius 0, even with its centre inside the box.
bool IntersectAABBSphere(const AABB& box, const Sphere& sphere)
{
    return AABBDistanceSquared(sphere.center, box) < sphere.radius * sphere.radius;
}

namespace
{
// Signed distance of the box's furthest point along the normal: negative when the whole box is
// behind the plane.
inline float BoxPlaneDistance(const AABB& box, const Plane& plane)
{
    const Vector3f& n = plane.normal;
    // The absolute normal dotted with the extent is the box's reach along the normal: normal (0.6,
    // 0.8, 0) and extent (1, 2, 3) reach 0.6 + 1.6 = 2.2 beyond the centre. Callers look only at
    // the sign, so the normal need not have unit length.
    return Dot(n, box.m_Center) + plane.distance + std::fabs(n.x) * box.m_Extent.x + std::fabs(n.y) * box.m_Extent.y + std::fabs(n.z) * box.m_Extent.z;
}
}

// Rejects a box only when it lies wholly behind one plane. A box near a frustum edge can be
// outside and still pass, so true means "possibly visible". With no planes the result is true.
bool IntersectAABBPlaneBounds(const AABB& box, const Plane* planes, int count)
{
    for (int i = 0; i < count; ++i)
    {
        if (BoxPlaneDistance(box, planes[i]) < 0.0f)
            return false;
    }
    return true;
}

bool IntersectAABBFrustumFull(const AABB& box, const Plane planes[6])
{
    return IntersectAABBPlaneBounds(box, planes, 6);
}

// Bit i of the mask enables planes[i]; mask 5 tests planes 0 and 2. The loop ends once no set bits
// remain, so the array must reach only as far as the highest set bit, and a zero mask accepts the
// box.
bool IntersectAABBPlanesMasked(const AABB& box, const Plane* planes, uint32_t mask)
{
    for (int i = 0; mask != 0; ++i, mask >>= 1)
    {
        if ((mask & 1u) != 0 && BoxPlaneDistance(box, planes[i]) < 0.0f)
            return false;
    }
    return true;
}

// Transposes planes into groups of four lanes so that four can be tested at once. Planes beyond
// the capacity are dropped, which makes culling looser but never rejects more. Returns the number
// of lanes filled, padding included: 6 planes fill 2 groups and return 8.
int PackPlanesForSIMD(const Plane* planes, int count, PackedPlaneGroup* out, int groupCapacity)
{
    if (count <= 0 || groupCapacity <= 0)
        return 0;
    if (count > groupCapacity * 4)
        count = groupCapacity * 4;
    const int groupCount = (count + 3) / 4;
    for (int group = 0; group < groupCount; ++group)
    {
        PackedPlaneGroup& packed = out[group];
        for (int lane = 0; lane < 4; ++lane)
        {
            // Spare lanes repeat the last plane, since an unset lane could reject a visible box.
            // With 6 planes, lanes 6 and 7 of the sequence copy plane 5, and repeating a test does
            // not change the answer.
            const int index = group * 4 + lane < count ? group * 4 + lane : count - 1;
            packed.normalX[lane] = planes[index].normal.x;
            packed.normalY[lane] = planes[index].normal.y;
            packed.normalZ[lane] = planes[index].normal.z;
            packed.distance[lane] = planes[index].distance;
        }
    }
    return groupCount * 4;
}

int PackPlanesForSIMD(const Plane* planes, int count, PackedPlanes& out)
{
    return PackPlanesForSIMD(planes, count, out.groups, kMaxPackedPlaneGroups);
}

bool IntersectAABBPackedPlanes(const AABB& box, const PackedPlanes& planes, int planeCount)
{
    // Rounds up to whole groups, so the original count and the padded count from PackPlanesForSIMD
    // work alike: 6 and 8 both give 2 groups. The planes must already be packed for that many
    // groups. A count of zero or less tests nothing and accepts the box.
    const int groupCount = planeCount > 0 ? (std::min(planeCount, int(kMaxPackedPlanes)) + 3) / 4 : 0;
    for (int group = 0; group < groupCount; ++group)
    {
        if (!PackedGroupKeepsBox(planes.groups[group], box))
            return false;
    }
    return true;
}

bool IntersectSpherePackedPlanes(const Sphere& sphere, const PackedPlanes& planes, int planeCount)
{
    const int groupCount = planeCount > 0 ? (std::min(planeCount, int(kMaxPackedPlanes)) + 3) / 4 : 0;
    // The sphere is out when its centre lies more than one radius behind a plane. This compares a
    // real distance, so the plane normals must have unit length, unlike in the box tests.
    const Float4 negativeRadius = SplatFloat4(-sphere.radius);
    for (int group = 0; group < groupCount; ++group)
    {
        const PackedPlaneGroup& packed = planes.groups[group];
        const Float4 distance = packed.normalX * sphere.center.x + packed.normalY * sphere.center.y + packed.normalZ * sphere.center.z + packed.distance;
        if (AnyLaneSet(distance < negativeRadius))
            return false;
    }
    return true;
}

// Considers only planes the point is behind and returns the smallest of those depths as a positive
// number. Signed distances -3, -1 and 2 give 1. The result is zero when the point is behind none
// of them.
float MinOutsideDistanceToPlanes(const Vector3f& point, const Plane* planes, int count)
{
    float nearest = 0.0f;
    bool outside = false;
    for (int i = 0; i < count; ++i)
    {
        const float distance = Dot(planes[i].normal, point) + planes[i].distance;
        if (distance < 0.0f && (!outside || distance > nearest))
        {
            nearest = distance;
            outside = true;
        }
    }
    return -nearest;
}

// Unprojects the corners of the clip cube. Corners 0 to 3 lie at clip z = -1 and 4 to 7 at z = 1,
// and corner i + 4 is on the same side edge as corner i; InterpolateFrustumSlice and the face
// table in ClipFrustumAndExtrudeToBounds depend on this order.
void GetFrustumCorners(const Matrix4x4f& clipToWorld, Vector3f corners[8])
{
    static const float kClipCorners[8][3] = {
        { -1, -1, -1 }, { 1, -1, -1 }, { 1, 1, -1 }, { -1, 1, -1 },
        { -1, -1, 1 }, { 1, -1, 1 }, { 1, 1, 1 }, { -1, 1, 1 },
    };
    for (int corner = 0; corner < 8; ++corner)
    {
        float transformed[4];
        for (int row = 0; row < 4; ++row)
        {
            transformed[row] = clipToWorld.Get(row, 3);
            for (int column = 0; column < 3; ++column)
                transformed[row] += clipToWorld.Get(row, column) * kClipCorners[corner][column];
        }
        const float w = transformed[3];
        // The divide by w undoes the projection. A w this close to zero has no usable finite
        // point, so the origin is stored instead of infinity or NaN.
        corners[corner] = std::fabs(w) > 1e-7f ? Vector3f(transformed[0] / w, transformed[1] / w, transformed[2] / w) : Vector3f::zero;
    }
}

// The fractions run along each side edge from corner i to corner i + 4: with depths 1 and 101, a
// fraction of 0.25 lands at 26. They are not clamped.
void InterpolateFrustumSlice(const Vector3f corners[8], Vector3f out[8], float nearFraction, float farFraction)
{
    for (int i = 0; i < 4; ++i)
    {
        // Copied by value, and the edge is computed before any write, so out may be the same array
        // as corners.
        const Vector3f nearCorner = corners[i];
        const Vector3f depth = corners[i + 4] - nearCorner;
        out[i] = nearCorner + depth * nearFraction;
        out[i + 4] = nearCorner + depth * farFraction;
    }
}

void CalculateSliceBoundingSphere(const Vector3f corners[8], Vector3f& center, float& radius)
{
    const Vector3f& p0 = corners[0];
    const Vector3f& p1 = corners[3];
    const Vector3f& p2 = corners[5];
    const Vector3f& p3 = corners[7];

    // The far diagonal's sphere when it holds the near one, else the other way round.
    Vector3f candidate = (p2 + p3) * 0.5f;
    // p3 is as far from the midpoint as p2, so only p0 and p1 need checking. Distances stay
    // squared until the radius is returned.
    float radiusSquared = SqrMagnitude(p2 - candidate);
    if (SqrMagnitude(p0 - candidate) <= radiusSquared && SqrMagnitude(p1 - candidate) <= radiusSquared)
    {
        center = candidate;
        radius = std::sqrt(radiusSquared);
        return;
    }
    candidate = (p0 + p1) * 0.5f;
    radiusSquared = SqrMagnitude(p0 - candidate);
    if (SqrMagnitude(p2 - candidate) <= radiusSquared && SqrMagnitude(p3 - candidate) <= radiusSquared)
    {
        center = candidate;
        radius = std::sqrt(radiusSquared);
        return;
    }
    // Neither pair's sphere holds the other pair, so use the one through all four points; that
    // function also handles the coplanar case.
    const Vector3f points[4] = { p0, p1, p2, p3 };
    CalculateSphereThrough4Points(points, center, radius);
}

namespace
{
double Determinant3(double a, double b, double c, double d, double e, double f, double g, double h, double i)
{
    return a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
}

// Determinant of a 4x4 matrix given by rows, expanded along the first row.
double Determinant4(const double m[4][4])
{
    // Cofactor expansion: each first-row entry multiplies the determinant of what is left without
    // its row and column, with signs alternating from plus.
    double result = 0.0;
    for (int column = 0; column < 4; ++column)
    {
        double minor[9];
        int k = 0;
        for (int row = 1; row < 4; ++row)
        {
            for (int c = 0; c < 4; ++c)
            {
                if (c != column)
                    minor[k++] = m[row][c];
            }
        }
        const double cofactor = Determinant3(minor[0], minor[1], minor[2], minor[3], minor[4], minor[5], minor[6], minor[7], minor[8]);
        result += ((column & 1) ? -1.0 : 1.0) * m[0][column] * cofactor;
    }
    return result;
}

// A sphere around the points: the centre of their box and the distance to the furthest one.
void SphereAroundPoints(const Vector3f* points, int count, Vector3f& center, float& radius)
{
    Vector3f low = points[0];
    Vector3f high = points[0];
    for (int i = 1; i < count; ++i)
    {
        low = Vector3f(std::fmin(low.x, points[i].x), std::fmin(low.y, points[i].y), std::fmin(low.z, points[i].z));
        high = Vector3f(std::fmax(high.x, points[i].x), std::fmax(high.y, points[i].y), std::fmax(high.z, points[i].z));
    }
    center = (low + high) * 0.5f;
    float radiusSquared = 0.0f;
    for (int i = 0; i < count; ++i)
        radiusSquared = std::fmax(radiusSquared, SqrMagnitude(points[i] - center));
    radius = std::sqrt(radiusSquared);
}
}

// A sphere satisfies |p|^2 = 2 * dot(center, p) + k, with k = radius^2 - |center|^2. Four points
// give four linear equations in the doubled centre and k, which are solved with determinants in
// double precision.
void CalculateSphereThrough4Points(const Vector3f points[4], Vector3f& center, float& radius)
{
    // Rows (x, y, z, 1) with |p|^2 put in place of each column in turn (Cramer's rule).
    double rows[4][4];
    double squared[4];
    for (int i = 0; i < 4; ++i)
    {
        squared[i] = SqrMagnitude(points[i]);
        rows[i][0] = points[i].x;
        rows[i][1] = points[i].y;
        rows[i][2] = points[i].z;
        rows[i][3] = 1.0;
    }
    const double a = Determinant4(rows);
    double replaced[4][4];
    double centerTerms[3];
    for (int axis = 0; axis < 3; ++axis)
    {
        for (int i = 0; i < 4; ++i)
        {
            for (int c = 0; c < 4; ++c)
                replaced[i][c] = rows[i][c];
            replaced[i][axis] = squared[i];
        }
        centerTerms[axis] = Determinant4(replaced);
    }
    // Here the squared lengths go into the first column, not the last. Moving them there takes
    // three column swaps, which flips the sign, so c / a is -k and is subtracted from |center|^2
    // below.
    for (int i = 0; i < 4; ++i)
    {
        replaced[i][0] = squared[i];
        replaced[i][1] = points[i].x;
        replaced[i][2] = points[i].y;
        replaced[i][3] = points[i].z;
    }
    const double c = Determinant4(replaced);

    // The 0.5 is there because the equations yield twice the centre. The division comes before the
    // test for a = 0: a zero or tiny a gives infinity, NaN or a huge value, and the test below
    // catches the non-finite ones.
    const Vector3f through(float(centerTerms[0] * 0.5 / a), float(centerTerms[1] * 0.5 / a), float(centerTerms[2] * 0.5 / a));
    const float radiusSquared = SqrMagnitude(through) - float(c / a);
    // Coplanar points (a = 0) have no such sphere; the answer must still hold them.
    if (a == 0.0 || !std::isfinite(through.x) || !std::isfinite(through.y) || !std::isfinite(through.z) || !std::isfinite(radiusSquared) || radiusSquared < 0.0f)
    {
        SphereAroundPoints(points, 4, center, radius);
        return;
    }
    center = through;
    radius = std::sqrt(radiusSquared);
}

// Writes the apex to points[0] and the four base corners, in winding order, to points[1] to
// points[4]. The matrix columns are used without normalizing, so any scale in them also scales the
// pyramid.
void GetSpotLightPyramidPoints(const Matrix4x4f& lightMatrix, Vector3f points[5], float range, float cotangent)
{
    // The cotangent is that of the half angle and must not be zero: range 10 with cotangent 2
    // gives a base reaching 5 to each side.
    const float halfSize = range / cotangent;
    const Vector3f position(lightMatrix.Get(0, 3), lightMatrix.Get(1, 3), lightMatrix.Get(2, 3));
    const Vector3f right(lightMatrix.Get(0, 0), lightMatrix.Get(1, 0), lightMatrix.Get(2, 0));
    const Vector3f up(lightMatrix.Get(0, 1), lightMatrix.Get(1, 1), lightMatrix.Get(2, 1));
    const Vector3f forward(lightMatrix.Get(0, 2), lightMatrix.Get(1, 2), lightMatrix.Get(2, 2));
    static const float kSigns[4][2] = { { -1, -1 }, { 1, -1 }, { 1, 1 }, { -1, 1 } };
    points[0] = position;
    for (int i = 0; i < 4; ++i)
        points[i + 1] = position + right * (kSigns[i][0] * halfSize) + up * (kSigns[i][1] * halfSize) + forward * range;
}

namespace
{
// Keeps w because clipping happens before the perspective divide; dividing first would fold points
// from behind the eye into view.
struct ClipVertex
{
    float x, y, z, w;
};

// Sutherland-Hodgman on homogeneous vertices against the side where distance(v) >= 0.
template<class Distance>
int ClipHomogeneousPolygon(const ClipVertex* in, int count, ClipVertex* out, int capacity, Distance distance)
{
    int written = 0;
    for (int i = 0; i < count; ++i)
    {
        const ClipVertex& a = in[i];
        const ClipVertex& b = in[(i + 1) % count];
        const float da = distance(a);
        const float db = distance(b);
        // The two ends lie on different sides here, so da - db cannot be zero. With da = 3 and db
        // = -1, t is 0.75. The crossing is written before b to keep the winding order.
        if ((da >= 0.0f) != (db >= 0.0f) && written < capacity)
        {
            const float t = da / (da - db);
            out[written++] = ClipVertex { a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t };
        }
        if (db >= 0.0f && written < capacity)
            out[written++] = b;
    }
    return written;
}
}

// Projects world-space polygons, stored back to back in points, and returns their joint bounds
// clamped to the -1 to 1 cube. If nothing remains in front, or the bounds miss the cube on some
// axis, out is the empty box, so callers must check for inverted limits before using it.
void CalculateClipSpaceBoundsOfPolygons(const Vector3f* points, const uint8_t* vertexCounts, int polygonCount, const Matrix4x4f& worldToClip, MinMaxAABB& out)
{
    out = MinMaxAABB(Vector3f::infinity, -Vector3f::infinity);
    const int polygons = std::min(polygonCount, int(kMaxClipSpacePolygons));
    int firstPoint = 0;
    for (int polygon = 0; polygon < polygons; ++polygon)
    {
        const int count = vertexCounts[polygon];
        const int used = std::min(count, int(kMaxClipSpaceVertices));
        ClipVertex clip[kMaxClipSpaceVertices];
        for (int i = 0; i < used; ++i)
        {
            const Vector3f& p = points[firstPoint + i];
            float v[4];
            for (int row = 0; row < 4; ++row)
                v[row] = worldToClip.Get(row, 0) * p.x + worldToClip.Get(row, 1) * p.y + worldToClip.Get(row, 2) * p.z + worldToClip.Get(row, 3);
            clip[i] = ClipVertex { v[0], v[1], v[2], v[3] };
        }
        // Advances by the full count, not the capped one, so the next polygon still starts at its
        // own first point when this one was cut short.
        firstPoint += count;

        ClipVertex inFront[kMaxClipSpaceVertices];
        ClipVertex kept[kMaxClipSpaceVertices];
        // Clips to w >= 0 first and then to z >= -w, so the divide below sees only points in front
        // of the eye. The sides need no clipping, as x and y are clamped at the end.
        const int frontCount = ClipHomogeneousPolygon(clip, used, inFront, kMaxClipSpaceVertices, [](const ClipVertex& v) { return v.w; });
        const int keptCount = ClipHomogeneousPolygon(inFront, frontCount, kept, kMaxClipSpaceVertices, [](const ClipVertex& v) { return v.z + v.w; });
        for (int i = 0; i < keptCount; ++i)
        {
            // A vertex left exactly on w = 0 has no projection.
            if (kept[i].w <= 0.0f)
                continue;
            const Vector3f p(kept[i].x / kept[i].w, kept[i].y / kept[i].w, kept[i].z / kept[i].w);
            out.m_Min = Vector3f(std::fmin(out.m_Min.x, p.x), std::fmin(out.m_Min.y, p.y), std::fmin(out.m_Min.z, p.z));
            out.m_Max = Vector3f(std::fmax(out.m_Max.x, p.x), std::fmax(out.m_Max.y, p.y), std::fmax(out.m_Max.z, p.z));
        }
    }
    // Also catches the case where no vertex survived, since a minimum of +infinity is above 1. It
    // must run before the clamp, which would turn bounds lying outside the cube into a box at its
    // border.
    if (out.m_Min.x > 1.0f || out.m_Min.y > 1.0f || out.m_Min.z > 1.0f || out.m_Max.x < -1.0f || out.m_Max.y < -1.0f || out.m_Max.z < -1.0f)
    {
        out = MinMaxAABB(Vector3f::infinity, -Vector3f::infinity);
        return;
    }
    out.m_Min = Vector3f(std::fmax(out.m_Min.x, -1.0f), std::fmax(out.m_Min.y, -1.0f), std::fmax(out.m_Min.z, -1.0f));
    out.m_Max = Vector3f(std::fmin(out.m_Max.x, 1.0f), std::fmin(out.m_Max.y, 1.0f), std::fmin(out.m_Max.z, 1.0f));
}

bool IntersectSegmentPlane(const Vector3f& a, const Vector3f& b, const Plane& plane, Vector3f& point)
{
    const Vector3f segment = b - a;
    const float denominator = Dot(plane.normal, segment);
    // A segment nearly parallel to the plane is reported as a miss, even when it lies in the
    // plane, to avoid dividing by almost zero.
    if (std::fabs(denominator) <= 1e-6f)
        return false;
    const float t = (-Dot(plane.normal, a) - plane.distance) / denominator;
    if (t < 0.0f || t > 1.0f)
        return false;
    point = a + segment * t;
    return true;
}

// Keeps the part of the polygon on the plane's positive side. outCount is reset, but capCount is
// not: crossings are added to what the caller already gathered, so several polygons can share one
// cap. outVertices needs room for two points per edge, and capVertices for one more per edge.
bool ClipPolygonAgainstPlane(int vertexCount, const Vector3f* vertices, const Plane& plane, int& outCount, Vector3f* outVertices, int& capCount, Vector3f* capVertices)
{
    outCount = 0;
    if (vertexCount <= 2)
        return false;
    for (int j = 0; j < vertexCount; ++j)
    {
        const Vector3f& from = vertices[j];
        const Vector3f& to = vertices[(j + 1) % vertexCount];
        const bool fromInside = Dot(plane.normal, from) + plane.distance >= 0.0f;
        const bool toInside = Dot(plane.normal, to) + plane.distance >= 0.0f;
        if (fromInside != toInside)
        {
            Vector3f crossing;
            if (IntersectSegmentPlane(from, to, plane, crossing))
            {
                outVertices[outCount++] = crossing;
                capVertices[capCount++] = crossing;
            }
        }
        // Only the end of each edge is written, because its start was handled as the end of the
        // previous edge; writing both would duplicate vertices.
        if (toInside)
            outVertices[outCount++] = to;
    }
    return outCount > 0;
}

namespace
{
enum : int
{
    // Starting with six faces and adding at most one cap after each of the first five planes gives
    // no more than 11 polygons, which fits.
    kMaxExtrudePolygons = 16,
    kMaxExtrudeVertices = 64,
};

struct ExtrudePolygon
{
    int count;
    Vector3f vertices[kMaxExtrudeVertices];
};

// Where a ray from point along direction leaves (or, failing that, enters) the box; false when
// it misses.
bool RayThroughBounds(const Vector3f& point, const Vector3f& direction, const MinMaxAABB& bounds, Vector3f& hit)
{
    float entry = -1e30f;
    float exit = 1e30f;
    for (int axis = 0; axis < 3; ++axis)
    {
        // A ray parallel to this pair of faces would divide by almost zero. It misses if it starts
        // outside them; otherwise this axis sets no limit.
        if (std::fabs(direction[axis]) < 1e-10f)
        {
            if (point[axis] < bounds.m_Min[axis] || point[axis] > bounds.m_Max[axis])
                return false;
            continue;
        }
        // For a point at 1 moving by +1 between faces 0 and 4, near is -1 and far is 3. A negative
        // direction reverses the two, hence the swap below. The ray is inside the box from the
        // latest entry to the earliest exit.
        float near = (bounds.m_Min[axis] - point[axis]) / direction[axis];
        float far = (bounds.m_Max[axis] - point[axis]) / direction[axis];
        if (near > far)
            std::swap(near, far);
        entry = std::fmax(entry, near);
        exit = std::fmin(exit, far);
    }
    if (entry > exit)
        return false;
    if (exit >= 0.0f)
    {
        hit = point + direction * exit;
        return true;
    }
    if (entry >= 0.0f)
    {
        hit = point + direction * entry;
        return true;
    }
    return false;
}
}

// Clips the frustum to the bounds, then adds each remaining vertex and the point where a ray from
// it towards the light leaves the bounds. Results are appended to out, which is not cleared, and
// nothing is added when the clipped frustum is empty. The points may contain duplicates.
void ClipFrustumAndExtrudeToBounds(const Vector3f corners[8], const Vector3f& lightDirection, const MinMaxAABB& bounds, dynamic_array<Vector3f>& out)
{
    static const int kFaces[6][4] = {
        { 0, 1, 2, 3 }, { 4, 7, 6, 5 }, { 0, 4, 5, 1 }, { 1, 5, 6, 2 }, { 2, 6, 7, 3 }, { 3, 7, 4, 0 },
    };
    // Two fixed working sets of polygons, swapped after each plane.
    ExtrudePolygon sets[2][kMaxExtrudePolygons];
    ExtrudePolygon* current = sets[0];
    ExtrudePolygon* next = sets[1];
    int currentCount = 6;
    for (int face = 0; face < 6; ++face)
    {
        current[face].count = 4;
        for (int i = 0; i < 4; ++i)
            current[face].vertices[i] = corners[kFaces[face][i]];
    }

    // The six faces of the bounds as planes pointing inwards: with m_Min.y = 2, a point at y = 5
    // gives 5 - 2 = 3 and is kept.
    const Plane planes[6] = {
        Plane(Vector3f(0, 1, 0), -bounds.m_Min.y), Plane(Vector3f(0, -1, 0), bounds.m_Max.y),
        Plane(Vector3f(1, 0, 0), -bounds.m_Min.x), Plane(Vector3f(-1, 0, 0), bounds.m_Max.x),
        Plane(Vector3f(0, 0, 1), -bounds.m_Min.z), Plane(Vector3f(0, 0, -1), bounds.m_Max.z),
    };
    for (int p = 0; p < 6; ++p)
    {
        int nextCount = 0;
        ExtrudePolygon cap;
        cap.count = 0;
        for (int i = 0; i < currentCount; ++i)
        {
            // A clip emits at most two points per edge and one crossing per edge into the cap;
            // the last slot is kept for the cap.
            const ExtrudePolygon& polygon = current[i];
            const int usable = std::min(polygon.count, int(kMaxExtrudeVertices / 2));
            if (nextCount >= kMaxExtrudePolygons - 1 || cap.count + usable > kMaxExtrudeVertices)
                break;
            ExtrudePolygon& clipped = next[nextCount];
            if (ClipPolygonAgainstPlane(usable, polygon.vertices, planes[p], clipped.count, clipped.vertices, cap.count, cap.vertices))
                ++nextCount;
        }
        // The crossings close the hole this plane cut, so that later planes clip that face too.
        // After the last plane nothing follows, and its crossings are already in the clipped
        // polygons.
        if (p < 5 && cap.count > 0)
            next[nextCount++] = cap;
        std::swap(current, next);
        currentCount = nextCount;
    }

    size_t pointCount = 0;
    for (int i = 0; i < currentCount; ++i)
        pointCount += current[i].count;
    if (pointCount == 0)
        return;
    // Each vertex adds itself and at most one hit, so twice the vertex count is enough.
    out.reserve(out.size() + pointCount * 2);
    const Vector3f direction = -lightDirection;
    for (int p = 0; p < currentCount; ++p)
    {
        for (int i = 0; i < current[p].count; ++i)
        {
            const Vector3f& point = current[p].vertices[i];
            out.push_back(point);
            Vector3f hit;
            if (RayThroughBounds(point, direction, bounds, hit))
                out.push_back(hit);
        }
    }
}

// Accepts only rays travelling against the normal, so planes seen from behind or edge-on are
// ignored. From (0, 5, 0) going down onto the plane y = 0, facing is -1 and t is 5. t may be
// written even when the result is false, so use it only after true.
bool IntersectRayPlaneFront(const Ray& ray, const Plane& plane, float& t)
{
    const float facing = Dot(ray.direction, plane.normal);
    if (facing > 0.0f || std::fabs(facing) <= 1e-6f)
        return false;
    t = (-Dot(plane.normal, ray.origin) - plane.distance) / facing;
    return t > 0.0f;
}

// Returns the smallest accepted t with its plane's index, or -1 for both when no plane is hit in
// front. On equal distances the earlier plane wins.
float IntersectRayPlanesNearest(const Ray& ray, const Plane* planes, int count, int& index)
{
    float nearest = -1.0f;
    index = -1;
    for (int i = 0; i < count; ++i)
    {
        float t;
        if (IntersectRayPlaneFront(ray, planes[i], t) && (index < 0 || t < nearest))
        {
            nearest = t;
            index = i;
        }
    }
    return nearest;
}

// Moller-Trumbore test: u and v are the hit's weights along the two edges, and it is inside when
// both are at least 0 and their sum is at most 1. Both faces count, because dividing by the signed
// determinant cancels its sign. t is in multiples of the ray direction's length and is written
// only on a hit.
bool IntersectRayTriangle(const Ray& ray, const Vector3f& a, const Vector3f& b, const Vector3f& c, float& t)
{
    const Vector3f edge1 = b - a;
    const Vector3f edge2 = c - a;
    const Vector3f p = Cross(ray.direction, edge2);
    const float determinant = Dot(edge1, p);
    if (std::fabs(determinant) < 1e-6f)
        return false;
    const Vector3f fromA = ray.origin - a;
    const float u = Dot(fromA, p) / determinant;
    if (u < 0.0f || u > 1.0f)
        return false;
    const Vector3f q = Cross(fromA, edge1);
    const float v = Dot(ray.direction, q) / determinant;
    if (v < 0.0f || u + v > 1.0f)
        return false;
    const float distance = Dot(edge2, q) / determinant;
    if (distance < 0.0f)
        return false;
    t = distance;
    return true;
}

bool IntersectRayTriangle(const Ray& ray, const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    float t;
    return IntersectRayTriangle(ray, a, b, c, t);
}

float TriangleArea3D(const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    return 0.5f * Magnitude(Cross(b - a, c - a));
}

Vector2f ClosestPointOnSegment2D(const Vector2f& point, const Vector2f& a, const Vector2f& b)
{
    const Vector2f segment = b - a;
    const float length = std::sqrt(segment.x * segment.x + segment.y * segment.y);
    // A segment too short to normalize keeps its raw vector, which avoids dividing by zero. The
    // clamp below then holds the answer practically at a.
    const Vector2f direction = length > 1e-5f ? Vector2f(segment.x / length, segment.y / length) : segment;
    const Vector2f offset = point - a;
    const float along = std::clamp(offset.x * direction.x + offset.y * direction.y, 0.0f, length);
    return Vector2f(a.x + direction.x * along, a.y + direction.y * along);
}

namespace
{
Vector3f MatrixColumn(const Matrix4x4f& matrix, int column)
{
    return Vector3f(matrix.Get(0, column), matrix.Get(1, column), matrix.Get(2, column));
}
}

// Tries the cheapest valid method first: the box's own space for uniform scale, per-axis distances
// for perpendicular axes, and face normals for skewed ones. transformFlags must agree with
// worldMatrix, because the first branch is chosen from the flags alone.
bool IntersectSphereOrientedBox(const AABB& localBox, const Matrix4x4f& worldMatrix, uint32_t transformFlags, const Sphere& sphere)
{
    const Vector3f translation = MatrixColumn(worldMatrix, 3);
    if ((transformFlags & kTransformNonUniformScale) == 0)
    {
        // The columns have length s, so their dot products with the offset come out s times too
        // large and must be divided by s twice to reach local space. With s = 2 and a world offset
        // of 4 along x, the dot product is 8, and 8 * 0.25 = 2. The radius shrinks by s just once.
        const float scale = transformFlags != 0 ? 1.0f / Magnitude(MatrixColumn(worldMatrix, 0)) : 1.0f;
        const Vector3f offset = sphere.center - translation;
        const Vector3f local(Dot(MatrixColumn(worldMatrix, 0), offset), Dot(MatrixColumn(worldMatrix, 1), offset), Dot(MatrixColumn(worldMatrix, 2), offset));
        return IntersectAABBSphere(localBox, Sphere(local * (scale * scale), sphere.radius * scale));
    }

    Vector3f worldCenter;
    TransformPointsStrided(worldMatrix, &localBox.m_Center, sizeof(Vector3f), &worldCenter, sizeof(Vector3f), 1);
    const Vector3f offset = sphere.center - worldCenter;
    const float radiusSquared = sphere.radius * sphere.radius;
    // The box centre already lies inside the sphere, so no axis work is needed.
    if (SqrMagnitude(offset) < radiusSquared)
        return true;

    Vector3f axes[3];
    float lengths[3];
    for (int k = 0; k < 3; ++k)
    {
        const Vector3f column = MatrixColumn(worldMatrix, k);
        lengths[k] = Magnitude(column);
        // A column of zero length gets a zero axis, which adds no gap below instead of producing
        // NaN.
        axes[k] = lengths[k] > 0.0f ? column / lengths[k] : Vector3f::zero;
    }
    const float skew = std::fmax(std::fabs(Dot(axes[0], axes[1])), std::fmax(std::fabs(Dot(axes[1], axes[2])), std::fabs(Dot(axes[2], axes[0]))));
    if (skew <= 1e-4f)
    {
        float gapSquared = 0.0f;
        for (int k = 0; k < 3; ++k)
        {
            // How far the sphere's centre lies beyond the faces on this axis. Squared gaps may be
            // added only because the axes are perpendicular, which the skew test has just
            // confirmed.
            const float gap = std::fmax(std::fabs(Dot(offset, axes[k])) - std::fabs(localBox.m_Extent[k] * lengths[k]), 0.0f);
            gapSquared += gap * gap;
        }
        return gapSquared < radiusSquared;
    }

    // Skewed axes: measure along the face normals, the rows of the inverse of the axis matrix.
    Matrix4x4f axisMatrix = Matrix4x4f::identity;
    for (int k = 0; k < 3; ++k)
    {
        const Vector3f column = MatrixColumn(worldMatrix, k);
        for (int row = 0; row < 3; ++row)
            axisMatrix.Get(row, k) = column[row];
    }
    Matrix4x4f inverse;
    if (!InvertMatrixGaussJordan(axisMatrix, &inverse))
        inverse = Matrix4x4f();
    float largestGap = 0.0f;
    for (int k = 0; k < 3; ++k)
    {
        Vector3f normal(inverse.Get(k, 0), inverse.Get(k, 1), inverse.Get(k, 2));
        const float length = Magnitude(normal);
        normal = length >= 1e-5f ? normal / length : Vector3f::zero;
        // The box's half thickness along the face normal, which on a skewed box is less than the
        // extent times the column's length.
        const float halfSize = localBox.m_Extent[k] * Dot(MatrixColumn(worldMatrix, k), normal);
        // Each gap is a lower bound on the true distance, so the largest one does not reject a
        // sphere that touches the box, though it may accept one just off an edge or corner.
        largestGap = std::fmax(largestGap, std::fmax(std::fabs(Dot(offset, normal)) - std::fabs(halfSize), 0.0f));
    }
    return largestGap < sphere.radius;
}

// Returns false with a zero-sized box at the origin when the object has no Renderer.
bool GetGameObjectRendererWorldAABB(GameObject& gameObject, AABB& out)
{
    Renderer* renderer = static_cast<Renderer*>(gameObject.QueryComponentByType(&Renderer::s_TypeRecord));
    if (renderer == nullptr)
    {
        out = AABB(Vector3f::zero, Vector3f::zero);
        return false;
    }
    renderer->GetWorldAABB(out);
    return true;
}

// Drops the success flag, so a missing Renderer looks the same as a zero box at the origin; use
// the other overload to tell them apart.
AABB GetGameObjectRendererWorldAABB(GameObject& gameObject)
{
    AABB bounds;
    GetGameObjectRendererWorldAABB(gameObject, bounds);
    return bounds;
}

// Gives the renderer's local box in the space of its Transform, by combining the renderer's world
// matrix with that Transform's world-to-local matrix. out is zeroed first, so both failure paths,
// no Renderer and a zero extent, return false with an empty box.
bool GetRendererLocalAABB(GameObject& gameObject, AABB& out)
{
    out = AABB(Vector3f::zero, Vector3f::zero);
    Renderer* renderer = static_cast<Renderer*>(gameObject.QueryComponentByType(&Renderer::s_TypeRecord));
    if (renderer == nullptr)
        return false;
    AABB local;
    renderer->GetLocalAABB(local);
    if (local.m_Extent == Vector3f::zero)
        return false;
    Transform* transform = renderer->GetTransformForRendering();
    // Without a Transform, the identity leaves just the renderer's world matrix, so the box comes
    // out in world space.
    Matrix4x4f toLocal = transform != nullptr ? transform->GetWorldToLocalMatrix() : Matrix4x4f::identity;
    toLocal.MultiplyInPlace(renderer->GetWorldMatrix());
    out = TransformAABB(local, toLocal);
    return true;
}
