/*
 * Runs web requests over the app shell's URL connection, with one Hop object per send. Send makes
 * the hop, creates and starts its connection and returns; the connection then reports status,
 * headers, length and data to the hop, which passes them to the response record and the handlers.
 * A redirect response, the connection's end or an abort completes the hop through CompleteHop.
 * m_ConnectionLock guards the current connection and the aborted flag, each hop's own lock guards
 * its open flag, and this code does not hold the two together.
 */
#include "Modules/VorelWebRequest/TransportiPhone.h"

#include <string>

#include "Modules/TLS/TLSInterface.h"
#include "Modules/VorelWebRequest/CertificateHandler/CertificateHandler.h"
#include "Modules/VorelWebRequest/DownloadHandler/DownloadHandler.h"
#include "Modules/VorelWebRequest/UploadHandler/UploadHandler.h"
#include "Modules/VorelWebRequest/VorelWebRequest.h"
#include "PlatformDependent/iPhonePlayer/System/TimeBase.h"
#include "Runtime/Allocator/Memory.h"

namespace
{
const char* MethodText(const TransportRequest& request)
{
    switch (request.method)
    {
        case kWebRequestMethodGet: return "GET";
        case kWebRequestMethodPost: return "POST";
        case kWebRequestMethodPut: return "PUT";
        case kWebRequestMethodHead: return "HEAD";
        // Points into the request, so the text lasts only as long as its customMethod does.
        case kWebRequestMethodCustom: return request.customMethod.c_str();
        default: return "unknown";
    }
}

// A response status whose body belongs to the redirect, not to the download.
bool IsRedirectBodyStatus(int64_t status)
{
    return StatusHelper::IsRedirectStatus(status);
}
}

class TransportiPhone::Hop final : public WWWTransportCallbacks
{
public:
    Hop(TransportiPhone& transport, const TransportRequest& request)
        : m_Transport(transport), m_Response(request.response), m_DownloadHandler(request.downloadHandler), m_UploadHandler(request.uploadHandler)
    {
    }

    // Completes the hop: false when it had completed already. Afterwards its connection's reports
    // are dropped and its response record is never touched again.
    bool Close()
    {
        // The reports use the record and the handlers under this same lock, so closing also waits
        // out one that is in the middle of doing so.
        std::lock_guard<std::mutex> lock(m_Lock);
        const bool wasOpen = m_Open;
        m_Open = false;
        return wasOpen;
    }

    void OnResponseStatus(int32_t status) override
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        if (!m_Open)
            return;
        m_Response->SetStatusCode(status);
        // The hop stays open after an error status, so the body of an error page still reaches the
        // download handler.
        if (status >= 400)
            m_Transport.m_Error.store(kWebErrorGenericHttp);
    }

    void OnResponseHeader(const char* name, const char* value) override
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        if (m_Open)
            SetHeader(m_Response->headers, name, value, false);
    }

    void OnExpectedLength(int64_t length) override
    {
        {
            // The inner scope releases the lock before CompleteHop, whose Close takes it again;
            // std::mutex is not recursive.
            std::lock_guard<std::mutex> lock(m_Lock);
            if (!m_Open)
                return;
            if (m_DownloadHandler != nullptr)
            {
                m_DownloadHandler->SetResponseReceived();
                m_DownloadHandler->OnHeadersReceived(m_Response->headers);
            }
            const int64_t status = m_Response->GetStatusCode();
            // Covers the whole 3xx range, wider than IsRedirectStatus: a 304 also completes its
            // hop here, without waiting for the connection's end.
            const bool redirect = status >= 300 && status <= 399;
            if (!redirect)
            {
                if (length != 0 && m_DownloadHandler != nullptr)
                    m_DownloadHandler->OnReceiveContentLength(static_cast<uint64_t>(length));
                return;
            }
        }
        // A redirect's hop ends with its response; the request goes on while this connection may
        // still deliver the redirect's body, which is dropped.
        m_Transport.CompleteHop(*this);
    }

    void OnDataReceived(const void* bytes, int32_t length, int64_t expectedLength) override
    {
        {
            std::lock_guard<std::mutex> lock(m_Transport.m_ConnectionLock);
            if (m_Transport.m_Aborted)
                return;
        }
        // Must run before m_Lock is taken and after m_ConnectionLock is let go: a timeout aborts,
        // which takes the connection lock and then closes this hop under m_Lock.
        if (m_Transport.TimedOut())
            return;
        std::lock_guard<std::mutex> lock(m_Lock);
        if (!m_Open || IsRedirectBodyStatus(m_Response->GetStatusCode()) || m_DownloadHandler == nullptr)
            return;
        m_DownloadHandler->OnReceiveContentLength(static_cast<uint64_t>(expectedLength));
        m_DownloadHandler->OnReceiveData(bytes, static_cast<uint32_t>(length));
    }

    void OnBytesSent(int64_t totalBytesWritten) override
    {
        if (m_Transport.TimedOut())
            return;
        std::lock_guard<std::mutex> lock(m_Lock);
        if (m_Open && m_UploadHandler != nullptr)
            m_UploadHandler->OnBytesSent(totalBytesWritten);
    }

    void OnFailure(int64_t code) override
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        // Only records the code. The hop stays open until OnFinished or an abort completes it, and
        // CompleteHop then hands the recorded code to the request.
        if (m_Open)
            m_Transport.m_Error.store(MapURLErrorCode(code));
    }

    void OnFinished() override { m_Transport.CompleteHop(*this); }

    bool OnServerCertificate(const uint8_t* der, size_t length) override
    {
        CertificateHandler* handler = m_Transport.m_CertificateHandler;
        // Without a certificate handler the answer is false. IsOpen takes and releases the lock,
        // so the handler's own code runs without it held.
        if (!IsOpen() || handler == nullptr)
            return false;
        TLSErrorState state = TLSErrorStateCreate();
        mbedtls_x509_crt* chain = TLSChainFromDer(der, length, &state);
        if (chain == nullptr)
            return false;
        // The reference points at the chain destroyed on the next line, so it is good only for the
        // length of this call. Any nonzero answer accepts the server.
        const int32_t answer = handler->ValidateCertificate(TLSRefFromCertChain(chain, &state));
        TLSDestroyCertChain(chain);
        return answer != 0;
    }

    const void* ReadUploadChunk(size_t* size) override
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        if (!m_Open || m_UploadHandler == nullptr)
        {
            *size = 0;
            return nullptr;
        }
        // Reading does not move the upload on; UploadDone does, by the count the connection
        // reports as taken.
        return m_UploadHandler->PeekBody(size);
    }

    void UploadDone(size_t count) override
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        if (m_Open && m_UploadHandler != nullptr)
            m_UploadHandler->AdvanceBody(count);
    }

    VorelWWWConnectionDelegate* connection = nullptr;  // under the transport's connection lock

