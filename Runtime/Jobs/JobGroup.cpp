#include "Runtime/Jobs/JobGroup.h"

#include "Runtime/Allocator/Memory.h"
#include "Runtime/Jobs/JobNodeLinks.h"
#include "Runtime/Threads/AtomicQueue.h"
#include "Runtime/Threads/AtomicStack.h"
#include "Runtime/Threads/SpinLock.h"

static_assert(offsetof(JobInfo, next) == 0, "jobs are carried as stack nodes through their link");

namespace
{
AtomicStack* s_JobGroupPool = nullptr;  // free group nodes, each still carrying its group
AtomicStack* s_JobInfoPool = nullptr;   // free jobs

// How many records ahead of the one handed out a thread fetches.
const uint32_t kRecordFetchDistance = 6;

// A ring of the last records a thread let go of, with the groups they carry.
struct RecentRecords
{
    AtomicNode* records[kRecordFetchDistance] = {};
    void* groups[kRecordFetchDistance] = {};
    uint32_t next = 0;
};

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
    // The records this thread let go of last, for the fetch hints (WriteFetchHint).
    RecentRecords recentGroups;
    RecentRecords recentJobs;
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
    RecentRecords JobRecordCache::*recent;
    AtomicStack** pool;
    bool carriesGroup;
};

const RecordKind kGroupRecords = { &JobRecordCache::returnedGroups, &JobRecordCache::groups, &JobRecordCache::recentGroups, &s_JobGroupPool, true };
const RecordKind kJobRecords = { &JobRecordCache::returnedJobs, &JobRecordCache::jobs, &JobRecordCache::recentJobs, &s_JobInfoPool, false };

// Fetch hints. Records come back from the threads that ran them, so their lines sit in other
// caches, and a chain of free records can only be walked one miss at a time. So a thread that
// lets a record go writes into it the record it let go of kRecordFetchDistance records before
// (payload word 1, the job's user data) and, for a group node, that record's group (word 2):
// the record that far down the same chain, as long as nobody took the chain in between. A
// thread that takes the record fetches the hinted ones, whose lines then arrive while it uses
// the records in between. A stale hint costs one useless fetch; the words are rewritten when
// the record is handed out.
void WriteFetchHint(const RecordKind& kind, JobRecordCache& cache, AtomicNode* record)
{
    RecentRecords& recent = cache.*kind.recent;
    const uint32_t slot = recent.next % kRecordFetchDistance;
    StoreNodeWord(&record->data[1], recent.records[slot]);
    recent.records[slot] = record;
    if (kind.carriesGroup)
    {
        StoreNodeWord(&record->data[2], recent.groups[slot]);
        recent.groups[slot] = __atomic_load_n(&record->data[0], __ATOMIC_RELAXED);
    }
    ++recent.next;
}

void PrefetchRecord(const RecordKind& kind, const void* record, const void* group)
{
    if (record == nullptr)
        return;
    PrefetchForWrite(record);
    if (!kind.carriesGroup)
    {
        PrefetchForWrite(static_cast<const char*>(record) + sizeof(JobInfo) - 1);
        return;
    }
    if (group == nullptr)
        return;
    PrefetchForWrite(group);
    PrefetchForWrite(static_cast<const char*>(group) + sizeof(JobGroup) / 2);
    PrefetchForWrite(static_cast<const char*>(group) + sizeof(JobGroup) - 1);
}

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

// The next free record of the kind, null when there is none anywhere. The records (and the
// groups they carry) kRecordFetchDistance places ahead are fetched meanwhile, so that a thread
// allocating one after another finds them in its cache.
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
        // The hints reach only records further down: those before them are fetched now.
        AtomicNode* record = taken;
        for (uint32_t place = 0; place < kRecordFetchDistance && record != nullptr; ++place)
        {
            PrefetchRecord(kind, record, kind.carriesGroup ? __atomic_load_n(&record->data[0], __ATOMIC_RELAXED) : nullptr);
            record = LoadNodeLink(record);
        }
    }
    AtomicNode* record = taken;
    taken = LoadNodeLink(record);
    PrefetchRecord(kind, __atomic_load_n(&record->data[1], __ATOMIC_RELAXED), kind.carriesGroup ? __atomic_load_n(&record->data[2], __ATOMIC_RELAXED) : nullptr);
    return record;
}

void ReturnFreeRecords(const RecordKind& kind, AtomicNode* first, AtomicNode* last)
{
    JobRecordCache& cache = t_RecordCache;
    ListCache(cache);
    for (AtomicNode* record = first;; record = LoadNodeLink(record))
    {
        WriteFetchHint(kind, cache, record);
        if (record == last)
            break;
    }
    (cache.*kind.returned).PushChain(first, last);
}

JobGroup* CreateGroupOnNode()
{
    // A node's words are only ever written atomically, from the first write on: a late reader
    // of a queue may reach the node through a link it read without ordering once the node has
    // been through the pools.
    AtomicNode* node = static_cast<AtomicNode*>(NewWithLabel(sizeof(AtomicNode), kMemThread, alignof(AtomicNode), "", __LINE__));
    JobGroup* group = NewObjectWithLabel<JobGroup>(kMemThread);
    if (node == nullptr || group == nullptr)
    {
        DeleteWithLabel(node, kMemThread);
        DeleteObjectWithLabel(group, kMemThread);
        return nullptr;
    }
    StoreNodeLink(node, nullptr);
    StoreNodeWord(&node->data[0], group);
    StoreNodeWord(&node->data[1], nullptr);
    StoreNodeWord(&node->data[2], nullptr);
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
