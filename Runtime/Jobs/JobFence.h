#pragma once

#include <cstdint>

struct JobGroup;

// What a job runs: plain jobs get their user data, jobs of parallel groups their index as well.
typedef void (*JobFunction)(void* userData);
typedef void (*JobForEachFunction)(void* userData, uint32_t index);
// Runs once after every job of its group has finished.
typedef void (*JobCompletionFunction)(void* userData);

// Scheduling flags.
enum JobScheduleFlags : uint32_t
{
    kJobScheduleDefault = 0,       // through the group queue: a worker unpacks the group and runs its first job
    kJobSchedulePublishNow = 1,    // straight onto the ready stack
    kJobScheduleNoDependency = 2,  // no standing dependency instead of the queue's root fence; same effect
};

// One entry of a job array: the job calls function(userData).
struct JobArrayItem
{
    JobFunction function;
    void* userData;
};

// The handle of a scheduled group: two words, copied freely. An all-zero fence is complete. A
// fence stays valid after its group has been recycled: the group's version has moved on, so the
// fence reads as done.
struct JobFence
{
    JobGroup* group = nullptr;  // null: nothing to wait for
    uint32_t tag = 0;           // the group's version when scheduled, plus 2

    bool operator==(const JobFence& other) const { return group == other.group && tag == other.tag; }
};
