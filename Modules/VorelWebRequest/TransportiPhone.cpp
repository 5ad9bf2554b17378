#include "Modules/VorelWebRequest/TransportiPhone.h"

#include <string>

#include "Modules/TLS/TLSInterface.h"
#include "Modules/VorelWebRequest/CertificateHandler/CertificateHandler.h"
#include "Modules/VorelWebRequest/DownloadHandler/DownloadHandler.h"
#include "Modules/VorelWebRequest/UploadHandler/UploadHandler.h"
#include "Modules/VorelWebRequest/VorelWebRequest.h"
#include "PlatformDependent/iPhonePlayer/TimeBase.h"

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

TransportiPhone::~TransportiPhone()
{
    ReleaseConnection();
}

VorelWWWConnectionDelegate* TransportiPhone::TakeConnection()
{
    std::lock_guard<std::mutex> lock(m_ConnectionLock);
    VorelWWWConnectionDelegate* connection = m_Connection;
    m_Connection = nullptr;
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
    std::lock_guard<std::mutex> lock(m_ConnectionLock);
    if (m_Connection != nullptr && GetShellWWWConnectionCalls().cancel != nullptr)
        GetShellWWWConnectionCalls().cancel(m_Connection);
}

int32_t TransportiPhone::GetErrorForStatus() const
{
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
    m_TimeoutSeconds = static_cast<double>(request.timeoutMilliseconds) / 1000.0;

    NSHTTPHeaderFields fields;
    fields.reserve(request.headers->entries.size());
    for (const WebRequestHeader& header : request.headers->entries)
        fields.emplace_back(std::string(header.name.c_str(), header.name.size()), std::string(header.value.c_str(), header.value.size()));

    m_UploadHandler = request.uploadHandler;
    m_DownloadHandler.store(request.downloadHandler);
    m_Response = request.response;
    m_CertificateHandler = request.certificateHandler;
    m_CompletionPending.store(true);

    const ShellWWWConnectionCalls& calls = GetShellWWWConnectionCalls();
    VorelWWWConnectionDelegate* connection = calls.create != nullptr
        ? calls.create(static_cast<WWWTransportCallbacks*>(this), method, &fields, request.url.c_str())
        : nullptr;
    if (connection == nullptr)
    {
        // Not a URL the connection can load: the hop ends here, as a malformed URL.
        m_CompletionPending.store(false);
        return 5;
    }
    bool abortedMeanwhile = false;
    VorelWWWConnectionDelegate* previousHop = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_ConnectionLock);
        previousHop = m_Connection;
        m_Connection = connection;
        abortedMeanwhile = m_Aborted;
    }
    // A redirect's connection has done its part once the next hop starts; it is cancelled and
    // freed here, as the last hop's is when the request finishes.
    if (previousHop != nullptr && calls.destroy != nullptr)
        calls.destroy(previousHop);
    if (abortedMeanwhile)
    {
        // The abort found no connection to cancel; the hop ends without one.
        m_CompletionPending.store(false);
        return kWebErrorAborted;
    }

    dynamic_array<uint8_t> body(kMemTempAlloc);
    uint64_t size = m_UploadHandler != nullptr ? m_UploadHandler->GetRemaining() : 0;
    if (m_UploadHandler != nullptr && request.chunked == 0)
    {
        body.resize_uninitialized(static_cast<size_t>(size));
        uint64_t filled = 0;
        while (filled < size)
        {
            const uint32_t read = m_UploadHandler->ReadBody(body.data() + filled, 1, static_cast<uint32_t>(size - filled));
            if (read == UploadHandler::kNoBody)
            {
                m_CompletionPending.store(false);
                return kWebErrorAborted;
            }
            if (read == 0)
                break;
            filled += read;
        }
        size = filled;
    }
    const uint64_t timeoutSeconds = request.timeoutMilliseconds / 1000;
    calls.start(connection, request.chunked == 0 ? body.data() : nullptr, static_cast<uint32_t>(size), nullptr, timeoutSeconds,
        m_CertificateHandler != nullptr);
    return 0;
}

