#pragma once

#include <atomic>
#include <cstdint>

#include "Modules/VorelWebRequest/HeaderHelper.h"
#include "Modules/VorelWebRequest/ResponseHelper.h"
#include "Runtime/Containers/CoreString.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Jobs/JobFence.h"
#include "Runtime/Misc/Loading/AsyncOperation.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Threads/Mutex.h"

class CertificateHandler;
class DownloadHandler;
class UploadHandler;
class VorelWebRequest;
class VorelWebRequestAsyncOperation;
class VorelWebRequestTransport;

enum VorelWebRequestState : int32_t
{
    kWebRequestStateNone = 0,          // only during construction
    kWebRequestStateModifiable = 1,    // configuration allowed, not yet sent
    kWebRequestStateInProgress = 2,
    kWebRequestStateDone = 3,
    kWebRequestStateNetworkError = 4,
    kWebRequestStateHttpError = 5,
};

enum VorelWebRequestMethod : int32_t
{
    kWebRequestMethodGet = 0,
    kWebRequestMethodPost = 1,
    kWebRequestMethodPut = 2,
    kWebRequestMethodHead = 3,
    kWebRequestMethodCustom = 4,
};

// Error codes that code here produces by name; the others come from the platform's errors.
enum VorelWebRequestError : int32_t
{
    kWebErrorNone = 0,
    kWebErrorUnknown = 2,
    kWebErrorGenericHttp = 10,
    kWebErrorReadData = 12,
    kWebErrorTimeout = 14,
    kWebErrorAborted = 17,
    kWebErrorRedirectLimitExceeded = 18,
    kWebErrorInvalidRedirect = 30,
    kWebErrorCannotModify = 31,
    kWebErrorAlreadyTransmitted = 35,
    kWebErrorInvalidMethod = 36,
};

// The text of an error code 2 to 38; null for any other code.
const char* GetWebErrorString(int64_t code);

// One HTTP(S) exchange or one read of a local file: configured while modifiable, sent once, then
// run as a stack of steps on the background job queue under the request's lock until it
// finishes in kWebRequestStateDone, kWebRequestStateNetworkError or kWebRequestStateHttpError.
// The first error recorded wins. Reference counted: the creator
// holds the first reference, a running pipeline one, the asynchronous operation one.
class VorelWebRequest
{
public:
    // Any thread. The request is tracked by the manager when the web-request system runs.
    static VorelWebRequest* Create();

    virtual VorelWebRequestTransport* CreateTransport();
    virtual ~VorelWebRequest();
    // 0 when the pipeline started, else an error code.
    virtual int32_t Begin();
    // Any thread, at any time.
    virtual void Abort();
    virtual float GetDownloadProgress() const;
    virtual uint64_t GetDownloadedBytes() const;
    virtual float GetUploadProgress() const;
    virtual uint64_t GetUploadedBytes() const;

    VorelWebRequest(const VorelWebRequest&) = delete;
    VorelWebRequest& operator=(const VorelWebRequest&) = delete;

    void Retain() { m_RefCount.fetch_add(1); }
    // The last release aborts, destroys and frees the request; it may be gone afterwards.
    void Release();

    // Configuration: 31 unless modifiable.
    int32_t SetUrl(const char* url);
    int32_t SetMethod(int32_t method);
    int32_t SetCustomMethod(const char* method);
    int32_t SetChunked(bool chunked);
    int32_t SetRequestHeader(const char* name, const char* value);
    int32_t SetUploadHandler(UploadHandler* handler);
    int32_t SetDownloadHandler(DownloadHandler* handler);
    int32_t SetCertificateHandler(CertificateHandler* handler);
    int32_t SetRedirectLimit(int32_t limit) { return m_Redirects.SetRedirectLimit(limit); }
    // Takes a reference to the operation; null drops the one held.
    void SetAsyncOperation(VorelWebRequestAsyncOperation* operation);

