#include "Runtime/Threads/AtomicStack.h"

#include "Runtime/Allocator/Memory.h"

void AtomicStack::PushChain(AtomicNode* first, AtomicNode* last)
{
    TaggedPointer top = m_Head.LoadGuess();
    do
    {
        // Released: a late reader that reaches the node below through this link alone, acquiring
        // it, finds that node as its own pusher left it.
        __atomic_store_n(&last->next, static_cast<AtomicNode*>(top.pointer), __ATOMIC_RELEASE);
    }
    while (!m_Head.CompareExchange(top, { first, top.tag + 1 }));
}

AtomicNode* AtomicStack::Pop()
{
    // Every change advances the tag, so an exchange that succeeds proves the guessed top was
    // the top from the tag's reading on, and its link the one read here.
    TaggedPointer top = m_Head.LoadGuess();
    for (;;)
    {
        AtomicNode* node = static_cast<AtomicNode*>(top.pointer);
        if (node == nullptr)
            return nullptr;
        // The node may already be popped and relinked by another thread; the tag then makes
        // the exchange below fail and the link read here is dropped.
        AtomicNode* next = __atomic_load_n(&node->next, __ATOMIC_RELAXED);
        if (m_Head.CompareExchange(top, { next, top.tag + 1 }))
            return node;
    }
}

AtomicNode* AtomicStack::PopAll()
{
    TaggedPointer top = m_Head.LoadGuess();
    while (top.pointer != nullptr && !m_Head.CompareExchange(top, { nullptr, top.tag + 1 }))
    {
    }
    return static_cast<AtomicNode*>(top.pointer);
}

AtomicStack* CreateAtomicStack()
{
    return NewObjectWithLabel<AtomicStack>(kMemThread);
}

void DestroyAtomicStack(AtomicStack* stack)
{
    DeleteObjectWithLabel(stack, kMemThread);
}
