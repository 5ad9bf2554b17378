#pragma once

#include <cstdint>

#include "Modules/AI/NavMeshBuildSettings.h"
#include "Modules/AI/navmesh/NavMeshTileFormat.h"
#include "Modules/AI/navmesh/NavMeshTypes.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Jobs/JobFence.h"
#include "Runtime/Math/Geometry/AABB.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Vector3f.h"

// One-directional passage from the owning polygon (or connection), across one of its edges (or
// ends), into the target.
struct NavMeshLink
{
    NavMeshPolyRef ref;  // target
    uint32_t next;       // next link of the owner's list, or of the pool's free list; kNavMeshNullIndex ends it
    uint8_t edge;        // owner's edge index, or the connection end 0/1
    uint8_t side;        // border side 0/2/4/6, 0xFF for internal and off-mesh links
    uint8_t bmin;        // covered part of the owner's edge, 0-255 from its first vertex
    uint8_t bmax;
};

constexpr uint32_t kTileOwnsData = 1;  // tile flag: the mesh frees the blob on removal

// A slot of the tile pool. The array pointers point into the blob; header null = free slot.
struct NavMeshTile
{
    uint32_t surfaceID;
    uint32_t salt;  // 1..65535; bumped on removal so older references fail
    const NavMeshDataHeader* header;
    uint32_t* polyLinks;  // list head per polygon, kNavMeshNullIndex = no link
    NavMeshPoly* polys;
    const Vector3f* verts;
    const NavMeshPolyDetail* detailMeshes;
    const Vector3f* detailVerts;
    const NavMeshDetailTri* detailTris;
    const NavMeshBVNode* bvTree;  // null without a tree
    unsigned char* data;
    int32_t dataSize;
    uint32_t flags;
    uint32_t next;  // free-list link
    Quaternionf rotation;
    Vector3f position;
    uint32_t hasTransform;  // 0: the surface frame is the world frame
};

struct OffMeshConnectionParams
{
    Vector3f startPos;
    Vector3f endPos;
    Vector3f up;
    float width;         // 0: point ends; > 0: ends are segments across the connection
    float costModifier;  // negative: the filter's area cost
    uint8_t linkDirection;  // bit 0: bidirectional
    uint32_t flags;
    uint16_t area;
    uint16_t linkType;
    int32_t userID;
    int32_t agentTypeID;
};

struct OffMeshConnectionEnd
{
    Vector3f pos;
    Vector3f segmentStart;
    Vector3f segmentEnd;
    NavMeshPolyRef connectedRef;  // 0 = not connected
};

// A slot of the off-mesh pool.
struct OffMeshConnection
{
    int32_t agentTypeID;
    MinMaxAABB bounds;
    OffMeshConnectionEnd ends[2];
    Vector3f axisX;  // up x direction
    Vector3f axisY;  // up
    Vector3f axisZ;  // axisX x up
    float width;
    float costModifier;  // -1: the filter's area cost
    uint8_t linkDirection;
    uint32_t flags;
    uint8_t area;
    uint16_t linkType;
    int32_t userID;
    uint32_t firstLink;  // kNavMeshNullIndex = none
    uint32_t salt;
    uint32_t next;  // live list or free list
};

struct NavMeshTileLookup
{
    int32_t x;
    int32_t y;
    uint32_t slot;
};

struct NavMeshSurface
{
    NavMeshBuildSettings settings;
    MinMaxAABB worldBounds;  // empty: min +infinity, max -infinity
    Quaternionf rotation;
    Vector3f position;
    dynamic_array<NavMeshTileLookup> tiles;  // sorted by x, then y

    NavMeshSurface();
};

struct NavMeshSurfaceEntry
{
    int32_t id;
    NavMeshSurface surface;
};

// Receives the polygons of a spatial walk in batches of at most 32, all from one tile.
class NavMeshProcessCallback
{
public:
    virtual ~NavMeshProcessCallback() = default;
    virtual void ProcessPolygons(const NavMeshTile* tile, const NavMeshPolyRef* refs, const NavMeshPoly** polys, int count) = 0;
};

// A growable pool of slots chained through their next field: slot indices stay put while the
// array may move, so code keeps indices, never addresses, across an allocation.
template<class T>
struct NavMeshSlotPool
{
    uint32_t freeHead = kNavMeshNullIndex;
    uint32_t capacity = 0;
    T* items = nullptr;

