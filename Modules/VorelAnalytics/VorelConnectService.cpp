/*
 * Turns player events into a session state machine and tells native and managed listeners about
 * each accepted change. The static callbacks map pause, stop and scene loads to states and pass
 * them to SetSessionState, which updates the times, draws a new session id when needed, and calls
 * Notify last. Apart from the session, GetCloudUserId finds or creates the installation's user id
 * and keeps it in the preferences. One instance is held in s_Service between
 * CreateVorelConnectService and DestroyVorelConnectService.
 */
#include "Modules/VorelAnalytics/VorelConnectService.h"

#include "Modules/VorelConnect/VorelConnectSettings.h"
#include "PlatformDependent/iPhonePlayer/System/Preferences.h"
#include "PlatformDependent/iPhonePlayer/System/TimeBase.h"
#include "Runtime/Allocator/Memory.h"
#include "Runtime/Math/Hash/CityHash.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/ClassHandles/ModuleScriptingClasses.h"
#include "Runtime/Strings/StringUtility.h"
#include "Runtime/Utilities/GUID.h"

const char* const VorelConnectService::kCloudUserIdKey = "vorel.cloud_userid";
const char* const VorelConnectService::kSessionIdKey = "vorel.player_sessionid";

namespace
{
VorelConnectService* s_Service = nullptr;

// A stored id equal to this is treated as if no id were stored.
const char kAbsentUserId[] = "00000000000000000000000000000000";

// The load modes of the first scene at start-up and of a single scene load.
const int32_t kFirstSceneLoadMode = 2;
const int32_t kSingleSceneLoadMode = 4;

// Fractions of a millisecond are cut off: 1.2345 seconds gives 1234.
uint64_t UptimeMs()
{
    return static_cast<uint64_t>(GetUptimeSeconds() * 1000.0);
}

uint64_t NewSessionId()
{
    GUID guid;
    CreateGUID(&guid);
    // Clearing bit 63 keeps the id non-negative when Notify casts it to int64_t;
    // 0x8000000000000005 becomes 5.
    return CityHash64(guid.data, sizeof(guid.data)) & ~(uint64_t(1) << 63);
}
}

AnalyticsSessionStateCallbacks& GetAnalyticsSessionStateCallbacks()
{
    // Built on the first call, so registering does not depend on the initialization order of other
    // globals.
    static AnalyticsSessionStateCallbacks callbacks;
    return callbacks;
}

VorelConnectService::VorelConnectService()
    : m_CloudUserId(kMemString)
{
    // Each registration passes this as user data, and the destructor has to remove the same
    // function and pointer pairs, or the lists would call into a deleted service. Three lists
    // share OnStop; when several fire in a row, SetSessionState ignores the repeats.
    GlobalCallbacks& callbacks = GetGlobalCallbacks();
    callbacks.pauseChanged.Register(nullptr, OnPauseChanged, this);
    callbacks.applicationQuit.Register(nullptr, OnStop, this);
    callbacks.exitingPlayMode.Register(nullptr, OnStop, this);
    callbacks.managedRuntimeHook.Register(nullptr, OnStop, this);
    callbacks.afterSceneIntegration.Register(nullptr, OnSceneLoaded, this);
}

VorelConnectService::~VorelConnectService()
{
    GlobalCallbacks& callbacks = GetGlobalCallbacks();
    callbacks.pauseChanged.Unregister(OnPauseChanged, this);
    callbacks.applicationQuit.Unregister(OnStop, this);
    callbacks.exitingPlayMode.Unregister(OnStop, this);
    callbacks.managedRuntimeHook.Unregister(OnStop, this);
    callbacks.afterSceneIntegration.Unregister(OnSceneLoaded, this);
}

void VorelConnectService::OnPauseChanged(void* self, bool paused)
{
    static_cast<VorelConnectService*>(self)->SetSessionState(paused ? kAnalyticsSessionPaused : kAnalyticsSessionResumed);
}

void VorelConnectService::OnStop(void* self)
{
    static_cast<VorelConnectService*>(self)->SetSessionState(kAnalyticsSessionStopped);
}

void VorelConnectService::OnSceneLoaded(void* self, VorelScene*, int32_t loadMode)
{
    // Other load modes leave the session as it is.
    if (loadMode == kFirstSceneLoadMode || loadMode == kSingleSceneLoadMode)
        static_cast<VorelConnectService*>(self)->SetSessionState(kAnalyticsSessionStarted);
}

