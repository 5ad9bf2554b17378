#include "Modules/AI/NavMeshAgentTurn.h"

#include <cmath>
#include <limits>

#include "Modules/AI/NavMeshAgent.h"
#include "Runtime/Math/Float4Trig.h"
#include "Runtime/Math/FloatMath.h"
#include "Runtime/Math/Quaternionf.h"

// A lane whose velocity is out of the float range takes the library's atan2.
void TurnLanesTowardsVelocity(QuaternionLanes& q, const VectorLanes& v, Float4 angularSpeed, float deltaTime)
{
    // The velocity in the rotation's frame: RotateVectorByQuat(Conjugate(q), v), x and z.
    const Float4 ux = -q.x, uy = -q.y, uz = -q.z;
    const Float4 tx = (uy * v.z - uz * v.y) * 2.0f;
    const Float4 ty = (uz * v.x - ux * v.z) * 2.0f;
    const Float4 tz = (ux * v.y - uy * v.x) * 2.0f;
    const Float4 localX = (v.x + tx * q.w) + (uy * tz - uz * ty);
    const Float4 localZ = (v.z + tz * q.w) + (ux * ty - uy * tx);
    const Float4 w = localX * localX + localZ * localZ;
    const Int4 turning = w > 0.001f;
    if (!AnyLaneSet(turning))
        return;

    Float4 angle = Atan2Float4(localX, localZ);
    const Int4 unbounded = turning & ~(MaxLanes(AbsFloat4(localX), AbsFloat4(localZ)) <= std::numeric_limits<float>::max());
    if (AnyLaneSet(unbounded))
        for (int lane = 0; lane < 4; ++lane)
            if (unbounded[lane])
                angle[lane] = std::atan2(localX[lane], localZ[lane]);

    // The limited turn, by its half angle.
    const Float4 absAngle = AbsFloat4(angle);
    const Float4 limit = MinLanes(angularSpeed * 2.0f * kPi / 360.0f, absAngle * (SqrtFloat4(w) + 1.0f)) * deltaTime;
    const Float4 h = CopySignLanes(MinLanes(limit, absAngle), angle) * 0.5f;
    Float4 s, c;
    SinCosFloat4(h, s, c);

    // q * (0, s, 0, c): the turn about the rotation's own y axis. Not renormalised: the stored
    // value is, after the conversion to the parent's space.
    const Float4 rx = q.x * c - q.z * s, ry = q.w * s + q.y * c, rz = q.x * s + q.z * c, rw = q.w * c - q.y * s;
    q.x = SelectLanes(turning, rx, q.x);
    q.y = SelectLanes(turning, ry, q.y);
    q.z = SelectLanes(turning, rz, q.z);
    q.w = SelectLanes(turning, rw, q.w);
}

Quaternionf TurnTowardsVelocity(const Quaternionf& rotation, const Vector3f& velocity, float angularSpeed, float deltaTime)
{
    QuaternionLanes q { SplatFloat4(rotation.x), SplatFloat4(rotation.y), SplatFloat4(rotation.z), SplatFloat4(rotation.w) };
    const VectorLanes v { SplatFloat4(velocity.x), SplatFloat4(velocity.y), SplatFloat4(velocity.z) };
    TurnLanesTowardsVelocity(q, v, SplatFloat4(angularSpeed), deltaTime);
    return Quaternionf(q.x[0], q.y[0], q.z[0], q.w[0]);
}
