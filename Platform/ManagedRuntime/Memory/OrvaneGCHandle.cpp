// GC handles: 32-bit values naming a slot in one of two tables. Strong slots live in memory the
// collector scans (uncollectable chunks); weak slots hold hidden pointers registered as
// disappearing links, which the collector clears once their object is unreachable. Chunks never
// move, so registered links stay valid.
#define GC_THREADS
#include <gc/gc.h>

#include <cstring>
#include <mutex>
#include <vector>

#include "Platform/ManagedRuntime/Memory/OrvaneCollector.h"
#include "Platform/ManagedRuntime/OrvaneApi.h"
#include "Platform/ManagedRuntime/OrvaneObject.h"

namespace
{
enum HandleType : uint32_t
{
    kWeak = 1,
    kWeakTrackResurrection = 2,
    kStrong = 3,
    kPinned = 4,
};

constexpr uint32_t kTypeBits = 3;
constexpr uint32_t kChunkSize = 1024;
constexpr uint32_t kMaximumSlots = (UINT32_MAX >> kTypeBits) - 1;

// Grows by whole chunks; m_InUse has one entry for each index issued so far. Released indices go
// to m_Free and are taken back last in, first out, so the value of a freed handle can later name a
// new object.
class HandleTable
{
public:
    explicit HandleTable(bool weak) : m_Weak(weak) {}

    // Slot index, or -1 when no memory is left.
    int64_t Acquire()
    {
        if (!m_Free.empty())
        {
            const uint32_t index = m_Free.back();
            m_Free.pop_back();
            m_InUse[index] = true;
            return index;
        }
        // A chunk is filled before the next is made: with one chunk, index 1023 is the last to
        // fit, and at 1024 == 1 * 1024 a second chunk is allocated.
        if (m_InUse.size() == m_Chunks.size() * kChunkSize)
        {
            if (m_InUse.size() >= kMaximumSlots)
                return -1;
            const size_t bytes = sizeof(uintptr_t) * kChunkSize;
            // The collector's allocator needs the calling thread to be registered with it.
            OrvaneRegisterCurrentThread();
            // Weak chunks are not scanned: their hidden pointers must not keep objects alive.
            void* chunk = m_Weak ? GC_MALLOC_ATOMIC_UNCOLLECTABLE(bytes) : GC_MALLOC_UNCOLLECTABLE(bytes);
            if (chunk == nullptr)
                return -1;
            // The atomic variant returns uncleared memory, and zero has to mean empty: NewHandle
            // writes nothing into a weak slot for a null object.
            std::memset(chunk, 0, bytes);
            m_Chunks.push_back(static_cast<uintptr_t*>(chunk));
        }
        m_InUse.push_back(true);
        return static_cast<int64_t>(m_InUse.size() - 1);
    }

    bool IsLive(uint32_t index) const { return index < m_InUse.size() && m_InUse[index]; }
    // Index 2050 is item 2 of chunk 2. There is no bounds check, so pass an index that came from
    // Acquire or that IsLive accepted.
    uintptr_t& Slot(uint32_t index) { return m_Chunks[index / kChunkSize][index % kChunkSize]; }

