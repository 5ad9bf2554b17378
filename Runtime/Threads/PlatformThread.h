#pragma once

#include <cstdint>

#include "Runtime/Threads/ThreadUtility.h"

class Thread;

// A thread's priority level. The same number picks the quality-of-service class at creation and
// the scheduling priority applied afterwards.
enum ThreadPriority : int32_t
{
    kLowPriority = 0,          // background class; the policy's minimum
    kBelowNormalPriority = 1,  // utility class; halfway from the minimum to the creation priority
    kNormalPriority = 2,       // default class; the creation priority, left unchanged
    kAboveNormalPriority = 3,  // default class; no scheduling value of its own, applied as the minimum
    kHighPriority = 4,         // user-initiated class; the policy's maximum
    kRealtimePriority = 5,     // user-interactive class; the policy's maximum
};

// Quality-of-service class values of the platform.
enum QualityOfServiceClass : uint32_t
{
    kQualityOfServiceBackground = 9,
    kQualityOfServiceUtility = 17,
    kQualityOfServiceDefault = 21,
    kQualityOfServiceUserInitiated = 25,
    kQualityOfServiceUserInteractive = 33,
};

// Bounds of a scheduling policy and the priority a thread was created with.
struct SchedulingRange
{
    int32_t minimum;
    int32_t maximum;
    int32_t creation;
};

// The platform thread under a Thread record: creation, priority, name and join.
class PlatformThread
{
public:
    // Longest thread name the platform keeps, without the terminating NUL; longer names are cut.
    enum { kMaxNameLength = 15 };

    // Starts ThreadEntry on a new thread with the record as its argument. A non-zero stack size is
    // used as given; with 0 the platform default is used and the record's priority picks the
    // quality-of-service class. Returns the platform's result of the creation (0 on success).
    int Create(Thread* thread, uint32_t stackSize, int32_t processorMask);
    // Moves the thread to the scheduling priority of the record's level. When the platform keeps
    // another value, the record's level is corrected to the one obtained. Returns non-zero only
    // when the scheduling parameters cannot be read.
    int ApplyPriority(Thread* thread);
    // Names the calling thread after the record (cut to kMaxNameLength bytes).
    static void SetName(const Thread* thread);
    // Waits for the thread to end and clears the handle; failures are logged, never waited on.
    void Join(const Thread* thread);

    bool HasThread() const { return m_Thread != ThreadId(); }
    int32_t GetCreationPriority() const { return m_CreationPriority; }
    int32_t GetProcessorMask() const { return m_ProcessorMask; }

    static uint32_t QualityOfServiceClassForLevel(int32_t level);
    static int32_t SchedulingPriorityForLevel(int32_t level, const SchedulingRange& range);
    // The level that a scheduling priority the platform granted stands for; currentLevel when it
    // matches none.
    static int32_t LevelForSchedulingPriority(int32_t priority, int32_t currentLevel, const SchedulingRange& range);

private:
    ThreadId m_Thread = ThreadId();  // null when no thread exists or after a join
    int32_t m_CreationPriority = 0;  // reported by the platform right after creation
    int32_t m_ProcessorMask = -1;    // -1 = any processor; kept for the affinity hook, which sets nothing here
};
