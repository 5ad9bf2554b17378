#pragma once

#include "Runtime/BaseClasses/ObjectDefines.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Modules/AI/NavMeshBuildSettings.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Vector3f.h"
#include "Tools/DataBuilder/Navigation/NavMeshTileWriter.h"

class NavMeshData;
class NavMeshProjectSettings;
struct AutoOffMeshLinkData;
struct HeightMeshData;

// Navigation assets made in code, for fixtures and the sample game: NavMeshData objects whose
// tiles are written by the tile writer and whose height meshes get bounding-volume trees, and
// project settings. The objects are made by the class factory; the caller adds them to a
// SerializedFileWriter and destroys them.

struct HeightMeshSource
{
    std::vector<Vector3f> vertices;
    std::vector<int32_t> indices;  // three per triangle
    int trianglesPerLeaf = 4;      // 0: no tree
};

struct NavMeshDataSource
{
    std::string name;
    NavMeshBuildSettings settings;
    std::vector<NavMeshTileSource> tiles;
    std::vector<HeightMeshSource> heightMeshes;
    std::vector<AutoOffMeshLinkData> offMeshLinks;
    Vector3f position = Vector3f::zero;
    Quaternionf rotation = Quaternionf::identity;
};

// The height mesh with its bounds and, unless trianglesPerLeaf is 0, a depth-first tree whose
// leaves cover runs of triangles (the triangles reordered to make the runs).
HeightMeshData BuildHeightMesh(const HeightMeshSource& source);

// The agent type id is the settings' id. id, when not 0, is the instance id the data is made
// under, such as one bound to a file.
NavMeshData* CreateNavMeshData(const NavMeshDataSource& source, InstanceID id = 0);

struct NavMeshAgentTypeSource
{
    std::string name;
    NavMeshBuildSettings settings;
};

// Reset project settings, with the given area costs and names (index, name, cost) and extra
// agent types after the default one.
NavMeshProjectSettings* CreateNavMeshProjectSettings(const std::vector<std::pair<int, std::pair<std::string, float>>>& areas,
    const std::vector<NavMeshAgentTypeSource>& extraAgentTypes);