    // The slot index, or kNavMeshNullIndex when the pool cannot grow.
    uint32_t Allocate();
    void Release(uint32_t index);
    void FreeStorage();
};

// The runtime navigation mesh: surfaces with their tiles, the links between polygons and the
// off-mesh connections. Changed on the main thread only; every change first completes the fences
// of the jobs reading it.
class NavMesh
{
public:
    NavMesh();
    ~NavMesh();
    NavMesh(const NavMesh&) = delete;
    NavMesh& operator=(const NavMesh&) = delete;

    // Surfaces.
    int32_t AddSurface(int tileCountHint, const NavMeshBuildSettings& settings, const Vector3f& position, const Quaternionf& rotation);
    void UpdateSurfaceSettings(int32_t surfaceID, const NavMeshBuildSettings& settings);
    bool RemoveSurface(int32_t surfaceID);
    NavMeshStatus GetSurfaceTransform(int32_t surfaceID, Vector3f* position, Quaternionf* rotation) const;

    // Tiles. AddTile validates the blob and then points into it; with kTileOwnsData the mesh frees
    // it (label "AI"). A second tile at an occupied cell replaces the cell's lookup entry only.
    // Adding may grow the tile pool, moving every NavMeshTile: keep references, not tile pointers.
    NavMeshStatus AddTile(unsigned char* data, int32_t dataSize, uint32_t flags, int32_t surfaceID, NavMeshPolyRef* result);
    NavMeshStatus RemoveTile(NavMeshPolyRef ref, int32_t surfaceID, unsigned char** data, int32_t* dataSize);

    // References: any 64-bit value is accepted.
    const NavMeshTile* GetTileByRef(NavMeshPolyRef ref) const;
    NavMeshStatus GetTileAndPolyByRef(NavMeshPolyRef ref, const NavMeshTile** tile, const NavMeshPoly** poly);
    NavMeshStatus GetTileAndPolyByRefNoSync(NavMeshPolyRef ref, const NavMeshTile** tile, const NavMeshPoly** poly) const;
    bool IsValidPolyRef(NavMeshPolyRef ref) const
    {
        if (DecodePolyKind(ref) == kPolyKindOffMesh)
            return GetOffMeshConnectionNoSync(ref) != nullptr;
        return GetGroundTile(ref) != nullptr;
    }
    // The tile of a valid ground polygon reference; null for any other reference. Inline: the path
    // search decodes every link target with it.
    const NavMeshTile* GetGroundTile(NavMeshPolyRef ref) const
    {
        const uint32_t slot = DecodeTileSlot(ref);
        if (ref == 0 || DecodePolyKind(ref) != kPolyKindGround || slot >= m_Tiles.capacity)
            return nullptr;
        const NavMeshTile& tile = m_Tiles.items[slot];
        if (tile.salt != DecodeSalt(ref) || tile.header == nullptr || int32_t(DecodePolyIndex(ref)) >= tile.header->polyCount)
            return nullptr;
        return &tile;
    }
    uint32_t GetPolyFlags(NavMeshPolyRef ref) const;
    uint8_t GetPolyArea(NavMeshPolyRef ref) const;
    NavMeshStatus GetPolyFlagsAndArea(NavMeshPolyRef ref, uint32_t* flags, uint8_t* area) const;
    // Vertices in the surface frame, and per edge up to entriesPerEdge ground neighbours.
    int GetPolyGeometry(NavMeshPolyRef ref, Vector3f* vertices, NavMeshPolyRef* neighbours, int entriesPerEdge) const;
    NavMeshStatus GetUpAxis(NavMeshPolyRef ref, Vector3f* up) const;
    NavMeshPolyRef GetTileRef(const NavMeshTile* tile) const;
    uint32_t GetTileCapacity() const { return m_Tiles.capacity; }

