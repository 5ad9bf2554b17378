#pragma once

#include <cstdint>

#include "Modules/AI/crowd/PolygonCorridor.h"
#include "Modules/AI/navmesh/NavMeshTypes.h"
#include "Runtime/Math/Vector3f.h"

class NavMeshQuery;
class QueryFilter;

// Names an agent or obstacle slot of a CrowdManager: bits 0-3 kind, 4-35 slot index, 36-51 slot
// version (1-65535). 0 is never valid.
typedef uint64_t AgentHandle;

enum CrowdHandleKind : uint32_t
{
    kCrowdHandleAgent = 1,
    kCrowdHandleObstacle = 2,
};

inline AgentHandle MakeAgentHandle(uint32_t kind, uint32_t index, int32_t version)
{
    return (AgentHandle(uint32_t(version) & 0xFFFF) << 36) | (AgentHandle(index) << 4) | AgentHandle(kind & 0xF);
}
inline uint32_t AgentHandleKind(AgentHandle handle) { return uint32_t(handle & 0xF); }
inline uint32_t AgentHandleIndex(AgentHandle handle) { return uint32_t((handle >> 4) & 0xFFFFFFFFu); }
inline int32_t AgentHandleVersion(AgentHandle handle) { return int32_t((handle >> 36) & 0xFFFF); }

// A slot version after the slot is freed: 65535 wraps to 1, never 0.
inline int32_t NextSlotVersion(int32_t version)
{
    return version >= 0xFFFF ? 1 : version + 1;
}

enum NavAgentStateKind : uint8_t
{
    kAgentStranded = 0,
    kAgentSteering = 1,
    kAgentOnLink = 2,
    kAgentAtLinkEntry = 3,
};

enum NavAgentMoveState : uint8_t
{
    kMoveNone = 0,
    kMoveQueued = 1,
    kMoveSearching = 2,
};

enum : uint8_t
{
    kAgentFlagActive = 1 << 0,
    kAgentFlagBraking = 1 << 1,
    kAgentFlagMoveRequest = 1 << 2,
    kAgentFlagHasDestination = 1 << 4,
    kAgentFlagRepath = 1 << 5,
    kAgentFlagArrived = 1 << 6,  // steering's snap to the path end, applied once every slice has steered
};

// NavMeshAgentParams::updateFlags
enum : uint8_t
{
    kAgentUpdateAvoidance = 1 << 0,
    kAgentUpdateAutoTraverse = 1 << 1,
    kAgentUpdateAutoBraking = 1 << 2,
    kAgentUpdateAutoRepath = 1 << 3,
};

struct NavMeshAgentParams
{
    float radius;
    float height;
    float maxAcceleration;
    float maxSpeed;
    float stoppingDistance;
    uint8_t priority;  // higher is more important
    uint8_t updateFlags;
    uint8_t avoidanceQuality;  // 0-4, index into the crowd's quality table
};

struct NeighbourEntry
{
    AgentHandle handle;  // kind agent or obstacle
    float score;         // seconds until it matters; lower is more urgent
};

constexpr int kCrowdMaxNeighbours = 8;
constexpr int kCrowdMaxCorners = 4;
constexpr int kWallCacheMaxSegments = 8;

struct WallSegment
{
    Vector3f start;
    Vector3f end;
    float distanceSqr;
};

// The nearest mesh walls around where the agent stood when the cache was filled.
struct WallCache
{
    Vector3f centre;  // the largest float in every component when empty
    NavMeshPolyRef polygon;  // 0 when empty
    float range;
    WallSegment segments[kWallCacheMaxSegments];  // sorted by distance
    int32_t segmentCount;

    void Empty();
    // Refills the cache with the walls within range of position around polygon (0 empties it).
    void Update(const Vector3f& position, NavMeshPolyRef startPolygon, NavMeshQuery& query, const QueryFilter& filter, float newRange);
    // Keeps the eight nearest, in order of distance.
    void InsertSorted(const Vector3f& start, const Vector3f& end, float distanceSqr);
};

struct NavAgentState
{
    PolygonCorridor corridor;
    WallCache wallCache;
    NavMeshAgentParams params;
    NeighbourEntry neighbours[kCrowdMaxNeighbours];
    int32_t neighbourCount;  // while the slot is free: the next free slot index
    NavMeshPolyRef cornerPolys[kCrowdMaxCorners];
    Vector3f corners[kCrowdMaxCorners];
    uint8_t cornerFlags[kCrowdMaxCorners];  // kStraightPathEnd, kStraightPathOffMeshConnection
    int32_t cornerCount;
    Vector3f position;
    Vector3f displacement;     // collision push of the current iteration
    Vector3f desiredVelocity;  // steering's output
    Vector3f velocity;
    Vector3f newVelocity;      // avoidance's output
    Vector3f actualVelocity;   // the position before integration, then the measured velocity
    float remainingDistance;   // -1 until computed
    float shortcutTimer;
    float desiredSpeed;
    Vector3f requestedTarget;
    Vector3f targetPoint;
    NavMeshPolyRef targetPoly;  // 0 none
    uint8_t moveState;   // NavAgentMoveState
    uint8_t state;       // NavAgentStateKind
    uint8_t flags;       // kAgentFlag*
    int32_t version;

    // The distance left to the path end through the corners, at most limit; limit when the last
    // corner is not the path end.
    float DistanceToEnd(float limit) const;
};

enum NavObstacleShape : int32_t
{
    kObstacleShapeNone = 0,
    kObstacleShapeCapsule = 1,
    kObstacleShapeBox = 2,
};

struct NavObstacleState
{
    Vector3f position;
    Vector3f velocity;
    Vector3f extents;       // shape half-extents
    Vector3f worldExtents;  // world bounding half-extents of the shape
    Vector3f xAxis;
    Vector3f yAxis;
    Vector3f zAxis;
    int32_t shape;     // NavObstacleShape; none while free
    int32_t nextFree;  // while free: the next free slot index
    int32_t version;
};

struct LinkTraversal
{
    Vector3f entryPosition;  // where the agent stood when it took the link
    Vector3f start;
    Vector3f end;
    NavMeshPolyRef link;  // 0 none
    float elapsed;        // distance travelled along the blend and the link
    float length;         // |end - start|
};

struct AvoidanceQuality
{
    float centreBias;
    float desiredVelocityWeight;
    float currentVelocityWeight;
    float impactTimeWeight;
    uint8_t divisions;
    uint8_t rings;
    uint8_t depth;
    uint8_t padding;
};
