#pragma once
// The data-privacy records as JSON, and the flags applied to the analytics switches.
#include "Platform/ManagedRuntime/OrvaneObject.h"
#include "managed/engine-api/analytics/privacy/PrivacyFlags.h"

namespace VorelEngine::Analytics
{
struct PrivacyJson : OrvaneObject
{
    // The service may only switch a feature off, or switch tracking limitation on. Each switch
    // is set on its own: an exception is logged and the next one is still set.
    static void ApplyFlags(PrivacyFlags flags);
    static OrvaneString* ToJson(PrivacyUserRecord record);
    static OrvaneString* ToJson(PrivacyFlags flags);
    // Raise for text that holds no such record.
    static PrivacyFlagsResponse ParseFlagsResponse(OrvaneString* json);
    static PrivacyPageResponse ParsePageResponse(OrvaneString* json);
};

// The engine values the user record is filled from.
struct PrivacyIds : OrvaneObject
{
    static OrvaneString* GetApplicationId();
    static OrvaneString* GetUserId();
    static int64_t GetSessionId();
    static OrvaneString* GetDeviceId();
};
}
