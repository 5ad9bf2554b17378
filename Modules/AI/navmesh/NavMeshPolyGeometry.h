#pragma once

#include "Runtime/Math/Vector3f.h"

struct NavMeshTile;
struct NavMeshPoly;

// Geometry of one polygon of a tile, in the tile's local frame. polyIndex names the polygon
// within the tile.

// Vertex index of a detail triangle: polygon vertex when below the polygon's vertex count, else a
// detail vertex of the polygon.
Vector3f GetDetailTriVertex(const NavMeshTile& tile, int polyIndex, int vertexIndex);

// The point of the polygon's detail mesh nearest to p in 3-D (first triangle on ties) and its
// squared distance; the largest float when the polygon has no detail triangles.
float ClosestPointOnDetailMesh(const NavMeshTile& tile, int polyIndex, const Vector3f& p, Vector3f& closest);

// The detail mesh's height under p: the first triangle over p, else the nearest triangle edge in
// x-z; the largest float without detail triangles.
float GetDetailHeight(const NavMeshTile& tile, int polyIndex, const Vector3f& p);

// p itself when it lies inside the outline in x-z, else the nearest outline point (all three
// coordinates interpolated). True when p is inside or within 2^-23 squared of the outline.
bool ClosestPointOnPolyOutline(const NavMeshTile& tile, const NavMeshPoly& poly, const Vector3f& p, Vector3f& closest);
