#pragma once

#include "Runtime/Math/Float4.h"

struct Quaternionf;
struct Vector3f;

// Up to four agents side by side, one per lane: a quaternion or a vector one component per
// Float4. Each lane is worked out exactly as a lone agent's, with the same operations in the
// same order, so grouping never changes a result.
struct QuaternionLanes
{
    Float4 x, y, z, w;
};

struct VectorLanes
{
    Float4 x, y, z;
};

// |magnitude| with the sign of sign, as std::copysign.
inline Float4 CopySignLanes(Float4 magnitude, Float4 sign)
{
    return (Float4)(((Int4)magnitude & 0x7FFFFFFF) | ((Int4)sign & int32_t(0x80000000u)));
}

// std::min and std::max: the first argument unless the other compares below (above) it.
inline Float4 MinLanes(Float4 a, Float4 b)
{
    return b < a ? b : a;
}

inline Float4 MaxLanes(Float4 a, Float4 b)
{
    return a < b ? b : a;
}

inline Float4 SelectLanes(Int4 mask, Float4 a, Float4 b)
{
    return mask ? a : b;
}

// The turn towards the velocity of each lane, in place: TurnTowardsVelocity (NavMeshAgent.h) of up
// to four agents at once, each lane's result that of the agent alone.
void TurnLanesTowardsVelocity(QuaternionLanes& q, const VectorLanes& v, Float4 angularSpeed, float deltaTime);
