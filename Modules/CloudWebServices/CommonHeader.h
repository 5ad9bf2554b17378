#pragma once

#include <cstdint>

#include "Runtime/Containers/CoreString.h"

namespace VorelEngine
{
namespace CloudWebService
{
// What identifies the application, the player, the session and the build in every batch and
// configuration request. The last five members are written only when set.
struct CommonHeader
{
    core::string appid;
    core::string userid;
    uint64_t sessionid = 0;
    core::string platform = "iPhonePlayer";
    uint32_t platformid = 8;
    core::string sdk_ver;            // "u" and the engine's version
    bool debug_device = false;
    core::string localprojectid;     // 32 hexadecimal digits
    core::string build_guid;         // 32 hexadecimal digits
    core::string deviceid;           // "unknown" while user tracking is limited
    bool service_disabled = false;
};

// "u" followed by the running engine's version text.
core::string GetAnalyticsSdkVersion();
// The header as one compact JSON object.
core::string CommonHeaderToJson(const CommonHeader& header);
// A compact object whose only member, key, holds the header object.
core::string CommonHeaderToWrappedJson(const CommonHeader& header, const core::string& key);
}
}
