#pragma once

#include <cstdint>

class Object;

// The record of one texture or mesh upload in flight; its fence value changes when the upload
// has finished.
struct AsyncUploadRecord
{
    uint64_t fence = 0;
};

// Schedules time-sliced uploads of texture and mesh data to the graphics device. This engine
// has no threaded device yet, so nothing is ever pending: every object's data is in place as
// soon as it is read.
namespace AsyncUploadManager
{
// The per-frame scheduling step.
void ScheduleAsyncCommands();
// The pending upload of a texture: record and fence, both zero when none is pending.
void GetPendingUpload(const Object& texture, AsyncUploadRecord*& record, uint64_t& fence);
// True once the record's fence differs from the one taken when the upload was queued.
bool FenceDiffers(const AsyncUploadRecord* record, uint64_t fence);
}
