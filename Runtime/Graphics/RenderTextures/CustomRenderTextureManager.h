#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/DynamicArray.h"

class CustomRenderTexture;
class Material;
struct DeviceDepthState;

// Runs the initialisations and updates of every custom render texture once a frame. Lists hold
// plain pointers: a texture leaves every list through Remove before it is destroyed. Main
// thread only; draws go through the current graphics device.
class CustomRenderTextureManager
{
public:
    typedef dynamic_array<CustomRenderTexture*> TextureList;

    CustomRenderTextureManager();
    ~CustomRenderTextureManager();
    CustomRenderTextureManager(const CustomRenderTextureManager&) = delete;
    CustomRenderTextureManager& operator=(const CustomRenderTextureManager&) = delete;

    // Joining twice changes nothing.
    void Add(CustomRenderTexture& texture);
    // Leaves every list, queued requests included, and the other textures' dependency links.
    void Remove(CustomRenderTexture& texture);
    // The live texture of that render texture, else null.
    CustomRenderTexture* Find(InstanceID id) const;

    // Lists the texture class keeps: initialised every step, considered for an update every
    // step, and waiting for a refresh of its material state.
    void AddRealtimeInitialization(CustomRenderTexture& texture);
    void AddRealtimeUpdate(CustomRenderTexture& texture);
    void QueueMaterialRefresh(CustomRenderTexture& texture);

    // Once a frame unless forced: Step with the frame's delta time.
    void Update(bool force);
    // Refreshes, per-texture frame work with that delta time, initialisations, then updates.
    // Makes the blit material and depth state on its first run.
    void Step(float deltaTime);
    // Appends count requests, unless the texture updates in real time.
    void QueueUpdate(CustomRenderTexture& texture, int32_t count);
    // One request at most, unless the texture initialises in real time.
    void QueueInitialize(CustomRenderTexture& texture);
    // The device lost its resources: new blit material and depth state, and every texture
    // initialised and updated once again with cleared zone arrays.
    void OnDeviceResourcesRecreated();

    // Orders the list so that a texture comes after every texture it reads; those reading none
    // come first, and the order stays as it was where nothing links two textures.
    void SortByDependencies(TextureList& textures) const;

    // Refreshing a texture's material state changes what it reads: re-sort the real-time list.
    void RequestRealtimeResort() { m_ResortRealtimeUpdates = true; }

    Material* GetBlitMaterial() const;
    const TextureList& GetUpdateRequests() const { return m_UpdateRequests; }
    const TextureList& GetInitializationRequests() const { return m_InitializationRequests; }

    static void InitializeClass();
    static void CleanupClass();

private:
    void CreateResources();
    void RefreshQueuedMaterials();
    void InitializeList(const TextureList& textures);
    void UpdateList(TextureList& textures, bool sort);
    void InitializeSlice(CustomRenderTexture& texture, int32_t slice);
    bool UpdateTexture(CustomRenderTexture& texture);
    void UpdateSlice(CustomRenderTexture& texture, int32_t slice);
    void ResetMaterialArrays(CustomRenderTexture& texture);

    TextureList m_Textures;
    TextureList m_InitializationRequests;
    TextureList m_RealtimeInitializations;
    TextureList m_RealtimeUpdates;
    TextureList m_UpdateRequests;
    TextureList m_MaterialRefreshes[2];
    int32_t m_RefreshSelector = 1;        // 1 drains the first list, 0 the second
    PPtr<Material> m_BlitMaterial;
    const DeviceDepthState* m_DepthState = nullptr;
    bool m_Initialized = false;
    bool m_ResortRealtimeUpdates = false;
    int32_t m_LastFrame = -1;

    struct PropertyNames
    {
        int32_t centers;
        int32_t sizesAndRotations;
        int32_t primitiveIDs;
        int32_t parameters;
        int32_t info;
        int32_t selfTexture2D;
        int32_t selfTexture3D;
        int32_t selfTextureCube;
        int32_t color;
        int32_t mainTex;
    } m_Names;
};

// Made at start-up with the render settings; null before and after.
CustomRenderTextureManager* GetCustomRenderTextureManagerPtr();

// The player-loop step: the manager's Update while graphics are active on a device that can render.
void UpdateCustomRenderTexturesStep();
