#pragma once

#include <cstdint>

// A pointer and a 64-bit tag read and written together as one 16-byte unit. Every access,
// loads included, is a 128-bit compare-and-swap, so the pair is never seen torn and a head
// that was popped and pushed back in between is told apart by its tag.
struct TaggedPointer
{
    void* pointer;
    uint64_t tag;
};

class alignas(16) AtomicTaggedHead
{
public:
    AtomicTaggedHead() : m_Value(0) {}

    AtomicTaggedHead(const AtomicTaggedHead&) = delete;
    AtomicTaggedHead& operator=(const AtomicTaggedHead&) = delete;

    void Clear() { Store(nullptr, 0); }
    TaggedPointer Load() { return Unpack(__sync_val_compare_and_swap(&m_Value, 0, 0)); }
    void* LoadPointer() { return Load().pointer; }
    uint64_t LoadTag() { return Load().tag; }
    void Store(void* pointer, uint64_t tag);

    // Replaces the pair when it still equals expected; otherwise expected receives the pair
    // found. Full barrier either way.
    bool CompareExchange(TaggedPointer& expected, TaggedPointer desired)
    {
        const unsigned __int128 wanted = Pack(expected);
        const unsigned __int128 found = __sync_val_compare_and_swap(&m_Value, wanted, Pack(desired));
        expected = Unpack(found);
        return found == wanted;
    }

    // Stores {null, newTag}; returns the pointer that was there.
    void* ExchangeClear(uint64_t newTag);
    // When the pair equals {pointer, tag}, stores {null, tag + 1} and returns the pointer;
    // otherwise null.
    void* ClaimIfEqual(void* pointer, uint64_t tag);
    // Links the chain first..(node whose link is lastLink) in front of the list, as long as the
    // tag still equals expectedTag; false, with the list unchanged, once it has moved on.
    bool PushIfTag(void* first, void** lastLink, uint64_t expectedTag);

private:
    static unsigned __int128 Pack(TaggedPointer value)
    {
        return (static_cast<unsigned __int128>(value.tag) << 64) | reinterpret_cast<uintptr_t>(value.pointer);
    }
    static TaggedPointer Unpack(unsigned __int128 value)
    {
        return { reinterpret_cast<void*>(static_cast<uintptr_t>(value)), static_cast<uint64_t>(value >> 64) };
    }

    unsigned __int128 m_Value;  // pointer in the low half, tag in the high half
};

static_assert(sizeof(AtomicTaggedHead) == 16 && alignof(AtomicTaggedHead) == 16, "one 16-byte unit");
