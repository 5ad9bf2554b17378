#include "Runtime/SerializedData/Caches/MemoryCacherReadBlocks.h"

#include <algorithm>

MemoryCacherReadBlocks::MemoryCacherReadBlocks(uint8_t* const* blocks, int64_t length, uint64_t blockSize)
    : m_Blocks(blocks), m_Length(std::max<int64_t>(length, 0)), m_BlockSize(blockSize)
{
}

bool MemoryCacherReadBlocks::ReadRange(void* destination, uint64_t position, uint64_t size)
{
    return ReadCachedRange(*this, destination, position, size);
}

void MemoryCacherReadBlocks::AcquireBlock(int32_t index, const uint8_t** start, const uint8_t** end)
{
    const int64_t blockPosition = static_cast<int64_t>(index) * static_cast<int64_t>(m_BlockSize);
    // A cursor standing at the very end asks for the block after the last byte: it is empty,
    // and the array need not hold it.
    if (index < 0 || blockPosition >= m_Length || m_Blocks == nullptr)
    {
        *start = *end = nullptr;
        return;
    }
    *start = m_Blocks[index];
    *end = *start + std::min<int64_t>(static_cast<int64_t>(m_BlockSize), m_Length - blockPosition);
}

const void* MemoryCacherReadBlocks::GetAddressOfMemory() const
{
    return m_Blocks != nullptr && m_Length > 0 ? m_Blocks[0] : nullptr;
}
