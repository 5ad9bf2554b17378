#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

// A bound pair of streams: bytes written to the write end are read from the read end, through a
// buffer of fixed size. Closing the write end ends the read end's stream once it is drained.
// The two ends may be used from different threads.
class BoundStreamPair
{
public:
    explicit BoundStreamPair(size_t bufferSize);

    // Write end: takes what fits in the buffer now and answers the count taken; -1 once closed.
    int64_t Write(const uint8_t* bytes, size_t length);
    void CloseWriteEnd();

    enum class ReadResult
    {
        Bytes,      // *count bytes were read
        End,        // the write end closed and everything was read
        Waiting,    // nothing arrived before the deadline
    };
    // Read end: waits until bytes are there, the stream ends or the deadline passes.
    ReadResult Read(uint8_t* out, size_t capacity, size_t* count, std::chrono::steady_clock::time_point deadline);

private:
    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    std::vector<uint8_t> m_Buffer;  // ring buffer of the fixed size
    size_t m_ReadAt = 0;
    size_t m_Stored = 0;
    bool m_WriteEndClosed = false;
};