void TransportiPhone::CompleteHop()
{
    if (m_CompletionPending.exchange(false))
        m_Request->OnTransportDone(m_Error.load());
}

void TransportiPhone::AbortWithError(int32_t code)
{
    m_Error.store(code);
    {
        // Cancelling only flags the connection, so it may happen under the lock that keeps the
        // connection from being destroyed meanwhile.
        std::lock_guard<std::mutex> lock(m_ConnectionLock);
        const bool wasAborted = m_Aborted;
        m_Aborted = true;
        if (wasAborted || m_Connection == nullptr)
            return;
        if (GetShellWWWConnectionCalls().cancel != nullptr)
            GetShellWWWConnectionCalls().cancel(m_Connection);
    }
    CompleteHop();
}

bool TransportiPhone::TimedOut()
{
    if (m_TimeoutSeconds <= 0.0 || GetSecondsSinceStart() - m_SendTime < m_TimeoutSeconds)
        return false;
    AbortWithError(kWebErrorTimeout);
    return true;
}

void TransportiPhone::OnResponseStatus(int32_t status)
{
    m_Response->SetStatusCode(status);
    if (status >= 400)
        m_Error.store(kWebErrorGenericHttp);
}

void TransportiPhone::OnResponseHeader(const char* name, const char* value)
{
    SetHeader(m_Response->headers, name, value, false);
}

void TransportiPhone::OnExpectedLength(int64_t length)
{
    DownloadHandler* handler = m_DownloadHandler.load();
    if (handler != nullptr)
    {
        handler->SetResponseReceived();
        handler->OnHeadersReceived(m_Response->headers);
    }
    const int64_t status = m_Response->GetStatusCode();
    if (status >= 300 && status <= 399 && m_CompletionPending.load())
    {
        CompleteHop();
        return;
    }
    if (length != 0 && handler != nullptr)
        handler->OnReceiveContentLength(static_cast<uint64_t>(length));
}

void TransportiPhone::OnDataReceived(const void* bytes, int32_t length, int64_t expectedLength)
{
    {
        std::lock_guard<std::mutex> lock(m_ConnectionLock);
        if (m_Aborted)
            return;
    }
    if (TimedOut())
        return;
    DownloadHandler* handler = m_DownloadHandler.load();
    if (IsRedirectBodyStatus(m_Response->GetStatusCode()) || handler == nullptr)
        return;
    handler->OnReceiveContentLength(static_cast<uint64_t>(expectedLength));
    handler->OnReceiveData(bytes, static_cast<uint32_t>(length));
}

void TransportiPhone::OnBytesSent(int64_t totalBytesWritten)
{
    if (TimedOut())
        return;
    if (m_UploadHandler != nullptr)
        m_UploadHandler->OnBytesSent(totalBytesWritten);
}

void TransportiPhone::OnFailure(int64_t code)
{
    m_Error.store(MapURLErrorCode(code));
}

void TransportiPhone::OnFinished()
{
    m_DownloadHandler.store(nullptr);
    CompleteHop();
}

bool TransportiPhone::OnServerCertificate(const uint8_t* der, size_t length)
{
    if (m_CertificateHandler == nullptr)
        return false;
    TLSErrorState state = TLSErrorStateCreate();
    mbedtls_x509_crt* chain = TLSChainFromDer(der, length, &state);
    if (chain == nullptr)
        return false;
    const int32_t answer = m_CertificateHandler->ValidateCertificate(TLSRefFromCertChain(chain, &state));
    TLSDestroyCertChain(chain);
    return answer != 0;
}

const void* TransportiPhone::ReadUploadChunk(size_t* size)
{
    if (m_UploadHandler == nullptr)
    {
        *size = 0;
        return nullptr;
    }
    return m_UploadHandler->PeekBody(size);
}

void TransportiPhone::UploadDone(size_t count)
{
    if (m_UploadHandler != nullptr)
        m_UploadHandler->AdvanceBody(count);
}
