#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshBuilder.h>

#include "Runtime/Math/Vector3f.h"

class NavMesh;

// The navigation benchmarks' terrain: square tiles of 64 x 64 unit quads over gentle hills, each
// quad with a detail vertex at its centre, written both as our tile blobs and as Detour's tiles
// from the same voxel polygons.

const int kTilesPerSide = 4;
const int kQuadsPerSide = 64;
const float kCellSize = 0.25f;    // horizontal voxel: 4 per quad
const float kCellHeight = 0.01f;  // vertical voxel

// Terrain height in vertical voxels at world (x, z).
unsigned short HeightVoxels(float x, float z);

// The shared polygons of one tile: voxel vertices (Detour's input) and the same points as floats
// computed as Detour computes them, plus one detail vertex per quad.
struct TilePolygons
{
    std::vector<unsigned short> voxels;
    std::vector<Vector3f> vertices;
    std::vector<Vector3f> centres;  // detail vertex of quad (row * 64 + column)
    Vector3f bmin;
    Vector3f bmax;
};

TilePolygons MakeTilePolygons(int tileX, int tileZ);
std::vector<uint8_t> MakeVorelTile(int tileX, int tileZ, const TilePolygons& polygons);
// Detour's tile from the polygons in params, built for the benchmark's agent and added to mesh.
bool CreateDetourTile(dtNavMesh& mesh, dtNavMeshCreateParams& params);
// An empty Detour mesh of square tiles of quadsPerSide unit quads.
dtNavMesh* CreateDetourMesh(int tilesPerSide, int quadsPerSide);
bool AddDetourTile(dtNavMesh& mesh, int tileX, int tileZ, const TilePolygons& polygons);
// The whole 4 x 4-tile terrain into both meshes; blobs keeps our tiles' memory. False when a
// tile or Detour's mesh could not be made (detourMesh may then be null or partly filled).
bool BuildBenchmarkSurface(NavMesh& vorelMesh, std::deque<std::vector<uint8_t>>& blobs, dtNavMesh** detourMesh);
