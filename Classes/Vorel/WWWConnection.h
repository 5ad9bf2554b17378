#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "Platform/iOS/Network/NSURLConnection.h"

class BoundStreamPair;
class NSOperationQueue;

// The delegate of one URL connection of the engine's iOS web transport: it owns the connection
// and its request, and reports status, headers, data, upload progress, certificates, failure and
// completion to the transport (`udata`) through the transport's plain callbacks. Redirects are
// reported instead of followed; user-and-password challenges are answered once with the
// credentials taken out of the URL.
class VorelWWWConnectionDelegate : public NSURLConnectionDelegate, public std::enable_shared_from_this<VorelWWWConnectionDelegate>
{
public:
    VorelWWWConnectionDelegate(const NSURL& url, void* udata);

    // A delegate of the class the class-name setting names.
    static std::shared_ptr<VorelWWWConnectionDelegate> NewDelegateWithURL(const NSURL& url, void* udata);
    // Null when the text is no absolute URL.
    static std::shared_ptr<VorelWWWConnectionDelegate> NewDelegateWithCStringURL(const char* url, void* udata);
    // A request for the method and URL with all the headers, ignoring locally cached data.
    static NSMutableURLRequest NewRequestForHTTPMethod(const char* method, const NSURL& url, const NSHTTPHeaderFields* headers);

    // Keeps `user` and `password` from the URL and answers the URL without them.
    NSURL ExtractUserPassFromUrl(const NSURL& url);

    void StartConnection();
    void CancelConnection();
    void Abort() { CancelConnection(); }
    void Cleanup();
    void HandleResponse(const NSHTTPURLResponse& response);

    // For subclasses that answer challenges themselves: true when the challenge was answered.
    virtual bool HandleAuthenticationChallenge(NSURLAuthenticationChallenge& challenge);

    bool WillSendRequest(NSURLConnection& connection, NSMutableURLRequest& request, const NSHTTPURLResponse* redirectResponse) override;
    void DidReceiveResponse(NSURLConnection& connection, const NSHTTPURLResponse& response) override;
    void DidReceiveData(NSURLConnection& connection, const uint8_t* bytes, size_t length) override;
    void DidSendBodyData(NSURLConnection& connection, int64_t bytesWritten, int64_t totalBytesWritten, int64_t totalBytesExpectedToWrite) override;
    void DidFailWithError(NSURLConnection& connection, int64_t code) override;
    void DidFinishLoading(NSURLConnection& connection) override;
    void WillSendRequestForAuthenticationChallenge(NSURLConnection& connection, NSURLAuthenticationChallenge& challenge) override;

    // Property accessors; the request and the connection are read and written under the property lock.
    NSMutableURLRequest Request();
    void SetRequest(const NSMutableURLRequest& request);
    std::shared_ptr<NSURLConnection> Connection();
    void SetConnection(std::shared_ptr<NSURLConnection> connection);
    const NSURL& Url() const { return m_Url; }
    const std::string& User() const { return m_User; }
    const std::string& Password() const { return m_Password; }
    void* Udata() const { return m_Udata; }
    bool ConnectionStarted() const { return m_ConnectionStarted; }
    bool ConnectionCancelled() const { return m_ConnectionCancelled; }

    // The streamed upload's write end while it still feeds; null otherwise.
    std::shared_ptr<BoundStreamPair> outputStream;
    bool shouldAbort = false;
    bool manuallyHandleRedirect = false;
    bool wantCertificateCallback = false;

    // The caller's reference, from WWWCreateConnection to WWWDestroyConnection.
    std::shared_ptr<VorelWWWConnectionDelegate> callerReference;

    // Asks the transport for the next piece of a streamed upload (its size in *fed) and writes it
    // to `stream`; answers whether the upload is done (all of a short piece written, or nothing left).
    bool FeedUpload(BoundStreamPair& stream, size_t* fed = nullptr);

private:

    void* m_Udata;  // the transport, not owned
    NSURL m_Url;
    std::string m_User;
    std::string m_Password;
    std::mutex m_PropertyLock;
    NSMutableURLRequest m_Request;
    std::shared_ptr<NSURLConnection> m_Connection;
    int64_t m_Status = 0;
    uint64_t m_EstimatedLength = 0;
    uint64_t m_DataReceived = 0;
    int32_t m_RetryCount = 0;
    std::atomic<bool> m_ConnectionStarted { false };
    std::atomic<bool> m_ConnectionCancelled { false };
};

// Entry points of the web transport (the transport's thread). The header dictionary may be null.
VorelWWWConnectionDelegate* WWWCreateConnection(void* udata, const char* method, const NSHTTPHeaderFields* headers, const char* url);
// A streamed upload when `body` is null and `length` is not 0; `timeoutSeconds` all bits set for none.
void WWWStartConnection(VorelWWWConnectionDelegate* connection, const void* body, uint32_t length, const void* unused, uint64_t timeoutSeconds, bool wantCertificateCallback);
void WWWCancelConnection(VorelWWWConnectionDelegate* connection);
void WWWDestroyConnection(VorelWWWConnectionDelegate* connection);
// Hands the four entry points above to the engine's web transport.
void InstallWWWConnectionCalls();

// The delegate class-name setting; a class that would weaken the connection's checks is refused
// (logged, the setting kept). Answers whether the name was taken.
bool SetWWWConnectionDelegateClassName(const char* name);
const std::string& GetWWWConnectionDelegateClassName();

// The shared queue every connection's callbacks run on; null until the first connection starts.
NSOperationQueue* GetWWWOperationQueue();
