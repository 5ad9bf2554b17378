#pragma once

#include <atomic>
#include <cstdint>

struct AsyncUploadRequest;
class GfxDevice;
class Object;
class Texture;

// The record of one texture or mesh upload in flight; its fence value changes when the upload
// has finished. Atomic: a loading thread may reuse a record while the main thread polls an older
// handle of it.
struct AsyncUploadRecord
{
    std::atomic<uint64_t> fence { 0 };
};

// Schedules time-sliced uploads of texture data that lives in a file: the bytes are read by the
// asynchronous read service and handed to the device, one upload at a time, while the frame's
// slice lasts. An upload is named by its record and the fence value taken when it was queued;
// records are pooled for the program's life, so a handle never dangles and a reused record still
// answers finished for an older handle.
namespace AsyncUploadManager
{
// The per-frame scheduling step: the device's time-sliced upload with the current quality
// level's slice and buffer size.
void ScheduleAsyncCommands();
// The pending upload of a texture: record and fence, both zero when none is pending.
void GetPendingUpload(const Object& texture, AsyncUploadRecord*& record, uint64_t& fence);
// True once the record's fence differs from the one taken when the upload was queued.
bool FenceDiffers(const AsyncUploadRecord* record, uint64_t fence);

// Queues the read of the texture's stream data, leaving out mipSkip top levels, and its upload;
// the texture's own fill describes what is read and how it is uploaded. Any thread.
void QueueTextureUpload(Texture& texture, int32_t mipSkip, AsyncUploadRecord*& record, uint64_t& fence);
// The base of the device's time-sliced upload: finished reads are uploaded while less than the
// slice has passed (checked before each upload, never splitting one), then queued reads start.
void AsyncResourceUpload(GfxDevice& device, int32_t timeSliceMS, int32_t bufferSizeMB);
// Runs the step until that upload has finished, waiting for its read.
void SyncAsyncResourceUpload(GfxDevice& device, AsyncUploadRequest* request, uint64_t fence, int32_t bufferSizeMB);
// Has the current device finish that upload now, with the quality level's buffer size.
void FinishUpload(const AsyncUploadRecord* record, uint64_t fence);
}
