/*
 * Lets a test drive requests from its own thread: the waits run queued main-thread jobs between
 * checks, so work posted to that queue can finish while the test blocks. The recording handler
 * notes each block before passing it to the buffer handler. Completion counts are process-wide.
 */
#include "Modules/VorelWebRequest/VorelWebRequestTestSupport.h"

#include <algorithm>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Runtime/Testing/WaitUntil.h"
#include "Runtime/Threads/ThreadUtility.h"

std::atomic<int32_t> CountingAsyncOperation::s_Completions { 0 };
std::atomic<int32_t> CountingAsyncOperation::s_CompletionsOffMainThread { 0 };

uint32_t RecordingDownloadHandler::OnReceiveData(const void* bytes, uint32_t length)
{
    uint32_t largest = largestBlock.load();
    // A failed exchange reloads the current maximum, so the loop ends once the stored value is at
    // least this length.
    while (length > largest && !largestBlock.compare_exchange_weak(largest, length))
    {
    }
    ++blocks;
    return DownloadHandlerBuffer::OnReceiveData(bytes, std::min(length, acceptLimit));
}

void RecordingDownloadHandler::OnReceiveContentLength(uint64_t length)
{
    // Keeps the first announced length; -1 means none yet, which sets an announced 0 apart.
    if (announcedLength.load() < 0)
        announcedLength.store(static_cast<int64_t>(length));
    DownloadHandlerBuffer::OnReceiveContentLength(length);
}

RecordingDownloadHandler* CreateRecordingDownloadHandler()
{
    return NewObjectWithLabel<RecordingDownloadHandler>(kMemWebRequest);
}

void CountingAsyncOperation::InvokeCompletionEvent()
{
    ++s_Completions;
    if (!IsMainThread())
        ++s_CompletionsOffMainThread;
    VorelWebRequestAsyncOperation::InvokeCompletionEvent();
}

void AttachCountingOperation(VorelWebRequest& request)
{
    CountingAsyncOperation* operation = NewObjectWithLabel<CountingAsyncOperation>(kMemWebRequest, &request);
    request.SetAsyncOperation(operation);
    operation->Release();
}

bool WaitForFinish(VorelWebRequest& request)
{
    return WaitUntil([&] {
        GetBackgroundJobQueue()->ExecuteMainThreadJobs();
        return request.IsDone();
    });
}

bool RunToCompletion(VorelWebRequest& request)
{
    const int32_t begun = request.Begin();
    // A refused Begin also counts as completion, so callers read the outcome from the request.
    if (begun != 0)
        return true;
    if (!WaitForFinish(request))
        return false;
    // The pipeline's reference goes right after the state is set.
    return WaitUntil([&] {
        GetBackgroundJobQueue()->ExecuteMainThreadJobs();
        // The one reference left is the caller's own; a caller holding two would wait until the
        // bound passes.
        return request.GetRefCount() == 1;
    });
}
