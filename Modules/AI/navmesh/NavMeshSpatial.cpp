/*
 * Finds the polygons near a world-space box and feeds them to a callback. QueryPolygons turns the
 * box into each matching surface's own frame and picks the tiles under it; QueryPolygonsInTile
 * then picks polygons by their bounds, so what reaches a callback is a candidate and not a proven
 * hit. The nearest-polygon and segment searches are callbacks run through that same walk, and they
 * do the exact geometry themselves. Callbacks receive world-independent tile data, so they move
 * their own world positions into the tile's frame first.
 */
#include "Modules/AI/navmesh/NavMesh.h"

#include <cfloat>
#include <cmath>

#include "Modules/AI/NavMeshGeometry.h"
#include "Modules/AI/navmesh/NavMeshPolyGeometry.h"
#include "Runtime/Camera/Culling/CullingGeometry.h"

// The spatial walk: surfaces of the agent type, grid cells under the box, polygons of each tile
// (BV tree or plain scan), handed to a callback in batches that live on the stack.

namespace
{
// Sizes the arrays in PolygonBatch and is the largest count a callback sees in one call.
constexpr int kPolyBatchSize = 32;

// Tile column or row of a local coordinate already divided by the tile width; negative values
// round downwards. Far values are held inside the int range.
int32_t TileCoordinate(float value)
{
    // Converting a float beyond the int32_t range is undefined, and 1e9 lies within it.
    const float limit = 1e9f;
    value = std::fmax(std::fmin(value, limit), -limit);
    // The conversion truncates towards zero, so a negative value is first moved down by almost
    // one: -0.5 becomes about -1.5 and gives -1, where plain truncation would give column 0.
    return value >= 0.0f ? int32_t(value) : int32_t(value - 0.99999994f);
}

// Quantised query corners of a tile's BV grid: the minimum rounded down to even, the maximum up
// to odd, as the tree's nodes are.
void QuantiseQueryBox(const NavMeshDataHeader& header, const Vector3f& low, const Vector3f& high, uint16_t* quantisedMin, uint16_t* quantisedMax)
{
    const float lows[3] = {low.x, low.y, low.z};
    const float highs[3] = {high.x, high.y, high.z};
    for (int axis = 0; axis < 3; ++axis)
    {
        const float range = header.bmax[axis] - header.bmin[axis];
        // Offsets are held inside the tile's bounds before scaling, so a box past one side
        // collapses onto that side's face and may still match nodes there.
        const float minOffset = std::fmin(std::fmax(lows[axis] - header.bmin[axis], 0.0f), range) * header.bvQuantFactor;
        const float maxOffset = std::fmin(std::fmax(highs[axis] - header.bmin[axis], 0.0f), range) * header.bvQuantFactor;
        const float clampedMin = std::fmin(std::fmax(minOffset, 0.0f), 65535.0f);
        // The added 1 and the rounding widen the box: a scaled span of 5.3 to 5.7 becomes 4 to 7.
        // The clamp to 65535 comes before the cast, because 65536 would wrap to 0 in 16 bits.
        const float clampedMax = std::fmin(std::fmax(maxOffset + 1.0f, 0.0f), 65535.0f);
        quantisedMin[axis] = uint16_t(int32_t(clampedMin) & 0xFFFE);
        quantisedMax[axis] = uint16_t(int32_t(clampedMax) | 1);
    }
}

// Collects polygons of one tile and passes them on whenever the arrays are full. The tile and the
// callback are only pointed to, so both must outlive the batch.
class PolygonBatch
{
public:
    PolygonBatch(const NavMeshTile* tile, NavMeshPolyRef base, NavMeshProcessCallback* callback) : m_Tile(tile), m_Base(base), m_Callback(callback) {}
    // Delivers the incomplete last batch, so a scan may return from any point without losing
    // polygons. The callback can therefore run while the scanning function is already returning.
    ~PolygonBatch() { Flush(); }

