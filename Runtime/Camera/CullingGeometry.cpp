#include "Runtime/Camera/CullingGeometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/Math/Matrix3x3f.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Plane.h"
#include "Runtime/Math/Vector4f.h"
#include "Runtime/Math/Quaternionf.h"

namespace
{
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
            outExtent[row] += std::fabs(rotation.Get(row, column) * inExtent[column]);
        }
    }
    return result;
}
}

AABB TransformAABBByQuaternion(const AABB& box, const Vector3f& position, const Quaternionf& rotation)
{
    Matrix3x3f matrix;
    QuaternionToMatrix(rotation, &matrix);
    AABB result = RotateAABB(box, box.m_Center, matrix);
    result.m_Center = result.m_Center + position;
    return result;
}

AABB InverseTransformAABBByQuaternion(const AABB& box, const Vector3f& position, const Quaternionf& rotation)
{
    Matrix3x3f matrix;
    QuaternionToMatrix(Conjugate(rotation), &matrix);
    return RotateAABB(box, box.m_Center - position, matrix);
}

AABB TransformAABB(const AABB& box, const Matrix4x4f& matrix)
{
    AABB result;
    float* outCenter = &result.m_Center.x;
    float* outExtent = &result.m_Extent.x;
    const float* inCenter = &box.m_Center.x;
    const float* inExtent = &box.m_Extent.x;
    for (int row = 0; row < 3; ++row)
    {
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

bool IntersectMinMaxAABB(const MinMaxAABB& a, const MinMaxAABB& b)
{
    if (a.m_Min.x > b.m_Max.x || a.m_Min.y > b.m_Max.y || a.m_Min.z > b.m_Max.z)
        return false;
    if (a.m_Max.x < b.m_Min.x || a.m_Max.y < b.m_Min.y || a.m_Max.z < b.m_Min.z)
        return false;
    return true;
}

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

float MinOutsideDistanceToPlanes(const Vector3f& point, const Plane* planes, int count)
{
    float closest = -std::numeric_limits<float>::infinity();
    bool outside = false;
    for (int i = 0; i < count; ++i)
    {
        const float distance = Dot(planes[i].normal, point) + planes[i].distance;
        if (distance < 0.0f && distance > closest)
        {
            closest = distance;
            outside = true;
        }
    }
    return outside ? -closest : 0.0f;
}

void GetSpotLightPyramidPoints(const Matrix4x4f& lightMatrix, Vector3f out[5], float range, float cotangent)
{
    const float half = range / cotangent;
    const Vector3f apex(lightMatrix.Get(0, 3), lightMatrix.Get(1, 3), lightMatrix.Get(2, 3));
    const Vector3f right(lightMatrix.Get(0, 0), lightMatrix.Get(1, 0), lightMatrix.Get(2, 0));
    const Vector3f up(lightMatrix.Get(0, 1), lightMatrix.Get(1, 1), lightMatrix.Get(2, 1));
    const Vector3f forward(lightMatrix.Get(0, 2), lightMatrix.Get(1, 2), lightMatrix.Get(2, 2));
    static const float kCorners[4][2] = { { -1.0f, -1.0f }, { 1.0f, -1.0f }, { 1.0f, 1.0f }, { -1.0f, 1.0f } };
    out[0] = apex;
    for (int i = 0; i < 4; ++i)
        out[i + 1] = apex + right * (kCorners[i][0] * half) + up * (kCorners[i][1] * half) + forward * range;
}

namespace
{
enum { kMaxClipPolygons = 8, kMaxClipVertices = 64 };

struct ClipPolygon
{
    Vector4f vertices[kMaxClipVertices];
    int count = 0;
};

// Sutherland-Hodgman against the half-space value(v) >= 0, crossings at t = a / (a - b).
template<class Value>
void ClipHomogeneousPolygon(const ClipPolygon& input, ClipPolygon& output, Value value)
{
    output.count = 0;
    for (int i = 0; i < input.count; ++i)
    {
        const Vector4f& a = input.vertices[i];
        const Vector4f& b = input.vertices[(i + 1) % input.count];
        const float va = value(a);
        const float vb = value(b);
        if ((va >= 0.0f) != (vb >= 0.0f) && output.count < kMaxClipVertices)
        {
            const float t = va / (va - vb);
            output.vertices[output.count++] = a + (b - a) * t;
        }
        if (vb >= 0.0f && output.count < kMaxClipVertices)
            output.vertices[output.count++] = b;
    }
}
}

MinMaxAABB CalculateClipSpaceBoundsOfPolygons(const Vector3f* points, const uint8_t* vertexCounts, int polygonCount, const Matrix4x4f& worldToClip)
{
    const float infinity = std::numeric_limits<float>::infinity();
    MinMaxAABB bounds(Vector3f(infinity, infinity, infinity), Vector3f(-infinity, -infinity, -infinity));
    int first = 0;
    for (int polygon = 0; polygon < polygonCount && polygon < kMaxClipPolygons; ++polygon)
    {
        ClipPolygon source, clipped;
        source.count = std::min<int>(vertexCounts[polygon], kMaxClipVertices);
        for (int i = 0; i < source.count; ++i)
        {
            const Vector3f& p = points[first + i];
            Vector4f& h = source.vertices[i];
            h.x = worldToClip.Get(0, 0) * p.x + worldToClip.Get(0, 1) * p.y + worldToClip.Get(0, 2) * p.z + worldToClip.Get(0, 3);
            h.y = worldToClip.Get(1, 0) * p.x + worldToClip.Get(1, 1) * p.y + worldToClip.Get(1, 2) * p.z + worldToClip.Get(1, 3);
            h.z = worldToClip.Get(2, 0) * p.x + worldToClip.Get(2, 1) * p.y + worldToClip.Get(2, 2) * p.z + worldToClip.Get(2, 3);
            h.w = worldToClip.Get(3, 0) * p.x + worldToClip.Get(3, 1) * p.y + worldToClip.Get(3, 2) * p.z + worldToClip.Get(3, 3);
        }
        first += vertexCounts[polygon];
        ClipHomogeneousPolygon(source, clipped, [](const Vector4f& v) { return v.w; });
        ClipHomogeneousPolygon(clipped, source, [](const Vector4f& v) { return v.z + v.w; });
        for (int i = 0; i < source.count; ++i)
        {
            const Vector4f& h = source.vertices[i];
            if (h.w <= 0.0f)
                continue;
            const Vector3f p(h.x / h.w, h.y / h.w, h.z / h.w);
            bounds.m_Min = Vector3f(std::fmin(bounds.m_Min.x, p.x), std::fmin(bounds.m_Min.y, p.y), std::fmin(bounds.m_Min.z, p.z));
            bounds.m_Max = Vector3f(std::fmax(bounds.m_Max.x, p.x), std::fmax(bounds.m_Max.y, p.y), std::fmax(bounds.m_Max.z, p.z));
        }
    }
    const bool outside = bounds.m_Min.x > 1.0f || bounds.m_Min.y > 1.0f || bounds.m_Min.z > 1.0f || bounds.m_Max.x < -1.0f || bounds.m_Max.y < -1.0f
        || bounds.m_Max.z < -1.0f;
    if (outside)
        return MinMaxAABB(Vector3f(infinity, infinity, infinity), Vector3f(-infinity, -infinity, -infinity));
    bounds.m_Min = Vector3f(std::fmax(bounds.m_Min.x, -1.0f), std::fmax(bounds.m_Min.y, -1.0f), std::fmax(bounds.m_Min.z, -1.0f));
    bounds.m_Max = Vector3f(std::fmin(bounds.m_Max.x, 1.0f), std::fmin(bounds.m_Max.y, 1.0f), std::fmin(bounds.m_Max.z, 1.0f));
    return bounds;
}
