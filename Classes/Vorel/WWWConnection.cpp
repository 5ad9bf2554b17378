/*
 * Carries the engine's web requests over NSURLConnection and reports their progress back through
 * the WWWOn... callbacks. WWWCreateConnection makes a delegate that holds a reference to itself,
 * so the engine can keep a bare pointer until WWWDestroyConnection. WWWStartConnection adds the
 * body, creates the connection and starts it, with reports delivered on one shared operation
 * queue. The request, the connection and the started and cancelled flags are used from several
 * threads and are guarded by m_PropertyLock. Redirects are reported to the engine and not followed
 * here.
 */
#include "Classes/Vorel/WWWConnection.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "PlatformDependent/iPhonePlayer/WWWTransportCallbacks.h"
#include "Platform/iOS/Foundation/AssertionHandler.h"
#include "Platform/iOS/Network/BoundStreamPair.h"
#include "Platform/iOS/Foundation/Foundation.h"
#include "Platform/iOS/Host/HostConfiguration.h"
#include "Platform/iOS/Foundation/NSOperationQueue.h"
#include "Platform/iOS/Network/SecTrust.h"

namespace
{
const char* const kConnectionSource = "VorelWWWConnectionDelegate";
const char* const kDefaultDelegateClassName = "VorelWWWConnectionDelegate";
// Accepts any server's certificate without evaluating it.
const char* const kSelfSignedCertDelegateClassName = "VorelWWWConnectionSelfSignedCertDelegate";
// Serves both as the capacity of the upload stream and as the most asked of the engine at a time.
// FeedUpload also depends on it to recognise the last chunk.
const size_t kUploadChunkBytes = 1024;
// How long destroying a connection waits for a report in progress.
const double kDeliveryWaitSeconds = 10.0;
// How long the process's end waits for the report threads.
const double kExitWaitSeconds = 10.0;

std::string s_DelegateClassName = kDefaultDelegateClassName;
// The queue is made on first use. The pointer is atomic because GetWWWOperationQueue reads it
// without going through the once flag.
std::once_flag s_OperationQueueOnce;
std::atomic<NSOperationQueue*> s_OperationQueue { nullptr };

// The report threads end with the process: none runs past its end.
void EndOperationQueue()
{
    // The pointer can't be null here, as this handler is registered only after the queue was made.
    if (!s_OperationQueue.load()->Stop(kExitWaitSeconds))
        NSLog("WWW connections: a report thread still ran %.0f seconds after the process began to end; it is left to end on its own", kExitWaitSeconds);
}

NSOperationQueue* SharedOperationQueue()
{
    std::call_once(s_OperationQueueOnce, [] {
        // Never destroyed: connections may still report while the process ends.
        s_OperationQueue = new NSOperationQueue("com.vorel.player.WebOperationQueue", 5 * GetHostProcessorCount());
        std::atexit(EndOperationQueue);
    });
    return s_OperationQueue;
}

// Covers the whole range from 300 to 399, so a 304 counts as well.
bool IsStatusRedirect(int64_t status)
{
    return status >= 300 && status <= 399;
}
}

VorelWWWConnectionDelegate::VorelWWWConnectionDelegate(const NSURL& url, void* udata)
    : m_Udata(udata)
{
    // A user and password in the URL are moved into members, to be used for a login challenge, and
    // don't stay in the URL that is requested.
    m_Url = url.HasUser() ? ExtractUserPassFromUrl(url) : url;
    if (m_Url.Scheme() == "http")
        NSLog("You are using download over http. Currently Vorel adds NSAllowsArbitraryLoads to Info.plist to simplify transition, but it will be removed soon. Please consider updating to https.");
}

std::shared_ptr<VorelWWWConnectionDelegate> VorelWWWConnectionDelegate::NewDelegateWithURL(const NSURL& url, void* udata)
{
    // The class-name setting only ever names this class (see SetWWWConnectionDelegateClassName).
    return std::make_shared<VorelWWWConnectionDelegate>(url, udata);
}

