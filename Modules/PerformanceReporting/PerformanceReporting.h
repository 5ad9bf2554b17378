#pragma once

#include <cstdint>

#include "Modules/PerformanceReporting/FrameTimeStats.h"
#include "Runtime/PreloadManager/SceneLoadTimes.h"

class JsonTransferRead;
struct VorelScene;

namespace VorelEngine
{
namespace CloudWebService
{
class ConfigNotifier;
}
}

// Measures every frame and reports frame-time statistics at each scene change and target
// frame-rate change, and the time of each scene load. Main thread.
class PerformanceReporting
{
public:
    PerformanceReporting();
    ~PerformanceReporting();
    PerformanceReporting(const PerformanceReporting&) = delete;
    PerformanceReporting& operator=(const PerformanceReporting&) = delete;

    // Begins when the switches allow it; joins the remote "performance" section.
    void Start();
    void Stop();
    void SetEnabled(bool enabled);
    // Enabled here, allowed by the connect settings and by the remote configuration.
    bool GetEnabled() const;
    // Started and enabled.
    bool IsActive() const { return m_Started && GetEnabled(); }

    void FrameStep();
    void CheckTargetFrameRate();
    // A "renderingInfo" event named ctxName with the members the writer function adds.
    void SendSceneEvent(const char* ctxName, const char* firstKey, const VorelScene* first, const char* secondKey, const VorelScene* second);
    void SendSceneLoadedEvent(const VorelScene* scene, int32_t loadMode);
    void OnSceneLoadTimes(const SceneLoadTimes& times);

    const FrameTimeStats& GetStats() const { return m_Stats; }
    bool IsStarted() const { return m_Started; }
    bool IsRemoteEnabled() const { return m_RemoteEnabled; }
    // The "performance" section of a configuration document.
    void ReadRemoteSection(JsonTransferRead& reader, const char* key);

private:
    static void OnSceneLoaded(void* self, const SceneLoadTimes& times);
    static void OnRemoteSection(void* self, const char* key, JsonTransferRead& reader, bool fromServer);
    static void ApplyRemoteEnabled(void* job);
    // Adds or removes "performance" in the analytics client's service set.
    void UpdateServiceSet();
    void SendRenderingInfo(class PerformanceRenderingInfo& event);

    bool m_Started = false;
    bool m_Enabled = true;
    VorelEngine::CloudWebService::ConfigNotifier* m_ConfigNotifier = nullptr;  // one reference while started
    bool m_RemoteEnabled = true;
    FrameTimeStats m_Stats;
    int32_t m_LastTargetFrameRate;
    double m_LastFrameTime = 0.0;
};

// The name of a scene load mode in "scene_loaded_after_awake"; "" for an unknown mode.
const char* SceneLoadModeName(int32_t mode);
