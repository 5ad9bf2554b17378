#pragma once
// The managed holder of a counted reference on the engine's analytics service.
#include <cstdint>

#include "Platform/ManagedRuntime/OrvaneObject.h"

namespace VorelEngine::Analytics
{
struct CustomEventData;

struct VorelAnalyticsHandler : OrvaneObject
{
    void* m_Ptr;  // the engine service with one reference held; 0 when there was none or after release

    // Takes a reference on the engine service, if there is one.
    void ctor();
    bool HasNativeHandle() const { return m_Ptr != nullptr; }
    // Drops the reference once; later calls do nothing.
    void ReleaseNative();
    void Dispose();
    void Finalize() { ReleaseNative(); }

    bool get_enabled();
    void set_enabled(bool enabled);
    // The four static settings act on the engine service directly; no handler is needed.
    static bool get_limitUserTracking();
    static void set_limitUserTracking(bool limit);
    static bool get_deviceStatsEnabled();
    static void set_deviceStatsEnabled(bool enabled);

    // The engine's AnalyticsSendResult code.
    int32_t SendCustomEventName(OrvaneString* name);
    int32_t SendCustomEvent(CustomEventData* eventData);

    static void* Internal_Create(VorelAnalyticsHandler* self);
    static void Internal_Destroy(void* pointer);
};
}
