#pragma once
// What the web request tests share: a download handler that records how data reached it, a
// completion-counting operation, and running a request to its end while the test's thread
// serves as the main thread.
#include <atomic>
#include <cstdint>
#include <string>

#include "Modules/VorelWebRequest/DownloadHandler/DownloadHandler.h"
#include "Modules/VorelWebRequest/VorelWebRequest.h"

class RecordingDownloadHandler : public DownloadHandlerBuffer
{
public:
    uint32_t OnReceiveData(const void* bytes, uint32_t length) override;
    void OnReceiveContentLength(uint64_t length) override;
    void OnAbort() override { ++aborts; }

    std::string Body() const { return std::string(reinterpret_cast<const char*>(GetData()), GetDataSize()); }

    std::atomic<uint32_t> largestBlock { 0 };
    std::atomic<int32_t> blocks { 0 };
    std::atomic<int64_t> announcedLength { -1 };
    std::atomic<int32_t> aborts { 0 };
    uint32_t acceptLimit = 0xFFFFFFFF;  // accepts at most this many bytes of a block
};

RecordingDownloadHandler* CreateRecordingDownloadHandler();

class CountingAsyncOperation : public VorelWebRequestAsyncOperation
{
public:
    explicit CountingAsyncOperation(VorelWebRequest* request) : VorelWebRequestAsyncOperation(request) {}
    void InvokeCompletionEvent() override;

    static std::atomic<int32_t> s_Completions;
    static std::atomic<int32_t> s_CompletionsOffMainThread;
};

// A counting operation held by the request, as the managed send makes one.
void AttachCountingOperation(VorelWebRequest& request);

// Begins the request and waits until it has finished and its pipeline has let go of it, draining
// main-thread jobs meanwhile; false when that did not happen within the wait bound.
bool RunToCompletion(VorelWebRequest& request);
// Drains main-thread jobs until the request has finished (or the bound passes).
bool WaitForFinish(VorelWebRequest& request);
