/*
 * Writes strings as a count, raw bytes and padding, and streaming info as two integers and such a
 * string, so whatever follows starts on a 4-byte boundary: "abc" takes 4 + 3 + 1 bytes.
 */
#include "Runtime/SerializedData/Streams/BinaryStreamWrite.h"

#include "Runtime/SerializedData/ExternalData/StreamingInfo.h"

BinaryStreamWrite::BinaryStreamWrite(CacheWriterBase& target, TransferFlags flags, int32_t targetPlatform)
    : TransferBase(flags), m_TargetPlatform(targetPlatform)
{
    m_Cache.Init(target);
}

void BinaryStreamWrite::TransferString(core::string& data)
{
    const int32_t length = static_cast<int32_t>(data.size());
    m_Cache.Write(length);
    if (length > 0)
        m_Cache.WriteDirect(data.data(), data.size());
    Align();
}

void BinaryStreamWrite::TransferStreamingInfo(const char*, StreamingInfo& info)
{
    m_Cache.Write(info.offset);
    m_Cache.Write(info.size);
    TransferString(info.path);
    Align();
}
