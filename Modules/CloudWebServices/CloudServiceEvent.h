#pragma once

#include <atomic>
#include <cstdint>

#include "Runtime/Containers/CoreString.h"

class JsonTransferWrite;

namespace VorelEngine
{
namespace CloudWebService
{
// Event flags.
enum CloudServiceEventFlags : uint32_t
{
    kEventSendBlockNow = 1 << 0,   // the block holding the event is sent at once
    kEventSaveBlockNow = 1 << 1,   // the block holding the event is written to disk at once
};

// A scalar or text value with its kind, as the remote settings and the custom-event parameters
// keep them; each user numbers its kinds.
struct TypedValue
{
    int32_t kind = 0;
    union
    {
        int64_t integer;
        uint64_t unsignedInteger;
        double number;
        bool boolean;
    };
    core::string text;
    TypedValue() : integer(0) {}
};

// One analytics event: a type name, flags and a timestamp, writing its own fields as JSON.
class CloudServiceEvent
{
public:
    CloudServiceEvent(const char* name, uint32_t flags) : m_Name(name), m_Flags(flags) {}
    virtual ~CloudServiceEvent() {}

    CloudServiceEvent(const CloudServiceEvent&) = delete;
    CloudServiceEvent& operator=(const CloudServiceEvent&) = delete;

    // Writes "ts"; subclasses add their own members.
    virtual void WriteFields(JsonTransferWrite& writer);

    const core::string& GetName() const { return m_Name; }
    uint32_t GetFlags() const { return m_Flags; }
    uint64_t GetTimestamp() const { return m_Timestamp; }
    // Milliseconds since 1970-01-01 UTC, set just before serializing.
    void SetTimestamp(uint64_t milliseconds) { m_Timestamp = milliseconds; }

protected:
    core::string m_Name;
    uint32_t m_Flags;
    uint64_t m_Timestamp = 0;  // 0 until stamped
};

// An event whose fields come from a parameter object that its creator fills: under the
// parameter member name when one is given, otherwise as the event's own fields.
class CloudServiceEventWithParam : public CloudServiceEvent
{
public:
    CloudServiceEventWithParam(const char* name, uint32_t flags, const char* parameterName = "");
    ~CloudServiceEventWithParam() override;

    // The writer whose root object is the parameter object.
    JsonTransferWrite& GetParameters() { return *m_Parameters; }
    // With parameters and no parameter name, whatever was written before is replaced by them;
    // then "ts".
    void WriteFields(JsonTransferWrite& writer) override;

private:
    core::string m_ParameterName;
    JsonTransferWrite* m_Parameters;  // owned
};

// Reports an archived block whose directory could not be deleted.
class DataErrorEvent : public CloudServiceEvent
{
public:
    struct FileResult
    {
        core::string name;
        int32_t result = 0;
        int32_t locked = 0;

        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(name, "name");
            transfer.Transfer(result, "result");
            transfer.Transfer(locked, "locked");
        }
    };

    DataErrorEvent() : CloudServiceEvent("error", kEventSendBlockNow) {}

    void WriteFields(JsonTransferWrite& writer) override;

    core::string path;      // the archive folder
    core::string folder;    // the block's directory name
    FileResult files[2];    // "e" and "s"
};

// The event as one line of compact JSON. Version 0: {"type":name, fields...}; otherwise
// {"type":"[prefix.]name.vN","msg":{fields...}}. A null or empty prefix adds nothing.
void ToJson(CloudServiceEvent& event, core::string& out, uint32_t version, const char* prefix);

// How a block sends an entry.
enum EventEntryKind : uint32_t
{
    kEventEntryDefaultForm = 0,
    kEventEntryHeaderAndEvents = 1,
    kEventEntryCommonHeader = 2,
};

// One serialized event on its way to a block. Every holder takes a reference; the last
// release frees it.
struct EventEntry
{
    core::string text;   // one JSON line, without a line feed
    uint32_t flags = 0;  // CloudServiceEventFlags of the event
    void* owner = nullptr;  // the producer holding it while it is being added
    uint32_t kind = kEventEntryDefaultForm;
    std::atomic<int32_t> referenceCount { 1 };
};

// A new entry with one reference; null when memory runs out.
EventEntry* CreateEventEntry(const core::string& text, uint32_t flags, uint32_t kind);
void EntryRetain(EventEntry* entry);
void EntryRelease(EventEntry* entry);
}
}
