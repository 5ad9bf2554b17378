/*
 * Backs an engine buffer with pooled GL buffers, one for the contents and a 4-byte one for append
 * and counter buffers. The constructor settles the usage class, and Initialize then acquires the
 * storage. EnsureDataBuffer may swap in another pooled buffer later, so a GL name read earlier can
 * go stale.
 */
#include "Runtime/GfxDevice/opengles/Buffers/BufferGLES.h"

#include "Runtime/Allocator/Memory.h"
#include "Runtime/GfxDevice/opengles/Buffers/DataBufferGLES.h"
#include "Runtime/GfxDevice/opengles/Buffers/DataBufferPoolGLES.h"

namespace
{
// Random-write buffers take the compute class whether or not the device runs compute programs,
// so that they never fall into a vertex class.
uint32_t UsageForDescription(const GfxBufferDesc& description)
{
    if ((description.flags & GfxBufferDesc::kFlagRandomWriteMask) != 0)
        return kBufferUsageGLESRandomWrite;
    // Index modes 0 to 2 give classes 4 to 6 and other modes 5; mode 2 gives 6, mode 3 gives 5.
    if (description.target == GfxBufferDesc::kTargetIndex)
        return description.mode <= 2 ? 4 + description.mode : 5;
    if (description.target == GfxBufferDesc::kTargetVertex)
        return description.mode <= 3 ? description.mode : 1;
    return 0;
}
}

BufferGLES::BufferGLES(const GfxBufferDesc& description)
    : m_Usage(UsageForDescription(description))
{
    desc = description;
}

BufferGLES::~BufferGLES()
{
    // Pooled buffers are released, while randomWrite is owned and deleted here.
    if (m_Primary != nullptr)
        m_Primary->Release();
    if (m_Counter != nullptr)
        m_Counter->Release();
    if (randomWrite != nullptr)
        DeleteObjectWithLabel(randomWrite, kMemGfxDevice);
}

DataBufferGLES* BufferGLES::EnsureDataBuffer(DataBufferGLES*& slot, uint64_t size, uint32_t usage)
{
    // The old contents are not copied to the replacement, so the caller has to upload what it
    // still needs.
    if (slot != nullptr && (slot->GetSize() < size || slot->IsInFlight()))
    {
        slot->Release();
        slot = nullptr;
    }
    if (slot == nullptr)
        slot = DataBufferPoolGLES::Get().Acquire(size, usage, IsRandomWrite());
    if (m_Usage == 3)
        slot->EnsureStorage(size);
    return slot;
}

void BufferGLES::Initialize(const void* data)
{
    EnsureDataBuffer(m_Primary, desc.size, m_Usage);
    if ((desc.flags & (GfxBufferDesc::kFlagAppend | GfxBufferDesc::kFlagCounter)) != 0)
        EnsureDataBuffer(m_Counter, 4, kBufferUsageGLESRandomWrite);
    if (data != nullptr)
        EnsureDataBuffer(m_Primary, desc.size, m_Usage)->Upload(0, desc.size, data);
    if (IsRandomWrite() && randomWrite == nullptr)
        randomWrite = NewObjectWithLabel<BufferRandomWriteGLES>(kMemGfxDevice);
}

uint32_t BufferGLES::GetGLName() const
{
    // Stays 0 until Initialize has acquired storage.
    return m_Primary != nullptr ? m_Primary->GetBuffer() : 0;
}

void BufferGLES::MarkUsed()
{
    if (m_Primary != nullptr)
        m_Primary->MarkUsed();
}
