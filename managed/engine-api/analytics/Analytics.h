#pragma once
// The scripts' analytics facade: custom events with optional typed parameters and the service
// switches, through one lazily made handler on the engine's analytics service.
#include <cstdint>

#include "Platform/ManagedRuntime/OrvaneObject.h"
#include "managed/engine-api/analytics/CustomEventData.h"

namespace VorelEngine::Analytics
{
struct VorelAnalyticsHandler;

// The result of every send.
enum class AnalyticsSendResult : int32_t
{
    Accepted = 0,
    NotReady = 1,       // no live engine service, or it is not ready
    Disabled = 2,
    ParameterLimit = 3,
    SizeLimit = 4,
    QueueRefused = 5,
    NoEventData = 6,
};

struct Analytics : OrvaneObject
{
    // Made on first need and kept for the domain's life, also when it holds no service.
    static VorelAnalyticsHandler* s_VorelAnalyticsHandler;

    static bool get_limitUserTracking();
    static void set_limitUserTracking(bool limit);
    static bool get_deviceStatsEnabled();
    static void set_deviceStatsEnabled(bool enabled);
    // False and ignored while there is no engine service.
    static bool get_enabled();
    static void set_enabled(bool enabled);

    // ArgumentException for a null or empty name, also without a service; NotReady without one.
    static AnalyticsSendResult CustomEvent(OrvaneString* customEventName);
    // A null dictionary sends the name alone. The event data is left to its finaliser.
    static AnalyticsSendResult CustomEvent(OrvaneString* customEventName, EventParameters* eventData);

private:
    // The cached handler when it holds a service, else null.
    static VorelAnalyticsHandler* GetAnalyticsHandler();
    static void CheckEventName(OrvaneString* customEventName);
};
}
