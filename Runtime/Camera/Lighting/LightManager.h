#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/BaseClasses/BaseBehaviourManager.h"
#include "Runtime/Transform/TransformChangeDispatch.h"

class Light;

// Every light that is enabled and active, in the order they were enabled. Culling walks the
// list for every camera; its transform-change system tells which lights moved. Main thread only.
class LightManager
{
public:
    LightManager();
    ~LightManager();
    LightManager(const LightManager&) = delete;
    LightManager& operator=(const LightManager&) = delete;

    // Registers "LightManager::kSystemTRS"; needs the transform-change dispatcher.
    void RegisterTransformSystem();
    void UnregisterTransformSystem();
    TransformChangeSystemHandle GetTransformSystem() const { return m_TransformSystem; }

    // Used by the light's AddToManager and RemoveFromManager only.
    void AddLight(Light& light);
    void RemoveLight(Light& light);

    // The list's head; the elements are the lights themselves.
    const ListElement& GetHead() const { return m_Head; }
    // The light after element, or null at the end; start with the head.
    Light* GetNext(const ListElement& element) const;

    // Refreshes the matrices and derived values of every light moved since the last call.
    void ProcessTransformChanges();
    // The brightest directional light (times 16 with shadows), the earliest of equals; never a
    // render-mode-2 light. With visibleOnly, baked and too dim lights do not count.
    Light* FindMainLight(bool visibleOnly);

private:
    ListElement m_Head;
    TransformChangeSystemHandle m_TransformSystem = -1;
};

LightManager& GetLightManager();
// Of the directional lights given, the brightest: intensity x luminance, times 16 with
// shadows; the first of equals wins and render-mode-2 lights never do. Null when none qualifies.
Light* FindBrightestDirectionalLight(Light* const* lights, size_t count);
// Start and stop of the manager's transform-change system.
void InitializeLightManager();
void CleanupLightManager();