void VorelConnectService::SetSessionState(int32_t state)
{
    if (state == m_State)
        return;
    if (m_State == kAnalyticsSessionStopped && state != kAnalyticsSessionStarted)
        return;
    m_State = state;

    const uint64_t now = UptimeMs();
    bool sessionChanged = false;
    if (state == kAnalyticsSessionStarted || state == kAnalyticsSessionResumed)
    {
        // Time since the service last entered the paused or stopped state. It matters for a resume
        // alone, as a start draws a new id whatever the gap.
        const uint64_t gap = now - m_LastStopMs;
        m_LastStartMs = now;
        m_HasLastStart = true;
        // The comparison is strict: a resume after exactly 1800000 ms keeps the session, one after
        // 1801000 ms begins a new one. An id of 0 means that no session has been drawn yet.
        if (state == kAnalyticsSessionStarted || gap > kSessionResumeTimeoutMs || m_SessionId == 0)
        {
            m_SessionElapsedMs = 0;
            m_SessionId = NewSessionId();
            PrefsSetString(kSessionIdKey, UInt64ToString(m_SessionId));
            sessionChanged = true;
        }
    }
    else
    {
        if (m_HasLastStart)
            m_SessionElapsedMs += now - m_LastStartMs;
        m_LastStopMs = now;
    }
    // Comes last, so listeners that query the service see the new state, id and times.
    Notify(sessionChanged);
}

uint64_t VorelConnectService::GetSessionElapsedMs() const
{
    const bool running = m_State == kAnalyticsSessionStarted || m_State == kAnalyticsSessionResumed;
    if (!running || !m_HasLastStart)
        return m_SessionElapsedMs;
    // Adds the running stretch without storing it: with 600000 ms stored and a resume 5000 ms ago
    // the result is 605000.
    return m_SessionElapsedMs + (UptimeMs() - m_LastStartMs);
}

void VorelConnectService::Notify(bool sessionChanged)
{
    // Native listeners are called before managed ones. They are not told whether the session is
    // new and have to compare ids.
    GetAnalyticsSessionStateCallbacks().Invoke(m_State, m_SessionId, m_SessionElapsedMs);
    // Managed listeners exist only once the scripting runtime is up.
    if (GetMonoManager() == nullptr)
        return;
    InvokeAnalyticsSessionStateChanged(m_State, static_cast<int64_t>(m_SessionId), static_cast<int64_t>(m_SessionElapsedMs), sessionChanged);
}

// Looks in the member, the preferences and the legacy values in that order, and generates an id
// when none of them has one. What is found or generated stays in the member, so a later change of
// the preference is not seen by this instance.
const core::string& VorelConnectService::GetCloudUserId()
{
    if (!m_CloudUserId.empty())
        return m_CloudUserId;
    m_CloudUserId = PrefsGetString(kCloudUserIdKey, core::string(kMemString));
    if (!m_CloudUserId.empty() && !(m_CloudUserId == kAbsentUserId))
        return m_CloudUserId;

    const core::string legacy = ReadLegacyCloudUserId();
    if (!legacy.empty())
    {
        m_CloudUserId = legacy;
        // Copied into the preferences, so the next instance finds it there without the legacy
        // lookup.
        PrefsSetString(kCloudUserIdKey, m_CloudUserId);
        return m_CloudUserId;
    }

    GUID guid;
    CreateGUID(&guid);
    m_CloudUserId = GUIDToString(guid);
    PrefsSetString(kCloudUserIdKey, m_CloudUserId);
    // Syncs at once, so a preference store loaded anew already has the generated id.
    PrefsSync();
    return m_CloudUserId;
}

VorelConnectService* GetVorelConnectServicePtr()
{
    return s_Service;
}

VorelConnectService* CreateVorelConnectService()
{
    if (s_Service == nullptr)
        s_Service = NewObjectWithLabel<VorelConnectService>(kMemCloudService);
    return s_Service;
}

void DestroyVorelConnectService()
{
    DeleteObjectWithLabel(s_Service, kMemCloudService);
    // Cleared so that the next create makes a fresh service; pointers handed out earlier are no
    // longer valid.
    s_Service = nullptr;
}
