/*
 * Turns a carving volume into a convex hull of planes and finds where that hull cuts a tile's
 * detail surface. The volume's points are flattened to x/z, wrapped, simplified and grown by the
 * agent radius, and planes above and below close the hull. BuildDetailHulls then gathers linked
 * polygons near the volume, clips their detail triangles against the hull and wraps what remains
 * into one footprint per island. Coordinates are relative to a tile centre that has to be the same
 * for the points, planes, search box and detail mesh. Planes face outward: a distance above zero
 * is outside.
 */
#include "Modules/AI/carving/CarveHull.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "Modules/AI/NavMeshGeometry.h"
#include "Modules/AI/carving/CarvingVolume.h"
#include "Modules/AI/carving/ConvexHull2D.h"
#include "Modules/AI/carving/DetailMesh.h"
#include "Modules/AI/navmesh/NavMeshTileFormat.h"

namespace
{
// Slightly below zero, so that a right angle whose dot product is rounded to just under 0 still
// gets a mitre and a box keeps four sides.
constexpr float kBevelCosine = -0.00174542f;     // turns sharper than 90.1 degrees are bevelled
constexpr float kOctagonScale = 1.0823922f;      // 1 / cos 22.5: the octagon around a circle
constexpr float kLeanCosine = 0.9848077f;        // cos 10 degrees
// A mitre at a right angle lies sqrt(2), about 1.4142, radii away from its vertex, which this
// factor just covers.
constexpr float kSearchWidening = 1.415f;
// Compared with squared differences, so it stands for a distance of 0.01.
constexpr float kBorderTouchSqr = 1e-4f;
// Enough for a triangle and 36 planes: 3 + 36 + 1 = 40.
constexpr int kStackDistances = 40;

// Edges of 1e-5 or less give a zero vector instead of a division by almost nothing.
Vector2f Direction(const Vector2f& from, const Vector2f& to)
{
    const Vector2f delta = to - from;
    const float length = std::sqrt(Dot(delta, delta));
    return length > 1e-5f ? delta * (1.0f / length) : Vector2f(0.0f, 0.0f);
}

// The left normal in x/z, outward for a clockwise outline.
Vector2f LeftNormal(const Vector2f& d)
{
    return Vector2f(-d.y, d.x);
}

Vector3f FromXZ(const Vector2f& p)
{
    return Vector3f(p.x, 0.0f, p.y);
}

// Moves each vertex of a clockwise hull outward. A vertex gives one point, or two where it is
// bevelled, so grown can hold up to twice count.
void Grow(dynamic_array<Vector2f>& grown, const Vector2f* hull, int count, float radius)
{
    for (int k = 0; k < count; ++k)
    {
        const Vector2f& u = hull[(k + count - 1) % count];
        const Vector2f& v = hull[k];
        const Vector2f& w = hull[(k + 1) % count];
        const Vector2f d1 = Direction(u, v);
        const Vector2f d2 = Direction(v, w);
        const float turn = Dot(d1, d2);
        if (turn < kBevelCosine)
        {
            // The bevel moves further ahead the sharper the turn: a quarter of the radius just
            // past a right angle, the full radius for a complete reversal. A hull of two vertices
            // reverses at both ends and so grows into a rectangle that extends one radius beyond
            // each end.
            const float advance = std::fabs(turn) * 0.75f + 0.25f;
            const Vector2f base = v + d1 * (advance * radius);
            grown.push_back(base + LeftNormal(d1) * radius);
            grown.push_back(base + LeftNormal(d2) * radius);
            continue;
        }
        // Dividing the mean normal by its squared length makes its projection on each edge normal
        // 1, so both sides move by exactly the radius. For the normals (1, 0) and (0, 1) the mean
        // is (0.5, 0.5), its squared length 0.5 and the result (1, 1). A zero mean is left as it
        // is and the vertex stays in place.
        Vector2f mitre = (LeftNormal(d1) + LeftNormal(d2)) * 0.5f;
        const float lengthSqr = Dot(mitre, mitre);
        if (lengthSqr > 0.0f)
            mitre = mitre * (1.0f / lengthSqr);
        grown.push_back(v + mitre * radius);
    }
}

// Appends the footprint planes of a clockwise x/z hull: edges of 1e-5 or less give none.
void AppendFootprintPlanes(dynamic_array<Plane>& planes, const Vector2f* hull, int count)
{
    for (int k = 0; k < count; ++k)
    {
        const Vector2f& a = hull[k];
        const Vector2f& b = hull[(k + 1) % count];
        const Vector2f delta = b - a;
        if (std::sqrt(Dot(delta, delta)) > 1e-5f)
            planes.push_back(VerticalEdgePlane(FromXZ(a), FromXZ(b)));
    }
}

// Gathers the x/z points of the clipped triangles and notes whether there were any. The points
// pile up over several queries, since the footprint belongs to an island and not to a polygon; the
// caller clears them between islands.
class FootprintCallback : public ClipDetailTrianglesCallback
{
public:
    FootprintCallback(const dynamic_array<Plane>& planes, dynamic_array<Vector2f>& footprint)
        : ClipDetailTrianglesCallback(planes)
        , m_Footprint(footprint)
    {
    }

