#include "Runtime/Jobs/JobGroup.h"

#include "Runtime/Allocator/Memory.h"
#include "Runtime/Threads/AtomicQueue.h"
#include "Runtime/Threads/AtomicStack.h"
#include "Runtime/Threads/SpinLock.h"

static_assert(offsetof(JobInfo, next) == 0, "jobs are carried as stack nodes through their link");

namespace
{
AtomicStack* s_JobGroupPool = nullptr;  // free group nodes, each still carrying its group
AtomicStack* s_JobInfoPool = nullptr;   // free jobs

AtomicNode* AsNode(JobInfo* job)
{
    return reinterpret_cast<AtomicNode*>(job);
}

AtomicNode* LoadNodeLink(AtomicNode* node)
{
    return __atomic_load_n(&node->next, __ATOMIC_RELAXED);
}

// Free records move through three tiers, so that no line is written by every thread for every
// record. A thread lets records go onto stacks of its own (one for groups, one for jobs); a
// thread that allocates takes whole chains into its private chains and hands records out from
// there. Chains come from its own stacks first, then the shared pools, then the stacks of other
// threads, so a record that any thread let go of is found before anything is allocated anew.
// Every cache is on a list, for those searches and for DestroyJobPools, which frees what the
// caches hold; a thread that ends moves what it holds to the shared pools.
struct JobRecordCache
{
    AtomicStack returnedGroups;    // group nodes, each carrying its group
    AtomicStack returnedJobs;      // jobs, carried as nodes through their link
    AtomicNode* groups = nullptr;  // taken, private: handed out one by one
    AtomicNode* jobs = nullptr;
    JobRecordCache* nextCache = nullptr;
    bool listed = false;