    void Add(int polyIndex)
    {
        // The base is the tile's ref, and OR'ing the index in gives the polygon's ref.
        m_Refs[m_Count] = m_Base | NavMeshPolyRef(polyIndex);
        m_Polys[m_Count] = &m_Tile->polys[polyIndex];
        // Flushing as soon as the last slot is filled keeps the next write inside the arrays.
        if (++m_Count == kPolyBatchSize)
            Flush();
    }

private:
    void Flush()
    {
        // A callback is never called with a count of 0.
        if (m_Count > 0)
            m_Callback->ProcessPolygons(m_Tile, m_Refs, m_Polys, m_Count);
        m_Count = 0;
    }

    const NavMeshTile* m_Tile;
    NavMeshPolyRef m_Base;
    NavMeshProcessCallback* m_Callback;
    int m_Count = 0;
    NavMeshPolyRef m_Refs[kPolyBatchSize];
    const NavMeshPoly* m_Polys[kPolyBatchSize];
};

// Keeps the candidate whose detail surface comes nearest to a world position. A best ref of 0
// means nothing was found, and then the point and the tile hold no result.
class NearestDetailQuery : public NavMeshProcessCallback
{
public:
    explicit NearestDetailQuery(const Vector3f& center) : m_Center(center) {}

    void ProcessPolygons(const NavMeshTile* tile, const NavMeshPolyRef* refs, const NavMeshPoly**, int count) override
    {
        // All polygons of a batch belong to one tile, so one conversion serves the whole loop.
        const Vector3f localCenter = NavMeshTileToLocal(*tile, m_Center);
        for (int k = 0; k < count; ++k)
        {
            Vector3f closest;
            const float distance = ClosestPointOnDetailMesh(*tile, int(DecodePolyIndex(refs[k])), localCenter, closest);
            // The strict comparison keeps the first polygon visited when two are equally near.
            if (distance < m_BestDistance)
            {
                m_BestDistance = distance;
                m_BestRef = refs[k];
                m_BestPoint = closest;
                m_BestTile = tile;
            }
        }
    }

    Vector3f m_Center;
    NavMeshPolyRef m_BestRef = 0;
    float m_BestDistance = FLT_MAX;
    // Lies in the frame of m_BestTile and has to be converted with that tile before it leaves this
    // file.
    Vector3f m_BestPoint;
    const NavMeshTile* m_BestTile = nullptr;
};

// Records which part of a segment lies over each candidate. The ranges buffer needs two floats per
// ref, entry then exit, both as fractions of the segment's length. Results stay in walk order and
// are not sorted along the segment.
class SegmentOverlapQuery : public NavMeshProcessCallback
{
public:
    SegmentOverlapQuery(const Vector3f& start, const Vector3f& end, NavMeshPolyRef* refs, float* ranges, int capacity)
        : m_Start(start), m_End(end), m_Refs(refs), m_Ranges(ranges), m_Capacity(capacity) {}

    void ProcessPolygons(const NavMeshTile* tile, const NavMeshPolyRef* refs, const NavMeshPoly** polys, int count) override
    {
        const Vector3f localStart = NavMeshTileToLocal(*tile, m_Start);
        const Vector3f localEnd = NavMeshTileToLocal(*tile, m_End);
        for (int k = 0; k < count; ++k)
        {
            Vector3f outline[kNavMeshMaxVertsPerPoly];
            for (int v = 0; v < polys[k]->vertCount; ++v)
                outline[v] = tile->verts[polys[k]->verts[v]];
            float entry, exit;
            int entryEdge, exitEdge;
            // Clipping works in x-z only; height was already dealt with by the box that chose the
            // candidates.
            if (!ClipSegmentByPolygonXZ(localStart, localEnd, outline, polys[k]->vertCount, entry, exit, entryEdge, exitEdge))
                continue;
            entry = std::fmin(std::fmax(entry, 0.0f), 1.0f);
            exit = std::fmin(std::fmax(exit, 0.0f), 1.0f);
            // A polygon the segment merely touches at a point has equal entry and exit and is
            // dropped. Once the buffers are full, later polygons are ignored while the walk runs
            // on.
            if (exit <= entry || m_Count >= m_Capacity)
                continue;
            m_Refs[m_Count] = refs[k];
            m_Ranges[m_Count * 2] = entry;
            m_Ranges[m_Count * 2 + 1] = exit;
            ++m_Count;
        }
    }

