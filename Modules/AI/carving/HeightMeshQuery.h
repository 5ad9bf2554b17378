#pragma once

#include <cstdint>
#include <functional>
#include <map>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Math/Vector3f.h"

struct HeightMeshData;
struct HeightmapData;

// Finds the ground height at or slightly above a position from the height meshes and heightmaps
// of the loaded surfaces. Entries only refer to the lists of their NavMeshData, which must outlive
// them.
class HeightMeshQuery
{
public:
    HeightMeshQuery() = default;
    virtual ~HeightMeshQuery() = default;

    // Two empty lists store nothing (an earlier entry of the id stays); otherwise the id's entry is
    // (re)written. The column half-size is cellSize, at least 0.001.
    void SetSurfaceData(int32_t surfaceID, const dynamic_array<HeightMeshData>& heightMeshes, const dynamic_array<HeightmapData>& heightmaps,
        float cellSize, float agentClimb);
    void RemoveSurfaceData(int32_t surfaceID);

    // True when a height was found and written into position.y.
    bool SnapToHeight(Vector3f& position) const;
    // The highest height-mesh ground below position.y + climb within each surface's column.
    bool HeightFromMeshes(const Vector3f& position, float* height) const;
    // Heightmaps are answered by the terrain module, which this player does not have.
    bool HeightFromTerrain(const Vector3f& position, float* height) const;

    int GetSurfaceCount() const { return int(m_Surfaces.size()); }

private:
    struct SurfaceEntry
    {
        const dynamic_array<HeightMeshData>* heightMeshes;
        const dynamic_array<HeightmapData>* heightmaps;
        float sampleHalfSize;
        float climb;
    };
    typedef std::map<int32_t, SurfaceEntry, std::less<int32_t>, stl_allocator<std::pair<const int32_t, SurfaceEntry>, kMemAI> > SurfaceMap;

    SurfaceMap m_Surfaces;
};

// The highest point of the triangle within the square column of half-size s around p in x-z;
// false when the triangle misses the column.
bool HeightMeshColumnHeight(const Vector3f* triangle, const Vector3f& p, float s, float* height);