    JobRecordCache() = default;
    JobRecordCache(const JobRecordCache&) = delete;
    JobRecordCache& operator=(const JobRecordCache&) = delete;
    ~JobRecordCache();
};

SpinLock s_CacheListLock;  // guards the list, and the pools' existence for the caches on it
JobRecordCache* s_CacheList = nullptr;
thread_local JobRecordCache t_RecordCache;

// Where the records of one kind live in the caches and the pools.
struct RecordKind
{
    AtomicStack JobRecordCache::*returned;
    AtomicNode* JobRecordCache::*taken;
    AtomicStack** pool;
    bool carriesGroup;
};

const RecordKind kGroupRecords = { &JobRecordCache::returnedGroups, &JobRecordCache::groups, &s_JobGroupPool, true };
const RecordKind kJobRecords = { &JobRecordCache::returnedJobs, &JobRecordCache::jobs, &s_JobInfoPool, false };

void ListCache(JobRecordCache& cache)
{
    if (cache.listed)
        return;
    SpinLock::ScopedLock lock(s_CacheListLock);
    cache.nextCache = s_CacheList;
    s_CacheList = &cache;
    cache.listed = true;
}

AtomicNode* LastOfChain(AtomicNode* node)
{
    for (AtomicNode* next = LoadNodeLink(node); next != nullptr; next = LoadNodeLink(node))
        node = next;
    return node;
}

void MoveChainToPool(AtomicNode* chain, AtomicStack* pool)
{
    if (chain != nullptr)
        pool->PushChain(chain, LastOfChain(chain));
}

void FreeGroupNodes(AtomicNode* node);
void FreeJobInfos(AtomicNode* node);

JobRecordCache::~JobRecordCache()
{
    SpinLock::ScopedLock lock(s_CacheListLock);
    if (!listed)
        return;
    for (JobRecordCache** link = &s_CacheList; *link != nullptr; link = &(*link)->nextCache)
    {
        if (*link == this)
        {
            *link = nextCache;
            break;
        }
    }
    // Without pools (they went while this thread still ran) the thread frees what it holds.
    if (s_JobGroupPool == nullptr)
    {
        FreeGroupNodes(groups);
        FreeGroupNodes(returnedGroups.PopAll());
        FreeJobInfos(jobs);
        FreeJobInfos(returnedJobs.PopAll());
        return;
    }
    MoveChainToPool(groups, s_JobGroupPool);
    MoveChainToPool(returnedGroups.PopAll(), s_JobGroupPool);
    MoveChainToPool(jobs, s_JobInfoPool);
    MoveChainToPool(returnedJobs.PopAll(), s_JobInfoPool);
}

// A chain of free records of the kind for the calling thread's cache; null when there are none.
AtomicNode* FindFreeChain(const RecordKind& kind, JobRecordCache& cache)
{
    AtomicNode* chain = (cache.*kind.returned).PopAll();
    if (chain == nullptr)
        chain = (*kind.pool)->PopAll();
    if (chain == nullptr)
    {
        SpinLock::ScopedLock lock(s_CacheListLock);
        for (JobRecordCache* other = s_CacheList; other != nullptr && chain == nullptr; other = other->nextCache)
            chain = (other->*kind.returned).PopAll();
    }
    return chain;
}

// The next free record of the kind, null when there is none anywhere. Records come back from
// other threads, so their lines are elsewhere: the record after next is fetched ahead, as is the
// group the next one carries, so that a thread allocating one after another finds them in its
// cache.
AtomicNode* TakeFreeRecord(const RecordKind& kind)
{
    JobRecordCache& cache = t_RecordCache;
    AtomicNode*& taken = cache.*kind.taken;
    if (taken == nullptr)
    {
        taken = FindFreeChain(kind, cache);
        if (taken == nullptr)
            return nullptr;
        ListCache(cache);
    }
    AtomicNode* record = taken;
    AtomicNode* next = LoadNodeLink(record);
    taken = next;
    if (next != nullptr)
    {
        __builtin_prefetch(LoadNodeLink(next), 1);
        if (kind.carriesGroup)
        {
            char* group = static_cast<char*>(next->data[0]);
            __builtin_prefetch(group, 1);
            __builtin_prefetch(group + sizeof(JobGroup) - 1, 1);
        }
    }
    return record;
}

void ReturnFreeRecords(const RecordKind& kind, AtomicNode* first, AtomicNode* last)
{
    JobRecordCache& cache = t_RecordCache;
    ListCache(cache);
    (cache.*kind.returned).PushChain(first, last);
}

JobGroup* CreateGroupOnNode()
{
    AtomicNode* node = NewObjectWithLabel<AtomicNode>(kMemThread);
    JobGroup* group = NewObjectWithLabel<JobGroup>(kMemThread);
    if (node == nullptr || group == nullptr)
    {
        DeleteObjectWithLabel(node, kMemThread);
        DeleteObjectWithLabel(group, kMemThread);
        return nullptr;
    }
    node->data[0] = group;
    node->data[1] = nullptr;
    node->data[2] = nullptr;
    group->node = node;
    return group;
}

JobGroup* PopOrCreateGroup()
{
    AtomicNode* node = TakeFreeRecord(kGroupRecords);
    if (node == nullptr)
        return CreateGroupOnNode();
    JobGroup* group = static_cast<JobGroup*>(node->data[0]);
    StoreNodeWord(&node->data[1], nullptr);
    StoreNodeWord(&node->data[2], nullptr);
    group->node = node;
    return group;
}

// Links count jobs of the group from first to last; false (nothing kept) when memory runs out.
bool AllocateGroupJobs(JobGroup* group, int32_t count, JobInfo*& first, JobInfo*& last)
{
    first = nullptr;
    last = nullptr;
    for (int32_t index = 0; index < count; ++index)
    {
        JobInfo* job = AllocateJobInfo();
        if (job == nullptr)
        {
            if (first != nullptr)
                ReleaseJobInfos(first, last);
            return false;
        }
        job->group = group;
        StoreJobLink(job, nullptr);
        if (last != nullptr)
            StoreJobLink(last, job);
        else
            first = job;
        last = job;
    }
    return true;
}

void FreeGroupNodes(AtomicNode* node)
{
    while (node != nullptr)
    {
        AtomicNode* next = node->next;
        DeleteObjectWithLabel(static_cast<JobGroup*>(node->data[0]), kMemThread);
        DeleteObjectWithLabel(node, kMemThread);
        node = next;
    }
}

void FreeJobInfos(AtomicNode* node)
{
    while (node != nullptr)
    {
        AtomicNode* next = node->next;
        DeleteWithLabel(node, kMemThread);
        node = next;
    }
}

// With the pools gone, records that threads let go of go with them; the caches stay listed. A
// thread's private chains are its own: another thread may be handing records out of them at this
// moment, so only the calling thread's are freed here, and every other thread frees or pools its
// own when it ends. The caller holds the list's lock.
void FreeCachedRecords()
{
    for (JobRecordCache* cache = s_CacheList; cache != nullptr; cache = cache->nextCache)
    {
        FreeGroupNodes(cache->returnedGroups.PopAll());
        FreeJobInfos(cache->returnedJobs.PopAll());
    }
    JobRecordCache& own = t_RecordCache;
    FreeGroupNodes(own.groups);
    FreeJobInfos(own.jobs);
    own.groups = nullptr;
    own.jobs = nullptr;
}
}