    uint64_t GetError() const { return m_Error.load(); }
    const core::string& GetUrl() const { return m_Url; }
    int64_t GetResponseCode() const;
    int32_t GetState() const { return m_State.load(); }
    bool IsDone() const { return GetState() >= kWebRequestStateDone; }
    int32_t GetMethod() const { return m_Method; }
    const HeaderHelper& GetRequestHeaders() const { return m_Headers; }
    // The current response; null before the first send.
    const StatusHelper* GetResponse() const { return m_Responses.Current(); }
    DownloadHandler* GetDownloadHandler() const { return m_DownloadHandler; }
    UploadHandler* GetUploadHandler() const { return m_UploadHandler; }
    int32_t GetRefCount() const { return m_RefCount.load(); }

    // An asynchronous transport finished its hop; its callback thread.
    void OnTransportDone(int32_t transportError);
    // At shutdown, after Abort: lets the transport's connection go, which waits for a report the
    // connection may still be delivering on another thread (one that schedules the next step on
    // the background queue, which the shutdown destroys later).
    void ReleaseConnectionAtShutdown();

private:
    VorelWebRequest();

    typedef void (*Step)(VorelWebRequest& request);

    // First error wins: the word changes only while it holds 0 or 1.
    void Record(int64_t code);
    bool HasFailed() const { return GetError() >= 2; }
    void PushStep(Step step) { m_Steps.push_back(step); }
    void ScheduleRunSteps();

    static void RunSteps(void* userData);
    static void PrepareStep(VorelWebRequest& request);
    static void SendStep(VorelWebRequest& request);
    static void RedirectFixupStep(VorelWebRequest& request);
    static void FinishStep(VorelWebRequest& request);
    static void Finalize(VorelWebRequest& request);
    static void ResolveRedirect(void* userData);
    static void CompleteContentOnMainThread(void* userData);

    int32_t SendRequest();
    int32_t ProcessResponse();
    void ScheduleRedirectResolution();
    void StoreTransportResponseCode();
    VorelWebRequestTransport* LoadTransport() const { return m_Transport.load(std::memory_order_acquire); }

    std::atomic<int32_t> m_RefCount { 1 };
    std::atomic<VorelWebRequestTransport*> m_Transport { nullptr };
    RedirectHelper m_Redirects;
    HeaderHelper m_Headers;
    ResponseHelper m_Responses;
    DownloadHandler* m_DownloadHandler = nullptr;
    UploadHandler* m_UploadHandler = nullptr;
    CertificateHandler* m_CertificateHandler = nullptr;
    core::string m_Url;
    int32_t m_Method = kWebRequestMethodGet;
    core::string m_CustomMethod;
    std::atomic<uint64_t> m_Error { 0 };
    std::atomic<int32_t> m_State { kWebRequestStateNone };
    dynamic_array<Step> m_Steps;                 // a null entry suspends the pipeline
    Mutex m_Lock;                                // held while steps run
    ScriptingDomainPtr m_Domain = nullptr;       // captured by Begin; null from engine code without one
    VorelWebRequestAsyncOperation* m_AsyncOperation = nullptr;
    JobFence m_LastJob;
    uint64_t m_TimeoutMilliseconds = 0;          // 0: none
    uint8_t m_Chunked = 0;
};

// What managed code waits on: done once the request has finished.
class VorelWebRequestAsyncOperation : public AsyncOperation
{
public:
    // Takes a reference to the request.
    explicit VorelWebRequestAsyncOperation(VorelWebRequest* request);
    ~VorelWebRequestAsyncOperation() override;

    bool IsDone() override;
    // The mean of the upload and download progress over the handlers set; 1 when done.
    float GetProgress() override;
    // The completion event, then the request's reference goes.
    void InvokeCompletionEvent() override;

    VorelWebRequest* GetRequest() const { return m_Request; }

private:
    std::atomic<VorelWebRequest*> m_Request;
};
