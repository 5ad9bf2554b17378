/*
 * Passes a message on to the log only when its text, mode and instance id have not been seen
 * together before. A sorted set remembers what was logged; registered callbacks create and delete
 * it, and while it is null LogOnce logs without remembering.
 */
#include "Runtime/Utilities/LogOnce.h"

#include <cstring>
#include <set>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Containers/CoreString.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Callbacks/StaticInitRegistry.h"

namespace
{
struct LoggedMessage
{
    core::string message;
    int32_t mode;
    int32_t instanceID;
};

// By instance id, then mode, then message text.
struct LoggedMessageLess
{
    bool operator()(const LoggedMessage& left, const LoggedMessage& right) const
    {
        if (left.instanceID != right.instanceID)
            return left.instanceID < right.instanceID;
        if (left.mode != right.mode)
            return left.mode < right.mode;
        return strcmp(left.message.c_str(), right.message.c_str()) < 0;
    }
};

typedef std::set<LoggedMessage, LoggedMessageLess, stl_allocator<LoggedMessage, kMemUtility> > LogOnceHistory;

LogOnceHistory* s_History = nullptr;

void CreateHistory(void*)
{
    s_History = NewObjectWithLabel<LogOnceHistory>(kMemUtility);
}

void DestroyHistory(void*)
{
    DeleteObjectWithLabel(s_History, kMemUtility);
    // Later calls test this pointer, so it must not keep pointing at the deleted set.
    s_History = nullptr;
}

StaticInitRegistration s_HistoryRegistration(CreateHistory, DestroyHistory, 0);
}

void LogOnce(const char* message, int32_t mode, int32_t instanceID)
{
    // Null becomes empty text before strlen reads it, so null and "" count as the same message.
    if (message == nullptr)
        message = "";
    if (s_History != nullptr)
    {
        LoggedMessage key = { core::string(message, strlen(message), kMemUtility), mode, instanceID };
        // The insert both looks up and records: second is false when an equal key was already
        // there.
        if (!s_History->insert(key).second)
            return;
    }
    LogEntry entry;
    entry.message = message;
    entry.line = 0;
    entry.mode = mode;
    entry.instanceID = instanceID;
    LogMessage(entry);
}

void ClearLogOnceHistory()
{
    if (s_History != nullptr)
        s_History->clear();
}
