/*
 * Passes bytes between two ends through a ring buffer under one mutex; writes never wait for
 * space, while reads wait on the condition variable.
 */
#include "Platform/iOS/Network/BoundStreamPair.h"

#include <algorithm>

// At least one byte, so the modulo by the buffer size never divides by zero.
BoundStreamPair::BoundStreamPair(size_t bufferSize)
    : m_Buffer(std::max<size_t>(bufferSize, 1))
{
}

int64_t BoundStreamPair::Write(const uint8_t* bytes, size_t length)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (m_WriteEndClosed)
        return -1;
    // May be less than length, or 0 when full. Reads signal nobody, so the writer must retry the
    // rest itself.
    const size_t taken = std::min(length, m_Buffer.size() - m_Stored);
    // With size 4, read position 3 and nothing stored, two bytes go to indexes 3 and 0.
    for (size_t i = 0; i < taken; ++i)
        m_Buffer[(m_ReadAt + m_Stored + i) % m_Buffer.size()] = bytes[i];
    m_Stored += taken;
    m_Changed.notify_all();
    return static_cast<int64_t>(taken);
}

void BoundStreamPair::CloseWriteEnd()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_WriteEndClosed = true;
    m_Changed.notify_all();
}

BoundStreamPair::ReadResult BoundStreamPair::Read(uint8_t* out, size_t capacity, size_t* count, std::chrono::steady_clock::time_point deadline)
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    *count = 0;
    if (!m_Changed.wait_until(lock, deadline, [this] { return m_Stored > 0 || m_WriteEndClosed; }))
        return ReadResult::Waiting;
    // Bytes left at closing are read out before End is reported.
    if (m_Stored == 0)
        return ReadResult::End;
    const size_t taken = std::min(capacity, m_Stored);
    for (size_t i = 0; i < taken; ++i)
        out[i] = m_Buffer[(m_ReadAt + i) % m_Buffer.size()];
    m_ReadAt = (m_ReadAt + taken) % m_Buffer.size();
    m_Stored -= taken;
    *count = taken;
    return ReadResult::Bytes;
}
