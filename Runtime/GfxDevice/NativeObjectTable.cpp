/*
 * Stores native object pointers by id in pages made on demand, and frees those pages again.
 * Writers are serialised by m_WriteLock, while look-ups take no lock and depend on the release
 * stores made here. Freeing sets each slot back to null, so the table can be filled anew.
 */
#include "Runtime/GfxDevice/NativeObjectTable.h"

#include <cstring>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/Logging/LogSystem.h"

NativeObjectTable::NativeObjectTable(uint32_t flags)
    : m_Flags(flags)
{
    for (std::atomic<Page*>& page : m_Pages)
        page.store(nullptr, std::memory_order_relaxed);
}

NativeObjectTable::~NativeObjectTable()
{
    if ((m_Flags & kFlagPagesOwnedElsewhere) == 0)
        FreePages();
}

void* NativeObjectTable::ReportOutOfRange(const char* operation, uint32_t id)
{
    // Returning null lets GetResource pass this call's result straight on.
    LogFormatted(kLogModeError, 0, __LINE__, "Resource ID out of range in %s: %u (max is %u)", operation, id, uint32_t(kMaxID));
    return nullptr;
}

void NativeObjectTable::UpdateResource(uint32_t id, void* object)
{
    if (id > kMaxID)
    {
        ReportOutOfRange("UpdateResource", id);
        return;
    }
    SimpleLock::AutoLock lock(m_WriteLock);
    std::atomic<Page*>& slot = m_Pages[id / kPageSize];
    Page* page = slot.load(std::memory_order_relaxed);
    if (page == nullptr)
    {
        // Clearing an id whose page was never made changes nothing, so no page is allocated.
        if (object == nullptr)
            return;
        page = static_cast<Page*>(AllocateWithLabel(sizeof(Page), 16, kMemGfxDevice, 0, __FILE__, __LINE__));
        std::memset(static_cast<void*>(page), 0, sizeof(Page));
        // Published only after zeroing: a reader whose acquire load sees the page also sees null
        // entries, not raw memory.
        slot.store(page, std::memory_order_release);
    }
    // Id 500000 is entry 288 of page 488.
    page->entries[id % kPageSize].store(object, std::memory_order_release);
}

void NativeObjectTable::FreePages()
{
    SimpleLock::AutoLock lock(m_WriteLock);
    for (std::atomic<Page*>& slot : m_Pages)
    {
        Page* page = slot.exchange(nullptr);
        if (page != nullptr)
            FreeWithLabel(page, kMemGfxDevice);
    }
}

NativeObjectTable& GetNativeObjectTable()
{
    static NativeObjectTable s_Table;
    return s_Table;
}
