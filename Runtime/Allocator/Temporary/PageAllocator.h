#pragma once

#include <atomic>
#include <cstdint>

#include "Runtime/Allocator/MemoryLabels.h"

// A pool of pages for per-frame lists: pages are taken one by one, possibly from several jobs
// at once, and all go back together through ReleaseAllPages.
class PageAllocator
{
public:
    enum { kMaxPages = 8192 };

    PageAllocator(const char* name, MemLabelId label);
    ~PageAllocator();

    PageAllocator(const PageAllocator&) = delete;
    PageAllocator& operator=(const PageAllocator&) = delete;

    // A 64-byte aligned page of the given size, or null once the pool holds kMaxPages pages.
    void* AllocatePage(int32_t size);
    void ReleaseAllPages();

    int32_t GetPageCount() const { return m_PageCount.load(); }

private:
    MemLabelId m_Label;
    const char* m_Name;
    void* m_Pages[kMaxPages] = {};
    std::atomic<int32_t> m_PageCount{0};  // stops at kMaxPages
};

// Hands out 8-byte aligned pieces of its owner's pages by bumping an offset. The unused tail of
// a page it leaves behind is not used again; memory goes back only with the owner's pages.
class PageBumpAllocator
{
public:
    enum { kDefaultPageSize = 32 * 1024 };

    PageBumpAllocator() = default;
    explicit PageBumpAllocator(PageAllocator& owner);

    // Binds the owner and takes a first page.
    void Initialize(PageAllocator& owner);
    // Drops the current page (its tail is not used again) and takes a new one of the given size.
    void AcquireNewPage(int32_t size);
    // No page: the next request takes a fresh one.
    void Clear();
    // Null when the request is too large or the owner refused a page; after a refusal every
    // request is null until AcquireNewPage, Initialize or Clear.
    void* Allocate(uint32_t size);

    int32_t GetUsedBytes() const { return m_UsedBytes; }
    int32_t GetPageSize() const { return m_PageSize; }
    bool HasPage() const { return m_CurrentPage != nullptr; }

private:
    uint8_t* m_CurrentPage = nullptr;
    int32_t m_UsedBytes = 0;
    int32_t m_PageSize = 0;
    bool m_PageRefused = false;
    PageAllocator* m_Owner = nullptr;
};
