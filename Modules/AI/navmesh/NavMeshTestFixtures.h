#pragma once

#include <cstring>
#include <deque>
#include <vector>

#include "Modules/AI/navmesh/NavMesh.h"
#include "Tools/DataBuilder/Navigation/NavMeshTileWriter.h"

// A mesh whose tiles are blobs written by the data builder and kept alive beside it.
struct NavMeshFixture
{
    NavMesh mesh;
    std::deque<std::vector<uint8_t>> blobs;

    // A surface whose tile width is tileSize * cellSize.
    int32_t AddSurface(float cellSize, int tileSize, int32_t agentTypeID = 0, const Vector3f& position = Vector3f::zero,
        const Quaternionf& rotation = Quaternionf::identity, float agentRadius = 0.5f, float agentClimb = 0.4f)
    {
        NavMeshBuildSettings settings;
        settings.cellSize = cellSize;
        settings.tileSize = tileSize;
        settings.agentTypeID = agentTypeID;
        settings.agentRadius = agentRadius;
        settings.agentClimb = agentClimb;
        return mesh.AddSurface(4, settings, position, rotation);
    }

    NavMeshPolyRef AddTile(const NavMeshTileSource& source, int32_t surfaceID)
    {
        blobs.push_back(WriteNavMeshTile(source));
        NavMeshPolyRef ref = 0;
        const NavMeshStatus status = mesh.AddTile(blobs.back().data(), int32_t(blobs.back().size()), 0, surfaceID, &ref);
        return NavMeshStatusFailed(status) ? 0 : ref;
    }

    // The targets of a polygon's or connection's links, in list order.
    std::vector<NavMeshPolyRef> LinkTargets(NavMeshPolyRef ref) const
    {
        std::vector<NavMeshPolyRef> targets;
        for (const NavMeshLink* link = mesh.GetFirstLink(ref); link != nullptr; link = mesh.GetLink(link->next))
            targets.push_back(link->ref);
        return targets;
    }
};

// A tile holding one quad over [x0, x1] x [z0, z1] at height y, border codes on each tile side
// given (0 = wall).
inline NavMeshTileSource MakeSingleQuadTile(int32_t x, int32_t y, float x0, float z0, float x1, float z1, float height,
    uint16_t negX = 0x8004, uint16_t posZ = 0x8002, uint16_t posX = 0x8000, uint16_t negZ = 0x8006)
{
    NavMeshTileSource source;
    source.x = x;
    source.y = y;
    source.vertices = {Vector3f(x0, height, z0), Vector3f(x0, height, z1), Vector3f(x1, height, z1), Vector3f(x1, height, z0)};
    NavMeshTilePolygon quad;
    quad.verts = {0, 1, 2, 3};
    quad.neis = {negX, posZ, posX, negZ};
    source.polygons.push_back(quad);
    return source;
}

// Turns the shared edge of polygons a and b into a wall on both sides.
inline void WallBetween(NavMeshTileSource& source, int a, int b)
{
    for (uint16_t& code : source.polygons[a].neis)
        code = code == b + 1 ? 0 : code;
    for (uint16_t& code : source.polygons[b].neis)
        code = code == a + 1 ? 0 : code;
}

// A 4x4 grid of unit quads walled into one serpentine corridor: row 0 east, row 1 west, row 2
// east, row 3 west, turning at the grid's sides. Its five corners from (0.5, 0.5) to (0.5, 3.5)
// are the ends, (3, 1), (1, 2) and (3, 3).
inline NavMeshTileSource MakeSerpentineTile(float height = 0.0f)
{
    NavMeshTileSource source = MakeQuadGridTile(0, 0, 4, 1.0f, height);
    for (int column = 0; column < 4; ++column)
    {
        if (column != 3)
        {
            WallBetween(source, column, 4 + column);
            WallBetween(source, 8 + column, 12 + column);
        }
        if (column != 0)
            WallBetween(source, 4 + column, 8 + column);
    }
    return source;
}

// The serpentine corridor's polygon indices from (0.5, 0.5) to (0.5, 3.5).
inline std::vector<int> SerpentineOrder()
{
    return {0, 1, 2, 3, 7, 6, 5, 4, 8, 9, 10, 11, 15, 14, 13, 12};
}

// A point connection with up +y, no cost override, flags 1 << 2 and area 2.
inline OffMeshConnectionParams MakePointConnection(const Vector3f& start, const Vector3f& end, bool bidirectional = false)
{
    OffMeshConnectionParams params = {};
    params.startPos = start;
    params.endPos = end;
    params.up = Vector3f::yAxis;
    params.costModifier = -1.0f;
    params.linkDirection = bidirectional ? 1 : 0;
    params.flags = 1 << 2;
    params.area = 2;
    return params;
}
