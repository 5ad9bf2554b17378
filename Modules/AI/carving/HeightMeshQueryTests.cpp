/*
 * Checks HeightMeshQuery against flat unit squares placed over or beside each other. MakeFloors
 * builds the same floors with or without a node tree, so both ways HeightFromMeshes reaches
 * triangles can be held to the same results. The mesh and heightmap lists are locals of each test
 * because the query keeps pointers to them.
 */
#include <gtest/gtest.h>

#include "Modules/AI/NavMeshData.h"
#include "Modules/AI/carving/HeightMeshQuery.h"

namespace
{
// Horizontal unit-square quads (two triangles each) at the given heights over [x0, x0 + 1] x [0, 1],
// with a tree of one leaf per quad under one root when withTree.
HeightMeshData MakeFloors(const std::vector<std::pair<float, float>>& floors, bool withTree)
{
    HeightMeshData mesh;
    // The bounds start inverted so that the first vertex sets both of them.
    Vector3f low(1e9f, 1e9f, 1e9f);
    Vector3f high(-1e9f, -1e9f, -1e9f);
    for (const auto& [x0, y] : floors)
    {
        const int32_t base = int32_t(mesh.m_Vertices.size());
        for (const Vector3f& v : {Vector3f(x0, y, 0), Vector3f(x0, y, 1), Vector3f(x0 + 1, y, 1), Vector3f(x0 + 1, y, 0)})
        {
            mesh.m_Vertices.push_back(v);
            for (int axis = 0; axis < 3; ++axis)
            {
                low[axis] = std::min(low[axis], v[axis]);
                high[axis] = std::max(high[axis], v[axis]);
            }
        }
        // Quad k owns triangles 2k and 2k + 1, which the leaves below depend on.
        for (int32_t index : {0, 1, 2, 0, 2, 3})
            mesh.m_Indices.push_back(base + index);
    }
    mesh.m_Bounds = AABB((low + high) * 0.5f, (high - low) * 0.5f);
    if (withTree)
    {
        // The root comes first and its negative i is the skip distance over the tree: three floors
        // give -4, one past the last leaf.
        mesh.m_Nodes.push_back({low, high, -int32_t(floors.size() + 1), 0});
        for (size_t k = 0; k < floors.size(); ++k)
        {
            const auto& [x0, y] = floors[k];
            // A leaf holds its first triangle and a count of two; its box is flat because the
            // floor is horizontal.
            mesh.m_Nodes.push_back({Vector3f(x0, y, 0), Vector3f(x0 + 1, y, 1), int32_t(k * 2), 2});
        }
    }
    return mesh;
}

TEST(HeightMeshQueryTests, NoEntriesOrOnlyHeightmaps_LeaveThePositionAlone)
{
    HeightMeshQuery query;
    Vector3f position(0.5f, 1.0f, 0.5f);
    EXPECT_FALSE(query.SnapToHeight(position));
    EXPECT_EQ(position, Vector3f(0.5f, 1.0f, 0.5f));

    dynamic_array<HeightMeshData> meshes;
    dynamic_array<HeightmapData> heightmaps;
    query.SetSurfaceData(1, meshes, heightmaps, 0.2f, 0.5f);
    EXPECT_EQ(query.GetSurfaceCount(), 0);
    // A single heightmap is enough to create an entry, but the snap still fails because
    // HeightFromTerrain finds nothing.
    heightmaps.resize_initialized(1);
    query.SetSurfaceData(1, meshes, heightmaps, 0.2f, 0.5f);
    EXPECT_EQ(query.GetSurfaceCount(), 1);
    EXPECT_FALSE(query.SnapToHeight(position));
    EXPECT_EQ(position, Vector3f(0.5f, 1.0f, 0.5f));
    query.RemoveSurfaceData(1);
    EXPECT_EQ(query.GetSurfaceCount(), 0);
}

TEST(HeightMeshQueryTests, SnapToHeight_TakesTheHighestGroundWithinTheClimb)
{
    // Floors stacked over one square at 0, 0.3 and 1.0; climb 0.5.
    struct Case
    {
        const char* name;
        float y;
        bool found;
        // The expected position.y afterwards. The ceiling is y + 0.5: from 0.1 it is 0.6, which
        // admits 0.3 but not 1.0, and from -0.6 it is -0.1, below the lowest floor, so y stays.
        // There is no limit downwards, so 2.0 drops to 1.0.
        float height;
    } cases[] = {
        {"between the lower floors", 0.1f, true, 0.3f},
        {"just under the middle floor", -0.3f, true, 0.0f},
        {"over all", 2.0f, true, 1.0f},
        {"middle floor within reach, top too high", 0.31f, true, 0.3f},
        {"below everything beyond the climb", -0.6f, false, -0.6f},
    };
    for (bool withTree : {false, true})
    {
        dynamic_array<HeightMeshData> meshes;
        meshes.push_back(MakeFloors({{0.0f, 0.0f}, {0.0f, 0.3f}, {0.0f, 1.0f}}, withTree));
        dynamic_array<HeightmapData> heightmaps;
        HeightMeshQuery query;
        query.SetSurfaceData(3, meshes, heightmaps, 0.1f, 0.5f);
        for (const Case& testCase : cases)
        {
            Vector3f position(0.5f, testCase.y, 0.5f);
            EXPECT_EQ(query.SnapToHeight(position), testCase.found) << testCase.name << (withTree ? " (tree)" : "");
            EXPECT_FLOAT_EQ(position.y, testCase.height) << testCase.name << (withTree ? " (tree)" : "");
        }
    }
}

TEST(HeightMeshQueryTests, Column_ReachesAcrossGapsNarrowerThanTheCellSize)
{
    // Two floors with a gap of 0.1 between x = 1 and x = 1.1.
    dynamic_array<HeightMeshData> meshes;
    meshes.push_back(MakeFloors({{0.0f, 0.0f}, {1.1f, 0.0f}}, true));
    dynamic_array<HeightmapData> heightmaps;
    HeightMeshQuery query;
    query.SetSurfaceData(1, meshes, heightmaps, 0.1f, 0.5f);
    // The column spans x from 0.95 to 1.15 and so touches both floors, although its centre is over
    // neither.
    Vector3f position(1.05f, 0.2f, 0.5f);
    EXPECT_TRUE(query.SnapToHeight(position));
    EXPECT_FLOAT_EQ(position.y, 0.0f);

    // Cell size 0 leaves a column of 0.001, too narrow for the gap.
    query.SetSurfaceData(1, meshes, heightmaps, 0.0f, 0.5f);
    // The column now spans 1.049 to 1.051, entirely inside the gap.
    position = Vector3f(1.05f, 0.2f, 0.5f);
    EXPECT_FALSE(query.SnapToHeight(position));
    // Here it starts at 0.9995 and reaches the edge of the first floor at x = 1.
    position = Vector3f(1.0005f, 0.2f, 0.5f);
    EXPECT_TRUE(query.SnapToHeight(position));
}
}