    // Reading resets the flag, so each query is judged by its own hits. It has to be called after
    // every query, or a hit would be credited to the next polygon.
    bool TakeHit()
    {
        const bool hit = m_Hit;
        m_Hit = false;
        return hit;
    }

protected:
    void ProcessClipped(const dynamic_array<Vector3f>& points) override
    {
        if (points.empty())
            return;
        for (const Vector3f& point : points)
            m_Footprint.push_back(Vector2f(point.x, point.z));
        m_Hit = true;
    }

private:
    dynamic_array<Vector2f>& m_Footprint;
    bool m_Hit = false;
};

// Touching counts as overlap, so a flat floor, whose box has no height, can still be found.
bool BoxesOverlap(const Vector3f& minA, const Vector3f& maxA, const MinMaxAABB& b)
{
    return minA.x <= b.m_Max.x && maxA.x >= b.m_Min.x && minA.y <= b.m_Max.y && maxA.y >= b.m_Min.y
        && minA.z <= b.m_Max.z && maxA.z >= b.m_Min.z;
}

// Polygons whose vertices (own and detail) overlap the box, grouped into islands of linked
// polygons; each island in the order a depth-first fill takes them.
void CollectIslands(dynamic_array<dynamic_array<int32_t>>& islands, const DetailMesh& mesh, const NavMeshPoly* polys,
    int polyCount, const MinMaxAABB& searchBox)
{
    dynamic_array<uint8_t> state(kMemTempAlloc);  // 0 unmarked, 1 marked, 2 reached
    state.resize_initialized(polyCount, 0);
    for (int p = 0; p < polyCount; ++p)
    {
        const DetailMeshPoly& record = mesh.polys[p];
        if (record.vertCount == 0)
            continue;
        Vector3f low = mesh.vertices[record.vertBase];
        Vector3f high = low;
        for (uint32_t v = 1; v < record.vertCount; ++v)
        {
            const Vector3f& q = mesh.vertices[record.vertBase + v];
            low = Vector3f(std::min(low.x, q.x), std::min(low.y, q.y), std::min(low.z, q.z));
            high = Vector3f(std::max(high.x, q.x), std::max(high.y, q.y), std::max(high.z, q.z));
        }
        // The test uses the box around all of the polygon's vertices, so it may mark polygons that
        // the hull never touches. The clipping in BuildDetailHulls sorts those out.
        if (BoxesOverlap(low, high, searchBox))
            state[p] = 1;
    }
    dynamic_array<int32_t> stack(kMemTempAlloc);
    for (int p = 0; p < polyCount; ++p)
    {
        if (state[p] != 1)
            continue;
        islands.push_back(dynamic_array<int32_t>(kMemTempAlloc));
        dynamic_array<int32_t>& island = islands.back();
        state[p] = 2;
        stack.push_back(p);
        while (!stack.empty())
        {
            const int32_t current = stack.back();
            stack.pop_back();
            island.push_back(current);
            const NavMeshPoly& poly = polys[current];
            for (int e = 0; e < poly.vertCount; ++e)
            {
                // Neighbour words are the index plus one. Zero means no neighbour, and words with
                // the top bit set turn negative in the signed type; neither is followed. Links to
                // unmarked polygons are not followed either, so these separate islands.
                const int16_t word = int16_t(poly.neis[e]);
                if (word <= 0 || word - 1 >= polyCount || state[word - 1] != 1)
                    continue;
                // Marked as reached when pushed, not when taken off the stack, so a polygon linked
                // from several sides enters the island once.
                state[word - 1] = 2;
                stack.push_back(word - 1);
            }
        }
    }
}
}

