#pragma once
// Records every entry the central log call dispatches while it lives, through the log handlers.
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Misc/GlobalCallbacks.h"

struct RecordedLogEntry
{
    std::string message;
    std::string file;
    int32_t line;
    int32_t mode;
    int32_t instanceID;
    LogType type;
    std::string stacktrace;
};

class LogRecorder
{
public:
    LogRecorder() { GetGlobalCallbacks().logHandlers.Register(nullptr, Record, this); }
    ~LogRecorder() { GetGlobalCallbacks().logHandlers.Unregister(Record, this); }
    LogRecorder(const LogRecorder&) = delete;
    LogRecorder& operator=(const LogRecorder&) = delete;

    // The recorded entries whose message starts with `prefix`.
    std::vector<RecordedLogEntry> WithPrefix(const std::string& prefix) const
    {
        std::vector<RecordedLogEntry> found;
        for (const RecordedLogEntry& entry : entries)
            if (entry.message.rfind(prefix, 0) == 0)
                found.push_back(entry);
        return found;
    }
    // The recorded entries the log classified as `type`.
    std::vector<RecordedLogEntry> OfType(LogType type) const
    {
        std::vector<RecordedLogEntry> found;
        for (const RecordedLogEntry& entry : entries)
            if (entry.type == type)
                found.push_back(entry);
        return found;
    }

    std::vector<RecordedLogEntry> entries;

private:
    static void Record(void* userData, const LogEntry& entry, LogType type, bool)
    {
        static_cast<LogRecorder*>(userData)->entries.push_back({ entry.message, entry.file, entry.line, entry.mode, entry.instanceID, type, entry.stacktrace });
    }
};
