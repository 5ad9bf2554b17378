#pragma once

#include <atomic>

#include "Modules/VorelWebRequest/VorelWebRequestTransport.h"

// Reads a local file through the engine's file layer, inside Send on the request's worker.
class TransportVFS : public VorelWebRequestTransport
{
public:
    enum : uint32_t { kBlockSize = 32768 };

    void Abort() override { m_Aborted.store(true); }
    void ReleaseConnection() override {}
    void CancelConnection() override {}
    int32_t GetError() const override;
    // GET only (kWebErrorInvalidMethod otherwise); a file that cannot be opened gives status 404
    // and kWebErrorGenericHttp, a short one kWebErrorReadData.
    int32_t Send(const TransportRequest& request) override;
    int32_t GetErrorForStatus() const override { return 0; }
    int64_t GetResponseCode() const override { return m_Status; }
    bool IsSynchronous() const override { return true; }

private:
    std::atomic<bool> m_Aborted { false };
    int64_t m_Status = 0;
};
