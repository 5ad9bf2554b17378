#pragma once

#include "Runtime/Logging/LogSystem.h"

// Keeps the log's stack-trace policies across a test that changes them or whose console text
// depends on them (anything that loads player settings changes them for the whole process).
// Restoring leaves nothing forced.
class ScopedStackTracePolicies
{
public:
    ScopedStackTracePolicies()
    {
        for (int32_t type = 0; type < kLogTypeCount; ++type)
            m_Saved[type] = GetStackTraceLogType(static_cast<LogType>(type));
    }

    // Starts every type from one known policy, nothing forced.
    explicit ScopedStackTracePolicies(StackTraceLogType policy)
        : ScopedStackTracePolicies()
    {
        SetAll(policy);
    }

    ~ScopedStackTracePolicies()
    {
        for (int32_t type = 0; type < kLogTypeCount; ++type)
        {
            ForceStackTraceLogType(static_cast<LogType>(type), -1);
            SetStackTraceLogType(static_cast<LogType>(type), m_Saved[type]);
        }
    }

    ScopedStackTracePolicies(const ScopedStackTracePolicies&) = delete;
    ScopedStackTracePolicies& operator=(const ScopedStackTracePolicies&) = delete;

    static void SetAll(StackTraceLogType policy)
    {
        for (int32_t type = 0; type < kLogTypeCount; ++type)
        {
            ForceStackTraceLogType(static_cast<LogType>(type), -1);
            SetStackTraceLogType(static_cast<LogType>(type), policy);
        }
    }

    StackTraceLogType Saved(LogType type) const { return m_Saved[type]; }

private:
    StackTraceLogType m_Saved[kLogTypeCount];
};