    Vector3f m_Start;
    Vector3f m_End;
    NavMeshPolyRef* m_Refs;
    float* m_Ranges;
    int m_Capacity;
    int m_Count = 0;
};
}

// Visits polygons whose bounds meet the world-space box, on surfaces of the given agent type or of
// every type for -1. The order is surface list, then tile column, then row.
void NavMesh::QueryPolygons(int32_t agentTypeID, const Vector3f& center, const Vector3f& extents, NavMeshProcessCallback* callback) const
{
    const MinMaxAABB queryBox(center - extents, center + extents);
    for (const NavMeshSurfaceEntry& entry : m_Surfaces)
    {
        const NavMeshSurface& surface = entry.surface;
        if (agentTypeID != -1 && surface.settings.agentTypeID != agentTypeID)
            continue;
        MinMaxAABB overlap;
        // Cutting the box down to the surface's bounds first keeps the number of grid cells small
        // for a very large query.
        if (!IntersectionMinMaxAABB(queryBox, surface.worldBounds, overlap))
            continue;
        // The result is axis-aligned in the surface's frame, so on a rotated surface it can cover
        // more than the world box did.
        const AABB local = InverseTransformAABBByQuaternion(AABB((overlap.m_Min + overlap.m_Max) * 0.5f, (overlap.m_Max - overlap.m_Min) * 0.5f),
            surface.position, surface.rotation);
        const float tileWidth = float(surface.settings.tileSize) * surface.settings.cellSize;
        // Written as a negated comparison so that a NaN width is skipped along with zero and
        // negative ones before the divisions below.
        if (!(tileWidth > 0.0f))
            continue;
        // Grid rows run along z, so the lookup's y is compared with z. With a width of 2, a local
        // x span of 1.4 to 4.6 gives columns 0 to 2.
        const int32_t minX = TileCoordinate((local.m_Center.x - local.m_Extent.x) / tileWidth);
        const int32_t maxX = TileCoordinate((local.m_Center.x + local.m_Extent.x) / tileWidth);
        const int32_t minY = TileCoordinate((local.m_Center.z - local.m_Extent.z) / tileWidth);
        const int32_t maxY = TileCoordinate((local.m_Center.z + local.m_Extent.z) / tileWidth);
        // The lookup is sorted by column, then row: walking it from the first cell in range visits
        // the cells in grid order and never more cells than there are tiles.
        const dynamic_array<NavMeshTileLookup>& tiles = surface.tiles;
        // Binary search for the first entry not ordered before (minX, minY); it ends at
        // tiles.size() when there is none.
        size_t low = 0;
        size_t high = tiles.size();
        while (low < high)
        {
            const size_t middle = (low + high) / 2;
            if (tiles[middle].x < minX || (tiles[middle].x == minX && tiles[middle].y < minY))
                low = middle + 1;
            else
                high = middle;
        }
        for (size_t index = low; index < tiles.size() && tiles[index].x <= maxX; ++index)
        {
            // Rows start again in each column, so a row out of range skips one entry and must not
            // end the loop.
            if (tiles[index].y < minY || tiles[index].y > maxY)
                continue;
            // A cell left behind by a removal under another surface id names nothing of this one.
            const NavMeshTile& tile = m_Tiles.items[tiles[index].slot];
            if (tile.header == nullptr || int32_t(tile.surfaceID) != entry.id)
                continue;
            QueryPolygonsInTile(&tile, local.m_Center, local.m_Extent, callback);
        }
    }
}

