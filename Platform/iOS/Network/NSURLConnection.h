#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Platform/iOS/Network/NSURL.h"

class BoundStreamPair;
class NSOperationQueue;
struct SecTrust;
struct sockaddr_storage;

// URL-loading error codes the connection reports.
const int64_t NSURLErrorTimedOut = -1001;
const int64_t NSURLErrorUnsupportedURL = -1002;
const int64_t NSURLErrorCannotFindHost = -1003;
const int64_t NSURLErrorCannotConnectToHost = -1004;
const int64_t NSURLErrorNetworkConnectionLost = -1005;
const int64_t NSURLErrorUserCancelledAuthentication = -1012;
const int64_t NSURLErrorCannotParseResponse = -1017;
const int64_t NSURLErrorSecureConnectionFailed = -1200;
const int64_t NSURLErrorServerCertificateUntrusted = -1202;

// Cache policy of a request that ignores locally cached data.
const int32_t NSURLRequestReloadIgnoringLocalCacheData = 1;

typedef std::vector<std::pair<std::string, std::string>> NSHTTPHeaderFields;

// The value of a header field, its name compared ignoring case; null when absent.
const std::string* NSHTTPHeaderValue(const NSHTTPHeaderFields& fields, const std::string& name);
// Sets a header field, replacing one of the same name (ignoring case) in its place.
void NSHTTPSetHeaderValue(NSHTTPHeaderFields& fields, const std::string& name, const std::string& value);

// A mutable URL request. A body stream, when set, is sent in the chunked transfer coding.
struct NSMutableURLRequest
{
    NSURL url;
    std::string httpMethod = "GET";
    NSHTTPHeaderFields allHTTPHeaderFields;
    std::vector<uint8_t> httpBody;
    std::shared_ptr<BoundStreamPair> httpBodyStream;
    double timeoutInterval = 60.0;  // seconds without progress before the request fails
    int32_t cachePolicy = 0;
};

// A response: an HTTP response has a status; every response has its URL and header fields in
// the order they came.
struct NSHTTPURLResponse
{
    NSURL url;
    bool isHTTP = true;
    int64_t statusCode = 0;
    NSHTTPHeaderFields allHeaderFields;
    int64_t expectedContentLength = -1;  // -1 when unknown
};

extern const char* const NSURLAuthenticationMethodServerTrust;
extern const char* const NSURLAuthenticationMethodHTTPBasic;

// A credential: a user and password, or the trust of the server presented in a challenge.
struct NSURLCredential
{
    std::string user;
    std::string password;
    bool forServerTrust = false;
};

// An authentication challenge, answered by the delegate through one of its three answers.
struct NSURLAuthenticationChallenge
{
    enum class Answer
    {
        PerformDefaultHandling,  // also the answer of a delegate that gives none
        UseCredential,
        Cancel,
    };

    std::string authenticationMethod;
    int32_t previousFailureCount = 0;
    const SecTrust* serverTrust = nullptr;  // server-trust challenges only

    void UseCredential(const NSURLCredential& given) { answer = Answer::UseCredential; credential = given; }
    void CancelAuthenticationChallenge() { answer = Answer::Cancel; }
    void PerformDefaultHandling() { answer = Answer::PerformDefaultHandling; }

    Answer answer = Answer::PerformDefaultHandling;
    NSURLCredential credential;
};

class NSURLConnection;

// What a connection reports, on its delegate queue, one call at a time. A cancelled connection
// reports nothing more.
class NSURLConnectionDelegate
{
public:
    virtual ~NSURLConnectionDelegate() = default;
    // Before each request is sent, and with the response of a redirect before it is followed:
    // false sends no request (the connection ends without a further report).
    virtual bool WillSendRequest(NSURLConnection&, NSMutableURLRequest& request, const NSHTTPURLResponse* redirectResponse) { (void)request; (void)redirectResponse; return true; }
    virtual void DidReceiveResponse(NSURLConnection&, const NSHTTPURLResponse&) {}
    virtual void DidReceiveData(NSURLConnection&, const uint8_t*, size_t) {}
    virtual void DidSendBodyData(NSURLConnection&, int64_t bytesWritten, int64_t totalBytesWritten, int64_t totalBytesExpectedToWrite) { (void)bytesWritten; (void)totalBytesWritten; (void)totalBytesExpectedToWrite; }
    virtual void DidFailWithError(NSURLConnection&, int64_t code) { (void)code; }
    virtual void DidFinishLoading(NSURLConnection&) {}
    virtual void WillSendRequestForAuthenticationChallenge(NSURLConnection&, NSURLAuthenticationChallenge& challenge) { challenge.PerformDefaultHandling(); }
};

// A URL connection: loads one request over HTTP/1.1 (plain, or TLS for "https"), on one of the
// shared connection threads, and reports to its delegate on the delegate queue (on that thread
// when none is set).
// It keeps the delegate until it has finished, failed or been cancelled.
class NSURLConnection : public std::enable_shared_from_this<NSURLConnection>
{
public:
    // Not started.
    static std::shared_ptr<NSURLConnection> Create(const NSMutableURLRequest& request, std::shared_ptr<NSURLConnectionDelegate> delegate);

    // Before the start.
    void SetDelegateQueue(NSOperationQueue* queue) { m_Queue = queue; }
    void Start();
    // Any thread, at any time; no delegate call begins afterwards.
    void Cancel();
    // Cancels, then waits (at most timeoutSeconds) until no delegate call is in progress and the
    // connection's thread has let go of it, so that once it returns nothing of the connection
    // runs and what the delegate reports to may go. A delegate call cancelling its own connection
    // does not wait for itself. False when the bound passed first.
    bool CancelAndWait(double timeoutSeconds);

    // Resolves host names; the system's resolver unless set. Answers false when the host is unknown.
    typedef bool (*HostResolver)(const std::string& host, int32_t port, std::vector<sockaddr_storage>& addresses);
    static void SetHostResolver(HostResolver resolver);

    ~NSURLConnection();

private:
    struct Private;
    NSURLConnection(const NSMutableURLRequest& request, std::shared_ptr<NSURLConnectionDelegate> delegate);

    NSMutableURLRequest m_Request;
    std::shared_ptr<NSURLConnectionDelegate> m_Delegate;  // cleared when the connection ends
    NSOperationQueue* m_Queue = nullptr;
    std::atomic<bool> m_Started { false };
    std::atomic<bool> m_Cancelled { false };
    // Delegate calls in progress and the thread making them (one at a time), and whether the
    // connection's thread is still loading, under m_CallLock.
    std::mutex m_CallLock;
    std::condition_variable m_CallEnded;
    int32_t m_CallsInProgress = 0;
    std::thread::id m_CallingThread;
    bool m_Running = false;
    int m_WakeFd = -1;  // signalled by Cancel to interrupt a wait on the network
};
