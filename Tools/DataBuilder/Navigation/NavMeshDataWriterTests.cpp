/*
 * Tests the navigation asset makers at two levels. A sloped height mesh is queried with and
 * without its tree, and both must agree. Then navigation data and project settings are saved to a
 * file, read back through the persistent manager, and the loaded tiles carry a path search from
 * one tile into the next.
 */
#include "Tools/DataBuilder/Navigation/NavMeshDataWriter.h"

#include <gtest/gtest.h>

#include "Modules/AI/NavMeshData.h"
#include "Modules/AI/NavMeshProjectSettings.h"
#include "Modules/AI/carving/HeightMeshQuery.h"
#include "Modules/AI/navmesh/NavMesh.h"
#include "Modules/AI/navmesh/NavMeshQuery.h"
#include "Runtime/SerializedData/PersistentManager.h"
#include "Runtime/Testing/TemporaryFolder.h"
#include "Tools/DataBuilder/Files/SerializedFileWriter.h"

namespace
{
// A ramp y = x / 4 over [0, 4] x [0, 2] in unit squares of two triangles each.
HeightMeshSource MakeRamp(int trianglesPerLeaf)
{
    // 15 vertices in three rows of five, and 16 triangles over eight squares.
    HeightMeshSource source;
    for (int z = 0; z <= 2; ++z)
        for (int x = 0; x <= 4; ++x)
            source.vertices.push_back(Vector3f(float(x), float(x) * 0.25f, float(z)));
    for (int z = 0; z < 2; ++z)
    {
        for (int x = 0; x < 4; ++x)
        {
            // The square's low corner; adding 5 moves one row on in z. For z = 1, x = 2 it is 7,
            // giving triangles 7, 12, 13 and 7, 13, 8.
            const int32_t a = z * 5 + x;
            for (int32_t index : {a, a + 5, a + 6, a, a + 6, a + 1})
                source.indices.push_back(index);
        }
    }
    source.trianglesPerLeaf = trianglesPerLeaf;
    return source;
}

TEST(NavMeshDataWriterTests, HeightMeshTree_AnswersAsTheWholeTriangleList)
{
    dynamic_array<HeightMeshData> withTree;
    withTree.push_back(BuildHeightMesh(MakeRamp(2)));
    dynamic_array<HeightMeshData> flat;
    flat.push_back(BuildHeightMesh(MakeRamp(0)));
    // 16 triangles halved down to two per leaf make 8 leaves and 7 inner nodes, 15 in all.
    ASSERT_GT(withTree[0].m_Nodes.size(), 3u);
    EXPECT_TRUE(flat[0].m_Nodes.empty());
    EXPECT_LT(withTree[0].m_Nodes[0].i, 0);
    // The root's skip count spans the whole tree, so it equals the node count.
    EXPECT_EQ(-withTree[0].m_Nodes[0].i, int32_t(withTree[0].m_Nodes.size()));

    dynamic_array<HeightmapData> heightmaps;
    HeightMeshQuery treeQuery;
    treeQuery.SetSurfaceData(1, withTree, heightmaps, 0.1f, 0.5f);
    HeightMeshQuery flatQuery;
    flatQuery.SetSurfaceData(1, flat, heightmaps, 0.1f, 0.5f);
    for (float x : {0.05f, 0.7f, 1.5f, 2.3f, 3.95f})
    {
        for (float z : {0.2f, 1.0f, 1.9f})
        {
            float fromTree = 0.0f;
            float fromList = 0.0f;
            const Vector3f position(x, x * 0.25f, z);
            ASSERT_TRUE(treeQuery.HeightFromMeshes(position, &fromTree)) << x << ", " << z;
            ASSERT_TRUE(flatQuery.HeightFromMeshes(position, &fromList));
            // Exact equality is meant: both queries see the same triangles, only in another order.
            EXPECT_EQ(fromTree, fromList);
            // The expected height is the ramp's 0.1 further up the slope, stopping at its end: x =
            // 0.7 gives 0.8 * 0.25 = 0.2, and x = 3.95 gives 4 * 0.25 = 1.
            EXPECT_NEAR(fromTree, std::min(x + 0.1f, 4.0f) * 0.25f, 1e-5f) << x << ", " << z;
        }
    }
}

TEST(NavMeshDataWriterTests, WrittenAssets_LoadAndCarryASearchAcrossBothTiles)
{
    NavMeshDataSource source;
    source.name = "Yard";
    source.settings.cellSize = 0.1f;
    // 20 cells of 0.1 make 2 units, the width of the grid tiles below (two quads of 1 unit).
    source.settings.tileSize = 20;
    source.settings.agentTypeID = 0;
    source.tiles.push_back(MakeQuadGridTile(0, 0, 2, 1.0f, 0.0f));
    // Grid cell (1, 0) starts at x = 2, where the first tile ends, so the two share an outline
    // edge.
    source.tiles.push_back(MakeQuadGridTile(1, 0, 2, 1.0f, 0.0f));
    source.heightMeshes.push_back(MakeRamp(2));
    AutoOffMeshLinkData link;
    link.m_Start = Vector3f(0.5f, 0, 0.5f);
    link.m_End = Vector3f(3.5f, 0, 1.5f);
    link.m_Radius = 0.3f;
    link.m_Area = 2;
    link.m_LinkDirection = 1;
    source.offMeshLinks.push_back(link);
    NavMeshData* data = CreateNavMeshData(source);
    NavMeshProjectSettings* settings = CreateNavMeshProjectSettings({{3, {"Water", 5.0f}}}, {{"Giant", NavMeshBuildSettings()}});
    ASSERT_NE(data, nullptr);
    ASSERT_NE(settings, nullptr);

    TemporaryFolder folder;
    const std::string path = folder.Child("navigation.assets");
    SerializedFileWriter writer;
    // The local ids 1 and 2 are the ones the objects are looked up by after loading.
    writer.AddObject(1, *data);
    writer.AddObject(2, *settings);
    ASSERT_TRUE(writer.WriteToFile(path.c_str()));
    // The originals go before the file is read, so the checks below rest on the loaded objects.
    Object::DestroySingleObject(data);
    Object::DestroySingleObject(settings);

    // The cast yields null for an object of another type, which the assertions below catch.
    NavMeshData* loaded = dynamic_cast<NavMeshData*>(GetPersistentManager().ReadObject(GetPersistentManager().GetInstanceIDFromPathAndLocalID(path.c_str(), 1)));
    NavMeshProjectSettings* loadedSettings = dynamic_cast<NavMeshProjectSettings*>(
        GetPersistentManager().ReadObject(GetPersistentManager().GetInstanceIDFromPathAndLocalID(path.c_str(), 2)));
    ASSERT_NE(loaded, nullptr);
    ASSERT_NE(loadedSettings, nullptr);
    EXPECT_STREQ(loaded->GetName(), "Yard");
    ASSERT_EQ(loaded->m_NavMeshTiles.size(), 2u);
    ASSERT_EQ(loaded->m_HeightMeshes.size(), 1u);
    EXPECT_FALSE(loaded->m_HeightMeshes[0].m_Nodes.empty());
    ASSERT_EQ(loaded->m_OffMeshLinks.size(), 1u);
    EXPECT_EQ(loaded->m_OffMeshLinks[0].m_End, Vector3f(3.5f, 0, 1.5f));
    EXPECT_EQ(loaded->m_OffMeshLinks[0].m_LinkDirection, 1);
    EXPECT_STREQ(loadedSettings->GetAreaName(3).c_str(), "Water");
    EXPECT_EQ(loadedSettings->GetAreaCost(3), 5.0f);
    // The default agent type is at index 0, so the added one is at 1.
    ASSERT_EQ(loadedSettings->GetSettingsCount(), 2);
    EXPECT_STREQ(loadedSettings->GetSettingsName(1).c_str(), "Giant");

    {
        // The inner block ends the mesh and the query before the loaded data, whose tile buffers
        // were handed to AddTile, is destroyed.
        NavMesh mesh;
        const int32_t surface = mesh.AddSurface(2, loaded->m_NavMeshBuildSettings, loaded->m_Position, loaded->m_Rotation);
        NavMeshPolyRef tiles[2] = {};
        for (int k = 0; k < 2; ++k)
        {
            dynamic_array<uint8_t>& blob = loaded->m_NavMeshTiles[k].m_MeshData;
            ASSERT_EQ(mesh.AddTile(blob.data(), int32_t(blob.size()), 0, surface, &tiles[k]), kNavMeshSuccess);
        }
        NavMeshQuery query;
        ASSERT_EQ(query.Init(&mesh, 64), kNavMeshSuccess);
        // The polygon's index is put into the low bits of its tile's reference: polygon 0 holds
        // the start point, and polygon 3 of the second tile the end point.
        NavMeshStatus status = query.InitSlicedFindPath(tiles[0] | 0, tiles[1] | 3, Vector3f(0.5f, 0, 0.5f), Vector3f(3.5f, 0, 1.5f), QueryFilter());
        // The search runs in slices of up to 16 iterations until the in-progress bit clears.
        while (status & kNavMeshInProgress)
            status = query.UpdateSlicedFindPath(16, nullptr);
        int count = 0;
        ASSERT_EQ(query.FinalizeSlicedFindPath(&count), kNavMeshSuccess);
        NavMeshPolyRef path[16];
        ASSERT_EQ(query.GetPath(path, &count, 16), kNavMeshSuccess);
        EXPECT_EQ(path[0], tiles[0] | 0);
        EXPECT_EQ(path[count - 1], tiles[1] | 3);
        // The tiles form a grid of 4 by 2 quads; from (0, 0) to (3, 1) takes three steps in x and
        // one in z, so five polygons.
        EXPECT_EQ(count, 5);
    }

    Object::DestroySingleObject(loaded);
    Object::DestroySingleObject(loadedSettings);
}
}