// Takes a box in the tile's own frame and adds polygons through the tree if the tile has one,
// otherwise by testing each polygon. A null or empty tile yields nothing.
void NavMesh::QueryPolygonsInTile(const NavMeshTile* tile, const Vector3f& localCenter, const Vector3f& localExtents, NavMeshProcessCallback* callback) const
{
    if (tile == nullptr || tile->header == nullptr)
        return;
    const NavMeshDataHeader& header = *tile->header;
    const Vector3f low = localCenter - localExtents;
    const Vector3f high = localCenter + localExtents;
    PolygonBatch batch(tile, GetTileRef(tile), callback);

    if (tile->bvTree != nullptr)
    {
        if (header.bvNodeCount < 2)
            return;
        uint16_t queryMin[3];
        uint16_t queryMax[3];
        QuantiseQueryBox(header, low, high, queryMin, queryMax);
        const NavMeshBVNode* node = tile->bvTree;
        // The last record is not visited, which is why a tree needs at least two.
        const NavMeshBVNode* end = tile->bvTree + (header.bvNodeCount - 1);
        // Walks the tree without a stack. A node with i >= 0 is a leaf holding a polygon index; a
        // negative i says how many records to jump to pass the whole subtree. An overlapping inner
        // node leads to the next record, while a missed one with i = -7 moves 7 ahead. Either way
        // the walk advances.
        while (node < end)
        {
            const bool overlap = queryMin[0] <= node->bmax[0] && queryMax[0] >= node->bmin[0]
                && queryMin[1] <= node->bmax[1] && queryMax[1] >= node->bmin[1]
                && queryMin[2] <= node->bmax[2] && queryMax[2] >= node->bmin[2];
            const bool leaf = node->i >= 0;
            if (leaf && overlap)
                batch.Add(node->i);
            if (overlap || leaf)
                ++node;
            else
                node += -node->i;
        }
        return;
    }

    for (int polyIndex = 0; polyIndex < header.polyCount; ++polyIndex)
    {
        const NavMeshPoly& poly = tile->polys[polyIndex];
        // The bounds come from the outline vertices, so heights of the detail mesh are not
        // considered here.
        Vector3f polyMin = tile->verts[poly.verts[0]];
        Vector3f polyMax = polyMin;
        for (int k = 1; k < poly.vertCount; ++k)
        {
            const Vector3f& v = tile->verts[poly.verts[k]];
            polyMin = Vector3f(std::fmin(polyMin.x, v.x), std::fmin(polyMin.y, v.y), std::fmin(polyMin.z, v.z));
            polyMax = Vector3f(std::fmax(polyMax.x, v.x), std::fmax(polyMax.y, v.y), std::fmax(polyMax.z, v.z));
        }
        if (IntersectMinMaxAABB(MinMaxAABB(polyMin, polyMax), MinMaxAABB(low, high)))
            batch.Add(polyIndex);
    }
}

// Returns the polygon nearest in three dimensions, or 0, in which case nearestPoint is left as it
// was. The point itself is not checked against the box and may lie outside it.
NavMeshPolyRef NavMesh::FindNearestPoly(int32_t agentTypeID, const Vector3f& center, const Vector3f& extents, Vector3f* nearestPoint) const
{
    NearestDetailQuery query(center);
    QueryPolygons(agentTypeID, center, extents, &query);
    if (query.m_BestRef != 0 && nearestPoint != nullptr)
        *nearestPoint = NavMeshTileToWorld(*query.m_BestTile, query.m_BestPoint);
    return query.m_BestRef;
}

void NavMesh::FindPolygonsOverlappingSegment(int32_t agentTypeID, const Vector3f& start, const Vector3f& end, float verticalTolerance,
    NavMeshPolyRef* refs, float* ranges, int* count, int capacity) const
{
    // Only y is widened. The box has one height range for the whole segment, so a climb from y 0
    // to 4 with tolerance 0.5 accepts -0.5 to 4.5 along its full length.
    const Vector3f low(std::fmin(start.x, end.x), std::fmin(start.y, end.y) - verticalTolerance, std::fmin(start.z, end.z));
    const Vector3f high(std::fmax(start.x, end.x), std::fmax(start.y, end.y) + verticalTolerance, std::fmax(start.z, end.z));
    SegmentOverlapQuery query(start, end, refs, ranges, capacity);
    QueryPolygons(agentTypeID, (low + high) * 0.5f, (high - low) * 0.5f, &query);
    *count = query.m_Count;
}
