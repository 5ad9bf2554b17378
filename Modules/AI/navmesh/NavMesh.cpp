/*
 * Holds the tiles, links and off-mesh connections of a navigation mesh in slot pools, and the
 * surfaces that group tiles into grids. A reference carries a slot and a salt; removing a tile
 * changes the slot's salt, so references to the old tile stop matching. AddTile checks the data,
 * enters the tile in its surface's cell table and links it to the four neighbouring cells, and
 * RemoveTile undoes those links before it gives the slot back. Jobs that read the mesh register
 * fences, which AddTile, RemoveTile and the destructor wait for before they touch the pools.
 */
#include "Modules/AI/navmesh/NavMesh.h"

#include <cmath>
#include <cstring>

#include "Runtime/Camera/Culling/CullingGeometry.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Math/Matrix3x3f.h"

namespace
{
// Surface ids come from one counter for the whole process, so ids of different meshes never clash.
int32_t s_NextSurfaceID = 1;

bool CellLess(const NavMeshTileLookup& entry, int32_t x, int32_t y)
{
    // Orders by x and then y. A surface's tiles stay sorted this way because AddTile inserts at
    // the position LowerBoundCell finds.
    return entry.x < x || (entry.x == x && entry.y < y);
}

// Index of the first entry not before (x, y).
size_t LowerBoundCell(const dynamic_array<NavMeshTileLookup>& tiles, int32_t x, int32_t y)
{
    size_t low = 0;
    size_t high = tiles.size();
    // Entries before low are less than (x, y) and entries from high on are not, so the two meet at
    // the answer, which is tiles.size() when every entry is less.
    while (low < high)
    {
        const size_t middle = (low + high) / 2;
        if (CellLess(tiles[middle], x, y))
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

uint32_t FindCellSlot(const NavMeshSurface& surface, int32_t x, int32_t y)
{
    const size_t index = LowerBoundCell(surface.tiles, x, y);
    // The search also stops at the end or at a later cell when (x, y) is absent, so the match has
    // to be confirmed.
    if (index < surface.tiles.size() && surface.tiles[index].x == x && surface.tiles[index].y == y)
        return surface.tiles[index].slot;
    return kNavMeshNullIndex;
}

bool IsIdentityTransform(const Vector3f& position, const Quaternionf& rotation)
{
    const float tolerance = 1e-10f;
    if (SqrMagnitude(position) > tolerance)
        return false;
    // q and -q are the same rotation, so closeness to w = 1 and to w = -1 both count. The
    // tolerance applies to squared lengths: about 0.00001 in position.
    const float towardIdentity = rotation.x * rotation.x + rotation.y * rotation.y + rotation.z * rotation.z;
    const float toPositive = towardIdentity + (rotation.w - 1.0f) * (rotation.w - 1.0f);
    const float toNegative = towardIdentity + (rotation.w + 1.0f) * (rotation.w + 1.0f);
    return toPositive <= tolerance || toNegative <= tolerance;
}
}

NavMeshSurface::NavMeshSurface()
    : worldBounds(Vector3f::infinity, -Vector3f::infinity), rotation(0.0f, 0.0f, 0.0f, 0.0f), position(Vector3f::zero), tiles(kMemAI)
{
}

int32_t NextNavMeshChangeCount(int32_t count)
{
    // Unsigned addition makes the wrap well defined, and 0 is skipped: -1 is followed by 1.
    const int32_t next = int32_t(uint32_t(count) + 1);
    return next == 0 ? 1 : next;
}

void InitNavMeshPoolSlot(NavMeshTile& tile)
{
    // Clears the slot, then sets what must not be zero. RemoveTile calls this too and has to put
    // the slot's advanced salt back afterwards, or old references would match again.
    memset(&tile, 0, sizeof(tile));
    tile.salt = 1;
    tile.rotation = Quaternionf::identity;
}

void InitNavMeshPoolSlot(NavMeshLink& link)
{
    memset(&link, 0, sizeof(link));
}

void InitNavMeshPoolSlot(OffMeshConnection& connection)
{
    memset(&connection, 0, sizeof(connection));
    connection.salt = 1;
    connection.bounds = MinMaxAABB(Vector3f::infinity, -Vector3f::infinity);
    // Zero would name the first link of the pool, so an empty list needs the null index.
    connection.firstLink = kNavMeshNullIndex;
}

Vector3f RotateVector(const Quaternionf& q, const Vector3f& v)
{
    // The matrix is rebuilt on each call, so rotating many vectors by one quaternion repeats that
    // work.
    Matrix3x3f rotation;
    QuaternionToMatrix(q, &rotation);
    return Vector3f(rotation.Get(0, 0) * v.x + rotation.Get(0, 1) * v.y + rotation.Get(0, 2) * v.z,
        rotation.Get(1, 0) * v.x + rotation.Get(1, 1) * v.y + rotation.Get(1, 2) * v.z,
        rotation.Get(2, 0) * v.x + rotation.Get(2, 1) * v.y + rotation.Get(2, 2) * v.z);
}

NavMesh::NavMesh()
    : m_Surfaces(kMemAI)
{
}

NavMesh::~NavMesh()
{
    // Jobs may still be reading the memory released below.
    SyncFences();
    for (uint32_t slot = 0; slot < m_Tiles.capacity; ++slot)
    {
        NavMeshTile& tile = m_Tiles.items[slot];
        // A null header marks a slot without a tile; it has nothing to release.
        if (tile.header == nullptr)
            continue;
        // Data added without kTileOwnsData belongs to the caller and is left alone, while
        // polyLinks belongs to the mesh in either case.
        if (tile.flags & kTileOwnsData)
            FreeWithLabel(tile.data, kMemAI);
        FreeWithLabel(tile.polyLinks, kMemAI);
    }
    m_Tiles.FreeStorage();
    m_Links.FreeStorage();
    m_OffMesh.FreeStorage();
}

NavMeshSurface* NavMesh::FindSurface(int32_t surfaceID)
{
    // Reuses the const search. Casting const away is allowed because this overload runs on a
    // non-const mesh.
    return const_cast<NavMeshSurface*>(static_cast<const NavMesh*>(this)->FindSurface(surfaceID));
}

const NavMeshSurface* NavMesh::FindSurface(int32_t surfaceID) const
{
    // Needs m_Surfaces sorted by id, which FindOrCreateSurface keeps up by inserting in place.
    size_t low = 0;
    size_t high = m_Surfaces.size();
    while (low < high)
    {
        const size_t middle = (low + high) / 2;
        if (m_Surfaces[middle].id < surfaceID)
            low = middle + 1;
        else
            high = middle;
    }
    if (low < m_Surfaces.size() && m_Surfaces[low].id == surfaceID)
        return &m_Surfaces[low].surface;
    return nullptr;
}

// The reference points into the array, so it lasts only until a surface is next inserted or
// removed.
NavMeshSurface& NavMesh::FindOrCreateSurface(int32_t surfaceID)
{
    size_t index = 0;
    while (index < m_Surfaces.size() && m_Surfaces[index].id < surfaceID)
        ++index;
    if (index == m_Surfaces.size() || m_Surfaces[index].id != surfaceID)
    {
        NavMeshSurfaceEntry entry;
        entry.id = surfaceID;
        m_Surfaces.insert(m_Surfaces.begin() + index, entry);
    }
    return m_Surfaces[index].surface;
}

int32_t NavMesh::AddSurface(int tileCountHint, const NavMeshBuildSettings& settings, const Vector3f& position, const Quaternionf& rotation)
{
    // An id can be taken without coming from the counter, as AddTile and UpdateSurfaceSettings
    // create a surface for whatever id they are given. Zero is skipped after a wrap.
    while (s_NextSurfaceID == 0 || FindSurface(s_NextSurfaceID) != nullptr)
        s_NextSurfaceID = int32_t(uint32_t(s_NextSurfaceID) + 1);
    const int32_t surfaceID = s_NextSurfaceID;
    s_NextSurfaceID = int32_t(uint32_t(s_NextSurfaceID) + 1);

    NavMeshSurface& surface = FindOrCreateSurface(surfaceID);
    surface.settings = settings;
    surface.position = position;
    surface.rotation = rotation;
    if (tileCountHint > 0)
        surface.tiles.reserve(size_t(tileCountHint));
    return surfaceID;
}

void NavMesh::UpdateSurfaceSettings(int32_t surfaceID, const NavMeshBuildSettings& settings)
{
    // An unknown id creates the surface, without a position or rotation from the caller.
    FindOrCreateSurface(surfaceID).settings = settings;
}

// Drops the surface entry alone. Its tiles stay in the pool until RemoveTile, and removing them
// after this brings back an empty entry for the id through FindOrCreateSurface.
bool NavMesh::RemoveSurface(int32_t surfaceID)
{
    for (size_t index = 0; index < m_Surfaces.size(); ++index)
    {
        if (m_Surfaces[index].id == surfaceID)
        {
            m_Surfaces.erase(m_Surfaces.begin() + index);
            return true;
        }
    }
    return false;
}

NavMeshStatus NavMesh::GetSurfaceTransform(int32_t surfaceID, Vector3f* position, Quaternionf* rotation) const
{
    const NavMeshSurface* surface = FindSurface(surfaceID);
    // On failure the outputs are left as they were.
    if (surface == nullptr)
        return kNavMeshFailure;
    if (position)
        *position = surface->position;
    if (rotation)
        *rotation = surface->rotation;
    return kNavMeshSuccess;
}

void NavMesh::SyncFences()
{
    if (m_Fences.empty())
        return;
    // Blocks until the registered jobs are done, after which their fences are of no more use.
    CompleteJobFences(m_Fences.data(), int32_t(m_Fences.size()));
    m_Fences.clear();
}

void NavMesh::AddFence(const JobFence& fence)
{
    m_Fences.push_back(fence);
}

void NavMesh::PurgeCompletedFences()
{
    for (size_t index = 0; index < m_Fences.size();)
    {
        if (IsJobFenceDone(m_Fences[index]))
        {
            // Order does not matter, so the last fence fills the gap. The index stays put because
            // the fence moved in has not been tested yet.
            m_Fences[index] = m_Fences.back();
            m_Fences.pop_back();
        }
        else
        {
            ++index;
        }
    }
}

NavMeshStatus NavMesh::AddTile(unsigned char* data, int32_t dataSize, uint32_t flags, int32_t surfaceID, NavMeshPolyRef* result)
{
    // Comes first, so bad data changes nothing and waits for no job.
    const NavMeshStatus validation = ValidateNavMeshData(data, dataSize);
    if (NavMeshStatusFailed(validation))
        return validation;
    SyncFences();

    const uint32_t slot = m_Tiles.Allocate();
    // The data has not been stored yet at this point, so it stays with the caller even when
    // kTileOwnsData is set.
    if (slot == kNavMeshNullIndex)
        return kNavMeshFailure | kNavMeshOutOfMemory;

    const NavMeshDataHeader* header = reinterpret_cast<const NavMeshDataHeader*>(data);
    NavMeshSurface& surface = FindOrCreateSurface(surfaceID);
    const size_t cell = LowerBoundCell(surface.tiles, header->x, header->y);
    // A cell names one tile. Adding over an occupied cell points it at the new tile, while the
    // earlier one stays in the pool and keeps its reference.
    if (cell < surface.tiles.size() && surface.tiles[cell].x == header->x && surface.tiles[cell].y == header->y)
        surface.tiles[cell].slot = slot;
    else
        surface.tiles.insert(surface.tiles.begin() + cell, NavMeshTileLookup{header->x, header->y, slot});

    const Vector3f bmin(header->bmin[0], header->bmin[1], header->bmin[2]);
    const Vector3f bmax(header->bmax[0], header->bmax[1], header->bmax[2]);
    // The header's box is in the surface's own space; the result is the upright box around it once
    // rotated and moved.
    const AABB placed = TransformAABBByQuaternion(AABB((bmin + bmax) * 0.5f, (bmax - bmin) * 0.5f), surface.position, surface.rotation);
    const Vector3f placedMin = placed.m_Center - placed.m_Extent;
    const Vector3f placedMax = placed.m_Center + placed.m_Extent;
    // These bounds only grow here, and RemoveTile does not shrink them.
    MinMaxAABB& bounds = surface.worldBounds;
    bounds.m_Min = Vector3f(std::fmin(bounds.m_Min.x, placedMin.x), std::fmin(bounds.m_Min.y, placedMin.y), std::fmin(bounds.m_Min.z, placedMin.z));
    bounds.m_Max = Vector3f(std::fmax(bounds.m_Max.x, placedMax.x), std::fmax(bounds.m_Max.y, placedMax.y), std::fmax(bounds.m_Max.z, placedMax.z));

    NavMeshTile& tile = m_Tiles.items[slot];
    const NavMeshTileSections sections = GetNavMeshTileSections(data);
    tile.verts = sections.verts;
    tile.polys = sections.polys;
    tile.detailMeshes = sections.detailMeshes;
    tile.detailVerts = sections.detailVerts;
    tile.detailTris = sections.detailTris;
    tile.bvTree = sections.bvTree;
    tile.surfaceID = uint32_t(surfaceID);
    // The header lies inside data, so the buffer must stay in place for as long as the tile does.
    tile.header = header;
    tile.data = data;
    tile.dataSize = dataSize;
    tile.flags = flags;
    tile.polyLinks = nullptr;

    // A nearly-identity placement is stored as the exact identity, and hasTransform = 0 lets
    // readers such as GetUpAxis skip the rotation.
    if (IsIdentityTransform(surface.position, surface.rotation))
    {
        tile.rotation = Quaternionf::identity;
        tile.position = Vector3f::zero;
        tile.hasTransform = 0;
    }
    else
    {
        tile.rotation = surface.rotation;
        tile.position = surface.position;
        tile.hasTransform = 1;
    }

    ConnectIntLinks(&tile);

    // Cells past the int range at the grid's far edges have no tile.
    const int64_t neighbourX[4] = {int64_t(header->x) + 1, header->x, int64_t(header->x) - 1, header->x};
    const int64_t neighbourY[4] = {header->y, int64_t(header->y) + 1, header->y, int64_t(header->y) - 1};
    const float tolerance = surface.settings.cellSize;
    for (int direction = 0; direction < 4; ++direction)
    {
        // The sums are 64-bit, so 2147483647 + 1 differs from its 32-bit cast and the cell is
        // skipped.
        if (neighbourX[direction] != int32_t(neighbourX[direction]) || neighbourY[direction] != int32_t(neighbourY[direction]))
            continue;
        const uint32_t neighbourSlot = FindCellSlot(surface, int32_t(neighbourX[direction]), int32_t(neighbourY[direction]));
        if (neighbourSlot == kNavMeshNullIndex || neighbourSlot == slot)
            continue;
        NavMeshTile* neighbour = &m_Tiles.items[neighbourSlot];
        // Directions 0 to 3 are +x, +y, -x and -y, which become sides 0, 2, 4 and 6. Links run one
        // way, so the pair is connected twice, the second time from the neighbour's opposite side.
        const int side = direction * 2;
        ConnectExtLinks(&tile, neighbour, side, tolerance);
        ConnectExtLinks(neighbour, &tile, OppositeTileSide(side), tolerance);
    }

    ConnectOffMeshLinksToTile(&tile);

    if (result)
        *result = GetTileRef(&tile);
    return kNavMeshSuccess;
}

NavMeshStatus NavMesh::RemoveTile(NavMeshPolyRef ref, int32_t surfaceID, unsigned char** data, int32_t* dataSize)
{
    const uint32_t slot = DecodeTileSlot(ref);
    // The header test is needed besides the salt: an empty slot already holds the salt of its next
    // tile, so a reference with that salt would match.
    if (ref == 0 || slot >= m_Tiles.capacity || m_Tiles.items[slot].salt != DecodeSalt(ref) || m_Tiles.items[slot].header == nullptr)
        return kNavMeshFailure | kNavMeshInvalidParam;
    SyncFences();

    NavMeshTile* tile = &m_Tiles.items[slot];
    // Looked up by the id passed in, not by the tile's own surfaceID, so the caller has to pass
    // the surface the tile was added to.
    NavMeshSurface& surface = FindOrCreateSurface(surfaceID);
    // The cell may name a later tile added over this one; that entry stays.
    const size_t cell = LowerBoundCell(surface.tiles, tile->header->x, tile->header->y);
    if (cell < surface.tiles.size() && surface.tiles[cell].slot == slot && surface.tiles[cell].x == tile->header->x && surface.tiles[cell].y == tile->header->y)
        surface.tiles.erase(surface.tiles.begin() + cell);

    // Done while the tile still has its header, data and old salt, which GetTileRef puts into the
    // reference passed on.
    UnconnectLinks(tile);
    UnconnectOffMeshLinksToTile(GetTileRef(tile));

    // Data the mesh owns is freed here and reported as null and 0; otherwise the buffer goes back
    // to the caller, who is then responsible for it.
    if (tile->flags & kTileOwnsData)
    {
        FreeWithLabel(tile->data, kMemAI);
        if (data)
            *data = nullptr;
        if (dataSize)
            *dataSize = 0;
    }
    else
    {
        if (data)
            *data = tile->data;
        if (dataSize)
            *dataSize = tile->dataSize;
    }

    // Taken before the slot is wiped and stored again after it, so references to the removed tile
    // fail the salt check when the slot is reused.
    const uint32_t salt = NextNavMeshSalt(tile->salt);
    FreeWithLabel(tile->polyLinks, kMemAI);
    InitNavMeshPoolSlot(*tile);
    tile->salt = salt;
    m_Tiles.Release(slot);
    return kNavMeshSuccess;
}

NavMeshPolyRef NavMesh::GetTileRef(const NavMeshTile* tile) const
{
    if (tile == nullptr)
        return 0;
    // The slot is the distance from the start of the pool, so tile must point into m_Tiles.
    return EncodeBasePolyRef(tile->salt, uint32_t(tile - m_Tiles.items));
}

const NavMeshTile* NavMesh::GetTileByRef(NavMeshPolyRef ref) const
{
    const uint32_t slot = DecodeTileSlot(ref);
    // Only the slot and salt are compared, not the header as in RemoveTile, so an empty slot can
    // match its coming salt and be returned with a null header.
    if (ref == 0 || slot >= m_Tiles.capacity || m_Tiles.items[slot].salt != DecodeSalt(ref))
        return nullptr;
    return &m_Tiles.items[slot];
}

NavMeshStatus NavMesh::GetTileAndPolyByRef(NavMeshPolyRef ref, const NavMeshTile** tile, const NavMeshPoly** poly)
{
    // For callers outside jobs; a job whose own fence is registered would wait for itself here and
    // uses the variant without the sync.
    SyncFences();
    return GetTileAndPolyByRefNoSync(ref, tile, poly);
}

NavMeshStatus NavMesh::GetTileAndPolyByRefNoSync(NavMeshPolyRef ref, const NavMeshTile** tile, const NavMeshPoly** poly) const
{
    if (ref == 0)
        return kNavMeshFailure;
    // An off-mesh connection has no tile or polygon, so success comes with both outputs null and
    // callers must check before using them.
    if (DecodePolyKind(ref) == kPolyKindOffMesh)
    {
        if (GetOffMeshConnectionNoSync(ref) == nullptr)
            return kNavMeshFailure | kNavMeshInvalidParam;
        *tile = nullptr;
        *poly = nullptr;
        return kNavMeshSuccess;
    }
    if (!IsValidPolyRef(ref))
        return kNavMeshFailure | kNavMeshInvalidParam;
    const NavMeshTile& found = m_Tiles.items[DecodeTileSlot(ref)];
    *tile = &found;
    *poly = &found.polys[DecodePolyIndex(ref)];
    return kNavMeshSuccess;
}

NavMeshStatus NavMesh::GetPolyFlagsAndArea(NavMeshPolyRef ref, uint32_t* flags, uint8_t* area) const
{
    // Both outputs are written on failure too, as 0. GetPolyFlags and GetPolyArea depend on that,
    // since they leave their variables unset and ignore the status.
    uint32_t foundFlags = 0;
    uint8_t foundArea = 0;
    NavMeshStatus status = kNavMeshFailure | kNavMeshInvalidParam;
    // A stale off-mesh reference gives null here and then fails the kind test of the next branch,
    // so it ends as an invalid parameter.
    if (const OffMeshConnection* connection = DecodePolyKind(ref) == kPolyKindOffMesh ? GetOffMeshConnectionNoSync(ref) : nullptr)
    {
        foundFlags = connection->flags;
        foundArea = connection->area;
        status = kNavMeshSuccess;
    }
    else if (DecodePolyKind(ref) == kPolyKindGround && IsValidPolyRef(ref))
    {
        const NavMeshPoly& poly = m_Tiles.items[DecodeTileSlot(ref)].polys[DecodePolyIndex(ref)];
        foundFlags = poly.flags;
        foundArea = poly.area;
        status = kNavMeshSuccess;
    }
    if (flags)
        *flags = foundFlags;
    if (area)
        *area = foundArea;
    return status;
}

uint32_t NavMesh::GetPolyFlags(NavMeshPolyRef ref) const
{
    uint32_t flags;
    GetPolyFlagsAndArea(ref, &flags, nullptr);
    return flags;
}

uint8_t NavMesh::GetPolyArea(NavMeshPolyRef ref) const
{
    uint8_t area;
    GetPolyFlagsAndArea(ref, nullptr, &area);
    return area;
}

int NavMesh::GetPolyGeometry(NavMeshPolyRef ref, Vector3f* vertices, NavMeshPolyRef* neighbours, int entriesPerEdge) const
{
    if (DecodePolyKind(ref) != kPolyKindGround || !IsValidPolyRef(ref))
        return 0;
    const NavMeshTile& tile = m_Tiles.items[DecodeTileSlot(ref)];
    const uint32_t polyIndex = DecodePolyIndex(ref);
    const NavMeshPoly& poly = tile.polys[polyIndex];
    const int vertexCount = poly.vertCount;
    // The caller's array needs room for vertCount entries, and neighbours for vertCount *
    // entriesPerEdge.
    if (vertices)
    {
        for (int k = 0; k < vertexCount; ++k)
            vertices[k] = tile.verts[poly.verts[k]];
    }
    if (neighbours && entriesPerEdge > 0)
    {
        // 0 marks an unused entry, both for the search for a free one below and for the caller.
        memset(neighbours, 0, sizeof(NavMeshPolyRef) * size_t(vertexCount) * size_t(entriesPerEdge));
        const uint32_t firstLink = tile.polyLinks != nullptr ? tile.polyLinks[polyIndex] : kNavMeshNullIndex;
        for (uint32_t linkIndex = firstLink; linkIndex != kNavMeshNullIndex; linkIndex = m_Links.items[linkIndex].next)
        {
            const NavMeshLink& link = m_Links.items[linkIndex];
            // Links to off-mesh connections, and links whose edge number is not one of the
            // polygon's, have no row to go in.
            if (DecodePolyKind(link.ref) != kPolyKindGround || link.edge >= vertexCount)
                continue;
            // Rows lie one after another: with 4 entries per edge, edge 2 starts at entry 8. One
            // edge can have several neighbours, and those beyond its row are dropped.
            NavMeshPolyRef* row = neighbours + size_t(link.edge) * size_t(entriesPerEdge);
            for (int entry = 0; entry < entriesPerEdge; ++entry)
            {
                if (row[entry] == 0)
                {
                    row[entry] = link.ref;
                    break;
                }
            }
        }
    }
    return vertexCount;
}

NavMeshStatus NavMesh::GetUpAxis(NavMeshPolyRef ref, Vector3f* up) const
{
    // A connection carries its own up axis, as it belongs to no tile.
    if (DecodePolyKind(ref) == kPolyKindOffMesh)
    {
        const OffMeshConnection* connection = GetOffMeshConnectionNoSync(ref);
        if (connection == nullptr)
            return kNavMeshFailure | kNavMeshInvalidParam;
        *up = connection->axisY;
        return kNavMeshSuccess;
    }
    if (!IsValidPolyRef(ref))
        return kNavMeshFailure | kNavMeshInvalidParam;
    // A tile without a transform has the world's y axis as up, so the rotation is skipped.
    const NavMeshTile& tile = m_Tiles.items[DecodeTileSlot(ref)];
    *up = tile.hasTransform ? RotateVector(tile.rotation, Vector3f::yAxis) : Vector3f::yAxis;
    return kNavMeshSuccess;
}