    void Release(uint32_t index)
    {
        // Zeroing ends a strong slot's hold on its object and leaves a weak slot empty for its
        // next user.
        Slot(index) = 0;
        m_InUse[index] = false;
        m_Free.push_back(index);
    }

private:
    bool m_Weak;
    std::vector<uintptr_t*> m_Chunks;
    std::vector<bool> m_InUse;
    std::vector<uint32_t> m_Free;
};

struct Handles
{
    std::mutex mutex;
    HandleTable strong { false };
    HandleTable weak { true };
};

Handles& AllHandles()
{
    // Never deleted, so handles still resolve while static objects are destroyed at exit.
    static Handles* handles = new Handles();
    return *handles;
}

bool IsWeakType(uint32_t type) { return type == kWeak || type == kWeakTrackResurrection; }

// Adding 1 keeps 0 free as the failure value: index 0 strong gives (1 << 3) | 3 = 11, index 5
// pinned gives (6 << 3) | 4 = 52.
uint32_t MakeHandle(uint32_t index, uint32_t type) { return ((index + 1) << kTypeBits) | type; }

// Where a handle's object is kept; slot null for values no table handed out. Call with the lock held.
struct Located
{
    uintptr_t* slot = nullptr;
    HandleTable* table = nullptr;
    uint32_t index = 0;
    uint32_t type = 0;
};

Located Locate(uint32_t handle)
{
    Located located;
    located.type = handle & ((1u << kTypeBits) - 1);
    // Rejecting a zero upper part keeps the subtraction below from wrapping. Handle 52 passes: 52
    // & 7 = 4, 52 >> 3 = 6, so index 5.
    if (located.type < kWeak || located.type > kPinned || (handle >> kTypeBits) == 0)
        return located;
    located.index = (handle >> kTypeBits) - 1;
    located.table = IsWeakType(located.type) ? &AllHandles().weak : &AllHandles().strong;
    if (located.table->IsLive(located.index))
        located.slot = &located.table->Slot(located.index);
    return located;
}

uint32_t NewHandle(OrvaneObject* object, uint32_t type)
{
    if (!OrvaneCollectorIsRunning())
        return 0;
    Handles& handles = AllHandles();
    std::lock_guard<std::mutex> lock(handles.mutex);
    const bool weak = IsWeakType(type);
    HandleTable& table = weak ? handles.weak : handles.strong;
    const int64_t index = table.Acquire();
    if (index < 0)
        return 0;
    uintptr_t& slot = table.Slot(static_cast<uint32_t>(index));
    if (!weak)
    {
        slot = reinterpret_cast<uintptr_t>(object);
        return MakeHandle(static_cast<uint32_t>(index), type);
    }
    if (object != nullptr)
    {
        slot = GC_HIDE_POINTER(object);
        void** link = reinterpret_cast<void**>(&slot);
        // The plain link is cleared once the object is reachable only through finalization; the
        // long link lasts until a finalizer can no longer revive the object.
        if (type == kWeak)
            GC_general_register_disappearing_link(link, object);
        else
            GC_register_long_link(link, object);
    }
    return MakeHandle(static_cast<uint32_t>(index), type);
}

// Zero stands for a null or collected target and must not be revealed, because revealing it would
// give a non-null pointer.
void* RevealWeak(void* slot)
{
    const uintptr_t hidden = *static_cast<uintptr_t*>(slot);
    return hidden != 0 ? GC_REVEAL_POINTER(hidden) : nullptr;
}
}

extern "C" {

uint32_t orvane_gchandle_new(OrvaneObject* object, bool pinned) { return NewHandle(object, pinned ? kPinned : kStrong); }

uint32_t orvane_gchandle_new_weakref(OrvaneObject* object, bool trackResurrection)
{
    return NewHandle(object, trackResurrection ? kWeakTrackResurrection : kWeak);
}

OrvaneObject* orvane_gchandle_get_target(uint32_t handle)
{
    std::lock_guard<std::mutex> lock(AllHandles().mutex);
    const Located located = Locate(handle);
    if (located.slot == nullptr)
        return nullptr;
    if (!IsWeakType(located.type))
        return reinterpret_cast<OrvaneObject*>(*located.slot);
    // The collector may clear the link concurrently; read it under its lock.
    return static_cast<OrvaneObject*>(GC_call_with_alloc_lock(&RevealWeak, located.slot));
}

void orvane_gchandle_free(uint32_t handle)
{
    std::lock_guard<std::mutex> lock(AllHandles().mutex);
    const Located located = Locate(handle);
    if (located.slot == nullptr)
        return;
    // The link goes before the slot is released; left registered, it would later clear whatever
    // weak target reuses the slot. For a handle made with null, or whose target was collected, no
    // link is registered and the call does nothing.
    if (located.type == kWeak)
        GC_unregister_disappearing_link(reinterpret_cast<void**>(located.slot));
    else if (located.type == kWeakTrackResurrection)
        GC_unregister_long_link(reinterpret_cast<void**>(located.slot));
    located.table->Release(located.index);
}
}
