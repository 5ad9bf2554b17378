#pragma once

#include <cstdint>

#include "Runtime/Callbacks/CallbackArray.h"
#include "Runtime/Containers/CoreString.h"

struct VorelScene;

enum AnalyticsSessionState : int32_t
{
    kAnalyticsSessionStopped = 0,
    kAnalyticsSessionStarted = 1,
    kAnalyticsSessionPaused = 2,
    kAnalyticsSessionResumed = 3,
};

// Every effective session state change: (state, session id, session elapsed as stored, in ms).
typedef CallbackArray<int32_t, uint64_t, uint64_t> AnalyticsSessionStateCallbacks;
// The process-wide list the session service notifies; the connect client and the app shell
// register on it. Main thread.
AnalyticsSessionStateCallbacks& GetAnalyticsSessionStateCallbacks();

// The analytics session service: follows the player's life (first scene, pause, resume, quit),
// decides when a new session begins, keeps the session id and elapsed time, and owns the cloud
// user id of the installation. Main thread only.
class VorelConnectService
{
public:
    // A resume later than this after the pause begins a new session.
    static const uint64_t kSessionResumeTimeoutMs = 1800000;

    // Joins the player's pause, quit and scene-loaded lists.
    VorelConnectService();
    virtual ~VorelConnectService();
    VorelConnectService(const VorelConnectService&) = delete;
    VorelConnectService& operator=(const VorelConnectService&) = delete;

    // Only a start leaves kAnalyticsSessionStopped; a repeated state changes nothing.
    void SetSessionState(int32_t state);
    int32_t GetSessionState() const { return m_State; }
    // At most 63 bits; 0 before the first start.
    uint64_t GetSessionId() const { return m_SessionId; }
    // Time spent started or resumed in this session, the running part included.
    uint64_t GetSessionElapsedMs() const;
    // 32 hex digits kept in the preferences, generated on first use.
    const core::string& GetCloudUserId();

    // The preference keys.
    static const char* const kCloudUserIdKey;
    static const char* const kSessionIdKey;

private:
    static void OnPauseChanged(void* self, bool paused);
    static void OnStop(void* self);
    static void OnSceneLoaded(void* self, VorelScene* scene, int32_t loadMode);
    void Notify(bool sessionChanged);

    int32_t m_State = kAnalyticsSessionStopped;
    uint64_t m_SessionId = 0;
    uint64_t m_SessionElapsedMs = 0;   // up to the last pause or stop
    uint64_t m_LastStartMs = 0;        // uptime when entering 1 or 3
    uint64_t m_LastStopMs = 0;         // uptime when entering 0 or 2
    bool m_HasLastStart = false;
    core::string m_CloudUserId;
};

// Null outside the analytics module's life.
VorelConnectService* GetVorelConnectServicePtr();
// Creates the one service when absent; DestroyVorelConnectService deletes it.
VorelConnectService* CreateVorelConnectService();
void DestroyVorelConnectService();