// Answers null for a null string or one that doesn't parse, which WWWCreateConnection passes on to
// the engine.
std::shared_ptr<VorelWWWConnectionDelegate> VorelWWWConnectionDelegate::NewDelegateWithCStringURL(const char* url, void* udata)
{
    NSURL parsed;
    if (url == nullptr || !NSURLFromString(url, parsed))
        return nullptr;
    return NewDelegateWithURL(parsed, udata);
}

NSMutableURLRequest VorelWWWConnectionDelegate::NewRequestForHTTPMethod(const char* method, const NSURL& url, const NSHTTPHeaderFields* headers)
{
    NSMutableURLRequest request;
    request.url = url;
    // A null or empty method counts as GET.
    request.httpMethod = method != nullptr && method[0] != '\0' ? method : "GET";
    if (headers != nullptr)
    {
        for (const auto& field : *headers)
            NSHTTPSetHeaderValue(request.allHTTPHeaderFields, field.first, field.second);
    }
    // Each request goes to the network instead of being answered from the local cache.
    request.cachePolicy = NSURLRequestReloadIgnoringLocalCacheData;
    return request;
}

NSURL VorelWWWConnectionDelegate::ExtractUserPassFromUrl(const NSURL& url)
{
    m_User = url.user;
    m_Password = url.password;
    return NSURLWithoutUserInfo(url);
}

// A connection cancelled before it started is never started. The lock covers only the flags and
// the pointer; Start is called after its release, so the connection doesn't run under the lock.
void VorelWWWConnectionDelegate::StartConnection()
{
    std::shared_ptr<NSURLConnection> connection;
    {
        std::lock_guard<std::mutex> lock(m_PropertyLock);
        if (!m_ConnectionCancelled)
            connection = m_Connection;
        m_ConnectionStarted = true;
    }
    if (connection != nullptr)
        connection->Start();
}

void VorelWWWConnectionDelegate::CancelConnection()
{
    std::shared_ptr<NSURLConnection> connection;
    {
        std::lock_guard<std::mutex> lock(m_PropertyLock);
        // Before the start there is nothing to stop, and the flag set below is enough to keep
        // StartConnection from starting.
        if (m_ConnectionStarted)
            connection = m_Connection;
        m_ConnectionCancelled = true;
    }
    if (connection != nullptr)
        connection->Cancel();
}

void VorelWWWConnectionDelegate::Cleanup()
{
    // Has to come before the lock is taken: CancelConnection takes the same lock, and a std::mutex
    // locked twice by one thread would hang.
    CancelConnection();
    std::lock_guard<std::mutex> lock(m_PropertyLock);
    m_Connection.reset();
    m_Request = NSMutableURLRequest();
}

// Reports in a fixed order: status, headers, then expected length. Redirects come through here
// too, from WillSendRequest.
void VorelWWWConnectionDelegate::HandleResponse(const NSHTTPURLResponse& response)
{
    m_Status = response.statusCode;
    WWWOnResponseStatus(m_Udata, static_cast<int32_t>(m_Status));
    for (const auto& field : response.allHeaderFields)
        WWWOnResponseHeader(m_Udata, field.first.c_str(), field.second.c_str());
    // The length is -1 when the server didn't state it, and a redirect's length belongs to a body
    // that isn't of interest. Both are reported as 0: a 302 announcing 154 bytes gives 0, a 200
    // announcing 154 gives 154.
    const bool lengthKnown = response.expectedContentLength >= 1 && !IsStatusRedirect(m_Status);
    m_EstimatedLength = lengthKnown ? static_cast<uint64_t>(response.expectedContentLength) : 0;
    m_DataReceived = 0;
    WWWOnExpectedLength(m_Udata, static_cast<int64_t>(m_EstimatedLength));
}

