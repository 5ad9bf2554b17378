/*
 * Gives scripts static access to custom events and the analytics switches, and registers the class
 * and its result enum with the managed runtime. A send checks the name, asks for the shared
 * handler, and then passes on either the bare name or a CustomEventData filled from the
 * dictionary. The handler is cached in one static field, and a handler without a native handle
 * makes sends answer NotReady. The tracking and device-stats switches bypass that cache.
 */
#include "managed/engine-api/analytics/Analytics.h"

#include "Platform/ManagedRuntime/Calls/OrvaneException.h"
#include "Platform/ManagedRuntime/ClassLibrary/Enum.h"
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/ClassLibrary/String.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "managed/engine-api/analytics/AnalyticsModule.h"
#include "managed/engine-api/analytics/VorelAnalyticsHandler.h"

namespace VorelEngine::Analytics
{
VorelAnalyticsHandler* Analytics::s_VorelAnalyticsHandler = nullptr;

VorelAnalyticsHandler* Analytics::GetAnalyticsHandler()
{
    if (s_VorelAnalyticsHandler == nullptr)
    {
        VorelAnalyticsHandler* handler = OrvaneNew<VorelAnalyticsHandler>();
        handler->ctor();
        // Stored only after ctor has returned, so a constructor that raises leaves the field null
        // and the next call tries again.
        s_VorelAnalyticsHandler = handler;
    }
    // Tested on every call and not just at creation, so a cached handler whose native handle has
    // since gone also counts as no service.
    return s_VorelAnalyticsHandler->HasNativeHandle() ? s_VorelAnalyticsHandler : nullptr;
}

void Analytics::CheckEventName(OrvaneString* customEventName)
{
    if (System::String_IsNullOrEmpty(customEventName))
        OrvaneRaiseArgument("Cannot set custom event name to an empty or null string");
}

// These four forward to static functions of the handler class, so they neither read nor create the
// cached handler.
bool Analytics::get_limitUserTracking() { return VorelAnalyticsHandler::get_limitUserTracking(); }
void Analytics::set_limitUserTracking(bool limit) { VorelAnalyticsHandler::set_limitUserTracking(limit); }
bool Analytics::get_deviceStatsEnabled() { return VorelAnalyticsHandler::get_deviceStatsEnabled(); }
void Analytics::set_deviceStatsEnabled(bool enabled) { VorelAnalyticsHandler::set_deviceStatsEnabled(enabled); }

bool Analytics::get_enabled()
{
    VorelAnalyticsHandler* handler = GetAnalyticsHandler();
    // False therefore means either switched off or no service.
    return handler != nullptr && handler->get_enabled();
}

void Analytics::set_enabled(bool enabled)
{
    if (VorelAnalyticsHandler* handler = GetAnalyticsHandler())
        handler->set_enabled(enabled);
}

AnalyticsSendResult Analytics::CustomEvent(OrvaneString* customEventName)
{
    CheckEventName(customEventName);
    VorelAnalyticsHandler* handler = GetAnalyticsHandler();
    if (handler == nullptr)
        return AnalyticsSendResult::NotReady;
    // The handler's number is cast unchanged, so the enumerators must keep the values it returns:
    // 2 reads as Disabled.
    return static_cast<AnalyticsSendResult>(handler->SendCustomEventName(customEventName));
}

AnalyticsSendResult Analytics::CustomEvent(OrvaneString* customEventName, EventParameters* eventData)
{
    CheckEventName(customEventName);
    VorelAnalyticsHandler* handler = GetAnalyticsHandler();
    if (handler == nullptr)
        return AnalyticsSendResult::NotReady;
    if (eventData == nullptr)
        return static_cast<AnalyticsSendResult>(handler->SendCustomEventName(customEventName));
    CustomEventData* customEvent = OrvaneNew<CustomEventData>();
    customEvent->ctor(customEventName);
    // An unsupported value raises out of this call, before the send below, so no partly filled
    // event goes out.
    customEvent->AddParameters(eventData);
    return static_cast<AnalyticsSendResult>(handler->SendCustomEvent(customEvent));
}
}

using VorelEngine::Analytics::Analytics;
using VorelEngine::Analytics::AnalyticsSendResult;
using NameOnly = AnalyticsSendResult (*)(OrvaneString*);
using WithParameters = AnalyticsSendResult (*)(OrvaneString*, VorelEngine::Analytics::EventParameters*);

ORVANE_CLASS(AnalyticsSendResult, "VorelEngine.Analytics", "AnalyticsSendResult", kVorelAnalyticsModule, System::Enum)
{
    ORVANE_ENUM_VALUE(Accepted);
    ORVANE_ENUM_VALUE(NotReady);
    ORVANE_ENUM_VALUE(Disabled);
    ORVANE_ENUM_VALUE(ParameterLimit);
    ORVANE_ENUM_VALUE(SizeLimit);
    ORVANE_ENUM_VALUE(QueueRefused);
    ORVANE_ENUM_VALUE(NoEventData);
}

ORVANE_CLASS(Analytics, "VorelEngine.Analytics", "Analytics", kVorelAnalyticsModule, System::Object)
{
    // Sealed together with abstract is how CLR metadata marks a static class.
    ORVANE_CLASS_FLAGS(kOrvaneClassSealed | kOrvaneClassAbstract);
    ORVANE_STATIC_FIELD(s_VorelAnalyticsHandler, kOrvaneFieldPrivate);
    ORVANE_METHOD("get_limitUserTracking", &Analytics::get_limitUserTracking, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("set_limitUserTracking", &Analytics::set_limitUserTracking, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("get_deviceStatsEnabled", &Analytics::get_deviceStatsEnabled, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("set_deviceStatsEnabled", &Analytics::set_deviceStatsEnabled, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("get_enabled", &Analytics::get_enabled, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("set_enabled", &Analytics::set_enabled, kOrvaneStatic, kOrvaneNotVirtual);
    // The address of an overloaded function is ambiguous by itself; the cast to NameOnly or
    // WithParameters picks the overload. Both are registered under one name and differ by
    // parameter list.
    ORVANE_METHOD("CustomEvent", static_cast<NameOnly>(&Analytics::CustomEvent), kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("CustomEvent", static_cast<WithParameters>(&Analytics::CustomEvent), kOrvaneStatic, kOrvaneNotVirtual);
}
