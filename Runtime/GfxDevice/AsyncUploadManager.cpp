#include "Runtime/GfxDevice/AsyncUploadManager.h"

namespace AsyncUploadManager
{
void ScheduleAsyncCommands()
{
}

void GetPendingUpload(const Object&, AsyncUploadRecord*& record, uint64_t& fence)
{
    record = nullptr;
    fence = 0;
}

bool FenceDiffers(const AsyncUploadRecord* record, uint64_t fence)
{
    return record == nullptr || record->fence != fence;
}
}
