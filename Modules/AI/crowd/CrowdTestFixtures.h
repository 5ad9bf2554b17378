#pragma once

#include "Modules/AI/carving/HeightMeshQuery.h"
#include "Modules/AI/crowd/CrowdManager.h"
#include "Modules/AI/navmesh/NavMeshTestFixtures.h"

// A row of count unit quads along x from x = 0, z 0..1, walled on its long sides and ends;
// polygon k has area areas(k).
template<class AreaOf>
inline NavMeshTileSource MakeQuadStripTile(int count, AreaOf areas)
{
    NavMeshTileSource source;
    for (int k = 0; k <= count; ++k)
    {
        source.vertices.push_back(Vector3f(float(k), 0.0f, 0.0f));
        source.vertices.push_back(Vector3f(float(k), 0.0f, 1.0f));
    }
    for (int k = 0; k < count; ++k)
    {
        NavMeshTilePolygon quad;
        quad.verts = {uint16_t(2 * k), uint16_t(2 * k + 1), uint16_t(2 * k + 3), uint16_t(2 * k + 2)};
        quad.neis = {uint16_t(k > 0 ? k : 0), 0, uint16_t(k + 1 < count ? k + 2 : 0), 0};
        quad.area = uint8_t(areas(k));
        source.polygons.push_back(quad);
    }
    return source;
}

inline NavMeshAgentParams DefaultAgentParams()
{
    NavMeshAgentParams params {};
    params.radius = 0.5f;
    params.height = 2.0f;
    params.maxAcceleration = 8.0f;
    params.maxSpeed = 3.5f;
    params.stoppingDistance = 0.0f;
    params.priority = 49;
    params.updateFlags = kAgentUpdateAvoidance | kAgentUpdateAutoTraverse | kAgentUpdateAutoBraking | kAgentUpdateAutoRepath;
    params.avoidanceQuality = 4;
    return params;
}

// A crowd over a mesh built in code, with the navigation manager's quality table.
struct CrowdFixture
{
    NavMeshFixture nav;
    HeightMeshQuery heights;
    CrowdManager crowd;

    // Two 10 x 10 tiles of unit quads side by side: the floor x 0..20, z 0..10.
    void BuildTwoTiles()
    {
        const int32_t surface = nav.AddSurface(1.0f, 10);
        nav.AddTile(MakeQuadGridTile(0, 0, 10, 1.0f, 0.0f), surface);
        nav.AddTile(MakeQuadGridTile(1, 0, 10, 1.0f, 0.0f), surface);
        Bind();
    }

    void Bind(int capacity = 4)
    {
        crowd.Init(capacity);
        const AvoidanceQuality base = {0.7f, 0.2f, 0.1f, 2.0f, 7, 3, 3, 0};
        const uint8_t table[4][3] = {{5, 2, 1}, {5, 2, 2}, {7, 2, 3}, {7, 3, 3}};
        for (int k = 0; k < 4; ++k)
        {
            AvoidanceQuality quality = base;
            quality.divisions = table[k][0];
            quality.rings = table[k][1];
            quality.depth = table[k][2];
            crowd.SetAvoidanceQuality(k + 1, quality);
        }
        crowd.BindNavMesh(&nav.mesh, &heights, 4096);
    }

    AgentHandle Add(const Vector3f& position, const NavMeshAgentParams& params = DefaultAgentParams())
    {
        return crowd.AddAgent(position, 0xFFFFFFFFu, 0, params);
    }

    void Run(int updates, float dt = 1.0f / 60.0f)
    {
        for (int k = 0; k < updates; ++k)
            crowd.Update(dt);
    }
};