bool VorelWWWConnectionDelegate::HandleAuthenticationChallenge(NSURLAuthenticationChallenge&)
{
    // False means the challenge wasn't answered here, so the caller goes on with the user and
    // password from the URL.
    return false;
}

bool VorelWWWConnectionDelegate::WillSendRequest(NSURLConnection&, NSMutableURLRequest& request, const NSHTTPURLResponse* redirectResponse)
{
    // Without a redirect response this is the first request itself, which has to go through.
    if (redirectResponse == nullptr || !manuallyHandleRedirect)
        return true;
    if (redirectResponse->isHTTP)
    {
        NSHTTPURLResponse reported;
        reported.url = redirectResponse->url;
        reported.statusCode = redirectResponse->statusCode;
        reported.allHeaderFields = redirectResponse->allHeaderFields;
        // The new request's URL is already resolved, so the engine gets an absolute Location even
        // when the server sent a relative one.
        NSHTTPSetHeaderValue(reported.allHeaderFields, "Location", request.url.AbsoluteString());
        HandleResponse(reported);
    }
    else
    {
        HandleResponse(*redirectResponse);
    }
    // The redirect's response is the last thing wanted from this connection; following it is up to
    // the engine.
    CancelConnection();
    return false;
}

void VorelWWWConnectionDelegate::DidReceiveResponse(NSURLConnection&, const NSHTTPURLResponse& response)
{
    HandleResponse(response);
}

void VorelWWWConnectionDelegate::DidReceiveData(NSURLConnection&, const uint8_t* bytes, size_t length)
{
    m_DataReceived += length;
    WWWOnDataReceived(m_Udata, bytes, static_cast<int32_t>(length), static_cast<int64_t>(m_EstimatedLength));
}

// Moves one chunk from the engine into the stream and answers whether the upload is complete. A
// body of 2500 bytes goes as 1024, 1024 and 452, and the short third chunk ends it. A body of
// exactly 1024 needs a second call, which finds 0 bytes left.
bool VorelWWWConnectionDelegate::FeedUpload(BoundStreamPair& stream, size_t* fed)
{
    size_t available = kUploadChunkBytes;
    const void* bytes = WWWReadUploadChunk(m_Udata, &available);
    if (fed != nullptr)
        *fed = available;
    if (available == 0)
        return true;
    // A failed write gives a negative number and is counted as nothing written.
    const int64_t written = std::max<int64_t>(stream.Write(static_cast<const uint8_t*>(bytes), available), 0);
    // Only what the stream took is reported as done, which may be less than was offered.
    WWWUploadDone(m_Udata, static_cast<size_t>(written));
    // A short chunk that was written only in part doesn't end the upload, as its rest is still to
    // come.
    return available < kUploadChunkBytes && static_cast<size_t>(written) == available;
}

void VorelWWWConnectionDelegate::DidSendBodyData(NSURLConnection&, int64_t, int64_t totalBytesWritten, int64_t)
{
    WWWOnBytesSent(m_Udata, totalBytesWritten);
    // No stream is set when the body was given in memory or has been handed over completely.
    if (outputStream == nullptr)
        return;
    if (FeedUpload(*outputStream))
    {
        // Closing the write end tells the reading side that the body is complete.
        outputStream->CloseWriteEnd();
        outputStream.reset();
    }
}

void VorelWWWConnectionDelegate::DidFailWithError(NSURLConnection&, int64_t code)
{
    // The failure goes out before the finish, so the engine knows the outcome when it hears that
    // the request is over.
    WWWOnFailure(m_Udata, code);
    WWWOnFinished(m_Udata);
}

void VorelWWWConnectionDelegate::DidFinishLoading(NSURLConnection&)
{
    WWWOnFinished(m_Udata);
}

