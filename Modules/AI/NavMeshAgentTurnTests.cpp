/*
 * Holds the four-lane turn to the result of the one-agent call. Four cases are spread over the
 * lanes and turned together, then each is turned again through TurnTowardsVelocity and the bits
 * are compared. That function copies its agent into all four lanes of the same routine, so a
 * mismatch means that a lane's neighbours changed its result.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "Modules/AI/NavMeshAgent.h"
#include "Modules/AI/NavMeshAgentTurn.h"
#include "Runtime/Math/Quaternionf.h"

namespace
{
struct TurnCase
{
    Quaternionf rotation;
    Vector3f velocity;
    float angularSpeed;
};

bool SameBits(const Quaternionf& a, const Quaternionf& b)
{
    // Compares bytes, not values: 0 and -0 differ, and a NaN matches a NaN with the same bits.
    return std::memcmp(&a, &b, sizeof(a)) == 0;
}
}

// Four agents in one call, each lane of a different kind (a full turn, a limited turn, next to no
// velocity, a velocity out of the float range), give bit for bit what each gives alone.
TEST(NavMeshAgentTurn, EachLaneTurnsAsTheAgentAlone)
{
    const float inf = std::numeric_limits<float>::infinity();
    const TurnCase cases[] = {
        { Quaternionf::identity, Vector3f(1.0f, 0.2f, -0.5f), 720.0f },
        { Quaternionf(0.1f, 0.6f, -0.2f, 0.7681146f), Vector3f(-2.0f, 0.0f, 0.3f), 120.0f },
        { Quaternionf(0.0f, 0.3894183f, 0.0f, 0.921061f), Vector3f(0.01f, 4.0f, 0.01f), 120.0f },
        { Quaternionf(0.0f, -0.5f, 0.0f, 0.8660254f), Vector3f(inf, 0.0f, 1.0f), 360.0f },
    };
    const float deltaTime = 1.0f / 30.0f;
    QuaternionLanes q;
    VectorLanes v;
    Float4 angularSpeed;
    for (int lane = 0; lane < 4; ++lane)
    {
        q.x[lane] = cases[lane].rotation.x;
        q.y[lane] = cases[lane].rotation.y;
        q.z[lane] = cases[lane].rotation.z;
        q.w[lane] = cases[lane].rotation.w;
        v.x[lane] = cases[lane].velocity.x;
        v.y[lane] = cases[lane].velocity.y;
        v.z[lane] = cases[lane].velocity.z;
        angularSpeed[lane] = cases[lane].angularSpeed;
    }
    TurnLanesTowardsVelocity(q, v, angularSpeed, deltaTime);
    for (int lane = 0; lane < 4; ++lane)
    {
        const Quaternionf alone = TurnTowardsVelocity(cases[lane].rotation, cases[lane].velocity, cases[lane].angularSpeed, deltaTime);
        EXPECT_TRUE(SameBits(alone, Quaternionf(q.x[lane], q.y[lane], q.z[lane], q.w[lane]))) << "lane " << lane;
    }
    // Both runs could alter this lane alike, so it is also held to its input. Its rotation is
    // about y, so the squared ground speed stays 0.0001 + 0.0001 = 0.0002, under the 0.001
    // threshold, whatever the vertical speed.
    EXPECT_TRUE(SameBits(cases[2].rotation, Quaternionf(q.x[2], q.y[2], q.z[2], q.w[2]))) << "next to no velocity keeps the heading";
}
