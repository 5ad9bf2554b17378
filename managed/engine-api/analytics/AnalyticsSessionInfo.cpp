/*
 * Connects scripts to the engine's analytics session: it answers the current session and user ids
 * and passes state changes on to subscribers. The two getters go out through internal calls, while
 * CallSessionStateChanged comes in and invokes the static multicast delegate that the add and
 * remove methods maintain. The handler's invoke methods hand their arguments to the runtime's
 * delegate helpers. The registrations at the end make the enum, the nested delegate type and the
 * class known to the managed runtime.
 */
#include "managed/engine-api/analytics/AnalyticsSessionInfo.h"

#include "Platform/ManagedRuntime/Calls/OrvaneDelegate.h"
#include "Platform/ManagedRuntime/Calls/OrvaneInternalCalls.h"
#include "Platform/ManagedRuntime/ClassLibrary/Enum.h"
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "managed/engine-api/DelegateRegistration.h"
#include "managed/engine-api/analytics/AnalyticsModule.h"

namespace
{
// Null at the start. Each getter passes its pointer to OrvaneInternalCall with the managed
// signature and invokes what comes back, so the type declared here has to match the native
// function behind that signature.
int64_t (*s_GetSessionId)() = nullptr;
OrvaneString* (*s_GetUserId)() = nullptr;
}

namespace VorelEngine::Analytics
{
using Handler = AnalyticsSessionInfo::SessionStateChangedHandler;

AnalyticsSessionInfo::SessionStateChangedHandler* AnalyticsSessionInfo::sessionStateChanged = nullptr;

void Handler::Invoke(AnalyticsSessionState sessionState, int64_t sessionId, int64_t sessionElapsedTime, bool sessionChanged)
{
    OrvaneDelegateInvoke<void>(this, sessionState, sessionId, sessionElapsedTime, sessionChanged);
}

System::IAsyncResult* Handler::BeginInvoke(AnalyticsSessionState sessionState, int64_t sessionId, int64_t sessionElapsedTime, bool sessionChanged,
    System::AsyncCallback* callback, OrvaneObject* state)
{
    // The helper takes callback and state ahead of the delegate's own arguments, whereas the
    // managed signature puts them last.
    return OrvaneDelegateBeginInvoke<void>(this, callback, state, sessionState, sessionId, sessionElapsedTime, sessionChanged);
}

// Works from the result alone; the delegate it is called on plays no part.
void Handler::EndInvoke(System::IAsyncResult* result) { OrvaneDelegateEndInvoke<void>(result); }

void AnalyticsSessionInfo::add_sessionStateChanged(SessionStateChangedHandler* listener) { OrvaneEventAdd(sessionStateChanged, listener); }
void AnalyticsSessionInfo::remove_sessionStateChanged(SessionStateChangedHandler* listener) { OrvaneEventRemove(sessionStateChanged, listener); }

int64_t AnalyticsSessionInfo::get_sessionId()
{
    return OrvaneInternalCall(s_GetSessionId, "VorelEngine.Analytics.AnalyticsSessionInfo::get_sessionId()")();
}

OrvaneString* AnalyticsSessionInfo::get_userId()
{
    return OrvaneInternalCall(s_GetUserId, "VorelEngine.Analytics.AnalyticsSessionInfo::get_userId()")();
}

void AnalyticsSessionInfo::CallSessionStateChanged(AnalyticsSessionState sessionState, int64_t sessionId, int64_t sessionElapsedTime, bool sessionChanged)
{
    // The field is null while nobody is subscribed, and the notice then ends here. It is read once
    // into a local, so the pointer tested is the pointer invoked.
    if (SessionStateChangedHandler* listeners = sessionStateChanged)
        listeners->Invoke(sessionState, sessionId, sessionElapsedTime, sessionChanged);
}
}

using VorelEngine::Analytics::AnalyticsSessionInfo;
using VorelEngine::Analytics::AnalyticsSessionState;

ORVANE_CLASS(AnalyticsSessionState, "VorelEngine.Analytics", "AnalyticsSessionState", kVorelAnalyticsModule, System::Enum)
{
    ORVANE_ENUM_VALUE(Stopped);
    ORVANE_ENUM_VALUE(Started);
    ORVANE_ENUM_VALUE(Paused);
    ORVANE_ENUM_VALUE(Resumed);
}

ORVANE_CLASS(AnalyticsSessionInfo::SessionStateChangedHandler, "", "SessionStateChangedHandler", kVorelAnalyticsModule, System::MulticastDelegate)
{
    // Goes with the empty namespace above: in CLR metadata a nested type is found through its
    // declaring class and carries no namespace of its own.
    ORVANE_NESTED_IN(AnalyticsSessionInfo);
    DescribeDelegateInvokes(builder);
}

ORVANE_CLASS(AnalyticsSessionInfo, "VorelEngine.Analytics", "AnalyticsSessionInfo", kVorelAnalyticsModule, System::Object)
{
    ORVANE_CLASS_FLAGS(kOrvaneClassSealed | kOrvaneClassAbstract);
    // Only the field is private; subscribing goes through the add and remove methods registered
    // below.
    ORVANE_STATIC_FIELD(sessionStateChanged, kOrvaneFieldPrivate);
    ORVANE_METHOD("add_sessionStateChanged", &AnalyticsSessionInfo::add_sessionStateChanged, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("remove_sessionStateChanged", &AnalyticsSessionInfo::remove_sessionStateChanged, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("get_sessionId", &AnalyticsSessionInfo::get_sessionId, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("get_userId", &AnalyticsSessionInfo::get_userId, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("CallSessionStateChanged", &AnalyticsSessionInfo::CallSessionStateChanged, kOrvaneStatic, kOrvaneNotVirtual);
}
