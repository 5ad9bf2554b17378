#pragma once

#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"

// A loaded scene as the object model sees it.
struct VorelScene
{
    int32_t handle = -1;
};

// The scenes the player has loaded. The last loaded scene is the last entry of the list.
class RuntimeSceneManager
{
public:
    RuntimeSceneManager() : m_LoadedScenes(kMemManager) {}

    // May be null.
    VorelScene* GetActiveScene() const { return m_ActiveScene; }
    const dynamic_array<VorelScene*>& GetLoadedScenes() const { return m_LoadedScenes; }

private:
    VorelScene* m_ActiveScene = nullptr;
    dynamic_array<VorelScene*> m_LoadedScenes;
};

RuntimeSceneManager& GetSceneManager();
