#pragma once

#include "Runtime/SerializedData/Caches/BlockCacheWriter.h"
#include "Runtime/SerializedData/TransferBase.h"

class CacheWriterBase;
struct StreamingInfo;

// Writes a record's fields in the order its Transfer template visits them, in the running
// platform's byte order with no padding; the stream is aligned to 4 only where the transfer
// function calls Align. Strings are an i32 byte count, the bytes and an Align; arrays an i32
// element count and the elements.
class BinaryStreamWrite : public TransferBase
{
public:
    // Cloning passes target platform -2.
    BinaryStreamWrite(CacheWriterBase& target, TransferFlags flags, int32_t targetPlatform);

    static constexpr bool IsWriting() { return true; }

    template<class T>
    void Transfer(T& data, const char* name, int32_t metaFlags = 0);
    // The object itself: its fields in place, no header.
    template<class T>
    void TransferRoot(T& data, const char*) { data.Transfer(*this); }

    void Align() { m_Cache.Align4(); }
    void SetVersion(int32_t) {}
    void TransferTypeless(uint32_t* byteCount, const char*, int32_t = 0) { m_Cache.Write(static_cast<int32_t>(*byteCount)); }
    // The bytes, then Align.
    void TransferTypelessData(uint32_t byteCount, const void* data)
    {
        if (byteCount > 0)
            m_Cache.WriteDirect(data, byteCount);
        Align();
    }
    // Offset and size as u32, the path as a string, then Align.
    void TransferStreamingInfo(const char* name, StreamingInfo& info);
    // Raw bytes, written block by block.
    void WriteDirect(const void* data, size_t size) { m_Cache.WriteDirect(data, size); }

    int32_t GetTargetPlatform() const { return m_TargetPlatform; }
    // Bytes written so far.
    uint64_t GetPosition() const { return m_Cache.GetPosition(); }
    // Ends writing and tells the target the written size.
    bool Finish() { return m_Cache.Finish(); }

private:
    void TransferString(core::string& data);

    template<class T, size_t Alignment>
    void TransferArray(dynamic_array<T, Alignment>& data);

    BlockCacheWriter m_Cache;
    int32_t m_TargetPlatform;
};

template<class T>
void BinaryStreamWrite::Transfer(T& data, const char*, int32_t)
{
    if constexpr (kIsBasicTransferType<T>)
        m_Cache.Write(data);
    else if constexpr (kIsStringTransferType<T>)
        TransferString(data);
    else if constexpr (IsDynamicArrayTransferType<T>::value)
        TransferArray(data);
    else
        data.Transfer(*this);
}

template<class T, size_t Alignment>
void BinaryStreamWrite::TransferArray(dynamic_array<T, Alignment>& data)
{
    const int32_t count = static_cast<int32_t>(data.size());
    m_Cache.Write(count);
    if constexpr (kIsBasicTransferType<T>)
    {
        if (count > 0)
            m_Cache.WriteDirect(data.data(), data.size() * sizeof(T));
    }
    else
    {
        for (T& element : data)
            Transfer(element, "data");
    }
}
