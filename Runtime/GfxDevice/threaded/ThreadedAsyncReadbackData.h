#pragma once

#include <atomic>
#include <cstdint>

#include "Runtime/GfxDevice/GfxAsyncReadbackData.h"

// The readback record the threaded client hands out. The calling thread polls its status; the
// render thread drives the real device's record and reports that record's status back, paired
// with the number of the request the report answers.
struct alignas(16) ThreadedAsyncReadbackData : GfxAsyncReadbackData
{
    GfxAsyncReadbackData* realData = nullptr;          // the real device's; null until made
    int32_t requestNumber = 0;                         // requests written by the calling thread
    std::atomic<int32_t> reportedRequestNumber{ -1 };  // the request the render thread answered last
    std::atomic<int32_t> reportedStatus{ kStatusFailed };

    // The real record's status; failed while there is none.
    int32_t RealStatus() const { return realData != nullptr ? realData->status : int32_t(kStatusFailed); }
    // Render thread: the status first, so that a matching number implies a status at least as new.
    void Report(int32_t answeredRequest)
    {
        reportedStatus.store(RealStatus(), std::memory_order_release);
        reportedRequestNumber.store(answeredRequest, std::memory_order_release);
    }
    // Calling thread: takes the reported status only when it answers the latest request.
    void Refresh()
    {
        if (reportedRequestNumber.load(std::memory_order_acquire) == requestNumber)
            status = reportedStatus.load(std::memory_order_acquire);
    }
};
