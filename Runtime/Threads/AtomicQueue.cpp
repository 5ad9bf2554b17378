#include "Runtime/Threads/AtomicQueue.h"

#include "Runtime/Allocator/Memory.h"

AtomicQueue::AtomicQueue(AtomicNode* dummy, MemLabelId label) : m_Tail(dummy), m_Label(label)
{
    m_Head.Store(dummy, 0);
}

void AtomicQueue::EnqueueChain(AtomicNode* first, AtomicNode* last)
{
    __atomic_store_n(&last->next, nullptr, __ATOMIC_RELAXED);
    AtomicNode* previous = m_Tail.exchange(last, std::memory_order_acq_rel);
    // Until this link is stored the queue looks as if it ended at previous.
    __atomic_store_n(&previous->next, first, __ATOMIC_RELEASE);
}

AtomicNode* AtomicQueue::Dequeue()
{
    // Every dequeue advances the tag, so an exchange that succeeds proves the guessed dummy,
    // from the tag's reading on, and what was read through it current.
    TaggedPointer head = m_Head.LoadGuess();
    for (;;)
    {
        AtomicNode* dummy = static_cast<AtomicNode*>(head.pointer);
        AtomicNode* next = __atomic_load_n(&dummy->next, __ATOMIC_ACQUIRE);
        if (next == nullptr)
            return nullptr;
        void* payload[3];
        for (int word = 0; word < 3; ++word)
            payload[word] = __atomic_load_n(&next->data[word], __ATOMIC_RELAXED);
        if (!m_Head.CompareExchange(head, { next, head.tag + 1 }))
            continue;
        // Late consumers may still read the old dummy's words; their exchange fails on the tag.
        for (int word = 0; word < 3; ++word)
            __atomic_store_n(&dummy->data[word], payload[word], __ATOMIC_RELAXED);
        return dummy;
    }
}

bool AtomicQueue::IsEmpty()
{
    // The tag is read after the pointer: the pair's exchange released the dummy's words there,
    // not at the pointer's half.
    AtomicNode* dummy = static_cast<AtomicNode*>(m_Head.LoadGuess().pointer);
    return __atomic_load_n(&dummy->next, __ATOMIC_ACQUIRE) == nullptr;
}

AtomicQueue* CreateAtomicQueue(MemLabelId label)
{
    AtomicNode* dummy = NewObjectWithLabel<AtomicNode>(label);
    if (dummy == nullptr)
        return nullptr;
    dummy->next = nullptr;
    void* memory = NewWithLabel(sizeof(AtomicQueue), label, alignof(AtomicQueue), "", __LINE__);
    if (memory == nullptr)
    {
        DeleteObjectWithLabel(dummy, label);
        return nullptr;
    }
    return new (memory) AtomicQueue(dummy, label);
}

void DestroyAtomicQueue(AtomicQueue* queue, MemLabelId label)
{
    if (queue == nullptr)
        return;
    DeleteObjectWithLabel(static_cast<AtomicNode*>(queue->m_Head.LoadPointer()), queue->m_Label);
    queue->~AtomicQueue();
    DeleteWithLabel(queue, label);
}