private:
    bool IsOpen()
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        return m_Open;
    }

    TransportiPhone& m_Transport;
    std::mutex m_Lock;                   // the open flag and every use of the hop's handlers and record
    bool m_Open = true;
    StatusHelper* m_Response;            // the request's record of this hop
    DownloadHandler* m_DownloadHandler;
    UploadHandler* m_UploadHandler;      // null when the hop carries no body
};

TransportiPhone::~TransportiPhone()
{
    // The connection goes first, because it reports to a hop through its udata and the hops are
    // freed right after.
    ReleaseConnection();
    for (Hop* hop : m_Hops)
        DeleteObjectWithLabel(hop, kMemWebRequest);
}

VorelWWWConnectionDelegate* TransportiPhone::TakeConnection()
{
    std::lock_guard<std::mutex> lock(m_ConnectionLock);
    if (m_Hop == nullptr)
        return nullptr;
    // Taking the pointer and clearing it in one locked step hands a connection out once, so two
    // callers cannot both destroy it. The caller destroys it after the lock is released, since a
    // report still running may need this lock.
    VorelWWWConnectionDelegate* connection = m_Hop->connection;
    m_Hop->connection = nullptr;
    return connection;
}

void TransportiPhone::ReleaseConnection()
{
    VorelWWWConnectionDelegate* connection = TakeConnection();
    if (connection != nullptr && GetShellWWWConnectionCalls().destroy != nullptr)
        GetShellWWWConnectionCalls().destroy(connection);
}

void TransportiPhone::CancelConnection()
{
    // Held across the cancel so that ReleaseConnection cannot take and destroy the connection in
    // between.
    std::lock_guard<std::mutex> lock(m_ConnectionLock);
    if (m_Hop != nullptr && m_Hop->connection != nullptr && GetShellWWWConnectionCalls().cancel != nullptr)
        GetShellWWWConnectionCalls().cancel(m_Hop->connection);
}

int32_t TransportiPhone::GetErrorForStatus() const
{
    // A status of 400 or above wins over whatever code is stored.
    return GetResponseCode() >= 400 ? kWebErrorGenericHttp : m_Error.load();
}

int64_t TransportiPhone::GetResponseCode() const
{
    return m_Response != nullptr ? m_Response->GetStatusCode() : 0;
}

