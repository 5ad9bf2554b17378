#pragma once

#include "Runtime/Math/AABB.h"

class GameObject;
struct Matrix4x4f;
struct Quaternionf;

// Box kernels shared by culling, navigation and the other users of bounds. Pure functions; none
// allocates.

// Rotates the box's centre and adds the position; the extent becomes |R| times the extent.
AABB TransformAABBByQuaternion(const AABB& box, const Vector3f& position, const Quaternionf& rotation);
// The same into the frame of the rotation and position.
AABB InverseTransformAABBByQuaternion(const AABB& box, const Vector3f& position, const Quaternionf& rotation);
// The centre transformed by the matrix; the extent becomes |M| times the extent (3x3 part).
AABB TransformAABB(const AABB& box, const Matrix4x4f& matrix);
// The min-max box of the eight transformed corners.
MinMaxAABB TransformAABBSlow(const MinMaxAABB& box, const Matrix4x4f& matrix);

// Inclusive on every axis: touching boxes intersect, a point on a face is inside.
bool IntersectMinMaxAABB(const MinMaxAABB& a, const MinMaxAABB& b);
bool IntersectionMinMaxAABB(const MinMaxAABB& a, const MinMaxAABB& b, MinMaxAABB& out);
bool IsPointInAABB(const AABB& box, const Vector3f& point);
// Squared distance from the point to the nearest point of the box; zero inside or on a face.
float AABBDistanceSquared(const Vector3f& point, const AABB& box);

// The bounds of the game object's first renderer in the object's local space: its local bounds
// through the renderer's world matrix into its rendering transform's frame. False with a zero
// box without a renderer or when the renderer's bounds have no extent at all.
bool GetRendererLocalAABB(GameObject& gameObject, AABB& out);
