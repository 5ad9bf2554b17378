#include "Runtime/Threads/AtomicTaggedHead.h"

void AtomicTaggedHead::Store(void* pointer, uint64_t tag)
{
    TaggedPointer current = LoadGuess();
    while (!CompareExchange(current, { pointer, tag }))
    {
    }
}

void* AtomicTaggedHead::ExchangeClear(uint64_t newTag)
{
    TaggedPointer current = LoadGuess();
    while (!CompareExchange(current, { nullptr, newTag }))
    {
    }
    return current.pointer;
}

void* AtomicTaggedHead::ClaimIfEqual(void* pointer, uint64_t tag)
{
    TaggedPointer expected = { pointer, tag };
    if (!CompareExchange(expected, { nullptr, tag + 1 }))
        return nullptr;
    return pointer;
}

bool AtomicTaggedHead::PushIfTag(void* first, void** lastLink, uint64_t expectedTag)
{
    TaggedPointer current = LoadGuess();
    while (current.tag == expectedTag)
    {
        // The chain is not published yet, but a node recycled from a lock-free stack may still
        // have its link read by a stale pop elsewhere, so the link is written atomically.
        __atomic_store_n(lastLink, current.pointer, __ATOMIC_RELAXED);
        if (CompareExchange(current, { first, expectedTag }))
            return true;
    }
    return false;
}
