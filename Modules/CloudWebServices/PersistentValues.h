#pragma once

#include <cstdint>

#include "Runtime/Containers/CoreString.h"

class JsonTransferRead;
class JsonTransferWrite;

namespace VorelEngine
{
namespace CloudWebService
{
class CloudServiceHandler;

// What the analytics client keeps between runs to recognise a first install, an update and a
// configuration it already has.
class BasePersistentValues
{
public:
    virtual ~BasePersistentValues() {}
    // Clears the ETag, the device-info hash and the install mark.
    virtual void Reset();
    // Members missing from the reader keep their values.
    virtual void Read(JsonTransferRead& reader);
    virtual void Write(JsonTransferWrite& writer);

    core::string config_etag;
    core::string engine_ver;
    core::string app_ver;
    uint32_t app_info_hash = 0;
    bool app_installed = false;

protected:
    void WriteBase(JsonTransferWrite& writer);
};

class PersistentValues : public BasePersistentValues
{
public:
    void Reset() override;
    void Read(JsonTransferRead& reader) override;
    void Write(JsonTransferWrite& writer) override;

    uint64_t custom_event_time = 0;
    uint32_t custom_event_count = 0;
};

// The preference that holds the values when there is no persistent data folder.
extern const char* const kAnalyticsValuesPreference;

// Stores the values as compact JSON: in the handler's "values" file when kept in a file,
// otherwise in the preference. False when the file could not be written.
bool SaveValues(BasePersistentValues& values, CloudServiceHandler& handler, bool keepInFile);
// Reads them back; an empty or unreadable text leaves the values as they are. True when values
// were read.
bool RestoreValues(BasePersistentValues& values, const CloudServiceHandler& handler, bool keepInFile);
}
}
