#pragma once

#include <cstdint>

#include "Modules/AI/navmesh/NavMeshTypes.h"
#include "Runtime/Math/Vector3f.h"

// One navigation tile is one blob: this 72-byte header, then the vertices, polygons, detail
// meshes, detail vertices, detail triangles and BV nodes, back to back. The runtime points into the
// blob and never copies it.

constexpr uint32_t kNavMeshMagic = 0x444E4156u;         // "DNAV", most significant byte first
constexpr uint32_t kNavMeshMagicSwapped = 0x56414E44u;  // the same blob in the other byte order
constexpr int32_t kNavMeshVersion = 16;
constexpr int kNavMeshMaxVertsPerPoly = 6;
constexpr uint16_t kNavMeshExtLink = 0x8000;  // neighbour code bit of a border edge; low bits the side

struct NavMeshDataHeader
{
    uint32_t magic;
    int32_t version;
    int32_t x;  // tile column (x)
    int32_t y;  // tile row (z)
    int32_t agentTypeID;
    int32_t polyCount;
    int32_t vertCount;
    int32_t detailMeshCount;  // at least polyCount: record i belongs to polygon i
    int32_t detailVertCount;
    int32_t detailTriCount;
    int32_t bvNodeCount;  // stored records, one past the tree; 0 = no tree
    float bmin[3];
    float bmax[3];
    float bvQuantFactor;  // local units to the 16-bit BV grid
};
static_assert(sizeof(NavMeshDataHeader) == 72, "tile header is 72 bytes");

struct NavMeshPoly
{
    uint16_t verts[kNavMeshMaxVertsPerPoly];  // the first vertCount are the outline
    uint16_t neis[kNavMeshMaxVertsPerPoly];   // 0 wall, 1-0x7FFF internal polygon + 1, 0x8000 | side on a tile side
    uint32_t flags;                           // 1 << area; tested against a filter's include mask
    uint8_t vertCount;                        // 3-6
    uint8_t area;                             // 0-31
    uint8_t reserved[2];
};
static_assert(sizeof(NavMeshPoly) == 32, "polygon record is 32 bytes");

struct NavMeshPolyDetail
{
    uint32_t vertBase;  // first detail vertex of the polygon
    uint32_t triBase;   // first detail triangle of the polygon
    uint16_t vertCount;
    uint16_t triCount;
};
static_assert(sizeof(NavMeshPolyDetail) == 12, "detail mesh record is 12 bytes");

// A detail triangle: three vertex indices and the outline-edge flags. Index v below the polygon's
// vertCount names polygon vertex verts[v], otherwise detail vertex vertBase + v - vertCount.
struct NavMeshDetailTri
{
    uint16_t v[3];
    uint16_t edgeFlags;  // two bits per edge (0-1, 1-2, 2-0); 1 = on the polygon's outline
};
static_assert(sizeof(NavMeshDetailTri) == 8, "detail triangle is 8 bytes");

struct NavMeshBVNode
{
    uint16_t bmin[3];  // quantised: (local - header bmin) * bvQuantFactor
    uint16_t bmax[3];
    int32_t i;  // >= 0 leaf polygon index, < 0 inner node whose subtree spans -i nodes
};
static_assert(sizeof(NavMeshBVNode) == 16, "BV node is 16 bytes");

// The tile sides a border edge can lie on: +x, +z, -x, -z.
enum NavMeshTileSide : int
{
    kTileSidePosX = 0,
    kTileSidePosZ = 2,
    kTileSideNegX = 4,
    kTileSideNegZ = 6,
};
inline int OppositeTileSide(int side) { return (side + 4) & 6; }

// Where the sections of a blob in machine order start, from its header's counts.
struct NavMeshTileSections
{
    const Vector3f* verts;
    NavMeshPoly* polys;
    const NavMeshPolyDetail* detailMeshes;
    const Vector3f* detailVerts;
    const NavMeshDetailTri* detailTris;
    const NavMeshBVNode* bvTree;  // null without a tree
};
NavMeshTileSections GetNavMeshTileSections(unsigned char* data);

// Byte size that the header's counts demand (the size rule), or -1 when a count is negative.
int64_t NavMeshDataSizeFromHeader(const NavMeshDataHeader& header);

// Converts the header in place to the other byte order. False, and nothing changed, unless the
// magic and version read correctly in one of the two orders.
bool NavMeshHeaderSwapEndian(unsigned char* data);
// Converts the six arrays in place to the other byte order; the header must already be in
// machine order. False, and nothing changed, when the header is foreign or the arrays would end
// past size.
bool NavMeshDataSwapEndian(unsigned char* data, int size);

// Every check a blob passes before the mesh points into it: magic (kNavMeshFailure |
// kNavMeshWrongMagic), version (kNavMeshFailure | kNavMeshWrongVersion), then the size rule and the
// consistency of counts, indices, ranges and the BV tree (kNavMeshFailure). kNavMeshSuccess when the
// blob is sound.
NavMeshStatus ValidateNavMeshData(const unsigned char* data, int size);
