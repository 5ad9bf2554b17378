#pragma once

#include <cstddef>
#include <cstdint>

#include "Platform/iOS/Network/NSURLConnection.h"

// What the iOS web transport hears from the platform URL connection it started. The connection
// passes back the `udata` it was made with in every call; `udata` points at a WWWTransportCallbacks
// (the transport's record of that connection's hop).
// Calls for one connection come one at a time, on the connection's callback queue.
class WWWTransportCallbacks
{
public:
    virtual ~WWWTransportCallbacks() = default;
    virtual void OnResponseStatus(int32_t status) = 0;
    virtual void OnResponseHeader(const char* name, const char* value) = 0;
    // 0 when the server gave no length, and for a redirect.
    virtual void OnExpectedLength(int64_t length) = 0;
    virtual void OnDataReceived(const void* bytes, int32_t length, int64_t expectedLength) = 0;
    virtual void OnBytesSent(int64_t totalBytesWritten) = 0;
    // A platform URL-loading error code; OnFinished follows.
    virtual void OnFailure(int64_t code) = 0;
    virtual void OnFinished() = 0;
    // The server's leaf certificate (DER); true accepts the server.
    virtual bool OnServerCertificate(const uint8_t* der, size_t length) = 0;
    // At most *size bytes of the upload not yet consumed, *size set to how many are there
    // (0 and null when there are none); nothing is consumed.
    virtual const void* ReadUploadChunk(size_t* size) = 0;
    // Consumes that many bytes of the upload.
    virtual void UploadDone(size_t count) = 0;
};

// The plain callbacks the platform layer calls; a null transport is ignored (neutral answers).
void WWWOnResponseStatus(void* udata, int32_t status);
void WWWOnResponseHeader(void* udata, const char* name, const char* value);
void WWWOnExpectedLength(void* udata, int64_t length);
void WWWOnDataReceived(void* udata, const void* bytes, int32_t length, int64_t expectedLength);
void WWWOnBytesSent(void* udata, int64_t totalBytesWritten);
void WWWOnFailure(void* udata, int64_t code);
void WWWOnFinished(void* udata);
int WWWOnServerCertificate(void* udata, const uint8_t* der, size_t length);
const void* WWWReadUploadChunk(void* udata, size_t* size);
void WWWUploadDone(void* udata, size_t count);

// The app shell's URL connections as the web transport reaches them: the shell installs its
// calls at launch. Without them no connection is made (create answers null).
class VorelWWWConnectionDelegate;
struct ShellWWWConnectionCalls
{
    VorelWWWConnectionDelegate* (*create)(void* udata, const char* method, const NSHTTPHeaderFields* headers, const char* url);
    // A streamed upload when `body` is null and `length` is not 0; `timeoutSeconds` all bits set for none.
    void (*start)(VorelWWWConnectionDelegate* connection, const void* body, uint32_t length, const void* extraHeaders,
        uint64_t timeoutSeconds, bool wantCertificateCallback);
    void (*cancel)(VorelWWWConnectionDelegate* connection);
    void (*destroy)(VorelWWWConnectionDelegate* connection);
};
void SetShellWWWConnectionCalls(const ShellWWWConnectionCalls& calls);
const ShellWWWConnectionCalls& GetShellWWWConnectionCalls();