    // Links. A list is walked from GetFirstLink through GetLink(link->next); null ends it.
    const NavMeshLink* GetFirstLink(NavMeshPolyRef ref) const;
    const NavMeshLink* GetLink(uint32_t index) const { return index < m_Links.capacity ? &m_Links.items[index] : nullptr; }
    // Allocates the tile's list heads and links polygons across their internal neighbour codes.
    void ConnectIntLinks(NavMeshTile* tile);
    // Links the tile's border edges of one side (-1: every side) to the target tile's polygons
    // whose edges meet them within the vertical tolerance; tiles of other surfaces are ignored.
    void ConnectExtLinks(NavMeshTile* tile, const NavMeshTile* target, int side, float verticalTolerance);
    // Up to capacity target polygons whose side edges meet the profile; ranges get (start, end)
    // along the side per polygon. The count found.
    int FindConnectingPolys(const Vector3f* profile, int pointCount, const NavMeshTile* target, int targetSide,
        NavMeshPolyRef* refs, float* ranges, int capacity, float verticalTolerance) const;
    // The edge's height profile from its first vertex to its second: the ends and the detail
    // vertices lying on it, simplified to at most capacity points (at least 2).
    NavMeshStatus GetEdgeProfile(const NavMeshTile* tile, int polyIndex, int edge, Vector3f* points, int* count, int capacity) const;
    // Removes every link of the tile's polygons and the links pointing back at them.
    void UnconnectLinks(NavMeshTile* tile);
    // Removes the first link from one polygon or connection to the other; nothing when absent.
    void RemoveLink(NavMeshPolyRef from, NavMeshPolyRef to);

    // Off-mesh connections. Ends connect to the polygons under them within the agent radius and
    // climb; only the start is entered unless the connection is bidirectional. 0 when no slot.
    NavMeshPolyRef AddOffMeshConnection(const OffMeshConnectionParams& params, float agentRadius, float agentClimb);
    NavMeshStatus RemoveOffMeshConnection(NavMeshPolyRef ref);
    void ConnectOffMeshConnection(uint32_t index, float agentRadius, float agentClimb);
    void UnconnectOffMeshConnection(uint32_t index);
    // Reconnects the connections of the tile's agent type over its bounds; drops the links of
    // every connection into the tile's slot.
    void ConnectOffMeshLinksToTile(const NavMeshTile* tile);
    void UnconnectOffMeshLinksToTile(NavMeshPolyRef tileRef);
    // The record of an off-mesh reference, null for any other; the plain form first completes the
    // reader fences, as the changing operations do.
    const OffMeshConnection* GetOffMeshConnection(NavMeshPolyRef ref);
    const OffMeshConnection* GetOffMeshConnectionNoSync(NavMeshPolyRef ref) const;
    const OffMeshConnection* GetFirstOffMeshConnection() const;
    NavMeshStatus SetOffMeshConnectionCostModifier(NavMeshPolyRef ref, float costModifier);
    NavMeshStatus SetOffMeshConnectionFlags(NavMeshPolyRef ref, uint32_t flags);
    NavMeshStatus GetOffMeshConnectionUserID(NavMeshPolyRef ref, int32_t* userID) const;
    // Start and end in travel order when entered from previousRef.
    NavMeshStatus GetOffMeshConnectionEndPoints(NavMeshPolyRef previousRef, NavMeshPolyRef connectionRef, Vector3f* startPos, Vector3f* endPos) const;
    // The same for wide connections, placed along the end segments nearest to position within
    // the entry and exit links' ranges.
    NavMeshStatus GetNearestOffMeshConnectionEndPoints(NavMeshPolyRef previousRef, NavMeshPolyRef connectionRef, NavMeshPolyRef nextRef,
        const Vector3f& position, Vector3f* startPos, Vector3f* endPos) const;
    // Steps on every connection change, from -1 to 1 so that 0 never recurs.
    int32_t GetOffMeshConnectionChangeCount() const { return m_OffMeshChangeCount; }

    // Spatial walks (world positions unless stated). QueryPolygons hands every polygon of the
    // agent type's surfaces (-1: all) whose bounds touch the box to the callback.
    void QueryPolygons(int32_t agentTypeID, const Vector3f& center, const Vector3f& extents, NavMeshProcessCallback* callback) const;
    void QueryPolygonsInTile(const NavMeshTile* tile, const Vector3f& localCenter, const Vector3f& localExtents, NavMeshProcessCallback* callback) const;
    // The polygon whose detail mesh comes nearest in 3-D, without a filter; 0 when none.
    NavMeshPolyRef FindNearestPoly(int32_t agentTypeID, const Vector3f& center, const Vector3f& extents, Vector3f* nearestPoint) const;
    // Polygons the segment crosses in x-z within the vertical tolerance, with the segment's
    // (entry, exit) parameters; the first capacity in walk order.
    void FindPolygonsOverlappingSegment(int32_t agentTypeID, const Vector3f& start, const Vector3f& end, float verticalTolerance,
        NavMeshPolyRef* refs, float* ranges, int* count, int capacity) const;

