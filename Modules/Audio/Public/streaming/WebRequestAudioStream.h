#pragma once

#include <atomic>
#include <cstdint>

#include "Modules/Audio/Public/streaming/IWWWStream.h"

class VorelWebRequest;
class AudioStreamDownloadHandler;

// A web-streamed clip's data fetched by a web request: a GET of the URL whose body collects in
// memory as it arrives.
class WebRequestAudioStream : public IWWWStream
{
public:
    // Sends the request; null when it could not start. One reference, the caller's.
    static WebRequestAudioStream* Create(const char* url);

    void Retain() override { m_RefCount.fetch_add(1); }
    void Release() override;
    bool IsReady() const override;
    bool HasFailed() const override;
    uint64_t GetTotalSize() const override;
    const uint8_t* LockData(uint64_t& available) override;
    void UnlockData() override;

    VorelWebRequest* GetRequest() const { return m_Request; }

    // Takes over one reference to each; Create is the way to make one.
    WebRequestAudioStream(VorelWebRequest* request, AudioStreamDownloadHandler* handler) : m_Request(request), m_Handler(handler) {}
    // Aborts a transfer still running. Only the last Release destroys a stream.
    ~WebRequestAudioStream() override;

private:
    std::atomic<int32_t> m_RefCount { 1 };
    VorelWebRequest* m_Request;             // one reference
    AudioStreamDownloadHandler* m_Handler;  // one reference
};
