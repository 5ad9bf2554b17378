#pragma once

#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"

class Transform;
struct TransformSceneRootNode;

// A loaded scene as the object model sees it: its handle and the list of its root transforms,
// linked through each root's own scene-root node.
struct VorelScene
{
    VorelScene();
    // Roots still listed are unlinked and lose their scene.
    ~VorelScene();
    VorelScene(const VorelScene&) = delete;
    VorelScene& operator=(const VorelScene&) = delete;

    // Links root at the end of scene's root list and makes scene its scene; a root listed in
    // another scene (or this one) is moved.
    static void AddRoot(VorelScene& scene, Transform& root);
    // Unlinks root from its scene's list and clears its scene; nothing when it is in none.
    static void RemoveRoot(Transform& root);

    uint32_t GetRootCount() const;
    // The roots in list order.
    void GetRoots(dynamic_array<Transform*>& roots) const;

    int32_t handle = -1;

private:
    TransformSceneRootNode* m_Roots;  // circular sentinel; an empty list points at itself
};

// The scenes the player has loaded. The last loaded scene is the last entry of the list.
class RuntimeSceneManager
{
public:
    RuntimeSceneManager() : m_LoadedScenes(kMemManager) {}

    // May be null.
    VorelScene* GetActiveScene() const { return m_ActiveScene; }
    // A scene that is not loaded is added to the loaded scenes first; null clears the active scene.
    void SetActiveScene(VorelScene* scene);
    // The most recently loaded scene; null when none is loaded.
    VorelScene* GetLastLoadedScene() const { return m_LoadedScenes.empty() ? nullptr : m_LoadedScenes.back(); }
    const dynamic_array<VorelScene*>& GetLoadedScenes() const { return m_LoadedScenes; }

    // A scene already loaded moves to the end of the list.
    void AddLoadedScene(VorelScene* scene);
    // Also stops it from being the active scene.
    void RemoveLoadedScene(VorelScene* scene);

private:
    VorelScene* m_ActiveScene = nullptr;
    dynamic_array<VorelScene*> m_LoadedScenes;
};

RuntimeSceneManager& GetSceneManager();