// Server trust is settled first and separately. Other challenges go to
// HandleAuthenticationChallenge, then to the login taken from the URL.
void VorelWWWConnectionDelegate::WillSendRequestForAuthenticationChallenge(NSURLConnection&, NSURLAuthenticationChallenge& challenge)
{
    if (challenge.authenticationMethod == NSURLAuthenticationMethodServerTrust)
    {
        // Unless the engine asked to judge certificates itself, the system's own check decides.
        if (!wantCertificateCallback)
        {
            challenge.PerformDefaultHandling();
            return;
        }
        SecTrustResultType result = kSecTrustResultOtherError;
        if (challenge.serverTrust == nullptr || SecTrustEvaluate(challenge.serverTrust, &result) != errSecSuccess)
            result = kSecTrustResultOtherError;
        // A recoverable failure still reaches the engine's callback, which then has the say. Any
        // other bad result, including a failed evaluation, is left to the system.
        if (result != kSecTrustResultProceed && result != kSecTrustResultUnspecified && result != kSecTrustResultRecoverableTrustFailure)
        {
            challenge.PerformDefaultHandling();
            return;
        }
        // The server's own certificate is the first of the chain. An empty chain has nothing to
        // show the engine and is cancelled.
        const std::vector<uint8_t>* leaf = challenge.serverTrust->certificates.empty() ? nullptr : &challenge.serverTrust->certificates[0];
        if (leaf != nullptr && WWWOnServerCertificate(m_Udata, leaf->data(), leaf->size()) != 0)
            challenge.UseCredential(NSURLCredential { std::string(), std::string(), true });
        else
            challenge.CancelAuthenticationChallenge();
        return;
    }
    if (HandleAuthenticationChallenge(challenge))
        return;
    ++m_RetryCount;
    // The login is offered once. A second challenge means that it was refused, and repeating it
    // would only go round in circles.
    if (m_RetryCount == 1 && !m_User.empty() && !m_Password.empty())
        challenge.UseCredential(NSURLCredential { m_User, m_Password, false });
    else
        challenge.CancelAuthenticationChallenge();
}

NSMutableURLRequest VorelWWWConnectionDelegate::Request()
{
    std::lock_guard<std::mutex> lock(m_PropertyLock);
    return m_Request;
}

void VorelWWWConnectionDelegate::SetRequest(const NSMutableURLRequest& request)
{
    std::lock_guard<std::mutex> lock(m_PropertyLock);
    m_Request = request;
}

std::shared_ptr<NSURLConnection> VorelWWWConnectionDelegate::Connection()
{
    std::lock_guard<std::mutex> lock(m_PropertyLock);
    return m_Connection;
}

void VorelWWWConnectionDelegate::SetConnection(std::shared_ptr<NSURLConnection> connection)
{
    std::lock_guard<std::mutex> lock(m_PropertyLock);
    m_Connection = std::move(connection);
}

VorelWWWConnectionDelegate* WWWCreateConnection(void* udata, const char* method, const NSHTTPHeaderFields* headers, const char* url)
{
    std::shared_ptr<VorelWWWConnectionDelegate> delegate = VorelWWWConnectionDelegate::NewDelegateWithCStringURL(url, udata);
    if (delegate == nullptr)
    {
        NSLog("WWWCreateConnection: not an absolute URL");
        return nullptr;
    }
    delegate->SetRequest(VorelWWWConnectionDelegate::NewRequestForHTTPMethod(method, delegate->Url(), headers));
    // The delegate owns itself from here on. Without this it would be gone on return and the
    // engine would hold a dangling pointer; WWWDestroyConnection ends it.
    delegate->callerReference = delegate;
    return delegate.get();
}

