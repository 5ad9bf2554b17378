/*
 * Checks, byte-swaps and locates the parts of a navigation mesh tile stored as one block: a
 * header, then vertices, polygons, detail meshes, detail vertices, detail triangles and tree
 * nodes, packed in that order. The header's counts alone fix where each part starts, so the size
 * they imply is compared with the real size before the body is walked. The swap and validation
 * functions and GetNavMeshTileSections each step through the same order and must change together.
 * To load a block of the other byte order, swap the header first, then the body, then validate; to
 * produce one, swap the body first, because that step needs a native header.
 */
#include "Modules/AI/navmesh/NavMeshTileFormat.h"

#include <cstddef>
#include <cstring>

namespace
{
// Copying with memcpy lets the value sit at any alignment.
uint32_t ReadU32(const unsigned char* at)
{
    uint32_t value;
    memcpy(&value, at, 4);
    return value;
}

void SwapBytes16(unsigned char* at)
{
    const unsigned char first = at[0];
    at[0] = at[1];
    at[1] = first;
}

void SwapBytes32(unsigned char* at)
{
    unsigned char bytes[4] = {at[3], at[2], at[1], at[0]};
    memcpy(at, bytes, 4);
}

// The count is in words, not bytes, and 64-bit so that three times a vertex count cannot overflow.
void SwapWords32(unsigned char* at, int64_t count)
{
    for (int64_t index = 0; index < count; ++index)
        SwapBytes32(at + index * 4);
}

void SwapWords16(unsigned char* at, int64_t count)
{
    for (int64_t index = 0; index < count; ++index)
        SwapBytes16(at + index * 2);
}

// Drops the top bit, which marks a border edge, and requires the rest to be exactly one of the
// four sides. The fixtures' -x code 0x8004 leaves 4.
bool IsSoundBorderCode(uint16_t code)
{
    const uint16_t side = code & 0x7FFF;
    return side == kTileSidePosX || side == kTileSidePosZ || side == kTileSideNegX || side == kTileSideNegZ;
}

bool ArePolygonsSound(const NavMeshDataHeader& header, const NavMeshPoly* polys)
{
    for (int32_t polyIndex = 0; polyIndex < header.polyCount; ++polyIndex)
    {
        const NavMeshPoly& poly = polys[polyIndex];
        // Checked before the edge loop, since this count bounds the reads of verts and neis.
        if (poly.vertCount < 3 || poly.vertCount > kNavMeshMaxVertsPerPoly)
            return false;
        for (int edge = 0; edge < poly.vertCount; ++edge)
        {
            if (poly.verts[edge] >= header.vertCount)
                return false;
            // Without the border bit, 0 is a wall and n means polygon n - 1, so a code equal to
            // polyCount is still good: with 4 polygons, 4 names the last one and 5 is rejected.
            const uint16_t code = poly.neis[edge];
            if ((code & kNavMeshExtLink) != 0 ? !IsSoundBorderCode(code) : code > header.polyCount)
                return false;
        }
    }
    return true;
}

bool AreDetailMeshesSound(const NavMeshDataHeader& header, const NavMeshPoly* polys, const NavMeshPolyDetail* details, const NavMeshDetailTri* tris)
{
    // Each polygon needs the detail mesh of the same index; extra ones are allowed.
    if (header.detailMeshCount < header.polyCount)
        return false;
    for (int32_t detailIndex = 0; detailIndex < header.detailMeshCount; ++detailIndex)
    {
        const NavMeshPolyDetail& detail = details[detailIndex];
        // Summed in 64 bits, so a huge base cannot wrap round to a small value and pass.
        if (int64_t(detail.vertBase) + detail.vertCount > header.detailVertCount)
            return false;
        if (int64_t(detail.triBase) + detail.triCount > header.detailTriCount)
            return false;
        // An extra detail mesh has no polygon to give a vertex limit, so only its ranges are
        // checked.
        if (detailIndex >= header.polyCount)
            continue;
        // Triangle corners index the polygon's own vertices and the detail vertices together: a
        // quad with 2 detail vertices allows 0 to 5.
        const int vertexLimit = polys[detailIndex].vertCount + detail.vertCount;
        for (uint32_t triIndex = 0; triIndex < detail.triCount; ++triIndex)
        {
            const NavMeshDetailTri& tri = tris[detail.triBase + triIndex];
            if (tri.v[0] >= vertexLimit || tri.v[1] >= vertexLimit || tri.v[2] >= vertexLimit)
                return false;
        }
    }
    return true;
}

// Leaves name polygons of the tile; escape offsets stay inside the walked nodes (the final stored
// record is past the tree).
bool IsBVTreeSound(const NavMeshDataHeader& header, const NavMeshBVNode* nodes)
{
    const int64_t end = int64_t(header.bvNodeCount) - 1;
    for (int64_t nodeIndex = 0; nodeIndex < end; ++nodeIndex)
    {
        const int32_t i = nodes[nodeIndex].i;
        // A negative entry jumps forward by its size and may land on the end but not past it. With
        // 8 nodes the end is 7: from node 3, -4 is accepted and -5 is not. As such jumps always go
        // forward, a walk cannot loop.
        if (i >= 0 ? i >= header.polyCount : nodeIndex - int64_t(i) > end)
            return false;
    }
    return true;
}
}

