#include "Runtime/Jobs/JobGroup.h"

#include "Runtime/Allocator/Memory.h"
#include "Runtime/Threads/AtomicQueue.h"
#include "Runtime/Threads/AtomicStack.h"

static_assert(offsetof(JobInfo, next) == 0, "jobs are carried as stack nodes through their link");

namespace
{
AtomicStack* s_JobGroupPool = nullptr;  // free group nodes, each still carrying its group
AtomicStack* s_JobInfoPool = nullptr;   // free jobs

AtomicNode* AsNode(JobInfo* job)
{
    return reinterpret_cast<AtomicNode*>(job);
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
    AtomicNode* node = s_JobGroupPool->Pop();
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
    group->tail = last;
    group->count.store(jobCount > 0 ? uint32_t(jobCount) : 0u);
    // A pooled group's list is empty and its version even; the version is kept.
    if (first != nullptr)
        group->head.Store(first, group->head.LoadTag());

    group->completion = nullptr;
    group->userData = nullptr;
    group->dependency = { dependencyGroup, dependencyTag };
    group->FreeDependencies();
    return group;
}

JobInfo* AllocateJobInfo()
{
    AtomicNode* node = s_JobInfoPool->Pop();
    // Aligned like a stack node, since the stacks carry it as one.
    JobInfo* job = node != nullptr ? reinterpret_cast<JobInfo*>(node)
                                   : static_cast<JobInfo*>(NewWithLabel(sizeof(JobInfo), kMemThread, alignof(AtomicNode), "", __LINE__));
    if (job != nullptr)
        job->group = nullptr;
    return job;
}

void ReleaseJobInfos(JobInfo* first, JobInfo* last)
{
    s_JobInfoPool->PushChain(AsNode(first), AsNode(last));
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
    s_JobGroupPool->Push(group->node);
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