int32_t TransportiPhone::Send(const TransportRequest& request)
{
    {
        std::lock_guard<std::mutex> lock(m_ConnectionLock);
        if (m_Aborted)
            return kWebErrorAborted;
    }
    m_Request = request.request;
    const char* method = MethodText(request);
    m_SendTime = GetSecondsSinceStart();
    // Dividing by 1000.0 keeps the fraction: 1500 ms is 1.5 here, while the whole seconds handed
    // to the connection below are 1.
    m_TimeoutSeconds = static_cast<double>(request.timeoutMilliseconds) / 1000.0;

    NSHTTPHeaderFields fields;
    fields.reserve(request.headers->entries.size());
    for (const WebRequestHeader& header : request.headers->entries)
        fields.emplace_back(std::string(header.name.c_str(), header.name.size()), std::string(header.value.c_str(), header.value.size()));

    m_UploadHandler = request.uploadHandler;
    m_Response = request.response;
    m_CertificateHandler = request.certificateHandler;
    Hop* hop = NewObjectWithLabel<Hop>(kMemWebRequest, *this, request);
    // Listed before the connection exists, so the destructor frees the hop even when creation
    // fails.
    m_Hops.push_back(hop);

    const ShellWWWConnectionCalls& calls = GetShellWWWConnectionCalls();
    VorelWWWConnectionDelegate* connection = calls.create != nullptr
        ? calls.create(static_cast<WWWTransportCallbacks*>(hop), method, &fields, request.url.c_str())
        : nullptr;
    if (connection == nullptr)
    {
        // Not a URL the connection can load: the hop ends here, as a malformed URL.
        hop->Close();
        return 5;
    }
    bool abortedMeanwhile = false;
    VorelWWWConnectionDelegate* previousConnection = nullptr;
    {
        // Publishing the connection and reading the aborted flag in one locked step leaves no gap:
        // an abort either comes later and finds the new connection, or came earlier and is seen
        // here.
        std::lock_guard<std::mutex> lock(m_ConnectionLock);
        if (m_Hop != nullptr)
        {
            previousConnection = m_Hop->connection;
            m_Hop->connection = nullptr;
        }
        m_Hop = hop;
        hop->connection = connection;
        abortedMeanwhile = m_Aborted;
    }
    // A redirect's connection has done its part once the next hop starts; it is cancelled and
    // freed here, as the last hop's is when the request finishes.
    if (previousConnection != nullptr && calls.destroy != nullptr)
        calls.destroy(previousConnection);
    if (abortedMeanwhile)
    {
        // The abort found no connection to cancel; the hop ends without one.
        hop->Close();
        return kWebErrorAborted;
    }

    dynamic_array<uint8_t> body(kMemTempAlloc);
    uint64_t size = m_UploadHandler != nullptr ? m_UploadHandler->GetRemaining() : 0;
    // An unchunked body is read into memory in full and passed to start. A chunked one is passed
    // as null, and the connection pulls it through ReadUploadChunk and UploadDone.
    if (m_UploadHandler != nullptr && request.chunked == 0)
    {
        body.resize_uninitialized(static_cast<size_t>(size));
        uint64_t filled = 0;
        while (filled < size)
        {
            const uint32_t read = m_UploadHandler->ReadBody(body.data() + filled, 1, static_cast<uint32_t>(size - filled));
            if (read == UploadHandler::kNoBody)
            {
                hop->Close();
                return kWebErrorAborted;
            }
            if (read == 0)
                break;
            filled += read;
        }
        // The buffer was not initialised, so only the filled part may be sent: with 7 bytes
        // announced and 5 read before an empty read, the size becomes 5.
        size = filled;
    }
    const uint64_t timeoutSeconds = request.timeoutMilliseconds / 1000;
    calls.start(connection, request.chunked == 0 ? body.data() : nullptr, static_cast<uint32_t>(size), nullptr, timeoutSeconds,
        m_CertificateHandler != nullptr);
    return 0;
}

void TransportiPhone::CompleteHop(Hop& hop)
{
    // Close answers true to one caller only, so when the connection's end and an abort race, the
    // request is told once. The hop's lock is already free by then, as the request may start its
    // next hop from this call.
    if (hop.Close())
        m_Request->OnTransportDone(m_Error.load());
}

void TransportiPhone::AbortWithError(int32_t code)
{
    m_Error.store(code);
    Hop* hop = nullptr;
    {
        // Cancelling only flags the connection, so it may happen under the lock that keeps the
        // connection from being destroyed meanwhile.
        std::lock_guard<std::mutex> lock(m_ConnectionLock);
        const bool wasAborted = m_Aborted;
        m_Aborted = true;
        // With no connection to cancel nothing is completed here; Send finds the flag and returns
        // kWebErrorAborted itself.
        if (wasAborted || m_Hop == nullptr || m_Hop->connection == nullptr)
            return;
        if (GetShellWWWConnectionCalls().cancel != nullptr)
            GetShellWWWConnectionCalls().cancel(m_Hop->connection);
        hop = m_Hop;
    }
    // Runs after the connection lock is released, as it calls into the request. The pointer stays
    // good because hops live as long as the transport.
    CompleteHop(*hop);
}

bool TransportiPhone::TimedOut()
{
    // A timeout of 0 turns the check off. The clock starts anew with each Send, so every hop has
    // the full time. Only data and upload progress reports lead here; for a connection that stays
    // silent, the timeout given to start is what remains.
    if (m_TimeoutSeconds <= 0.0 || GetSecondsSinceStart() - m_SendTime < m_TimeoutSeconds)
        return false;
    AbortWithError(kWebErrorTimeout);
    return true;
}
