#include "Modules/CloudWebServices/PersistentValues.h"

#include "Modules/CloudWebServices/CloudServiceHandler.h"
#include "Modules/JSONSerialize/JsonTransferRead.h"
#include "Modules/JSONSerialize/JsonTransferWrite.h"
#include "PlatformDependent/iPhonePlayer/System/Preferences.h"

namespace VorelEngine
{
namespace CloudWebService
{
namespace
{
const char* const kValuesFileName = "values";
}

const char* const kAnalyticsValuesPreference = "vorel.analytics_values";

void BasePersistentValues::Reset()
{
    config_etag.assign("");
    app_info_hash = 0;
    app_installed = false;
}

void BasePersistentValues::Read(JsonTransferRead& reader)
{
    reader.TransferString(config_etag, "config_etag");
    reader.TransferUInt32(app_info_hash, "app_info_hash");
    reader.TransferBool(app_installed, "app_installed");
    reader.TransferString(engine_ver, "engine_ver");
    reader.TransferString(app_ver, "app_ver");
}

void BasePersistentValues::WriteBase(JsonTransferWrite& writer)
{
    JsonWriteStringField(writer, config_etag.c_str(), "config_etag");
    writer.TransferUInt32(app_info_hash, "app_info_hash");
    writer.TransferBool(app_installed, "app_installed");
    JsonWriteStringField(writer, engine_ver.c_str(), "engine_ver");
    JsonWriteStringField(writer, app_ver.c_str(), "app_ver");
}

void BasePersistentValues::Write(JsonTransferWrite& writer)
{
    WriteBase(writer);
}

void PersistentValues::Reset()
{
    BasePersistentValues::Reset();
    custom_event_time = 0;
    custom_event_count = 0;
}

void PersistentValues::Read(JsonTransferRead& reader)
{
    BasePersistentValues::Read(reader);
    reader.TransferUInt64(custom_event_time, "custom_event_time");
    reader.TransferUInt32(custom_event_count, "custom_event_count");
}

void PersistentValues::Write(JsonTransferWrite& writer)
{
    WriteBase(writer);
    writer.TransferUInt64(custom_event_time, "custom_event_time");
    writer.TransferUInt32(custom_event_count, "custom_event_count");
}

bool SaveValues(BasePersistentValues& values, CloudServiceHandler& handler, bool keepInFile)
{
    JsonTransferWrite writer(0);
    values.Write(writer);
    core::string text;
    writer.OutputToString(text, kJsonOutputCompact);
    if (keepInFile)
        return handler.WriteFile(core::string(kValuesFileName), text.data(), text.size());
    PrefsSetString(core::string(kAnalyticsValuesPreference), text);
    return true;
}

bool RestoreValues(BasePersistentValues& values, const CloudServiceHandler& handler, bool keepInFile)
{
    core::string text;
    if (keepInFile)
        handler.ReadFile(core::string(kValuesFileName), text);
    else
        text = PrefsGetString(core::string(kAnalyticsValuesPreference), core::string());
    if (text.empty())
        return false;
    JsonTransferRead reader(text.c_str(), 0);
    if (reader.HasParseError() || !reader.IsRootObject())
        return false;
    values.Read(reader);
    return true;
}
}
}
