#pragma once

#include <atomic>
#include <mutex>

#include "Modules/VorelWebRequest/VorelWebRequestTransport.h"
#include "PlatformDependent/iPhonePlayer/WWWTransportCallbacks.h"

// Hands each hop to the app shell's URL connection and returns at once; the connection's
// delegate then drives it through the transport callbacks on the shell's URL-loading threads.
// Completion reaches the request once per hop: the first of a redirect response, the connection's
// end and an abort takes the pending flag.
class TransportiPhone : public VorelWebRequestTransport, public WWWTransportCallbacks
{
public:
    ~TransportiPhone() override;

    void Abort() override { AbortWithError(17); }
    void ReleaseConnection() override;
    void CancelConnection() override;
    int32_t GetError() const override { return m_Error.load(); }
    int32_t Send(const TransportRequest& request) override;
    int32_t GetErrorForStatus() const override;
    int64_t GetResponseCode() const override;
    bool IsSynchronous() const override { return false; }

    void OnResponseStatus(int32_t status) override;
    void OnResponseHeader(const char* name, const char* value) override;
    void OnExpectedLength(int64_t length) override;
    void OnDataReceived(const void* bytes, int32_t length, int64_t expectedLength) override;
    void OnBytesSent(int64_t totalBytesWritten) override;
    void OnFailure(int64_t code) override;
    void OnFinished() override;
    bool OnServerCertificate(const uint8_t* der, size_t length) override;
    const void* ReadUploadChunk(size_t* size) override;
    void UploadDone(size_t count) override;

    // Stores the code, marks the transport aborted and, the first time, cancels the connection and
    // completes a pending hop.
    void AbortWithError(int32_t code);

private:
    bool TimedOut();
    void CompleteHop();
    VorelWWWConnectionDelegate* TakeConnection();

    VorelWebRequest* m_Request = nullptr;
    UploadHandler* m_UploadHandler = nullptr;
    std::atomic<DownloadHandler*> m_DownloadHandler { nullptr };  // cleared when the connection finishes
    StatusHelper* m_Response = nullptr;
    CertificateHandler* m_CertificateHandler = nullptr;
    std::mutex m_ConnectionLock;                     // the connection and the aborted flag
    VorelWWWConnectionDelegate* m_Connection = nullptr;
    bool m_Aborted = false;
    std::atomic<bool> m_CompletionPending { false };
    std::atomic<int32_t> m_Error { 0 };
    double m_SendTime = 0.0;
    double m_TimeoutSeconds = 0.0;
};
