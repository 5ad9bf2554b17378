#pragma once

#include <atomic>
#include <mutex>

#include "Modules/VorelWebRequest/VorelWebRequestTransport.h"
#include "PlatformDependent/iPhonePlayer/WWWTransportCallbacks.h"
#include "Runtime/Containers/DynamicArray.h"

// Hands each hop to the app shell's URL connection and returns at once; the connection's
// delegate then drives the hop through the transport callbacks on the shell's URL-loading threads.
// Completion reaches the request once per hop: the first of a redirect response, the connection's
// end and an abort completes it.
class TransportiPhone : public VorelWebRequestTransport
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

    // Stores the code, marks the transport aborted and, the first time, cancels the connection and
    // completes a pending hop.
    void AbortWithError(int32_t code);

    // What one hop's connection reports to (its `udata`). It writes only to that hop's own response
    // record, and drops whatever the connection still delivers once the hop has completed: by then
    // the request may have moved the record while it starts the next hop.
    class Hop;

private:
    bool TimedOut();
    void CompleteHop(Hop& hop);
    VorelWWWConnectionDelegate* TakeConnection();

    VorelWebRequest* m_Request = nullptr;
    UploadHandler* m_UploadHandler = nullptr;
    StatusHelper* m_Response = nullptr;              // the record of the hop last sent
    CertificateHandler* m_CertificateHandler = nullptr;
    std::mutex m_ConnectionLock;                     // the current hop's connection and the aborted flag
    Hop* m_Hop = nullptr;                            // the hop last sent
    bool m_Aborted = false;
    // Every hop made, freed with the transport, since a connection may report while it is let go.
    dynamic_array<Hop*> m_Hops { kMemWebRequest };
    std::atomic<int32_t> m_Error { 0 };
    double m_SendTime = 0.0;
    double m_TimeoutSeconds = 0.0;
};
