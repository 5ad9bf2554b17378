#pragma once

#include <atomic>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Threads/AtomicNode.h"
#include "Runtime/Threads/AtomicTaggedHead.h"

// Lock-free first-in-first-out list of caller-owned nodes with a dummy node at the head, for
// any number of producers and consumers. A dequeue returns the old dummy carrying the oldest
// payload, and the node that carried it becomes the new dummy; owners that pool nodes recycle
// whatever node Dequeue returns. A returned node may be enqueued again at once: the head's
// version tag keeps a late consumer from acting on it (such a consumer may still read the
// node's words, and drops what it read). Nodes must stay allocated while the queue lives.
class alignas(64) AtomicQueue
{
public:
    void Enqueue(AtomicNode* node) { EnqueueChain(node, node); }
    // Appends a chain already linked from first to last.
    void EnqueueChain(AtomicNode* first, AtomicNode* last);
    // A node carrying the oldest payload, or null when the queue is empty.
    AtomicNode* Dequeue();
    bool IsEmpty();

private:
    friend AtomicQueue* CreateAtomicQueue(MemLabelId label);
    friend void DestroyAtomicQueue(AtomicQueue* queue, MemLabelId label);

    AtomicQueue(AtomicNode* dummy, MemLabelId label);

    AtomicTaggedHead m_Head;                // the current dummy and a version; consumers' line
    alignas(64) std::atomic<AtomicNode*> m_Tail;  // the last node, the dummy when empty; producers' line
    MemLabelId m_Label;                     // label of the record and of the dummy node
};

static_assert(sizeof(AtomicQueue) == 128, "head and tail each on a cache line of their own");

// A new empty queue and its dummy node, both under label. Null when memory runs out.
AtomicQueue* CreateAtomicQueue(MemLabelId label);
// Frees the queue's current dummy under the queue's label, then the record under label. Nodes
// still queued are the caller's and are not touched. Null is accepted.
void DestroyAtomicQueue(AtomicQueue* queue, MemLabelId label);
