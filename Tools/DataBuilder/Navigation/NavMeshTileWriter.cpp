/*
 * Serialises one navigation tile from polygon lists into a flat blob in the byte order asked for.
 * WriteNavMeshTile first settles what the header must state, namely the bounds, the detail
 * triangles and the bounding-volume nodes, and only then writes the header and the arrays, since
 * the counts come before the data. TileBytes does the byte ordering for every value.
 * MakeQuadGridTile produces a ready source whose edges are already linked.
 */
#include "Tools/DataBuilder/Navigation/NavMeshTileWriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// Appends to a vector it does not own, which must outlive it. Values go out one by one, so neither
// struct padding nor the host's byte order reaches the blob.
class TileBytes
{
public:
    TileBytes(std::vector<uint8_t>& bytes, bool bigEndian) : m_Bytes(bytes), m_BigEndian(bigEndian) {}

    void U8(uint8_t value) { m_Bytes.push_back(value); }
    void U16(uint16_t value) { Put(value, 2); }
    void U32(uint32_t value) { Put(value, 4); }
    void I32(int32_t value) { Put(uint32_t(value), 4); }
    void F32(float value)
    {
        uint32_t bits;
        // Copies the bit pattern, so the float is ordered like an integer: 1.0f is 0x3F800000 and
        // goes out as 00 00 80 3F in little-endian order.
        memcpy(&bits, &value, 4);
        Put(bits, 4);
    }
    void Point(const Vector3f& point)
    {
        F32(point.x);
        F32(point.y);
        F32(point.z);
    }

private:
    void Put(uint32_t value, int byteCount)
    {
        for (int k = 0; k < byteCount; ++k)
        {
            // Picks which byte goes next: 0x1234 in two bytes gives 12 34 when big-endian (shifts
            // 8, 0) and 34 12 otherwise (shifts 0, 8).
            const int shift = m_BigEndian ? (byteCount - 1 - k) * 8 : k * 8;
            m_Bytes.push_back(uint8_t(value >> shift));
        }
    }

    std::vector<uint8_t>& m_Bytes;
    bool m_BigEndian;
};

// One polygon's box in grid steps, the input of the tree build.
struct BVItem
{
    uint16_t bmin[3];
    uint16_t bmax[3];
    int32_t polygon;
};

// A leaf holds its polygon's index in i, 0 or more; an inner node holds a negative skip count.
struct BVNodeRecord
{
    uint16_t bmin[3];
    uint16_t bmax[3];
    int32_t i;
};

uint16_t Quantise(float value, bool roundUp)
{
    const float scaled = roundUp ? std::ceil(value) : std::floor(value);
    return uint16_t(std::min(std::max(scaled, 0.0f), 65535.0f));
}

// Median split along the longest axis; nodes depth first, inner nodes hold minus the size of
// their subtree.
void BuildBVSubtree(std::vector<BVItem>& items, size_t begin, size_t end, std::vector<BVNodeRecord>& nodes)
{
    // The range must hold at least one item: an empty one would never reach the single-item case
    // that ends the recursion.
    BVNodeRecord node;
    for (int axis = 0; axis < 3; ++axis)
    {
        node.bmin[axis] = 0xFFFF;
        node.bmax[axis] = 0;
        for (size_t k = begin; k < end; ++k)
        {
            node.bmin[axis] = std::min(node.bmin[axis], items[k].bmin[axis]);
            node.bmax[axis] = std::max(node.bmax[axis], items[k].bmax[axis]);
        }
    }
    // An index rather than a reference, as the recursion grows the vector and may move it.
    const size_t nodeIndex = nodes.size();
    nodes.push_back(node);
    if (end - begin == 1)
    {
        nodes[nodeIndex].i = items[begin].polygon;
        return;
    }
    int axis = 0;
    for (int k = 1; k < 3; ++k)
    {
        // The strict comparison leaves ties with the earlier axis.
        if (node.bmax[k] - node.bmin[k] > node.bmax[axis] - node.bmin[axis])
            axis = k;
    }
    // Orders by the low edge of the boxes, not by their centres.
    std::sort(items.begin() + begin, items.begin() + end, [axis](const BVItem& a, const BVItem& b) { return a.bmin[axis] < b.bmin[axis]; });
    const size_t middle = begin + (end - begin) / 2;
    BuildBVSubtree(items, begin, middle, nodes);
    BuildBVSubtree(items, middle, end, nodes);
    // Three items split into 1 and 2 and give five nodes: the root gets -5 and the inner node
    // under it -3.
    nodes[nodeIndex].i = -int32_t(nodes.size() - nodeIndex);
}
}

