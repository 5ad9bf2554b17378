#pragma once

#include <cstdint>

class BaseRenderer;
class LightmapSettings;

// The engine's interface to real-time GI; GetIEnlighten gives it, null without the GI module.
// Every operation runs on the main thread except BeginSceneLoad (the loading thread).
class IEnlighten
{
public:
    virtual ~IEnlighten() = default;

    virtual bool UpdateRendererEmission(BaseRenderer* renderer, const float colour[4]) = 0;
    virtual bool RequestAlbedoUpdate(int32_t rendererInstanceID) = 0;
    virtual void LoadSceneGI(int32_t sceneHandle, int32_t loadMode) = 0;
    virtual void SyncSceneGI(int32_t sceneHandle, bool singleScene, const char* giFolder) = 0;
    // True once the loading scene's GI data is cached; each call continues within its budget.
    virtual bool PreloadSceneGIData(int32_t budgetMilliseconds, int32_t sceneHandle, LightmapSettings* settings) = 0;
    virtual void RequestAlbedoUpdateForAllSystems() = 0;
    // The next frame resends the environment even when it did not change.
    virtual void InvalidateEnvironment() = 0;
    // Only raises a flag; safe on the loading thread.
    virtual void BeginSceneLoad() = 0;
    virtual void EmptyHook() = 0;
    virtual bool AreSystemsDataReady() = 0;
    virtual bool GetBlockingUpdates() = 0;
    virtual void SetBlockingUpdates(bool blocking) = 0;
    virtual int32_t GetEnvironmentResolution() = 0;
    virtual bool SetEnvironmentData(const float* data, int32_t count) = 0;
};
