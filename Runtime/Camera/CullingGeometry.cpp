/*
 * Transforms axis-aligned boxes and answers overlap, containment and distance questions about
 * them. The centre-extent transforms move the centre and build the new extent from absolute matrix
 * entries, while TransformAABBSlow gets its min-max box from the eight corners.
 * GetRendererLocalAABB builds on TransformAABB to express a renderer's bounds in a transform's
 * local frame. Nothing is shared between calls.
 */
#include "Runtime/Camera/CullingGeometry.h"

#include <cmath>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Math/Matrix3x3f.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// The centre comes in separately because the inverse transform has to shift it before rotating;
// the box supplies only its extent.
AABB RotateAABB(const AABB& box, const Vector3f& center, const Matrix3x3f& rotation)
{
    AABB result;
    // Walks x, y and z as an array of three floats, which relies on the vector's members lying
    // next to each other in that order.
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
            // Absolute values add up each axis's largest reach. Extents of 1 and 1 turned by 45
            // degrees in their plane give 0.707 + 0.707 = 1.414 on both axes.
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
    // Undoes the forward transform in reverse order: position off first, then the conjugate, which
    // is the inverse only for a unit quaternion. The centre comes back, but the extent grows
    // unless the axes map onto axes: 1 becomes 1.414 and then 2 for a 45-degree turn and its
    // inverse.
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
        // Starts from the translation column. The bottom row is not read, so a perspective matrix
        // would give a wrong box.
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
    // Starts inside out, so that the first corner sets both the minimum and the maximum.
    MinMaxAABB result(Vector3f::infinity, -Vector3f::infinity);
    for (int corner = 0; corner < 8; ++corner)
    {
        // Each bit of corner picks one axis's side: 5 is binary 101 and takes max x, min y and max
        // z.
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
    // On a miss out keeps its former value. Boxes that merely touch succeed and give a box with no
    // thickness on that axis.
    if (!IntersectMinMaxAABB(a, b))
        return false;
    // The minimum is built from minimums alone and the maximum from maximums alone, so out may be
    // the same object as a or b.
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
        // How far the point lies beyond the box on this axis, cut to 0 within it. For centre 1,
        // extent 1 and a point at 5 that is 4 - 1 = 3, adding 9.
        const float outside = std::fmax(std::fabs(p[axis] - center[axis]) - extent[axis], 0.0f);
        distance += outside * outside;
    }
    return distance;
}

bool GetRendererLocalAABB(GameObject& gameObject, AABB& out)
{
    out = AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
    Renderer* renderer = static_cast<Renderer*>(gameObject.QueryComponentByType(&Renderer::s_TypeRecord));
    if (renderer == nullptr)
        return false;
    AABB local;
    renderer->GetLocalAABB(local);
    // Refuses only a box with no extent on all three axes; a flat one, such as (1, 0, 1), goes on.
    if (local.m_Extent == Vector3f(0.0f, 0.0f, 0.0f))
        return false;
    Transform* transform = renderer->GetTransformForRendering();
    // Without a transform the identity stands in, and the result stays in world space.
    const Matrix4x4f worldToLocal = transform != nullptr ? transform->GetWorldToLocalMatrix() : Matrix4x4f::identity;
    Matrix4x4f toLocal;
    // The renderer's world matrix applies first, then world to local. Where the two cancel out,
    // the local bounds come back unchanged.
    MultiplyMatrices4x4(worldToLocal, renderer->GetWorldMatrix(), &toLocal);
    out = TransformAABB(local, toLocal);
    return true;
}