// Gives -1 for a negative count, which matches no real size. The sum is 64-bit, so large counts
// cannot wrap to a plausible total; 12 is the bytes of three floats.
int64_t NavMeshDataSizeFromHeader(const NavMeshDataHeader& header)
{
    if (header.vertCount < 0 || header.polyCount < 0 || header.detailMeshCount < 0 || header.detailVertCount < 0 || header.detailTriCount < 0 || header.bvNodeCount < 0)
        return -1;
    return int64_t(sizeof(NavMeshDataHeader)) + 12 * int64_t(header.vertCount) + int64_t(sizeof(NavMeshPoly)) * header.polyCount
        + int64_t(sizeof(NavMeshPolyDetail)) * header.detailMeshCount + 12 * int64_t(header.detailVertCount)
        + int64_t(sizeof(NavMeshDetailTri)) * header.detailTriCount + int64_t(sizeof(NavMeshBVNode)) * header.bvNodeCount;
}

// Works in both directions, accepting a header in either byte order. No size is passed, so the
// caller must supply a whole header. Every field is swapped as a 32-bit word, so a narrower field
// added to the header would be scrambled.
bool NavMeshHeaderSwapEndian(unsigned char* data)
{
    const uint32_t magic = ReadU32(data);
    const uint32_t version = ReadU32(data + 4);
    const bool native = magic == kNavMeshMagic && version == uint32_t(kNavMeshVersion);
    const bool foreign = magic == kNavMeshMagicSwapped && version == 0x10000000u;
    if (!native && !foreign)
        return false;
    SwapWords32(data, sizeof(NavMeshDataHeader) / 4);
    return true;
}

// Swaps the body only and leaves the header native, so a second call would undo the first. Nothing
// is changed when it returns false.
bool NavMeshDataSwapEndian(unsigned char* data, int size)
{
    NavMeshDataHeader header;
    if (data == nullptr || size < int(sizeof(header)))
        return false;
    memcpy(&header, data, sizeof(header));
    if (header.magic != kNavMeshMagic || header.version != kNavMeshVersion)
        return false;
    if (NavMeshDataSizeFromHeader(header) != size)
        return false;

    unsigned char* at = data + sizeof(header);
    SwapWords32(at, 3 * int64_t(header.vertCount));
    at += 12 * int64_t(header.vertCount);
    for (int32_t index = 0; index < header.polyCount; ++index, at += sizeof(NavMeshPoly))
    {
        // Swaps verts and neis as one run, which relies on neis directly following verts.
        SwapWords16(at + offsetof(NavMeshPoly, verts), 2 * kNavMeshMaxVertsPerPoly);
        SwapBytes32(at + offsetof(NavMeshPoly, flags));
    }
    for (int32_t index = 0; index < header.detailMeshCount; ++index, at += sizeof(NavMeshPolyDetail))
    {
        SwapWords32(at, 2);
        SwapWords16(at + offsetof(NavMeshPolyDetail, vertCount), 2);
    }
    SwapWords32(at, 3 * int64_t(header.detailVertCount));
    at += 12 * int64_t(header.detailVertCount);
    SwapWords16(at, 4 * int64_t(header.detailTriCount));
    at += sizeof(NavMeshDetailTri) * int64_t(header.detailTriCount);
    for (int32_t index = 0; index < header.bvNodeCount; ++index, at += sizeof(NavMeshBVNode))
    {
        SwapWords16(at, 6);
        SwapBytes32(at + offsetof(NavMeshBVNode, i));
    }
    return true;
}

