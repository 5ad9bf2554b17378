#pragma once

#include <atomic>
#include <cstdint>

#include "Runtime/Jobs/JobFence.h"
#include "Runtime/Threads/AtomicNode.h"

struct AsyncUploadRequest;
class GfxDevice;
class Object;
class Texture;

// The record of one texture or mesh upload in flight; its fence value (the record's version,
// never 0 once queued) moves on when the upload has finished. Atomic: a loading thread may reuse a
// record while the main thread polls an older handle of it.
struct AsyncUploadRecord
{
    AtomicNode poolLink {};   // the record's link in the manager's free pool
    std::atomic<uint64_t> fence { 0 };
};

// The staging ring that file data is read into before its upload: allocations are handed out at
// the writer in order and released, oldest first, at the reader. The writer wraps to the start
// when the tail cannot take an allocation; one wrap may be outstanding at a time. The size is a
// power of two. Positions move by atomic operations, as a reader and a writer may sit on different
// threads.
class AsyncUploadRingBuffer
{
public:
    // Takes `size` bytes, 16-byte aligned, under the device label.
    explicit AsyncUploadRingBuffer(uint32_t size);
    ~AsyncUploadRingBuffer();
    AsyncUploadRingBuffer(const AsyncUploadRingBuffer&) = delete;
    AsyncUploadRingBuffer& operator=(const AsyncUploadRingBuffer&) = delete;

    // n contiguous bytes at the writer, or null when they do not fit now.
    uint8_t* Allocate(uint32_t n);
    // Gives back n bytes of the oldest allocation.
    void Release(uint32_t n);

    uint32_t GetSize() const { return m_Size; }
    const uint8_t* GetBuffer() const { return m_Buffer; }
    uint32_t GetReadPosition() const { return m_ReadPos.load(); }
    uint32_t GetWritePosition() const { return m_WritePos.load(); }

private:
    uint8_t* m_Buffer = nullptr;
    uint32_t m_Size = 0;
    std::atomic<uint32_t> m_ReadPos { 0 };
    std::atomic<uint32_t> m_WritePos { 0 };
    std::atomic<int32_t> m_WrapCount { 0 };   // 1 while the writer has wrapped and the reader has not
    std::atomic<uint32_t> m_WrapEnd { 0 };    // where the writer stopped before wrapping
};

// What the callbacks of a request see: its user data and the ring memory its file bytes were
// read into, with the room reserved after them.
struct AsyncUploadCallbackArgs
{
    void* userData = nullptr;
    uint8_t* data = nullptr;
    uint32_t dataSize = 0;
    uint8_t* extraData = nullptr;
    uint32_t extraSize = 0;
};

// Schedules time-sliced uploads of data that lives in a file: the bytes are read by the
// asynchronous read service into one staging ring, prepared by a job where needed, and handed to
// the device, one upload at a time, while the frame's slice lasts. Reads go through 32 read slots
// used in turn, so at most 32 are in flight. An upload is named by its record and the fence value
// taken when it was queued;
// records are pooled for the program's life, so a handle never dangles and a reused record still
// answers finished for an older handle.
namespace AsyncUploadManager
{
// Called once the read has ended; the fence of any job it starts is waited for before the upload.
typedef JobFence (*AfterReadCallback)(bool succeeded, const AsyncUploadCallbackArgs& args);
// Called on the upload thread with the device once the data is ready.
typedef void (*UploadCallback)(GfxDevice& device, const AsyncUploadCallbackArgs& args);

// Queues a read of dataSize bytes at fileOffset of the file into the ring, with extraSize more
// bytes of room after them, and its callbacks; returns the record and the fence naming it. Sizes
// that together exceed the largest ring (2 GB) fail the request like a failed read, after an
// error. Any thread; touches only lock-free pools and queues.
AsyncUploadRecord* QueueRequest(const char* path, uint64_t fileOffset, uint64_t dataSize, uint64_t extraSize, AfterReadCallback afterRead,
    UploadCallback upload, void* userData, uint64_t& fence);
// The per-frame scheduling step: the device's time-sliced upload with the current quality
// level's slice and buffer size.
void ScheduleAsyncCommands();
// The pending upload of a texture: record and fence, both zero for other objects or when none
// was scheduled.
void GetUploadHandle(const Object& object, AsyncUploadRecord*& record, uint64_t& fence);
// True once the record's fence differs from the one taken when the upload was queued.
bool HasCompleted(const AsyncUploadRecord* record, uint64_t fence);
// The staging ring while uploads are pending, null once the manager is idle.
const AsyncUploadRingBuffer* GetRingBuffer();
// The largest ring size ever asked for, in bytes.
uint32_t GetPeakRingSize();
// How many requests and queue nodes the manager has made so far: the 32 of each made up front,
// and more only while more requests than that were pending at once.
void GetPoolSizes(uint32_t& requests, uint32_t& nodes);

// Queues the read of the texture's stream data, leaving out mipSkip top levels, and its upload;
// the texture's own fill describes what is read and how it is uploaded. Any thread.
void QueueTextureUpload(Texture& texture, int32_t mipSkip, AsyncUploadRecord*& record, uint64_t& fence);
// The base of the device's time-sliced upload: finished reads get their after-read step, ready
// ones are uploaded while less than the slice has passed (checked before each upload, never
// splitting one), the ring is freed when idle or grown to bufferSizeMB or the largest waiting
// request, then queued reads start.
void AsyncResourceUpload(GfxDevice& device, int32_t timeSliceMS, int32_t bufferSizeMB);
// Runs the step until that upload has finished, waiting for its read.
void SyncAsyncResourceUpload(GfxDevice& device, AsyncUploadRequest* request, uint64_t fence, int32_t bufferSizeMB);
// Has the current device finish that upload now, with the quality level's buffer size; returns
// once it has, also when the render thread performs it.
void FinishUpload(const AsyncUploadRecord* record, uint64_t fence);
}