std::vector<uint8_t> WriteNavMeshTile(const NavMeshTileSource& source)
{
    Vector3f bmin = source.bmin;
    Vector3f bmax = source.bmax;
    if (!source.boundsGiven)
    {
        // Without vertices the bounds collapse to a point at the origin.
        bmin = source.vertices.empty() ? Vector3f::zero : source.vertices[0];
        bmax = bmin;
        for (const Vector3f& v : source.vertices)
        {
            bmin = Vector3f(std::min(bmin.x, v.x), std::min(bmin.y, v.y), std::min(bmin.z, v.z));
            bmax = Vector3f(std::max(bmax.x, v.x), std::max(bmax.y, v.y), std::max(bmax.z, v.z));
        }
    }
    const float quantFactor = source.bvQuantFactor > 0.0f ? source.bvQuantFactor : 6.0f;

    // Copies, as the fans made below are appended and the source is const.
    std::vector<NavMeshTileDetail> details = source.detailMeshes;
    std::vector<std::array<uint16_t, 4>> triangles = source.detailTriangles;
    if (details.empty())
    {
        for (const NavMeshTilePolygon& polygon : source.polygons)
        {
            NavMeshTileDetail detail;
            // Taken before the fan is added. Triangles already given in the source stay in front,
            // and the fans follow them.
            detail.triBase = uint32_t(triangles.size());
            const uint16_t count = uint16_t(polygon.verts.size());
            for (uint16_t k = 2; k < count; ++k)
            {
                // Outline edges: 0-1 of the first triangle, 1-2 of every one, 2-0 of the last.
                uint16_t edgeFlags = 1 << 2;
                // A quad gives {0, 1, 2} with flags 1 + 4 = 5 and {0, 2, 3} with 4 + 16 = 20,
                // leaving the shared diagonal unmarked. A lone triangle is both first and last and
                // gets 21.
                if (k == 2)
                    edgeFlags |= 1;
                if (k + 1 == count)
                    edgeFlags |= 1 << 4;
                triangles.push_back({0, uint16_t(k - 1), k, edgeFlags});
            }
            // vertBase and vertCount stay 0, since a fan uses the polygon's own vertices and adds
            // none.
            detail.triCount = uint16_t(triangles.size() - detail.triBase);
            details.push_back(detail);
        }
    }

    std::vector<BVNodeRecord> nodes;
    if (source.buildBVTree && !source.polygons.empty())
    {
        std::vector<BVItem> items;
        for (size_t polygonIndex = 0; polygonIndex < source.polygons.size(); ++polygonIndex)
        {
            const NavMeshTilePolygon& polygon = source.polygons[polygonIndex];
            // Each polygon needs at least one vertex here, as the first seeds its box.
            Vector3f low = source.vertices[polygon.verts[0]];
            Vector3f high = low;
            for (uint16_t index : polygon.verts)
            {
                const Vector3f& v = source.vertices[index];
                low = Vector3f(std::min(low.x, v.x), std::min(low.y, v.y), std::min(low.z, v.z));
                high = Vector3f(std::max(high.x, v.x), std::max(high.y, v.y), std::max(high.z, v.z));
            }
            BVItem item;
            // Measured from the tile's low corner, because the grid starts there; anything below
            // it is clamped to 0.
            const float lows[3] = {low.x - bmin.x, low.y - bmin.y, low.z - bmin.z};
            const float highs[3] = {high.x - bmin.x, high.y - bmin.y, high.z - bmin.z};
            for (int axis = 0; axis < 3; ++axis)
            {
                item.bmin[axis] = Quantise(lows[axis] * quantFactor, false);
                item.bmax[axis] = Quantise(highs[axis] * quantFactor, true);
            }
            item.polygon = int32_t(polygonIndex);
            items.push_back(item);
        }
        BuildBVSubtree(items, 0, items.size(), nodes);
        // It is counted in the header with the others: two polygons give three tree nodes and this
        // one, so 4.
        nodes.push_back(BVNodeRecord{{0, 0, 0}, {0, 0, 0}, 0});  // the record past the tree
    }

    std::vector<uint8_t> bytes;
    TileBytes out(bytes, source.bigEndian);
    // The mark follows the chosen byte order too: a little-endian blob begins 56 41 4E 44. The
    // header takes 72 bytes in all, eleven 4-byte values, two points and a float.
    out.U32(0x444E4156u);
    out.I32(16);
    out.I32(source.x);
    out.I32(source.y);
    out.I32(source.agentTypeID);
    out.I32(int32_t(source.polygons.size()));
    out.I32(int32_t(source.vertices.size()));
    out.I32(int32_t(details.size()));
    out.I32(int32_t(source.detailVertices.size()));
    out.I32(int32_t(triangles.size()));
    out.I32(int32_t(nodes.size()));
    out.Point(bmin);
    out.Point(bmax);
    out.F32(quantFactor);

    for (const Vector3f& v : source.vertices)
        out.Point(v);
    for (const NavMeshTilePolygon& polygon : source.polygons)
    {
        // Each polygon record is 32 bytes whatever its vertex count, so the six slots are filled
        // up with zeros. For a neighbour code 0 means a wall.
        for (size_t k = 0; k < 6; ++k)
            out.U16(k < polygon.verts.size() ? polygon.verts[k] : 0);
        for (size_t k = 0; k < 6; ++k)
            out.U16(k < polygon.neis.size() ? polygon.neis[k] : 0);
        // Area 2 gives flags 4. The mask keeps the shift below 32, so area 33 gives 1 << 1.
        out.U32(polygon.flags != 0 ? polygon.flags : 1u << (polygon.area & 31));
        // The real count tells used vertex slots from the zero filling, as 0 is also a valid
        // vertex index.
        out.U8(uint8_t(polygon.verts.size()));
        out.U8(polygon.area);
        // Two filler bytes bring the record to 32.
        out.U8(0);
        out.U8(0);
    }
    for (const NavMeshTileDetail& detail : details)
    {
        out.U32(detail.vertBase);
        out.U32(detail.triBase);
        out.U16(detail.vertCount);
        out.U16(detail.triCount);
    }
    for (const Vector3f& v : source.detailVertices)
        out.Point(v);
    for (const std::array<uint16_t, 4>& triangle : triangles)
    {
        for (uint16_t value : triangle)
            out.U16(value);
    }
    // A node is 16 bytes: six 16-bit bounds and the 32-bit i.
    for (const BVNodeRecord& node : nodes)
    {
        for (uint16_t value : node.bmin)
            out.U16(value);
        for (uint16_t value : node.bmax)
            out.U16(value);
        out.I32(node.i);
    }
    return bytes;
}

