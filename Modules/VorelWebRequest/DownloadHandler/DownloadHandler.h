#pragma once

#include <atomic>
#include <cstdint>

#include "Modules/VorelWebRequest/WebRequestHandler.h"
#include "Runtime/Containers/DynamicArray.h"

struct HeaderHelper;

// Where a request's response body goes. The transport feeds it on its own threads without the
// request's lock.
class DownloadHandler : public WebRequestHandler
{
public:
    // Bytes accepted; fewer than given aborts a local-file transfer.
    virtual uint32_t OnReceiveData(const void* bytes, uint32_t length) = 0;
    virtual void OnReceiveContentLength(uint64_t length) = 0;
    virtual void OnBeforeComplete() {}
    virtual void OnCompleteContent() { m_Done = 1; }
    // True asks the request to run OnCompleteContent on the main thread.
    virtual bool NeedsMainThreadCompletion() const { return false; }
    virtual const uint8_t* GetData() const { return nullptr; }
    virtual uint64_t GetDataCapacity() const { return 0; }
    virtual uint64_t GetDataSize() const { return 0; }
    virtual float GetProgress() const = 0;
    // Start of a transfer (the request's prepare step): the start time for the rate estimate.
    virtual int32_t OnStart();
    // The request failed or was aborted; the bytes received so far stay readable.
    virtual void OnAbort() {}
    // The response's headers: content type and the announced "Content-Length".
    virtual void OnHeadersReceived(const HeaderHelper& headers);
    virtual bool IsDone() const { return m_Done != 0; }
    // A handler's own error, recorded by the request after completion.
    virtual int32_t GetError() const { return 0; }
    // The request's finish step waits while this answers true.
    virtual bool IsBusy() const { return false; }
    virtual double EstimateRemainingSeconds() const;

    uint64_t GetReceivedBytes() const { return m_ReceivedBytes.load(std::memory_order_relaxed); }
    uint64_t GetExpectedLength() const { return m_ExpectedLength; }
    bool IsContentLengthKnown() const { return m_ContentLengthKnown.load(std::memory_order_acquire) != 0; }
    void SetResponseReceived() { m_ResponseReceived = 1; }
    bool HasResponse() const { return m_ResponseReceived != 0; }

protected:
    void AddReceivedBytes(uint64_t count) { m_ReceivedBytes.fetch_add(count, std::memory_order_relaxed); }

private:
    uint8_t m_ResponseReceived = 0;          // set by the URL transport when headers arrive
    uint8_t m_Done = 0;
    std::atomic<uint64_t> m_ContentLengthKnown { 0 };
    std::atomic<uint64_t> m_ReceivedBytes { 0 };
    uint64_t m_ExpectedLength = 0;           // from "Content-Length"
    double m_StartTime = 0.0;                // seconds since start
};

// Collects the response body in memory.
class DownloadHandlerBuffer : public DownloadHandler
{
public:
    DownloadHandlerBuffer();
    ~DownloadHandlerBuffer() override;

    uint32_t OnReceiveData(const void* bytes, uint32_t length) override;
    // Reserves the announced size, so progress is received / expected; never shrinks.
    void OnReceiveContentLength(uint64_t length) override;
    const uint8_t* GetData() const override { return m_Body.data(); }
    uint64_t GetDataCapacity() const override { return m_Body.capacity(); }
    uint64_t GetDataSize() const override { return m_Body.size(); }
    float GetProgress() const override;

private:
    dynamic_array<uint8_t> m_Body;
};

// Creates a buffer handler bound to the managed wrapper (null: none); one reference, the caller's.
DownloadHandlerBuffer* CreateDownloadHandlerBuffer(ScriptingObjectPtr wrapper);
