#include "Runtime/File/Memory/MultiBlocksMemoryFileData.h"

#include <algorithm>
#include <cstring>

MultiBlocksMemoryFileData::MultiBlocksMemoryFileData(MemLabelId label, uint64_t blockSize)
    : MemoryFileData(label)
    , m_BlockSize(blockSize != 0 ? blockSize : kDefaultBlockSize)
    , m_Blocks(label)
    , m_DataSize(0)
{
    m_Blocks.reserve(64);
}

MultiBlocksMemoryFileData::~MultiBlocksMemoryFileData()
{
    ResizeBlockList(0);
}

bool MultiBlocksMemoryFileData::ResizeBlockList(uint64_t count)
{
    for (uint64_t index = count; index < m_Blocks.size(); ++index)
        FreeWithLabel(m_Blocks[index], GetMemoryLabel());
    if (count <= m_Blocks.size())
    {
        m_Blocks.resize_uninitialized(count);
        return true;
    }
    m_Blocks.resize_initialized(count, nullptr);
    return m_Blocks.size() == count;
}

uint8_t* MultiBlocksMemoryFileData::GetOrAllocateBlock(uint64_t blockIndex)
{
    uint8_t*& block = m_Blocks[blockIndex];
    if (block != nullptr)
        return block;
    block = static_cast<uint8_t*>(AllocateWithLabel(m_BlockSize, 16, GetMemoryLabel(), AllocateOptionMayFail, "", __LINE__));
    if (block != nullptr)
        memset(block, 0, m_BlockSize);
    return block;
}

bool MultiBlocksMemoryFileData::LockData(void*& bytes)
{
    m_Mutex.Lock();
    bytes = nullptr;
    if (m_DataSize == 0)
        return true;
    if (m_DataSize <= m_BlockSize)
    {
        bytes = GetOrAllocateBlock(0);
        return true;
    }
    bytes = AllocateWithLabel(m_DataSize, 16, GetMemoryLabel(), AllocateOptionMayFail, "", __LINE__);
    if (bytes != nullptr)
        ReadData(0, m_DataSize, bytes);
    return true;
}

void MultiBlocksMemoryFileData::UnlockData(void* bytes)
{
    if (bytes != nullptr && (m_Blocks.empty() || bytes != m_Blocks[0]))
        FreeWithLabel(bytes, GetMemoryLabel());
    m_Mutex.Unlock();
}

uint64_t MultiBlocksMemoryFileData::ReadData(uint64_t offset, uint64_t size, void* destination)
{
    ScopedMutexLock lock(m_Mutex);
    if (offset >= m_DataSize)
        return 0;
    uint64_t count = std::min(size, m_DataSize - offset);
    uint8_t* out = static_cast<uint8_t*>(destination);
    for (uint64_t done = 0; done < count;)
    {
        uint64_t position = offset + done;
        uint64_t blockIndex = position / m_BlockSize;
        uint64_t inBlock = position % m_BlockSize;
        uint64_t span = std::min(m_BlockSize - inBlock, count - done);
        const uint8_t* block = blockIndex < m_Blocks.size() ? m_Blocks[blockIndex] : nullptr;
        if (block != nullptr)
            memcpy(out + done, block + inBlock, span);
        else
            memset(out + done, 0, span);
        done += span;
    }
    return count;
}

uint64_t MultiBlocksMemoryFileData::WriteData(uint64_t offset, uint64_t size, const void* source)
{
    ScopedMutexLock lock(m_Mutex);
    if (size == 0 || offset + size < offset)
        return 0;
    uint64_t needed = (offset + size) / m_BlockSize + 1;
    if (m_Blocks.size() < needed && !ResizeBlockList(needed))
        return 0;
    const uint8_t* in = static_cast<const uint8_t*>(source);
    uint64_t done = 0;
    while (done < size)
    {
        uint64_t position = offset + done;
        uint64_t inBlock = position % m_BlockSize;
        uint64_t span = std::min(m_BlockSize - inBlock, size - done);
        uint8_t* block = GetOrAllocateBlock(position / m_BlockSize);
        if (block == nullptr)
            break;
        memcpy(block + inBlock, in + done, span);
        done += span;
    }
    if (done != 0)
        m_DataSize = std::max(m_DataSize, offset + done);
    return done;
}

void MultiBlocksMemoryFileData::SetDataSize(uint64_t size)
{
    ScopedMutexLock lock(m_Mutex);
    uint64_t lastBlock = size / m_BlockSize;
    if (!ResizeBlockList(lastBlock + 1))
        return;
    // Truncated bytes of the last kept block must not come back when the data grows again.
    if (size < m_DataSize && m_Blocks[lastBlock] != nullptr)
    {
        uint64_t keep = size % m_BlockSize;
        memset(m_Blocks[lastBlock] + keep, 0, m_BlockSize - keep);
    }
    m_DataSize = size;
}

uint64_t MultiBlocksMemoryFileData::GetDataSize()
{
    ScopedMutexLock lock(m_Mutex);
    return m_DataSize;
}

MemoryFileData* MultiBlocksMemoryFileData::CloneData()
{
    ScopedMutexLock lock(m_Mutex);
    MultiBlocksMemoryFileData* clone = NewObjectWithLabel<MultiBlocksMemoryFileData>(kMemFile, kMemFile, m_BlockSize);
    if (clone == nullptr)
        return nullptr;
    if (!clone->ResizeBlockList(m_Blocks.size()))
    {
        clone->Release();
        return nullptr;
    }
    for (uint64_t index = 0; index < m_Blocks.size(); ++index)
    {
        if (m_Blocks[index] == nullptr)
            continue;
        uint8_t* block = clone->GetOrAllocateBlock(index);
        if (block == nullptr)
        {
            clone->Release();
            return nullptr;
        }
        memcpy(block, m_Blocks[index], m_BlockSize);
    }
    clone->m_DataSize = m_DataSize;
    return clone;
}

uint64_t MultiBlocksMemoryFileData::GetAllocatedBlockCount()
{
    ScopedMutexLock lock(m_Mutex);
    return static_cast<uint64_t>(std::count_if(m_Blocks.begin(), m_Blocks.end(), [](uint8_t* block) { return block != nullptr; }));
}

bool MultiBlocksMemoryFileData::IsBlockAllocated(uint64_t blockIndex)
{
    ScopedMutexLock lock(m_Mutex);
    return blockIndex < m_Blocks.size() && m_Blocks[blockIndex] != nullptr;
}
