#pragma once
// The current analytics session and user, and the engine's session-state notices for scripts.
#include <cstdint>

#include "Platform/ManagedRuntime/ClassLibrary/Delegate.h"
#include "Platform/ManagedRuntime/OrvaneObject.h"

namespace VorelEngine::Analytics
{
enum class AnalyticsSessionState : int32_t
{
    Stopped = 0,
    Started = 1,
    Paused = 2,
    Resumed = 3,
};

struct AnalyticsSessionInfo : OrvaneObject
{
    // (state, session id, elapsed milliseconds, whether a new session began)
    struct SessionStateChangedHandler : System::MulticastDelegate
    {
        void Invoke(AnalyticsSessionState sessionState, int64_t sessionId, int64_t sessionElapsedTime, bool sessionChanged);
        System::IAsyncResult* BeginInvoke(AnalyticsSessionState sessionState, int64_t sessionId, int64_t sessionElapsedTime, bool sessionChanged,
            System::AsyncCallback* callback, OrvaneObject* state);
        void EndInvoke(System::IAsyncResult* result);
    };

    static SessionStateChangedHandler* sessionStateChanged;  // subscribers, earliest first; may be null

    static void add_sessionStateChanged(SessionStateChangedHandler* listener);
    static void remove_sessionStateChanged(SessionStateChangedHandler* listener);
    static int64_t get_sessionId();
    static OrvaneString* get_userId();
    // Called by the engine on the main thread whenever its session tracker changes state.
    static void CallSessionStateChanged(AnalyticsSessionState sessionState, int64_t sessionId, int64_t sessionElapsedTime, bool sessionChanged);
};
}