// Goes from cheap checks to deep ones, each making the next possible: the header can be read once
// size and alignment hold, and the arrays once the counts match the size. A block in the other
// byte order fails with the wrong-magic status.
NavMeshStatus ValidateNavMeshData(const unsigned char* data, int size)
{
    if (data == nullptr)
        return kNavMeshFailure | kNavMeshInvalidParam;
    // The mesh reads the arrays in place, so they must sit on 4-byte boundaries.
    if (size < int(sizeof(NavMeshDataHeader)) || (reinterpret_cast<uintptr_t>(data) & 3) != 0)
        return kNavMeshFailure;
    const NavMeshDataHeader& header = *reinterpret_cast<const NavMeshDataHeader*>(data);
    if (header.magic != kNavMeshMagic)
        return kNavMeshFailure | kNavMeshWrongMagic;
    if (header.version != kNavMeshVersion)
        return kNavMeshFailure | kNavMeshWrongVersion;
    if (NavMeshDataSizeFromHeader(header) != size)
        return kNavMeshFailure;

    const unsigned char* at = data + sizeof(header) + 12 * int64_t(header.vertCount);
    const NavMeshPoly* polys = reinterpret_cast<const NavMeshPoly*>(at);
    at += sizeof(NavMeshPoly) * int64_t(header.polyCount);
    const NavMeshPolyDetail* details = reinterpret_cast<const NavMeshPolyDetail*>(at);
    at += sizeof(NavMeshPolyDetail) * int64_t(header.detailMeshCount) + 12 * int64_t(header.detailVertCount);
    const NavMeshDetailTri* tris = reinterpret_cast<const NavMeshDetailTri*>(at);
    at += sizeof(NavMeshDetailTri) * int64_t(header.detailTriCount);
    const NavMeshBVNode* nodes = reinterpret_cast<const NavMeshBVNode*>(at);

    // Polygons go first because the detail check builds its limits from their vertex counts.
    if (!ArePolygonsSound(header, polys) || !AreDetailMeshesSound(header, polys, details, tris) || !IsBVTreeSound(header, nodes))
        return kNavMeshFailure;
    return kNavMeshSuccess;
}

// Checks nothing, so the block must have passed ValidateNavMeshData. The pointers lead into the
// block itself and last only as long as it does.
NavMeshTileSections GetNavMeshTileSections(unsigned char* data)
{
    const NavMeshDataHeader* header = reinterpret_cast<const NavMeshDataHeader*>(data);
    NavMeshTileSections sections;
    unsigned char* at = data + sizeof(NavMeshDataHeader);
    sections.verts = reinterpret_cast<const Vector3f*>(at);
    at += 12 * size_t(header->vertCount);
    sections.polys = reinterpret_cast<NavMeshPoly*>(at);
    at += sizeof(NavMeshPoly) * size_t(header->polyCount);
    sections.detailMeshes = reinterpret_cast<const NavMeshPolyDetail*>(at);
    at += sizeof(NavMeshPolyDetail) * size_t(header->detailMeshCount);
    sections.detailVerts = reinterpret_cast<const Vector3f*>(at);
    at += 12 * size_t(header->detailVertCount);
    sections.detailTris = reinterpret_cast<const NavMeshDetailTri*>(at);
    at += sizeof(NavMeshDetailTri) * size_t(header->detailTriCount);
    // Null tells callers there is no tree; the other pointers are set even when their part is
    // empty.
    sections.bvTree = header->bvNodeCount > 0 ? reinterpret_cast<const NavMeshBVNode*>(at) : nullptr;
    return sections;
}
