/*
 * Builds flat navigation floors in memory and puts components on game objects, so that tests run
 * against the process's navigation manager without any asset. The free functions produce the data
 * object and fill its tiles from serialized quad grids. The fixture registers that data with the
 * manager and keeps raw pointers to whatever it created. Teardown destroys these in a fixed order,
 * since the manager outlives each test.
 */
#pragma once

// Navigation test helpers: NavMeshData built in code and agents on game objects, with the
// process's navigation manager.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Modules/AI/NavMeshData.h"
#include "Modules/AI/NavMeshManager.h"
#include "Modules/AI/crowd/CrowdTestFixtures.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/ComponentDependencies.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/Transform/Transform.h"

inline NavMeshData* MakeNavMeshData()
{
    return static_cast<NavMeshData*>(Object::Produce(&NavMeshData::s_TypeRecord, &NavMeshData::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
}

inline void SetBlob(NavMeshTileData& tile, const std::vector<uint8_t>& bytes)
{
    tile.m_MeshData.resize_uninitialized(bytes.size());
    std::memcpy(tile.m_MeshData.data(), bytes.data(), bytes.size());
}

// Data of 10 x 10 unit quads per tile, tiles side by side along x from x = 0.
inline void FillFloorData(NavMeshData& data, int tileCount)
{
    data.m_NavMeshBuildSettings.cellSize = 1.0f;
    data.m_NavMeshBuildSettings.tileSize = 10;
    // Emptied first, so filling the same data again replaces its tiles instead of appending to
    // them.
    data.m_NavMeshTiles.resize_uninitialized(0);
    for (int index = 0; index < tileCount; ++index)
    {
        data.m_NavMeshTiles.push_back(NavMeshTileData());
        SetBlob(data.m_NavMeshTiles.back(), WriteNavMeshTile(MakeQuadGridTile(index, 0, 10, 1.0f, 0.0f)));
    }
}

inline NavMeshData* MakeFloorData(int tileCount)
{
    NavMeshData* data = MakeNavMeshData();
    FillFloorData(*data, tileCount);
    return data;
}


// Agents and obstacles on game objects, with the process's manager.
class NavMeshAgentTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // Agents go while the mesh data still exists, and the manager's runtime state is cleaned
        // up last. The pointers are raw, so a test must not destroy a recorded object itself or
        // leave one parented under another.
        for (GameObject* gameObject : m_GameObjects)
            DestroyGameObjectHierarchy(*gameObject);
        if (m_Data != nullptr)
            Object::DestroySingleObject(m_Data);
        Manager().CleanupRuntimeMesh();
    }

    static NavMeshManager& Manager() { return *GetNavMeshManager(); }

    void LoadFloor()
    {
        // Two tiles of 10 units each: the floor spans x from 0 to 20.
        m_Data = MakeFloorData(2);
        Manager().AddSceneNavMeshData(41, m_Data);
        ASSERT_EQ(1u, Manager().GetSurfaces().size());
    }

    template<class T>
    T& Add(const Vector3f& position, const Vector3f& scale = Vector3f(1.0f, 1.0f, 1.0f))
    {
        GameObject* gameObject = CreateGameObject("Agent", "Transform", nullptr);
        m_GameObjects.push_back(gameObject);
        // Inactive while it is set up, so the component first becomes active with the final
        // position and scale in place.
        gameObject->SetActive(false);
        gameObject->QueryTransform()->SetPosition(position);
        gameObject->QueryTransform()->SetLocalScale(scale);
        T* component = static_cast<T*>(AddComponentUnchecked(*gameObject, &T::s_TypeRecord));
        gameObject->SetActive(true);
        return *component;
    }

    // The game object is not recorded here; teardown destroys it only if it came from Add or hangs
    // below such an object.
    template<class T>
    T& AddTo(GameObject& gameObject)
    {
        return *static_cast<T*>(AddComponentByType(gameObject, &T::s_TypeRecord, nullptr, nullptr));
    }

    NavMeshData* m_Data = nullptr;
    std::vector<GameObject*> m_GameObjects;
};

