/*
 * Turns a CommonHeader into compact JSON text, either as a bare object or nested under one key.
 * Both forms go through the same field writer, so member order and the handling of optional
 * members match. Each call builds its own writer, so nothing is kept from one call to the next.
 */
#include "Modules/CloudWebServices/CommonHeader.h"

#include "Modules/JSONSerialize/JsonTransferWrite.h"
#include "PlatformDependent/iPhonePlayer/System/DeviceInfo.h"

namespace VorelEngine
{
namespace CloudWebService
{
namespace
{
// The order of these calls is the order in the text, which the tests compare as a whole.
void WriteHeaderFields(JsonTransferWrite& writer, const CommonHeader& header)
{
    JsonWriteStringField(writer, header.appid.c_str(), "appid");
    JsonWriteStringField(writer, header.userid.c_str(), "userid");
    writer.TransferUInt64(header.sessionid, "sessionid");
    JsonWriteStringField(writer, header.platform.c_str(), "platform");
    writer.TransferUInt32(header.platformid, "platformid");
    JsonWriteStringField(writer, header.sdk_ver.c_str(), "sdk_ver");
    // Flags are written only as true, so a missing member stands for false.
    if (header.debug_device)
        writer.TransferBool(true, "debug_device");
    if (!header.localprojectid.empty())
        JsonWriteStringField(writer, header.localprojectid.c_str(), "localprojectid");
    if (!header.build_guid.empty())
        JsonWriteStringField(writer, header.build_guid.c_str(), "build_guid");
    if (!header.deviceid.empty())
        JsonWriteStringField(writer, header.deviceid.c_str(), "deviceid");
    if (header.service_disabled)
        writer.TransferBool(true, "service_disabled");
}
}

core::string GetAnalyticsSdkVersion()
{
    core::string version("u");
    version += EngineVersionString();
    return version;
}

core::string CommonHeaderToJson(const CommonHeader& header)
{
    JsonTransferWrite writer(0);
    WriteHeaderFields(writer, header);
    core::string text;
    writer.OutputToString(text, kJsonOutputCompact);
    return text;
}

core::string CommonHeaderToWrappedJson(const CommonHeader& header, const core::string& key)
{
    JsonTransferWrite writer(0);
    JsonValue* parent = writer.BeginField(key.c_str(), 0);
    if (parent != nullptr)
    {
        // The new field must be an object before WriteHeaderFields can add members to it.
        writer.SetObjectValue();
        WriteHeaderFields(writer, header);
        writer.EndField(parent);
    }
    core::string text;
    writer.OutputToString(text, kJsonOutputCompact);
    return text;
}
}
}
