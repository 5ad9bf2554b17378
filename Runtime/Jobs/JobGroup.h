#pragma once

#include <atomic>
#include <cstdint>

#include "Runtime/Jobs/JobFence.h"
#include "Runtime/Threads/AtomicNode.h"
#include "Runtime/Threads/AtomicTaggedHead.h"

class AtomicQueue;

// Bits of JobInfo::flags.
enum JobInfoFlags : uint32_t
{
    kJobIndexMask = 0x3fffffffu,
    kJobPassesIndex = 1u << 30,    // call with (user data, index)
    kJobOfGroupArray = 1u << 31,   // set on jobs of arrays and parallel groups; changes nothing when run
};

// Bits of JobGroup::count.
enum JobGroupCountBits : uint32_t
{
    kGroupJobCountMask = 0x7fffffffu,
    kGroupHeldBit = 1u << 31,  // the group queue or a batch still refers to the group
};

// One job, pooled. Lists link through next, which comes first so that the lock-free stacks can
// carry the record as their node.
struct JobInfo
{
    JobInfo* next;
    union
    {
        JobFunction function;                // flags without kJobPassesIndex
        JobForEachFunction forEachFunction;  // flags with kJobPassesIndex
    };
    void* userData;
    uint32_t flags;        // JobInfoFlags
    JobGroup* group;       // the owner; null for the wake-up record of a waiting thread
};

static_assert(sizeof(JobInfo) == 40, "the job record is five words");

// A group of jobs behind one fence, pooled. Its version (the head's tag) is even while idle or
// waiting to start and odd while it runs: scheduling records v, claiming sets v + 1, completion
// v + 2. Versions only grow, also across reuse, which is what makes old fences read as done.
struct JobGroup
{
    // Before the start: the group's own jobs. While running: jobs of groups that depend on this
    // one and wake-up records of waiting threads, all released at completion.
    AtomicTaggedHead head;
    std::atomic<uint32_t> count = 0;   // JobGroupCountBits; jobs not finished, +1 while a completion function waits
    JobInfo* tail = nullptr;           // last of the group's own jobs
    JobCompletionFunction completion = nullptr;
    void* userData = nullptr;          // the completion function's argument
    AtomicNode* node = nullptr;        // carries the group through the group queue and the pool; data[0] = this
    JobFence* dependencies = nullptr;  // dependency groups only: one fence per placeholder job (TempJobAlloc)
    int32_t dependencyCount = 0;
    JobFence dependency;               // to finish before the jobs run; null or the queue's root for none

    JobGroup() = default;
    ~JobGroup() { FreeDependencies(); }
    JobGroup(const JobGroup&) = delete;
    JobGroup& operator=(const JobGroup&) = delete;

    void FreeDependencies();
};

// A lock-free reader that lost a race may still read a recycled record's link or node words for
// a moment (and drops what it read), so those are written atomically.
inline void StoreJobLink(JobInfo* job, JobInfo* next)
{
    __atomic_store_n(&job->next, next, __ATOMIC_RELAXED);
}

inline void StoreNodeWord(void** word, void* value)
{
    __atomic_store_n(word, value, __ATOMIC_RELAXED);
}

// Released: a late reader may reach the next node through this link alone (the group queue's
// read-ahead does, acquiring it), and must then find the node, and the group on it, as the linking
// thread left them, even when that thread has only just allocated them.
inline void StoreNodeLink(AtomicNode* node, AtomicNode* next)
{
    __atomic_store_n(&node->next, next, __ATOMIC_RELEASE);
}

// Asks for the line of a record about to be written, in a state that allows writing, so that
// the write does not wait for it. Only a hint: any address will do, nothing is read.
inline void PrefetchForWrite(const void* address)
{
    __builtin_prefetch(address, 1);
}

// Where a fence's group stands, comparing 32-bit tags so that versions past 2^32 still work.
enum JobFenceState
{
    kJobFenceNotStarted,
    kJobFenceRunning,
    kJobFenceDone,
};

inline JobFenceState GetJobFenceState(uint64_t version, uint32_t tag)
{
    const uint32_t low = static_cast<uint32_t>(version);
    if (low == tag - 2u)
        return kJobFenceNotStarted;
    if (low == tag - 1u)
        return kJobFenceRunning;
    return kJobFenceDone;
}

// The process-wide pools of free groups (each still on its node) and free jobs, shared by every
// queue. Created with the main queue and destroyed after every queue has shut down; until then
// no group is ever freed, so a fence may always read its group's version.
bool CreateJobPools();
// Frees every pooled record. Fences then read as done without touching their groups.
void DestroyJobPools();
bool JobPoolsExist();

// A group with jobCount linked jobs (group set, everything else left to the caller), no
// completion function and the given dependency. Reuses pooled records; null when memory runs out.
JobGroup* AllocateJobGroup(int32_t jobCount, JobGroup* dependencyGroup, uint32_t dependencyTag);
// A pooled or new job record with no group; null when memory runs out.
JobInfo* AllocateJobInfo();
void ReleaseJobInfos(JobInfo* first, JobInfo* last);
// Frees the group's dependency array and returns it, on its node, to the pool.
void RecycleJobGroup(JobGroup* group);
// Before a group queue is destroyed: its dummy node has passed through the pools, where a late
// reader may still look at it, so it goes to the pool with a new group and a node nobody else
// has seen takes its place, to be freed with the queue.
void ReplaceQueueDummy(AtomicQueue* queue);