    // Fences of jobs reading the mesh: completed and dropped before every change.
    void AddFence(const JobFence& fence);
    void PurgeCompletedFences();
    int GetFenceCount() const { return int(m_Fences.size()); }

private:
    NavMeshSurface* FindSurface(int32_t surfaceID);
    const NavMeshSurface* FindSurface(int32_t surfaceID) const;
    NavMeshSurface& FindOrCreateSurface(int32_t surfaceID);
    void SyncFences();
    uint32_t AllocLink();
    void FreeLink(uint32_t index);
    void PushLink(uint32_t* head, NavMeshPolyRef target, uint8_t edge, uint8_t side, uint8_t bmin, uint8_t bmax);
    // A link from a valid ground polygon to a connection end.
    void PushPolyLink(NavMeshPolyRef poly, NavMeshPolyRef connection, uint8_t end, uint8_t bmin, uint8_t bmax);
    bool UnlinkFromList(uint32_t* head, NavMeshPolyRef target, uint8_t* edge);
    OffMeshConnection* GetOffMeshConnectionSlot(NavMeshPolyRef ref);
    void StepOffMeshChangeCount();

    dynamic_array<NavMeshSurfaceEntry> m_Surfaces;  // sorted by id
    NavMeshSlotPool<NavMeshTile> m_Tiles;
    NavMeshSlotPool<NavMeshLink> m_Links;
    NavMeshSlotPool<OffMeshConnection> m_OffMesh;
    uint32_t m_FirstOffMesh = kNavMeshNullIndex;  // live connection list
    int32_t m_OffMeshChangeCount = 1;
    dynamic_array<JobFence> m_Fences;
};

// v turned by the unit quaternion q.
Vector3f RotateVector(const Quaternionf& q, const Vector3f& v);

// World and tile-local frames of one tile. Inline: most tiles have no transform, and the path
// search converts every portal.
inline Vector3f NavMeshTileToLocal(const NavMeshTile& tile, const Vector3f& world)
{
    if (!tile.hasTransform)
        return world;
    return RotateVector(Conjugate(tile.rotation), world - tile.position);
}
inline Vector3f NavMeshTileToWorld(const NavMeshTile& tile, const Vector3f& local)
{
    if (!tile.hasTransform)
        return local;
    return RotateVector(tile.rotation, local) + tile.position;
}

// The next off-mesh change count: one up, skipping 0 (-1 steps to 1).
int32_t NextNavMeshChangeCount(int32_t count);

void InitNavMeshPoolSlot(NavMeshTile& tile);
void InitNavMeshPoolSlot(NavMeshLink& link);
void InitNavMeshPoolSlot(OffMeshConnection& connection);

template<class T>
uint32_t NavMeshSlotPool<T>::Allocate()
{
    if (freeHead == kNavMeshNullIndex)
    {
        const uint32_t newCapacity = capacity == 0 ? 4 : capacity * 2;
        if (newCapacity <= capacity)
            return kNavMeshNullIndex;
        void* grown = ReallocateWithLabel(items, uint64_t(newCapacity) * sizeof(T), 16, kMemAI, AllocateOptionMayFail, __FILE__, __LINE__);
        if (grown == nullptr)
            return kNavMeshNullIndex;
        items = static_cast<T*>(grown);
        for (uint32_t index = capacity; index < newCapacity; ++index)
        {
            InitNavMeshPoolSlot(items[index]);
            items[index].next = index + 1 < newCapacity ? index + 1 : kNavMeshNullIndex;
        }
        freeHead = capacity;
        capacity = newCapacity;
    }
    const uint32_t index = freeHead;
    freeHead = items[index].next;
    return index;
}

template<class T>
void NavMeshSlotPool<T>::Release(uint32_t index)
{
    items[index].next = freeHead;
    freeHead = index;
}

template<class T>
void NavMeshSlotPool<T>::FreeStorage()
{
    FreeWithLabel(items, kMemAI);
    items = nullptr;
    capacity = 0;
    freeHead = kNavMeshNullIndex;
}