void JobGroup::FreeDependencies()
{
    if (dependencies != nullptr)
        FreeWithLabel(dependencies, kMemTempJobAlloc);
    dependencies = nullptr;
    dependencyCount = 0;
}

bool CreateJobPools()
{
    if (JobPoolsExist())
        return true;
    s_JobGroupPool = CreateAtomicStack();
    s_JobInfoPool = CreateAtomicStack();
    if (s_JobGroupPool != nullptr && s_JobInfoPool != nullptr)
        return true;
    DestroyJobPools();
    return false;
}

void DestroyJobPools()
{
    SpinLock::ScopedLock lock(s_CacheListLock);
    FreeCachedRecords();
    if (s_JobGroupPool != nullptr)
        FreeGroupNodes(s_JobGroupPool->PopAll());
    if (s_JobInfoPool != nullptr)
        FreeJobInfos(s_JobInfoPool->PopAll());
    DestroyAtomicStack(s_JobGroupPool);
    DestroyAtomicStack(s_JobInfoPool);
    s_JobGroupPool = nullptr;
    s_JobInfoPool = nullptr;
}

bool JobPoolsExist()
{
    return s_JobGroupPool != nullptr;
}

JobGroup* AllocateJobGroup(int32_t jobCount, JobGroup* dependencyGroup, uint32_t dependencyTag)
{
    JobGroup* group = PopOrCreateGroup();
    if (group == nullptr)
        return nullptr;
    StoreNodeLink(group->node, nullptr);

    JobInfo* first = nullptr;
    JobInfo* last = nullptr;
    if (!AllocateGroupJobs(group, jobCount, first, last))
    {
        RecycleJobGroup(group);
        return nullptr;
    }
    // No other thread changes a pooled group until it is published; what publishes it orders
    // these stores before it. A pooled group's list is empty and its version even; the version
    // is kept.
    group->tail = last;
    group->count.store(jobCount > 0 ? uint32_t(jobCount) : 0u, std::memory_order_relaxed);
    if (first != nullptr)
        group->head.StorePointerKeepTag(first);

    group->completion = nullptr;
    group->userData = nullptr;
    group->dependency = { dependencyGroup, dependencyTag };
    // Recycling freed any dependency array already; only the fields are set, without reading.
    group->dependencies = nullptr;
    group->dependencyCount = 0;
    return group;
}

JobInfo* AllocateJobInfo()
{
    AtomicNode* node = TakeFreeRecord(kJobRecords);
    // Aligned like a stack node, since the stacks carry it as one.
    JobInfo* job = node != nullptr ? reinterpret_cast<JobInfo*>(node)
                                   : static_cast<JobInfo*>(NewWithLabel(sizeof(JobInfo), kMemThread, alignof(AtomicNode), "", __LINE__));
    if (job != nullptr)
        job->group = nullptr;
    return job;
}

void ReleaseJobInfos(JobInfo* first, JobInfo* last)
{
    // A queue outliving the pools, against the rule, frees instead of pooling.
    if (!JobPoolsExist())
    {
        StoreJobLink(last, nullptr);
        FreeJobInfos(AsNode(first));
        return;
    }
    ReturnFreeRecords(kJobRecords, AsNode(first), AsNode(last));
}

void RecycleJobGroup(JobGroup* group)
{
    group->FreeDependencies();
    // A queue outliving the pools, against the rule, frees instead of pooling.
    if (s_JobGroupPool == nullptr)
    {
        StoreNodeLink(group->node, nullptr);
        FreeGroupNodes(group->node);
        return;
    }
    ReturnFreeRecords(kGroupRecords, group->node, group->node);
}

void ReplaceQueueDummy(AtomicQueue* queue)
{
    if (!JobPoolsExist())
        return;
    JobGroup* group = CreateGroupOnNode();
    if (group == nullptr)
        return;
    queue->Enqueue(group->node);
    group->node = queue->Dequeue();
    RecycleJobGroup(group);
}
