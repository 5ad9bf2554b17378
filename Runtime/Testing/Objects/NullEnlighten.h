/*
 * Answers GI calls with constants and keeps no state, so calls may come in any order and have no
 * effect on later ones. Preloading and the readiness check succeed at once, while update requests
 * report false.
 */
#pragma once
// Real-time GI that answers every operation neutrally (data ready, nothing queued); test doubles
// override what they watch.
#include "Runtime/GI/IEnlighten.h"

class NullEnlighten : public IEnlighten
{
public:
    bool UpdateRendererEmission(BaseRenderer*, const float*) override { return false; }
    bool RequestAlbedoUpdate(int32_t) override { return false; }
    void LoadSceneGI(int32_t, int32_t) override {}
    void SyncSceneGI(int32_t, bool, const char*) override {}
    bool PreloadSceneGIData(int32_t, int32_t, LightmapSettings*) override { return true; }
    void RequestAlbedoUpdateForAllSystems() override {}
    void InvalidateEnvironment() override {}
    void BeginSceneLoad() override {}
    void EmptyHook() override {}
    bool AreSystemsDataReady() override { return true; }
    bool GetBlockingUpdates() override { return false; }
    void SetBlockingUpdates(bool) override {}
    // A small nonzero size, so that arithmetic based on the resolution does not work with zero.
    int32_t GetEnvironmentResolution() override { return 8; }
    // Neither the pointer nor the number is read, so any values will do.
    bool SetEnvironmentData(const float*, int32_t) override { return false; }
};
