/*
 * Carries the platform connection's plain callbacks to the WWWTransportCallbacks object behind
 * udata. Arguments are checked first, so the object's methods see neither a null header text nor a
 * negative length. The file also holds the table of connection calls that the shell installs and
 * the transport fetches.
 */
#include "PlatformDependent/iPhonePlayer/WWWTransportCallbacks.h"

namespace
{
ShellWWWConnectionCalls s_ConnectionCalls = {};

WWWTransportCallbacks* Transport(void* udata)
{
    return static_cast<WWWTransportCallbacks*>(udata);
}
}

void WWWOnResponseStatus(void* udata, int32_t status)
{
    if (udata != nullptr)
        Transport(udata)->OnResponseStatus(status);
}

void WWWOnResponseHeader(void* udata, const char* name, const char* value)
{
    if (udata != nullptr && name != nullptr && value != nullptr)
        Transport(udata)->OnResponseHeader(name, value);
}

void WWWOnExpectedLength(void* udata, int64_t length)
{
    if (udata != nullptr)
        Transport(udata)->OnExpectedLength(length);
}

void WWWOnDataReceived(void* udata, const void* bytes, int32_t length, int64_t expectedLength)
{
    // An empty delivery may come with null bytes; null bytes with a length, or a negative length,
    // are dropped.
    if (udata != nullptr && (bytes != nullptr || length == 0) && length >= 0)
        Transport(udata)->OnDataReceived(bytes, length, expectedLength);
}

void WWWOnBytesSent(void* udata, int64_t totalBytesWritten)
{
    if (udata != nullptr)
        Transport(udata)->OnBytesSent(totalBytesWritten);
}

void WWWOnFailure(void* udata, int64_t code)
{
    if (udata != nullptr)
        Transport(udata)->OnFailure(code);
}

void WWWOnFinished(void* udata)
{
    if (udata != nullptr)
        Transport(udata)->OnFinished();
}

int WWWOnServerCertificate(void* udata, const uint8_t* der, size_t length)
{
    // With no transport or no certificate to judge, the answer is 0, which does not accept the
    // server.
    if (udata == nullptr || der == nullptr || length == 0)
        return 0;
    return Transport(udata)->OnServerCertificate(der, length) ? 1 : 0;
}

const void* WWWReadUploadChunk(void* udata, size_t* size)
{
    if (size == nullptr)
        return nullptr;
    if (udata == nullptr)
    {
        *size = 0;
        return nullptr;
    }
    // The call below overwrites *size, so the room offered is kept to check the answer against.
    const size_t wanted = *size;
    const void* bytes = Transport(udata)->ReadUploadChunk(size);
    // An answer larger than the room counts as no data: asked for 1024 bytes and told 2000, the
    // caller gets size 0 and null.
    if (bytes == nullptr || *size > wanted)
        *size = 0;
    return *size > 0 ? bytes : nullptr;
}

void WWWUploadDone(void* udata, size_t count)
{
    if (udata != nullptr)
        Transport(udata)->UploadDone(count);
}

void SetShellWWWConnectionCalls(const ShellWWWConnectionCalls& calls)
{
    // The struct is copied, so the caller's own need not outlive the call.
    s_ConnectionCalls = calls;
}

const ShellWWWConnectionCalls& GetShellWWWConnectionCalls()
{
    // A reference to the one table: a later install shows through it.
    return s_ConnectionCalls;
}
