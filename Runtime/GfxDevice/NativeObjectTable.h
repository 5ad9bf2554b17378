#pragma once

#include <atomic>
#include <cstdint>

#include "Runtime/Threads/SimpleLock.h"

// The paged table from texture ids to the back end's native objects: 1024 pages of 1024
// entries, a page made zeroed on the first store into it. Any thread may look up without a
// lock; stores are serialised.
class NativeObjectTable
{
public:
    enum : uint32_t
    {
        kPageSize = 1024,
        kPageCount = 1024,
        kMaxID = kPageSize * kPageCount - 1,
        kFlagPagesOwnedElsewhere = 1,
    };

    explicit NativeObjectTable(uint32_t flags = 0);
    ~NativeObjectTable();
    NativeObjectTable(const NativeObjectTable&) = delete;
    NativeObjectTable& operator=(const NativeObjectTable&) = delete;

    // Null for a missing page or entry; an id above kMaxID is logged and yields null.
    void* GetResource(uint32_t id) const
    {
        if (id > kMaxID)
            return ReportOutOfRange("GetResource", id);
        const Page* page = m_Pages[id / kPageSize].load(std::memory_order_acquire);
        return page != nullptr ? page->entries[id % kPageSize].load(std::memory_order_acquire) : nullptr;
    }
    // Stores the object (null clears the entry); an id above kMaxID is logged and ignored.
    void UpdateResource(uint32_t id, void* object);
    // Frees every page; no look-up may run meanwhile or use what it found before.
    void FreePages();

private:
    struct Page
    {
        std::atomic<void*> entries[kPageSize];
    };

    static void* ReportOutOfRange(const char* operation, uint32_t id);

    std::atomic<Page*> m_Pages[kPageCount];
    uint32_t m_Flags;
    SimpleLock m_WriteLock;
};

// The table the devices register their native textures in.
NativeObjectTable& GetNativeObjectTable();
