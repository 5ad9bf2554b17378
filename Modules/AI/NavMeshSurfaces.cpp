// The NavMeshManager's surfaces: loading NavMeshData assets into the runtime mesh, the scenes that
// brought them, and the tile operations the carving code uses.
#include "Modules/AI/NavMeshManager.h"

#include <cstring>

#include "Modules/AI/NavMeshData.h"
#include "Modules/AI/carving/HeightMeshQuery.h"
#include "Modules/AI/carving/TileCarver.h"
#include "Modules/AI/navmesh/NavMesh.h"
#include "Runtime/Allocator/Memory.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Misc/GenericSlowGarbageCollector.h"

namespace
{
// Byte positions of the bounds in a tile's data: the minimum takes three floats, 12 bytes from 44,
// and the maximum follows directly at 56.
constexpr size_t kTileHeaderMinOffset = 44;
constexpr size_t kTileHeaderMaxOffset = 56;

// A wrong format is reported ahead of lack of memory if both bits are set. Only the general
// message names the tile and prints the status, in hexadecimal.
void LogTileLoadFailure(int tileIndex, NavMeshStatus status)
{
    if ((status & (kNavMeshWrongMagic | kNavMeshWrongVersion)) != 0)
        LogFormatted(kLogModeError, 0, __LINE__, "Loading NavMesh failed - wrong format. Please rebake the NavMesh.");
    else if ((status & kNavMeshOutOfMemory) != 0)
        LogFormatted(kLogModeError, 0, __LINE__, "Loading NavMesh failed - out of memory.");
    else
        LogFormatted(kLogModeError, 0, __LINE__, "Loading NavMesh tile #%d failed. Error code: %x", tileIndex, status);
}

// A stored tile may have no mesh data. It is skipped on loading but keeps its index, with a
// reference of 0.
bool HasBlob(const NavMeshTileData& tile)
{
    return tile.m_MeshData.data() != nullptr && !tile.m_MeshData.empty();
}
}