NavMeshTileSource MakeQuadGridTile(int32_t x, int32_t y, int cellsPerSide, float quadSize, float height)
{
    NavMeshTileSource source;
    source.x = x;
    source.y = y;
    const int side = cellsPerSide;
    // Tiles at neighbouring grid cells meet exactly: with 2 quads of 1 unit, tile x = 1 starts at
    // 2.
    const float originX = float(x) * float(side) * quadSize;
    const float originZ = float(y) * float(side) * quadSize;
    for (int row = 0; row <= side; ++row)
    {
        for (int column = 0; column <= side; ++column)
            source.vertices.push_back(Vector3f(originX + float(column) * quadSize, height, originZ + float(row) * quadSize));
    }
    // Rows hold side + 1 vertices: for side 2, (1, 1) is 1 * 3 + 1 = 4.
    auto vertexAt = [side](int column, int row) { return uint16_t(row * (side + 1) + column); };
    // One more than the polygon's index, which keeps 0 free for walls. Codes stay below the 0x8000
    // border bit up to 181 cells per side (181 * 181 = 32761).
    auto polygonCode = [side](int column, int row) { return uint16_t(row * side + column + 1); };
    for (int row = 0; row < side; ++row)
    {
        for (int column = 0; column < side; ++column)
        {
            // Clockwise seen from above (+y): (c, r), (c, r+1), (c+1, r+1), (c+1, r).
            NavMeshTilePolygon quad;
            quad.verts = {vertexAt(column, row), vertexAt(column, row + 1), vertexAt(column + 1, row + 1), vertexAt(column + 1, row)};
            // Entry k belongs to the edge from vertex k to the next, so the order is -x, +z, +x,
            // -z and must match the vertices above. In a 2 x 2 tile quad (0, 0) gets 0x8004, 3, 2,
            // 0x8006.
            quad.neis = {
                column > 0 ? polygonCode(column - 1, row) : uint16_t(0x8000 | 4),
                row + 1 < side ? polygonCode(column, row + 1) : uint16_t(0x8000 | 2),
                column + 1 < side ? polygonCode(column + 1, row) : uint16_t(0x8000 | 0),
                row > 0 ? polygonCode(column, row - 1) : uint16_t(0x8000 | 6),
            };
            source.polygons.push_back(quad);
        }
    }
    return source;
}
