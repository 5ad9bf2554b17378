/*
 * Reads counted data out of a bounded range. Strings and raw byte blocks begin with a 32-bit
 * count, which is weighed against the bytes left before memory is sized by it. A rejected count is
 * reported through the cache and becomes an empty result. TransferTypeless hands its count back,
 * and the caller passes it on to TransferTypelessData to consume the bytes.
 */
#include "Runtime/SerializedData/Streams/BinaryStreamRead.h"

#include "Runtime/SerializedData/ExternalData/StreamingInfo.h"

BinaryStreamRead::BinaryStreamRead(CacheReaderBase& source, uint64_t position, uint64_t size, TransferFlags flags, MemLabelId label)
    : TransferBase(flags), m_MemoryLabel(label)
{
    m_Cache.Init(source, position, size);
}

bool BinaryStreamRead::CheckElementCount(int32_t count, uint64_t elementSize)
{
    const uint64_t position = m_Cache.GetPosition();
    // A position past the range end counts as nothing left; the plain unsigned subtraction would
    // wrap to a huge number.
    const uint64_t available = m_Cache.m_RangeEnd > position ? m_Cache.m_RangeEnd - position : 0;
    // The sign is tested before the cast, which would turn -1 into a huge count. The product is
    // taken in 64 bits: 3 elements of 4 bytes need 12, so 4 remaining bytes refuse them.
    if (count >= 0 && static_cast<uint64_t>(count) * elementSize <= available)
        return true;
    // Asking for one byte past the range end gives the corrupted-data report and the flag.
    m_Cache.CheckRange(position, available + 1);
    return false;
}

void BinaryStreamRead::TransferString(core::string& data)
{
    int32_t length = 0;
    m_Cache.Read(length);
    if (!CheckElementCount(length, 1))
    {
        data.Resize(0);
        return;
    }
    data.Resize(static_cast<size_t>(length));
    char* characters = data.MutableData();
    if (characters == nullptr || data.size() != static_cast<size_t>(length))
    {
        data.Resize(0);
        return;
    }
    if (length > 0)
        m_Cache.ReadDirect(characters, static_cast<size_t>(length));
    Align();
}

void BinaryStreamRead::TransferTypeless(uint32_t* byteCount, const char*, int32_t)
{
    int32_t count = 0;
    m_Cache.Read(count);
    *byteCount = CheckElementCount(count, 1) ? static_cast<uint32_t>(count) : 0;
}

void BinaryStreamRead::TransferTypelessData(uint32_t byteCount, void* data)
{
    if (byteCount > 0 && data != nullptr)
        m_Cache.ReadDirect(data, byteCount);
    else if (byteCount > 0)
        m_Cache.Skip(byteCount);
    Align();
}

void BinaryStreamRead::TransferStreamingInfo(const char*, StreamingInfo& info)
{
    m_Cache.Read(info.offset);
    m_Cache.Read(info.size);
    TransferString(info.path);
    Align();
}