// The body comes in one of three ways: bytes in memory, a length without bytes, which means that
// the engine supplies chunks on request, or a length of 0 for no body.
void WWWStartConnection(VorelWWWConnectionDelegate* connection, const void* body, uint32_t length, const void*, uint64_t timeoutSeconds, bool wantCertificateCallback)
{
    if (connection == nullptr)
        return;
    NSMutableURLRequest request = connection->Request();
    if (length != 0 && body != nullptr)
    {
        const uint8_t* bytes = static_cast<const uint8_t*>(body);
        request.httpBody.assign(bytes, bytes + length);
        // The largest 32-bit length has 10 digits, so it fits with its terminator.
        char text[16];
        // Unsigned, so that a body over 2 GiB is not announced with a negative length.
        snprintf(text, sizeof(text), "%u", length);
        NSHTTPSetHeaderValue(request.allHTTPHeaderFields, "Content-Length", text);
    }
    else if (length != 0)
    {
        std::shared_ptr<BoundStreamPair> stream = std::make_shared<BoundStreamPair>(kUploadChunkBytes);
        size_t fed = 0;
        // The first chunk is put in before the connection exists, and DidSendBodyData fetches the
        // following ones as data goes out. If the engine has nothing to give, the request goes
        // without a body.
        const bool done = connection->FeedUpload(*stream, &fed);
        if (fed > 0)
        {
            request.httpBodyStream = stream;
            NSHTTPSetHeaderValue(request.allHTTPHeaderFields, "Transfer-Encoding", "chunked");
            if (done)
                stream->CloseWriteEnd();
            else
                connection->outputStream = stream;
        }
    }
    request.timeoutInterval = static_cast<double>(timeoutSeconds);
    if (wantCertificateCallback)
        connection->wantCertificateCallback = true;
    // shared_from_this needs a living shared owner, which callerReference provides.
    std::shared_ptr<NSURLConnection> urlConnection = NSURLConnection::Create(request, connection->shared_from_this());
    connection->SetRequest(request);
    connection->SetConnection(urlConnection);
    // This flag and the delegate queue must be set before the start, since reports can arrive on
    // other threads right after it.
    connection->manuallyHandleRedirect = true;
    urlConnection->SetDelegateQueue(SharedOperationQueue());
    connection->StartConnection();
}

void WWWCancelConnection(VorelWWWConnectionDelegate* connection)
{
    if (connection != nullptr)
        connection->CancelConnection();
}

void WWWDestroyConnection(VorelWWWConnectionDelegate* connection)
{
    if (connection == nullptr)
        return;
    // Taken before Cleanup, which clears the member; the connection is still needed for the wait
    // below.
    std::shared_ptr<NSURLConnection> urlConnection = connection->Connection();
    connection->Cleanup();
    // The transport frees what the delegate reports to once this returns, and the engine may end
    // soon after: a report still being delivered on another thread, and the connection's own
    // thread, are waited for.
    if (urlConnection != nullptr && !urlConnection->CancelAndWait(kDeliveryWaitSeconds))
        NSLog("WWWDestroyConnection: the connection still ran after %.0f seconds; it is let go without waiting further", kDeliveryWaitSeconds);
    // The delegate may live on until its connection has let go of it.
    std::shared_ptr<VorelWWWConnectionDelegate> released = std::move(connection->callerReference);
}

void InstallWWWConnectionCalls()
{
    SetShellWWWConnectionCalls(ShellWWWConnectionCalls { WWWCreateConnection, WWWStartConnection, WWWCancelConnection, WWWDestroyConnection });
}

bool SetWWWConnectionDelegateClassName(const char* name)
{
    // A null name becomes an empty one and is turned down like any other unknown name.
    const std::string requested = name != nullptr ? name : "";
    if (requested == kSelfSignedCertDelegateClassName)
    {
        NSLog("%s accepts any server certificate and is not used; URL connections keep %s", kSelfSignedCertDelegateClassName, s_DelegateClassName.c_str());
        return false;
    }
    if (requested != kDefaultDelegateClassName)
    {
        HandleAssertionFailure(kConnectionSource, "You MUST subclass VorelWWWConnectionDelegate");
        return false;
    }
    s_DelegateClassName = requested;
    return true;
}

const std::string& GetWWWConnectionDelegateClassName()
{
    return s_DelegateClassName;
}

// Null until the first connection has been started, because asking here doesn't make the queue.
NSOperationQueue* GetWWWOperationQueue()
{
    return s_OperationQueue;
}
