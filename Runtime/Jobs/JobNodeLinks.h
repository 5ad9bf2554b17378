#pragma once

#include "Runtime/Jobs/JobGroup.h"
#include "Runtime/Threads/AtomicNode.h"

// The job records' views as the lock-free stacks and queues carry them: a job is carried through
// its link, which is its first field.

inline AtomicNode* AsNode(JobInfo* job)
{
    return reinterpret_cast<AtomicNode*>(job);
}

// The node's link, read relaxed.
inline AtomicNode* LoadNodeLink(AtomicNode* node)
{
    return __atomic_load_n(&node->next, __ATOMIC_RELAXED);
}
