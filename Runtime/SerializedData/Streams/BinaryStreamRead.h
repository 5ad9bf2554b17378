#pragma once

#include "Runtime/SerializedData/Caches/BlockCacheReader.h"
#include "Runtime/SerializedData/TransferBase.h"

class CacheReaderBase;
struct StreamingInfo;

// Reads back what BinaryStreamWrite wrote, through the same Transfer template. Counts and
// lengths that cannot lie inside the data are reported as corruption and give empty results;
// once the data is found corrupt every further value reads as zero.
class BinaryStreamRead : public TransferBase
{
public:
    // Reads [position, position + size) of source; label is the memory label of the object
    // being read, for what it allocates.
    BinaryStreamRead(CacheReaderBase& source, uint64_t position, uint64_t size, TransferFlags flags, MemLabelId label);

    static constexpr bool IsReading() { return true; }

    template<class T>
    void Transfer(T& data, const char* name, int32_t metaFlags = 0);
    // The object itself: its fields in place, no header.
    template<class T>
    void TransferRoot(T& data, const char*) { data.Transfer(*this); }

    void Align() { m_Cache.Align4(); }
    void SetVersion(int32_t) {}
    // An i32 byte count; a count that cannot lie in the rest of the data reads as 0.
    void TransferTypeless(uint32_t* byteCount, const char* name, int32_t metaFlags = 0);
    // The bytes (skipped when data is null), then Align. The writer aligns after the bytes even
    // when there are none, so the reader does too.
    void TransferTypelessData(uint32_t byteCount, void* data);
    // What BinaryStreamWrite::TransferStreamingInfo wrote.
    void TransferStreamingInfo(const char* name, StreamingInfo& info);
    // Raw bytes; large reads bypass the cache.
    void ReadDirect(void* data, size_t size) { m_Cache.ReadDirect(data, size); }

    // Reads an i32 element count; false, reported as corruption and with count 0, when count
    // elements of elementSize bytes cannot lie in the rest of the data.
    bool ReadArrayCount(int32_t& count, uint64_t elementSize)
    {
        m_Cache.Read(count);
        if (CheckElementCount(count, elementSize))
            return true;
        count = 0;
        return false;
    }

    MemLabelId GetMemoryLabel() const { return m_MemoryLabel; }
    uint64_t GetPosition() const { return m_Cache.GetPosition(); }
    // Bytes of the data from the position to its end.
    uint64_t GetBytesLeft() const { return m_Cache.m_RangeEnd > GetPosition() ? m_Cache.m_RangeEnd - GetPosition() : 0; }
    bool IsOutOfRange() const { return m_Cache.IsOutOfRange(); }
    // Ends reading; the final position, for the caller's size check.
    uint64_t End() { return m_Cache.End(); }

private:
    void TransferString(core::string& data);
    // False, reported as corruption, when count elements of at least elementSize bytes each
    // cannot lie in the rest of the data.
    bool CheckElementCount(int32_t count, uint64_t elementSize);

    template<class T, size_t Alignment>
    void TransferArray(dynamic_array<T, Alignment>& data);

    MemLabelId m_MemoryLabel;
    BlockCacheReader m_Cache;
};

template<class T>
void BinaryStreamRead::Transfer(T& data, const char*, int32_t)
{
    if constexpr (kIsBasicTransferType<T>)
        m_Cache.Read(data);
    else if constexpr (kIsStringTransferType<T>)
        TransferString(data);
    else if constexpr (IsDynamicArrayTransferType<T>::value)
        TransferArray(data);
    else
        data.Transfer(*this);
}

template<class T, size_t Alignment>
void BinaryStreamRead::TransferArray(dynamic_array<T, Alignment>& data)
{
    int32_t count = 0;
    m_Cache.Read(count);
    // Every element of a record type takes at least one byte.
    if (!CheckElementCount(count, kIsBasicTransferType<T> ? sizeof(T) : 1))
    {
        data.clear();
        return;
    }
    if constexpr (kIsBasicTransferType<T>)
    {
        data.resize_uninitialized(static_cast<size_t>(count));
        if (data.size() == static_cast<size_t>(count) && count > 0)
            m_Cache.ReadDirect(data.data(), data.size() * sizeof(T));
    }
    else
    {
        ReadArrayElementsAsStored(*this, data, static_cast<size_t>(count));
    }
}
