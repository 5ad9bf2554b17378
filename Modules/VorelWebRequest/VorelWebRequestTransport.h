#pragma once

#include <cstdint>

#include "Runtime/Containers/CoreString.h"

class CertificateHandler;
class DownloadHandler;
class StatusHelper;
class UploadHandler;
class VorelWebRequest;
struct HeaderHelper;

// What a request hands its transport for one hop.
struct TransportRequest
{
    core::string url;
    uint64_t timeoutMilliseconds = 0;
    int32_t method = 0;  // 0 GET, 1 POST, 2 PUT, 3 HEAD, 4 the custom method
    core::string customMethod;
    uint8_t chunked = 0;
    const HeaderHelper* headers = nullptr;
    UploadHandler* uploadHandler = nullptr;    // null also when this hop carries no body
    DownloadHandler* downloadHandler = nullptr;
    StatusHelper* response = nullptr;          // the new response record of this hop
    CertificateHandler* certificateHandler = nullptr;
    VorelWebRequest* request = nullptr;

    TransportRequest() : url(kMemWebRequest), customMethod(kMemWebRequest) {}
};

// Moves the bytes of one request, hop by hop; never follows a redirect itself. Made by the
// request's prepare step and destroyed with the request.
class VorelWebRequestTransport
{
public:
    virtual ~VorelWebRequestTransport() = default;
    // Stops the transfer; the transport's error becomes 17.
    virtual void Abort() = 0;
    virtual void ReleaseConnection() = 0;
    virtual void CancelConnection() = 0;
    virtual int32_t GetError() const = 0;
    // 0 when the hop started (asynchronous) or completed (synchronous).
    virtual int32_t Send(const TransportRequest& request) = 0;
    virtual int32_t GetErrorForStatus() const = 0;
    virtual int64_t GetResponseCode() const = 0;
    // True when Send completes the hop before returning.
    virtual bool IsSynchronous() const = 0;
};

// "file://" followed by an absolute path, or by "localhost" or "127.0.0.1" (case ignored).
bool IsLocalFileURL(const char* url);
// The path of a local file URL; other texts come back unchanged.
core::string LocalPathFromURL(const char* url);
// A platform URL-loading error code as a web request error.
int32_t MapURLErrorCode(int64_t platformCode);
