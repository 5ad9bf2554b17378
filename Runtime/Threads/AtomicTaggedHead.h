#pragma once

#include <cstdint>

// A pointer and a 64-bit tag read and written together as one 16-byte unit through a 128-bit
// compare-and-swap, so a head that was popped and pushed back in between is told apart by its
// tag. Load reads the pair as one unit and is never torn. LoadTag and LoadPointer read one half
// each with a plain load, which leaves the line shared instead of taking it for a write, so that
// threads polling a head do not slow down the threads changing it.
struct TaggedPointer
{
    void* pointer;
    uint64_t tag;
};

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the halves are read at their byte offsets");

class alignas(16) AtomicTaggedHead
{
public:
    AtomicTaggedHead() : m_Value(0) {}

    AtomicTaggedHead(const AtomicTaggedHead&) = delete;
    AtomicTaggedHead& operator=(const AtomicTaggedHead&) = delete;

    void Clear() { Store(nullptr, 0); }
    TaggedPointer Load() { return Unpack(__sync_val_compare_and_swap(&m_Value, 0, 0)); }
    void* LoadPointer() { return __atomic_load_n(&m_Halves.pointer, __ATOMIC_ACQUIRE); }
    uint64_t LoadTag() { return __atomic_load_n(&m_Halves.tag, __ATOMIC_ACQUIRE); }
    // The pointer, then the tag, each read alone: the pair may never have been there at once.
    // Only a first guess for CompareExchange, which checks the whole pair it replaces. Where
    // every change advances the tag, a pair whose tag is still current when the exchange
    // succeeds was the pair from the tag's reading on. Reading the tag last acquires whatever
    // the exchange that put the pointer there released.
    TaggedPointer LoadGuess()
    {
        void* pointer = LoadPointer();
        return { pointer, LoadTag() };
    }
    void Store(void* pointer, uint64_t tag);
    // Replaces the pointer and keeps the tag, without an exchange: only while no other thread
    // can change the pair (others may still read it, or try an exchange that fails).
    void StorePointerKeepTag(void* pointer) { __atomic_store_n(&m_Halves.pointer, pointer, __ATOMIC_RELEASE); }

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
    // The tag in the low half: it shares its address with the whole unit, which is where
    // acquiring it meets the exchanges that released it.
    static unsigned __int128 Pack(TaggedPointer value)
    {
        return (static_cast<unsigned __int128>(reinterpret_cast<uintptr_t>(value.pointer)) << 64) | value.tag;
    }
    static TaggedPointer Unpack(unsigned __int128 value)
    {
        return { reinterpret_cast<void*>(static_cast<uintptr_t>(value >> 64)), static_cast<uint64_t>(value) };
    }

    struct Halves
    {
        uint64_t tag;
        void* pointer;
    };

    union
    {
        unsigned __int128 m_Value;  // tag in the low half, pointer in the high half
        Halves m_Halves;
    };
};

static_assert(sizeof(AtomicTaggedHead) == 16 && alignof(AtomicTaggedHead) == 16, "one 16-byte unit");
