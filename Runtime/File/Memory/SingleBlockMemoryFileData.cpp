#include "Runtime/File/Memory/SingleBlockMemoryFileData.h"

#include <algorithm>
#include <cstring>

SingleBlockMemoryFileData::SingleBlockMemoryFileData(MemLabelId label, void* bytes, uint64_t length, bool takeOwnership)
    : MemoryFileData(label)
    , m_Bytes(nullptr)
    , m_Size(0)
    , m_Capacity(0)
    , m_Owned(true)
{
    if (bytes != nullptr && length != 0)
    {
        m_Bytes = static_cast<uint8_t*>(bytes);
        m_Size = length;
        m_Capacity = length;
        m_Owned = takeOwnership;
        return;
    }
    if (length != 0)
        Reserve(length);
}

SingleBlockMemoryFileData::~SingleBlockMemoryFileData()
{
    if (m_Owned && m_Bytes != nullptr)
        FreeWithLabel(m_Bytes, GetMemoryLabel());
}

bool SingleBlockMemoryFileData::Reserve(uint64_t capacity)
{
    if (m_Owned && capacity <= m_Capacity)
        return true;
    capacity = std::max(capacity, m_Capacity);
    void* block = m_Owned
        ? ReallocateWithLabel(m_Bytes, capacity, 16, GetMemoryLabel(), AllocateOptionMayFail, "", __LINE__)
        : AllocateWithLabel(capacity, 16, GetMemoryLabel(), AllocateOptionMayFail, "", __LINE__);
    if (block == nullptr)
        return false;
    if (!m_Owned && m_Size != 0)
        memcpy(block, m_Bytes, m_Size);
    m_Bytes = static_cast<uint8_t*>(block);
    m_Capacity = capacity;
    m_Owned = true;
    return true;
}

bool SingleBlockMemoryFileData::LockData(void*& bytes)
{
    m_Mutex.Lock();
    bytes = m_Size != 0 ? m_Bytes : nullptr;
    return true;
}

void SingleBlockMemoryFileData::UnlockData(void*)
{
    m_Mutex.Unlock();
}

uint64_t SingleBlockMemoryFileData::ReadData(uint64_t offset, uint64_t size, void* destination)
{
    ScopedMutexLock lock(m_Mutex);
    if (size == 0 || offset >= m_Size)
        return 0;
    uint64_t count = std::min(size, m_Size - offset);
    memcpy(destination, m_Bytes + offset, count);
    return count;
}

uint64_t SingleBlockMemoryFileData::WriteData(uint64_t offset, uint64_t size, const void* source)
{
    ScopedMutexLock lock(m_Mutex);
    if (size == 0 || offset + size < offset)
        return 0;
    uint64_t end = offset + size;
    if (!m_Owned)
    {
        if (offset >= m_Capacity)
            return 0;
        end = std::min(end, m_Capacity);
    }
    else if (end > m_Capacity && !Reserve(std::max(m_Capacity * 2, end)))
    {
        return 0;
    }
    // A gap between the old end and the write reads as zeros, not as stale memory.
    if (offset > m_Size)
        memset(m_Bytes + m_Size, 0, offset - m_Size);
    memcpy(m_Bytes + offset, source, end - offset);
    m_Size = std::max(m_Size, end);
    return end - offset;
}

void SingleBlockMemoryFileData::SetDataSize(uint64_t size)
{
    ScopedMutexLock lock(m_Mutex);
    if (size > m_Capacity && !Reserve(size))
        return;
    if (size > m_Size)
        memset(m_Bytes + m_Size, 0, size - m_Size);
    m_Size = size;
}

uint64_t SingleBlockMemoryFileData::GetDataSize()
{
    ScopedMutexLock lock(m_Mutex);
    return m_Size;
}

MemoryFileData* SingleBlockMemoryFileData::CloneData()
{
    ScopedMutexLock lock(m_Mutex);
    SingleBlockMemoryFileData* clone = NewObjectWithLabel<SingleBlockMemoryFileData>(kMemFile, kMemFile, nullptr, m_Size, false);
    if (clone == nullptr)
        return nullptr;
    if (m_Size != 0 && clone->WriteData(0, m_Size, m_Bytes) != m_Size)
    {
        clone->Release();
        return nullptr;
    }
    return clone;
}