// The edge a to b of a clockwise outline gives an outward plane: from (0, 0) to (0, 1) in x/z the
// normal is (-1, 0, 0).
Plane VerticalEdgePlane(const Vector3f& a, const Vector3f& b)
{
    const float dx = b.x - a.x;
    const float dz = b.z - a.z;
    const float length = std::sqrt(dx * dx + dz * dz);
    // The negated comparison also catches NaN. The zero plane gives distance 0 for each finite
    // point, so clipping against it removes nothing.
    if (!(length > 1e-5f))
        return Plane(Vector3f::zero, 0.0f);
    const Vector3f normal(-dz / length, 0.0f, dx / length);
    return Plane(normal, -(normal.x * a.x + normal.z * a.z));
}

// Writes 8 points for a box, 34 for a capsule and none for other kinds; the caller's array must
// have room for the largest case.
int GetCarveVolumePoints(const CarvingVolume& volume, const Vector3f& center, Vector3f* points)
{
    const Vector3f origin = volume.position - center;
    const Vector3f& e = volume.extents;
    if (volume.kind == 1)
    {
        // The three low bits of i choose the signs along the axes: i = 5 is +x, -y, +z.
        for (int i = 0; i < 8; ++i)
            points[i] = origin + volume.xAxis * ((i & 1) ? e.x : -e.x) + volume.yAxis * ((i & 2) ? e.y : -e.y)
                + volume.zAxis * ((i & 4) ? e.z : -e.z);
        return 8;
    }
    if (volume.kind != 0)
        return 0;
    const float r = std::max(e.x, e.z);
    // Half the length of the straight part. It is held at 0 when the y extent is smaller than the
    // radius, which leaves a ball.
    const float h = std::max(e.y - r, 0.0f);
    // The points lie slightly outside the capsule so that the flat sides between them touch the
    // round surface instead of cutting into it. With extents 0.5, 1, 0.5 the straight part ends at
    // 0.5, the outer ring has radius 0.541, the inner ring 0.383, and the tips below lie at 1.041.
    const float outer = r * kOctagonScale;
    const float inner = r * 0.70710677f * kOctagonScale;
    int count = 0;
    for (int i = 0; i < 8; ++i)
    {
        const float angle = float(i) * 0.125f * 3.1415927f * 2.0f;
        const Vector3f d = volume.xAxis * std::cos(angle) + volume.zAxis * std::sin(angle);
        points[count++] = origin + d * outer - volume.yAxis * h;
        points[count++] = origin + d * outer + volume.yAxis * h;
        points[count++] = origin + d * inner - volume.yAxis * (h + inner);
        points[count++] = origin + d * inner + volume.yAxis * (h + inner);
    }
    points[count++] = origin - volume.yAxis * (outer + h);
    points[count++] = origin + volume.yAxis * (outer + h);
    return count;
}

