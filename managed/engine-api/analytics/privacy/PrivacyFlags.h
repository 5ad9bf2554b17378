#pragma once
// The player's analytics tracking choices and the records the data-privacy service exchanges.
#include <cstdint>

#include "Platform/ManagedRuntime/OrvaneObject.h"

namespace VorelEngine::Analytics
{
struct PrivacyFlags
{
    bool reported;              // handed to the fetch callback; applied to no service
    bool analytics;
    bool deviceStats;
    bool limitUserTracking;
    bool performanceReporting;
};
static_assert(sizeof(PrivacyFlags) == 5, "five flags, byte by byte");

struct PrivacyUserRecord
{
    OrvaneString* appid;
    OrvaneString* userid;
    int64_t sessionid;
    OrvaneString* platform;
    int32_t platformid;
    OrvaneString* sdk_ver;
    bool debug_device;
    OrvaneString* deviceid;
    OrvaneString* plugin_ver;
};

// The flags answer; its first member is not read.
struct PrivacyFlagsResponse
{
    int64_t status;
    PrivacyFlags optOut;
};

// The page answer; its second member is not read.
struct PrivacyPageResponse
{
    OrvaneString* url;
    int64_t expires;
};
}
