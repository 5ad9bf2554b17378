#pragma once

#include "Modules/AI/crowd/CrowdTypes.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Vector2f.h"
#include "Runtime/Math/Vector3f.h"

constexpr int kVelocitySamplerMaxItems = 104;

// Chooses an agent's new velocity among candidates around the desired one, scored by how far each
// strays from the desired and current velocities and how soon it would hit a neighbour, an
// obstacle or a wall. Works in the agent's surface frame (origin at the agent, y up), in x-z
// pairs held as Vector2f (x, y = z). A fixed block: no allocation; one per job, refilled per agent.
class VelocitySampler
{
public:
    struct Disc
    {
        Vector2f position;
        Vector2f velocity;
        float radius;
        float weight;
    };
    struct Wall
    {
        Vector2f start;
        Vector2f end;
        float weight;
    };
    struct Edge
    {
        Vector2f start;
        Vector2f end;
        Vector2f velocity;
        Vector2f mid;
        Vector2f direction;
        float halfLength;
        float radius;
        float weight;
    };

    // Empties the sampler and sets the agent's frame and size.
    void Reset(const Vector3f& position, const Quaternionf& surfaceRotation, float radius, float height);
    void AddDisc(const Vector3f& position, const Vector3f& velocity, float radius, float weight);
    void AddCapsule(const Vector3f& centre, const Vector3f& extents, const Vector3f& axis, const Vector3f& velocity);
    void AddBox(const Vector3f& centre, const Vector3f& extents, const Vector3f& xAxis, const Vector3f& yAxis, const Vector3f& zAxis, const Vector3f& velocity);
    void AddWall(const Vector3f& start, const Vector3f& end);
    // The new velocity in world space; candidates gets the number scored.
    Vector3f SampleAdaptive(const Vector3f& current, const Vector3f& desired, const AvoidanceQuality& quality, float maxSpeed, float horizon, int* candidates);
    // Lower is better; all local 2D.
    float ScoreCandidate(const Vector2f& candidate, const Vector2f& current, const Vector2f& desired) const;

    int GetDiscCount() const { return m_DiscCount; }
    int GetWallCount() const { return m_WallCount; }
    int GetEdgeCount() const { return m_EdgeCount; }
    const Disc& GetDisc(int k) const { return m_Discs[k]; }
    const Wall& GetWall(int k) const { return m_Walls[k]; }
    const Edge& GetEdge(int k) const { return m_Edges[k]; }

private:
    Vector3f ToLocal(const Vector3f& world) const;
    Vector3f DirectionToLocal(const Vector3f& world) const;
    void AddLocalDisc(const Vector2f& position, const Vector2f& velocity, float radius, float weight);
    void AddLocalEdge(const Vector2f& start, const Vector2f& end, const Vector2f& velocity, float radius, float weight);
    void AddLocalWall(const Vector2f& start, const Vector2f& end);

    Disc m_Discs[kVelocitySamplerMaxItems];
    Wall m_Walls[kVelocitySamplerMaxItems];
    Edge m_Edges[kVelocitySamplerMaxItems];
    AvoidanceQuality m_Params {};
    Quaternionf m_ToLocal = Quaternionf::identity;  // inverse surface rotation
    Vector3f m_Origin = Vector3f::zero;
    float m_Radius = 0.0f;
    float m_Height = 0.0f;
    float m_Horizon = 0.0f;
    float m_InvHorizon = 0.0f;
    float m_InvMaxSpeed = 0.0f;
    int m_DiscCount = 0;
    int m_WallCount = 0;
    int m_EdgeCount = 0;
};

// Entry and exit times of a point moving from origin with velocity w through a disc; false when
// it misses or hardly moves.
bool SweepDisc(const Vector2f& origin, const Vector2f& w, const Vector2f& centre, float radius, float* t0, float* t1);
