#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "Runtime/Math/Vector3f.h"

// Writes navigation tile blobs ("DNAV", version 16) from polygon lists made in code, for test
// fixtures and benchmarks. Detail meshes and the BV tree are optional; either byte order.
struct NavMeshTilePolygon
{
    std::vector<uint16_t> verts;  // 3-6 indices into the tile's vertices
    std::vector<uint16_t> neis;   // one code per edge; missing entries are walls
    uint8_t area = 0;
    uint32_t flags = 0;  // 0: written as 1 << area
};

struct NavMeshTileDetail
{
    uint32_t vertBase = 0;
    uint32_t triBase = 0;
    uint16_t vertCount = 0;
    uint16_t triCount = 0;
};

struct NavMeshTileSource
{
    int32_t x = 0;
    int32_t y = 0;
    int32_t agentTypeID = 0;
    std::vector<Vector3f> vertices;
    std::vector<NavMeshTilePolygon> polygons;
    // Detail meshes as given; when none are given each polygon gets a fan of triangles over its
    // own vertices.
    std::vector<NavMeshTileDetail> detailMeshes;
    std::vector<Vector3f> detailVertices;
    std::vector<std::array<uint16_t, 4>> detailTriangles;  // three vertex indices and the edge flags
    bool buildBVTree = false;
    float bvQuantFactor = 0.0f;  // 0: 6 grid steps per unit
    bool boundsGiven = false;    // false: the bounds of the vertices
    Vector3f bmin = Vector3f::zero;
    Vector3f bmax = Vector3f::zero;
    bool bigEndian = false;
};

std::vector<uint8_t> WriteNavMeshTile(const NavMeshTileSource& source);

// A tile of cellsPerSide x cellsPerSide square quads of the given size, at grid cell (x, y), whose
// tile width is cellsPerSide * quadSize, at height y = height. Internal edges name their
// neighbours; edges on the tile's outline are border edges of their side.
NavMeshTileSource MakeQuadGridTile(int32_t x, int32_t y, int cellsPerSide, float quadSize, float height);