bool BuildCarveHull(dynamic_array<Plane>& planes, const CarvingVolume& volume, const Vector3f& center, const Vector3f* points,
    int count, float height, float radius)
{
    planes.clear();
    dynamic_array<Vector2f> flat(kMemTempAlloc);
    dynamic_array<Vector2f> hull(kMemTempAlloc);
    flat.resize_uninitialized(count);
    // The hull buffer gets one slot more than there are points and is cut to the returned count
    // afterwards.
    hull.resize_uninitialized(count + 1);
    for (int k = 0; k < count; ++k)
        flat[k] = Vector2f(points[k].x, points[k].z);
    hull.resize_uninitialized(ConvexHull2D(flat.data(), count, hull.data()));
    // Simplifying has to come before growing, because each remaining vertex becomes one or two
    // corners and each corner a plane.
    SimplifyPolygon2D(hull, 0.1f * radius);

    dynamic_array<Vector2f> grown(kMemTempAlloc);
    grown.reserve(hull.size() * 2);
    Grow(grown, hull.data(), int(hull.size()), radius);
    // Fewer than three corners enclose no area. No plane has been added yet, so planes is empty
    // when this returns false.
    if (grown.size() < 3)
        return false;
    for (size_t k = 0; k < grown.size(); ++k)
        planes.push_back(VerticalEdgePlane(FromXZ(grown[k]), FromXZ(grown[(k + 1) % grown.size()])));

    const Vector3f& e = volume.extents;
    // Each axis counts by how upright it is and by the larger of the other two extents.
    // Multiplying by the axis's own y makes a flipped axis count the same, so the sum never points
    // downward. For an upright box only the y axis contributes.
    Vector3f up = volume.xAxis * (volume.xAxis.y * std::max(e.y, e.z)) + volume.yAxis * (volume.yAxis.y * std::max(e.x, e.z))
        + volume.zAxis * (volume.zAxis.y * std::max(e.x, e.y));
    const float length = Magnitude(up);
    up = length > 1e-5f ? up / length : Vector3f(0.0f, 1.0f, 0.0f);
    float low = FLT_MAX;
    float high = -FLT_MAX;
    for (int k = 0; k < count; ++k)
    {
        const float along = Dot(up, points[k]);
        low = std::min(low, along);
        high = std::max(high, along);
    }
    // The lower plane sits one agent height below the volume, since an agent standing there would
    // reach it: with a bottom at 2.5 and a height of 2, floors from 0.5 upward are affected. The
    // upper plane stays at the volume's top.
    planes.push_back(Plane(-up, low - height));
    planes.push_back(Plane(up, -high));
    // With up tilted, the two planes above are slanted and can run past the volume's height at the
    // sides of the grown footprint. The caps hold the hull to the bounds, again lowered by the
    // agent height. Bounds are in world space, hence the centre is subtracted.
    if (std::fabs(up.y) <= kLeanCosine)
    {
        planes.push_back(Plane(Vector3f(0.0f, -1.0f, 0.0f), volume.bounds.m_Min.y - center.y - height));
        planes.push_back(Plane(Vector3f(0.0f, 1.0f, 0.0f), -(volume.bounds.m_Max.y - center.y)));
    }
    return true;
}

// A coarse box for choosing candidates; the hull planes decide later. It widens to all sides but
// upward, because the hull does not rise above the volume.
MinMaxAABB GetCarveSearchBox(const CarvingVolume& volume, const Vector3f& center, float height, float radius)
{
    const float side = radius * kSearchWidening;
    MinMaxAABB box(volume.bounds.m_Min - center, volume.bounds.m_Max - center);
    box.m_Min = box.m_Min - Vector3f(side, height * kSearchWidening, side);
    box.m_Max = box.m_Max + Vector3f(side, 0.0f, side);
    return box;
}

void BuildDetailHulls(dynamic_array<DynamicMesh::DetailHull>& footprints, const dynamic_array<Plane>& planes,
    const MinMaxAABB& searchBox, const DetailMesh& mesh, const NavMeshDataHeader& header, const Vector3f& center, float tolerance)
{
    // The sections are found from the header's address, so header must be the one inside the tile
    // data and not a copy. The cast only satisfies the parameter type; nothing is written through
    // it here.
    const NavMeshTileSections tile = GetNavMeshTileSections(reinterpret_cast<unsigned char*>(const_cast<NavMeshDataHeader*>(&header)));
    dynamic_array<dynamic_array<int32_t>> islands(kMemTempAlloc);
    CollectIslands(islands, mesh, tile.polys, header.polyCount, searchBox);

    const Vector2f borderMin(header.bmin[0] - center.x, header.bmin[2] - center.z);
    const Vector2f borderMax(header.bmax[0] - center.x, header.bmax[2] - center.z);
    dynamic_array<Vector2f> footprint(kMemTempAlloc);
    dynamic_array<Vector2f> hull(kMemTempAlloc);
    FootprintCallback callback(planes, footprint);
    for (dynamic_array<int32_t>& island : islands)
    {
        footprint.clear();
        // Queries each polygon of the island and keeps those the hull really cuts. A polygon
        // without a hit is replaced by the last one, and the index stays put because the one moved
        // in has not been queried yet.
        for (size_t at = 0; at < island.size();)
        {
            QueryDetailBVTree(mesh, mesh.polys[island[at]], searchBox.m_Min, searchBox.m_Max, callback);
            if (callback.TakeHit())
            {
                ++at;
                continue;
            }
            island[at] = island.back();
            island.pop_back();
        }
        // Added before any of the early exits, so each island has an entry, in island order. Where
        // nothing is cut, the entry keeps no planes and no polygons.
        footprints.push_back(DynamicMesh::DetailHull());
        DynamicMesh::DetailHull& result = footprints.back();
        if (footprint.empty())
            continue;
        hull.resize_uninitialized(footprint.size() + 1);
        hull.resize_uninitialized(ConvexHull2D(footprint.data(), int(footprint.size()), hull.data()));
        if (hull.empty())
            continue;
        Vector2f low = hull[0];
        Vector2f high = hull[0];
        for (const Vector2f& point : hull)
        {
            low = Vector2f(std::min(low.x, point.x), std::min(low.y, point.y));
            high = Vector2f(std::max(high.x, point.x), std::max(high.y, point.y));
        }
        const auto square = [](float value) { return value * value; };
        // The y of these 2D points holds z. A hull whose extreme point lies within 0.01 of the
        // tile's bounds counts as touching and keeps all its vertices.
        const bool touchesBorder = square(low.x - borderMin.x) < kBorderTouchSqr || square(low.y - borderMin.y) < kBorderTouchSqr
            || square(high.x - borderMax.x) < kBorderTouchSqr || square(high.y - borderMax.y) < kBorderTouchSqr;
        if (!touchesBorder)
            SimplifyPolygon2D(hull, tolerance);
        // Simplifying can leave two vertices, which bound no area.
        if (hull.size() < 3)
            continue;
        AppendFootprintPlanes(result.planes, hull.data(), int(hull.size()));
        result.polygons = island;
    }
}

