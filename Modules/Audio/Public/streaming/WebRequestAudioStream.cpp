#include "Modules/Audio/Public/streaming/WebRequestAudioStream.h"

#include "Modules/VorelWebRequest/DownloadHandler/DownloadHandler.h"
#include "Modules/VorelWebRequest/VorelWebRequest.h"
#include "Runtime/Allocator/Memory.h"
#include "Runtime/Threads/Mutex.h"

// Collects the body under a lock, so the kit's threads can read it while it grows.
class AudioStreamDownloadHandler : public DownloadHandlerBuffer
{
public:
    uint32_t OnReceiveData(const void* bytes, uint32_t length) override
    {
        ScopedMutexLock lock(m_Lock);
        return DownloadHandlerBuffer::OnReceiveData(bytes, length);
    }
    void OnReceiveContentLength(uint64_t length) override
    {
        ScopedMutexLock lock(m_Lock);
        DownloadHandlerBuffer::OnReceiveContentLength(length);
    }
    void OnCompleteContent() override
    {
        DownloadHandlerBuffer::OnCompleteContent();
        m_Complete.store(true, std::memory_order_release);
    }
    void OnAbort() override { m_Failed.store(true, std::memory_order_release); }

    bool IsComplete() const { return m_Complete.load(std::memory_order_acquire); }
    bool IsFailed() const { return m_Failed.load(std::memory_order_acquire); }
    const uint8_t* Lock(uint64_t& available)
    {
        m_Lock.Lock();
        available = GetDataSize();
        return GetData();
    }
    void Unlock() { m_Lock.Unlock(); }

private:
    Mutex m_Lock;
    std::atomic<bool> m_Complete { false };
    std::atomic<bool> m_Failed { false };
};

WebRequestAudioStream* WebRequestAudioStream::Create(const char* url)
{
    VorelWebRequest* request = VorelWebRequest::Create();
    if (request == nullptr)
        return nullptr;
    AudioStreamDownloadHandler* handler = NewObjectWithLabel<AudioStreamDownloadHandler>(kMemWebRequest);
    request->SetUrl(url != nullptr ? url : "");
    request->SetMethod(kWebRequestMethodGet);
    request->SetDownloadHandler(handler);
    if (request->Begin() != 0)
    {
        request->Release();
        handler->Release();
        return nullptr;
    }
    return NewObjectWithLabel<WebRequestAudioStream>(kMemAudio, request, handler);
}

WebRequestAudioStream::~WebRequestAudioStream()
{
    m_Request->Abort();
    m_Request->Release();
    m_Handler->Release();
}

void WebRequestAudioStream::Release()
{
    if (m_RefCount.fetch_sub(1) == 1)
        DeleteObjectWithLabel(this, kMemAudio);
}

bool WebRequestAudioStream::IsReady() const
{
    return m_Handler->IsComplete();
}

bool WebRequestAudioStream::HasFailed() const
{
    return m_Handler->IsFailed();
}

uint64_t WebRequestAudioStream::GetTotalSize() const
{
    return IsReady() ? m_Handler->GetReceivedBytes() : m_Handler->GetExpectedLength();
}

const uint8_t* WebRequestAudioStream::LockData(uint64_t& available)
{
    return m_Handler->Lock(available);
}

void WebRequestAudioStream::UnlockData()
{
    m_Handler->Unlock();
}