// Binary search for the first surface whose ID is not below the given one, or the array's size if
// there is none. It needs m_Surfaces in ascending order of ID: with 2, 5 and 9, looking for 5
// gives 1, for 6 gives 2 and for 10 gives 3.
size_t NavMeshManager::SurfaceLowerBound(int32_t surfaceID) const
{
    size_t low = 0;
    size_t high = m_Surfaces.size();
    while (low < high)
    {
        const size_t middle = (low + high) / 2;
        if (m_Surfaces[middle]->surfaceID < surfaceID)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

NavMeshSurfaceData* NavMeshManager::FindSurface(int32_t surfaceID) const
{
    const size_t index = SurfaceLowerBound(surfaceID);
    // The search also returns a place for an ID that is not there, so the ID itself has to be
    // compared.
    if (index < m_Surfaces.size() && m_Surfaces[index]->surfaceID == surfaceID)
        return m_Surfaces[index];
    return nullptr;
}

// Several scenes may bring the same asset. It is loaded once, and each scene gets its own record
// with the shared surface ID, so the surface can stay until the last of them is removed.
void NavMeshManager::AddSceneNavMeshData(int32_t sceneHandle, NavMeshData* data)
{
    if (data == nullptr)
        return;
    for (const SceneNavMeshRecord& record : m_SceneRecords)
    {
        if (record.data != data)
            continue;
        // A record with surface 0 stands for a load that failed; leaving the loop then tries the
        // load again.
        if (record.surfaceID != 0)
        {
            // Appending may move the array that the loop walks, so the function returns right
            // after it.
            m_SceneRecords.push_back({ data, sceneHandle, record.surfaceID });
            return;
        }
        break;
    }
    const int32_t surfaceID = LoadNavMeshData(*data, data->m_Position, data->m_Rotation);
    // Recorded even if the load gave 0.
    m_SceneRecords.push_back({ data, sceneHandle, surfaceID });
}

void NavMeshManager::RemoveSceneNavMeshData(int32_t sceneHandle)
{
    int32_t surfaceID = 0;
    for (size_t index = 0; index < m_SceneRecords.size(); ++index)
    {
        if (m_SceneRecords[index].sceneHandle != sceneHandle)
            continue;
        surfaceID = m_SceneRecords[index].surfaceID;
        // The last record fills the gap, so the order of the records is not kept.
        m_SceneRecords[index] = m_SceneRecords.back();
        m_SceneRecords.resize_uninitialized(m_SceneRecords.size() - 1);
        break;
    }
    // The surface stays as long as another scene's record still names it. With no record found the
    // ID is 0, which stands for no surface.
    for (const SceneNavMeshRecord& record : m_SceneRecords)
        if (record.surfaceID == surfaceID && surfaceID != 0)
            return;
    RemoveSurface(surfaceID);
}

int32_t NavMeshManager::LoadNavMeshData(NavMeshData& data, const Vector3f& position, const Quaternionf& rotation)
{
    // Carve jobs read the surface registry that the load inserts into.
    if (m_Carver != nullptr)
        m_Carver->ApplyOutcomes();
    // Remembers whether this call made the mesh, so a failed load cleans up only after itself and
    // leaves an earlier mesh alone.
    bool created = false;
    if (m_NavMesh == nullptr)
    {
        if (!CreateRuntimeMesh())
            return 0;
        created = true;
    }
    const int32_t surfaceID = LoadData(data, position, rotation);
    if (surfaceID != 0)
    {
        // Waiting agents are looked at only after the new surface has been through carving.
        CarveNewSurface(surfaceID);
        AddWaitingAgents();
        return surfaceID;
    }
    if (created)
        CleanupIfEmpty();
    return 0;
}

// Adds the surface, its tiles, its height data and its links to the runtime objects, and only then
// enters it in m_Surfaces. A return value of 0 means that it was not loaded.
int32_t NavMeshManager::LoadData(NavMeshData& data, const Vector3f& position, const Quaternionf& rotation)
{
    if (m_NavMesh == nullptr || m_HeightQuery == nullptr)
        return 0;
    const NavMeshBuildSettings& settings = data.m_NavMeshBuildSettings;
    const int32_t surfaceID = m_NavMesh->AddSurface(int(data.m_NavMeshTiles.size()), settings, position, rotation);

    dynamic_array<NavMeshPolyRef> tileRefs(kMemDynamicArray);
    tileRefs.resize_uninitialized(data.m_NavMeshTiles.size());
    for (size_t index = 0; index < data.m_NavMeshTiles.size(); ++index)
    {
        tileRefs[index] = 0;
        NavMeshTileData& tile = data.m_NavMeshTiles[index];
        // The reference stays 0, so that tileRefs keeps the same indices as the asset's tiles. The
        // carving functions below use one index for both.
        if (!HasBlob(tile))
            continue;
        NavMeshPolyRef ref = 0;
        // Without kTileOwnsData the mesh uses the asset's own bytes, so the asset has to outlive
        // its tiles. RestoreBakedTile later recognises a baked tile by this very pointer.
        const NavMeshStatus status = m_NavMesh->AddTile(tile.m_MeshData.data(), int32_t(tile.m_MeshData.size()), 0, surfaceID, &ref);
        if (NavMeshStatusFailed(status))
        {
            LogTileLoadFailure(int(index), status);
            // Tiles already added point into this asset; no record would ever remove them.
            RemoveSurfaceContents(surfaceID, tileRefs, dynamic_array<NavMeshPolyRef>(kMemAI));
            return 0;
        }
        tileRefs[index] = ref;
    }

    m_HeightQuery->SetSurfaceData(surfaceID, data.m_HeightMeshes, data.m_Heightmaps, settings.cellSize, settings.agentClimb);

    dynamic_array<NavMeshPolyRef> linkRefs(kMemDynamicArray);
    for (const AutoOffMeshLinkData& link : data.m_OffMeshLinks)
    {
        OffMeshConnectionParams params {};
        params.startPos = link.m_Start;
        params.endPos = link.m_End;
        params.up = Vector3f(0.0f, 1.0f, 0.0f);
        params.width = 0.0f;
        params.costModifier = -1.0f;
        params.linkDirection = link.m_LinkDirection;
        // One bit per area, so area 2 gives 4. The area has to be below 32 for the shift to be
        // defined.
        params.flags = 1u << link.m_Area;
        params.area = link.m_Area;
        params.linkType = link.m_LinkType;
        params.userID = 0;
        params.agentTypeID = data.m_AgentTypeID;
        const NavMeshPolyRef ref = m_NavMesh->AddOffMeshConnection(params, settings.agentRadius, settings.agentClimb);
        // A refused link is left out, so linkRefs holds no zeros and can be removed without the
        // check that tileRefs needs.
        if (ref != 0)
            linkRefs.push_back(ref);
    }

    NavMeshSurfaceData* surface = FindSurface(surfaceID);
    if (surface == nullptr)
    {
        surface = NewObjectWithLabel<NavMeshSurfaceData>(kMemAI);
        surface->surfaceID = surfaceID;
        const size_t at = SurfaceLowerBound(surfaceID);
        // Grows the array by one and moves the tail up to keep the IDs sorted. Putting 6 into 2,
        // 5, 9 gives place 2 and a new size of 4, so 4 - 1 - 2 = 1 pointer moves and the result is
        // 2, 5, 6, 9.
        m_Surfaces.push_back(nullptr);
        std::memmove(m_Surfaces.data() + at + 1, m_Surfaces.data() + at, (m_Surfaces.size() - 1 - at) * sizeof(NavMeshSurfaceData*));
        m_Surfaces[at] = surface;
    }
    // A plain pointer, so the surface has to be removed through RemoveNavMeshData before the asset
    // goes away.
    surface->data = &data;
    surface->tileRefs = tileRefs;
    surface->linkRefs = linkRefs;
    return surfaceID;
}

void NavMeshManager::RemoveSurfaceContents(int32_t surfaceID, const dynamic_array<NavMeshPolyRef>& tileRefs, const dynamic_array<NavMeshPolyRef>& linkRefs)
{
    m_HeightQuery->RemoveSurfaceData(surfaceID);
    for (NavMeshPolyRef ref : tileRefs)
        if (ref != 0)
            m_NavMesh->RemoveTile(ref, surfaceID, nullptr, nullptr);
    for (NavMeshPolyRef ref : linkRefs)
        m_NavMesh->RemoveOffMeshConnection(ref);
    // Comes last, because removing the tiles still needs the surface's ID.
    m_NavMesh->RemoveSurface(surfaceID);
}

void NavMeshManager::RemoveSurface(int32_t surfaceID)
{
    if (m_Carver != nullptr)
        m_Carver->ApplyOutcomes();
    // Looked up after the carve outcomes are applied, so the references removed below are the
    // current ones. An unknown ID, 0 included, ends here.
    NavMeshSurfaceData* surface = FindSurface(surfaceID);
    if (surface == nullptr)
        return;
    RemoveSurfaceContents(surfaceID, surface->tileRefs, surface->linkRefs);
    const size_t at = SurfaceLowerBound(surfaceID);
    // Closes the gap and keeps the order. Taking 5 out of 2, 5, 6, 9 has place 1 and moves 4 - 1 -
    // 1 = 2 pointers.
    std::memmove(m_Surfaces.data() + at, m_Surfaces.data() + at + 1, (m_Surfaces.size() - 1 - at) * sizeof(NavMeshSurfaceData*));
    m_Surfaces.resize_uninitialized(m_Surfaces.size() - 1);
    DeleteObjectWithLabel(surface, kMemAI);
}

void NavMeshManager::RemoveNavMeshData(const NavMeshData* data)
{
    // The IDs are gathered first, since RemoveSurface changes m_Surfaces and must not run while
    // that array is being walked.
    dynamic_array<int32_t> surfaceIDs(kMemTempAlloc);
    for (const NavMeshSurfaceData* surface : m_Surfaces)
        if (surface->data == data)
            surfaceIDs.push_back(surface->surfaceID);
    for (int32_t surfaceID : surfaceIDs)
        RemoveSurface(surfaceID);
    for (size_t index = 0; index < m_SceneRecords.size();)
    {
        if (m_SceneRecords[index].data != data)
        {
            ++index;
            continue;
        }
        // The index stays put after this, because the record moved in from the end has not been
        // checked yet.
        m_SceneRecords[index] = m_SceneRecords.back();
        m_SceneRecords.resize_uninitialized(m_SceneRecords.size() - 1);
    }
}

void NavMeshManager::RemapSceneHandle(int32_t sourceHandle, int32_t destinationHandle)
{
    for (SceneNavMeshRecord& record : m_SceneRecords)
        if (record.sceneHandle == sourceHandle)
            record.sceneHandle = destinationHandle;
}

// Surfaces refer to their assets by plain pointer, so each loaded asset is marked by its instance
// ID to be kept by the collection.
void NavMeshManager::MarkUsedNavMeshData(GenericSlowGarbageCollector& collector) const
{
    for (const NavMeshSurfaceData* surface : m_Surfaces)
        collector.MarkInstanceID(surface->data->GetInstanceID());
}

void NavMeshManager::CollectTileBounds(dynamic_array<NavMeshTileBounds>& bounds) const
{
    // Counts the tiles first so that the array is sized once.
    size_t total = 0;
    for (const NavMeshSurfaceData* surface : m_Surfaces)
        total += surface->data->m_NavMeshTiles.size();
    bounds.reserve(total);
    for (const NavMeshSurfaceData* surface : m_Surfaces)
    {
        const dynamic_array<NavMeshTileData>& tiles = surface->data->m_NavMeshTiles;
        for (size_t index = 0; index < tiles.size(); ++index)
        {
            // Each tile gets an entry, even without usable data, in which case its bounds stay
            // zero.
            NavMeshTileBounds entry {};
            // Both corners have to fit, which takes 56 + 12 = 68 bytes.
            if (tiles[index].m_MeshData.size() >= kTileHeaderMaxOffset + sizeof(Vector3f))
            {
                std::memcpy(&entry.min, tiles[index].m_MeshData.data() + kTileHeaderMinOffset, sizeof(Vector3f));
                std::memcpy(&entry.max, tiles[index].m_MeshData.data() + kTileHeaderMaxOffset, sizeof(Vector3f));
            }
            entry.surfaceID = surface->surfaceID;
            entry.tileIndex = int32_t(index);
            bounds.push_back(entry);
        }
    }
}

const NavMeshTileData* NavMeshManager::GetBakedTile(int32_t surfaceID, int32_t tileIndex) const
{
    const NavMeshSurfaceData* surface = FindSurface(surfaceID);
    // The negative test has to come before the cast, which would turn -1 into a huge index.
    if (surface == nullptr || tileIndex < 0 || size_t(tileIndex) >= surface->data->m_NavMeshTiles.size())
        return nullptr;
    return &surface->data->m_NavMeshTiles[tileIndex];
}

const NavMeshBuildSettings* NavMeshManager::GetSurfaceBuildSettings(int32_t surfaceID) const
{
    const NavMeshSurfaceData* surface = FindSurface(surfaceID);
    return surface != nullptr ? &surface->data->m_NavMeshBuildSettings : nullptr;
}

void NavMeshManager::RemoveSurfaceTile(int32_t surfaceID, int32_t tileIndex)
{
    NavMeshSurfaceData* surface = FindSurface(surfaceID);
    if (surface == nullptr || tileIndex < 0 || size_t(tileIndex) >= surface->tileRefs.size())
        return;
    if (surface->tileRefs[tileIndex] != 0)
        m_NavMesh->RemoveTile(surface->tileRefs[tileIndex], surfaceID, nullptr, nullptr);
    // Cleared so that a second call, or the later removal of the whole surface, does not remove
    // the same tile again.
    surface->tileRefs[tileIndex] = 0;
}

// Puts the asset's own tile back in place of a carved one. Nothing happens if it is already live,
// and a tile without baked data just leaves the slot empty.
void NavMeshManager::RestoreBakedTile(int32_t surfaceID, int32_t tileIndex)
{
    NavMeshSurfaceData* surface = FindSurface(surfaceID);
    if (surface == nullptr || tileIndex < 0 || size_t(tileIndex) >= surface->tileRefs.size())
        return;
    NavMeshTileData& baked = surface->data->m_NavMeshTiles[tileIndex];
    // A reference into the surface's list, so what is written to it below takes effect there at
    // once.
    NavMeshPolyRef& live = surface->tileRefs[tileIndex];
    if (live != 0)
    {
        const NavMeshTile* tile = m_NavMesh->GetTileByRef(live);
        // Baked tiles use the asset's bytes directly while carved ones bring their own, so equal
        // pointers mean that the baked tile is already in place.
        if (tile != nullptr && tile->data == baked.m_MeshData.data())
            return;
        m_NavMesh->RemoveTile(live, surfaceID, nullptr, nullptr);
        live = 0;
    }
    if (!HasBlob(baked))
        return;
    NavMeshPolyRef ref = 0;
    // A failed add leaves the slot at 0, the same as a removed tile.
    if (NavMeshStatusFailed(m_NavMesh->AddTile(baked.m_MeshData.data(), int32_t(baked.m_MeshData.size()), 0, surfaceID, &ref)))
        ref = 0;
    live = ref;
    if (live != 0)
        AddWaitingAgents();
}

// Takes over the blob, which must have been allocated under kMemAI: it goes to the mesh on success
// and is freed here otherwise, so the caller must not use it afterwards. The slot's reference is
// overwritten without removing a tile, so any live tile there has to be taken out first, as
// RemoveSurfaceTile does.
void NavMeshManager::AddCarvedTile(int32_t surfaceID, int32_t tileIndex, unsigned char* blob, int32_t byteSize)
{
    NavMeshSurfaceData* surface = FindSurface(surfaceID);
    if (surface == nullptr || tileIndex < 0 || size_t(tileIndex) >= surface->tileRefs.size())
    {
        FreeWithLabel(blob, kMemAI);
        return;
    }
    NavMeshPolyRef ref = 0;
    // With kTileOwnsData the mesh frees the blob together with the tile, but only once the add has
    // succeeded.
    if (NavMeshStatusFailed(m_NavMesh->AddTile(blob, byteSize, kTileOwnsData, surfaceID, &ref)))
    {
        FreeWithLabel(blob, kMemAI);
        ref = 0;
    }
    surface->tileRefs[tileIndex] = ref;
    if (ref != 0)
        AddWaitingAgents();
}
