#include "Runtime/Allocator/Temporary/PageAllocator.h"

#include "Runtime/Allocator/Memory.h"
#include "Runtime/Containers/CoreString.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Strings/StringUtility.h"

namespace
{
// What kMaxPages pages of the default size come to.
constexpr int64_t kMaxPoolBytes = int64_t(PageAllocator::kMaxPages) * PageBumpAllocator::kDefaultPageSize;
constexpr uint32_t kMaxBumpRequest = 0x7FFFFFF8u;
}

PageAllocator::PageAllocator(const char* name, MemLabelId label)
    : m_Label(label)
    , m_Name(name)
{
}

PageAllocator::~PageAllocator()
{
    ReleaseAllPages();
}

void* PageAllocator::AllocatePage(int32_t size)
{
    // The count stops at the limit so that it keeps meaning "pages held".
    int32_t pageIndex = m_PageCount.load();
    do
    {
        if (pageIndex >= kMaxPages)
        {
            core::string maximum = FormatBytes(kMaxPoolBytes);
            LogFormatted(0x11, 0, __LINE__, "%s Page Allocator out of memory. Maximum allowed memory: %s", m_Name, maximum.c_str());
            return nullptr;
        }
    } while (!m_PageCount.compare_exchange_weak(pageIndex, pageIndex + 1));

    void* page = AllocateWithLabel(size > 0 ? size : 1, 64, m_Label, 0, "", __LINE__);
    m_Pages[pageIndex] = page;
    return page;
}

void PageAllocator::ReleaseAllPages()
{
    int32_t count = m_PageCount.load();
    for (int32_t pageIndex = 0; pageIndex < count; ++pageIndex)
    {
        FreeWithLabel(m_Pages[pageIndex], m_Label);
        m_Pages[pageIndex] = nullptr;
    }
    m_PageCount.store(0);
}

PageBumpAllocator::PageBumpAllocator(PageAllocator& owner)
{
    Initialize(owner);
}

void PageBumpAllocator::Initialize(PageAllocator& owner)
{
    m_Owner = &owner;
    AcquireNewPage(kDefaultPageSize);
}

void PageBumpAllocator::AcquireNewPage(int32_t size)
{
    m_UsedBytes = 0;
    bool canAsk = m_Owner != nullptr && size > 0;
    m_CurrentPage = canAsk ? static_cast<uint8_t*>(m_Owner->AllocatePage(size)) : nullptr;
    m_PageRefused = m_CurrentPage == nullptr;
    m_PageSize = m_PageRefused ? 0 : size;
}

void PageBumpAllocator::Clear()
{
    m_CurrentPage = nullptr;
    m_UsedBytes = 0;
    m_PageSize = 0;
    m_PageRefused = false;
}

void* PageBumpAllocator::Allocate(uint32_t size)
{
    if (m_PageRefused || size > kMaxBumpRequest)
        return nullptr;
    uint32_t rounded = (size + 7) & ~7u;
    // A request that exactly fills the rest of the page stays in it.
    if (static_cast<uint32_t>(m_UsedBytes) + rounded > static_cast<uint32_t>(m_PageSize) || m_CurrentPage == nullptr)
    {
        AcquireNewPage(rounded < kDefaultPageSize ? kDefaultPageSize : static_cast<int32_t>(rounded));
        if (m_CurrentPage == nullptr)
            return nullptr;
    }
    void* result = m_CurrentPage + m_UsedBytes;
    m_UsedBytes += static_cast<int32_t>(rounded);
    return result;
}