// Goes round the closed outline once and drops vertices closer than the tolerance to the segment
// between their present neighbours. The comparison is strict, so a tolerance of 0 removes nothing.
void SimplifyPolygon2D(dynamic_array<Vector2f>& polygon, float tolerance)
{
    if (polygon.size() < 3)
        return;
    const float limit = tolerance * tolerance;
    for (size_t i = 0; i < polygon.size();)
    {
        const size_t count = polygon.size();
        const Vector3f before = FromXZ(polygon[(i + count - 1) % count]);
        const Vector3f after = FromXZ(polygon[(i + 1) % count]);
        float along;
        const float distance = SegmentDistanceSqrXZ(FromXZ(polygon[i]), before, after, along);
        if (!(distance < limit))
        {
            ++i;
            continue;
        }
        // The next vertex moves into this place, so the index is not advanced.
        polygon.erase(polygon.begin() + i);
        if (polygon.size() <= 2)
            return;
    }
}

// Cuts a convex polygon down to the part where each plane distance is 0 or less, one plane after
// the other. The result replaces points; scratch is only working space and must be a different
// array.
void ClipPolygonByPlanes(dynamic_array<Vector3f>& points, const Plane* planes, int planeCount, dynamic_array<Vector3f>& scratch)
{
    // Each plane adds at most one point; storage beyond the usual size comes from the heap.
    const size_t room = points.size() + size_t(planeCount) + 1;
    float stackDistances[kStackDistances];
    dynamic_array<float> heapDistances(kMemTempAlloc);
    float* distances = stackDistances;
    if (room > size_t(kStackDistances))
    {
        heapDistances.resize_uninitialized(room);
        distances = heapDistances.data();
    }
    for (int j = 0; j < planeCount && !points.empty(); ++j)
    {
        const Plane& plane = planes[j];
        const size_t n = points.size();
        float largest = -FLT_MAX;
        float smallest = FLT_MAX;
        for (size_t k = 0; k < n; ++k)
        {
            distances[k] = Dot(plane.normal, points[k]) + plane.distance;
            largest = std::max(largest, distances[k]);
            smallest = std::min(smallest, distances[k]);
        }
        // Nothing lies outside this plane, so the points stay exactly as they are, without
        // rounding.
        if (largest <= 0.0f)
            continue;
        // A polygon that just touches the plane from outside has a smallest distance of 0 and is
        // not cleared here. It shrinks to the touching points, so a result can have fewer than
        // three.
        if (smallest > 0.0f)
        {
            points.clear();
            return;
        }
        scratch.clear();
        size_t previous = n - 1;
        for (size_t current = 0; current < n; ++current)
        {
            const float dp = distances[previous];
            const float dc = distances[current];
            // Both comparisons are strict, so a point exactly on the plane is added once, by the
            // test below, and dp - dc cannot be 0. With dp = 1 and dc = -3 the new point lies 1 /
            // 4 of the way along the edge.
            if ((dp > 0.0f && dc < 0.0f) || (dp < 0.0f && dc > 0.0f))
                scratch.push_back(points[previous] + (points[current] - points[previous]) * (dp / (dp - dc)));
            if (dc <= 0.0f)
                scratch.push_back(points[current]);
            previous = current;
        }
        points = scratch;
    }
}
