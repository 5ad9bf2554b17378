/*
 * Drives a web request from setup to its completion event as a stack of steps run on background
 * jobs. The setters work until Begin, which pushes the steps and schedules RunSteps; that pops and
 * runs them under m_Lock. A null step suspends the pipeline until the transport's callback, a
 * redirect job or a main-thread completion schedules RunSteps again. Failures meet in m_Error,
 * where the first code of 2 or more stays, and the steps check it to skip their work. The async
 * operation and the request hold references to each other until the completion event.
 */
#include "Modules/VorelWebRequest/VorelWebRequest.h"

#include <algorithm>
#include <new>

#include "Modules/VorelWebRequest/CertificateHandler/CertificateHandler.h"
#include "Modules/VorelWebRequest/DownloadHandler/DownloadHandler.h"
#include "Modules/VorelWebRequest/TransportVFS.h"
#include "Modules/VorelWebRequest/TransportiPhone.h"
#include "Modules/VorelWebRequest/UploadHandler/UploadHandler.h"
#include "Modules/VorelWebRequest/VorelWebRequestManager.h"
#include "PlatformDependent/iPhonePlayer/System/DeviceInfo.h"
#include "Runtime/Allocator/Memory.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Scripting/ClassHandles/ModuleScriptingClasses.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Threads/ThreadUtility.h"

namespace
{
// Indexed by error code minus 2, so the order must follow the codes. A new entry also moves the
// count asserted below and the upper bound in GetWebErrorString.
const char* const kWebErrorStrings[] = {
    "Unknown Error",
    "Backend Initialization Error",
    "Unsupported Protocol",
    "Malformed URL",
    "Cannot resolve proxy",
    "Cannot resolve destination host",
    "Cannot connect to destination host",
    "Access denied",
    "Generic/unknown HTTP error",
    "Unable to write data",
    "Unable to read data",
    "Out of memory",
    "Request timeout",
    "Error during HTTP POST transmission",
    "Unable to complete SSL connection",
    "Request aborted",
    "Redirect limit exceeded",
    "Received no data in response",
    "Destination host does not support SSL",
    "Failed to transmit data",
    "Failed to receive data",
    "Destination host has an erroneous SSL certificate",
    "Unable to load SSL Cipher for verification",
    "SSL CA certificate error",
    "Unrecognized content-encoding",
    "Login failed",
    "SSL shutdown failed",
    "Redirect limit is invalid",
    "Encountered invalid redirect (missing Location header?)",
    "Cannot modify request at this time",
    "Header name contains invalid characters",
    "Header value contains invalid characters",
    "Cannot override system-specified headers",
    "Request already transmitted",
    "Invalid HTTP Method",
    "Not implemented",
    "No Internet Connection",
};
static_assert(sizeof(kWebErrorStrings) / sizeof(kWebErrorStrings[0]) == 37, "codes 2 to 38");

const double kBusyPollSeconds = 0.01;

// Takes over the reference that Finalize hands to the job, hence the Release once the event has
// run.
void InvokeCompletionOnMainThread(void* userData)
{
    VorelWebRequestAsyncOperation* operation = static_cast<VorelWebRequestAsyncOperation*>(userData);
    operation->InvokeCompletionEvent();
    operation->Release();
}

// The managed resolution of a redirect target; empty when it fails.
core::string ResolveRedirectURL(const core::string& url, const core::string& location)
{
    ScriptingExceptionPtr exception = nullptr;
    ScriptingStringPtr resolved = InvokeWebRequestUtilsRedirectTo(url.c_str(), location.c_str(), &exception);
    if (exception != nullptr)
    {
        LogScriptingException(exception, 0, "VorelWebRequest redirect failed: ");
        return core::string(kMemWebRequest);
    }
    return ScriptingStringToUTF8(resolved, kMemWebRequest);
}
}

const char* GetWebErrorString(int64_t code)
{
    if (code < 2 || code > 38)
        return nullptr;
    // Code 2 gives index 0 and code 38 gives index 36, the last entry.
    return kWebErrorStrings[code - 2];
}

// Memory and construction are separate here, so Release has to match them with an explicit
// destructor call and DeleteWithLabel.
VorelWebRequest* VorelWebRequest::Create()
{
    void* memory = NewWithLabel(sizeof(VorelWebRequest), kMemWebRequest, 16, "", __LINE__);
    VorelWebRequest* request = new (memory) VorelWebRequest();
    GetVorelWebRequestManager().AddRequest(request);
    return request;
}

VorelWebRequest::VorelWebRequest()
    : m_Url(kMemWebRequest), m_CustomMethod(kMemWebRequest), m_Steps(kMemWebRequest)
{
    m_State.store(kWebRequestStateModifiable);
}

VorelWebRequest::~VorelWebRequest()
{
    // Leaves the manager's list first, so that the manager no longer lists a request whose
    // handlers are being released.
    GetVorelWebRequestManager().RemoveRequest(this);
    if (m_UploadHandler != nullptr)
        m_UploadHandler->Release();
    if (m_DownloadHandler != nullptr)
        m_DownloadHandler->Release();
    if (m_CertificateHandler != nullptr)
        m_CertificateHandler->Release();
    if (m_AsyncOperation != nullptr)
        m_AsyncOperation->Release();
    DeleteObjectWithLabel(m_Transport.load(), kMemWebRequest);
}

void VorelWebRequest::Release()
{
    // fetch_sub returns the count before the subtraction, so 1 means this was the last reference.
    if (m_RefCount.fetch_sub(1) != 1)
        return;
    // A running pipeline holds a reference of its own, so the count cannot reach zero in the
    // middle of a step. For a request that was never begun, this is where the download handler
    // hears OnAbort.
    Abort();
    this->~VorelWebRequest();
    DeleteWithLabel(this, kMemWebRequest);
}

// The choice rests on the URL as it stands in PrepareStep. Redirect hops reuse the transport made
// there, whatever their target.
VorelWebRequestTransport* VorelWebRequest::CreateTransport()
{
    if (IsLocalFileURL(m_Url.c_str()))
        return NewObjectWithLabel<TransportVFS>(kMemWebRequest);
    return NewObjectWithLabel<TransportiPhone>(kMemWebRequest);
}

int32_t VorelWebRequest::SetUrl(const char* url)
{
    if (GetState() != kWebRequestStateModifiable)
        return kWebErrorCannotModify;
    m_Url.assign(url != nullptr ? url : "");
    return 0;
}

int32_t VorelWebRequest::SetMethod(int32_t method)
{
    if (GetState() != kWebRequestStateModifiable)
        return kWebErrorCannotModify;
    // Drops an earlier custom name, which would otherwise still be copied into each hop beside the
    // new method.
    m_CustomMethod.assign("");
    m_Method = method;
    return 0;
}

int32_t VorelWebRequest::SetCustomMethod(const char* method)
{
    if (GetState() != kWebRequestStateModifiable)
        return kWebErrorCannotModify;
    m_CustomMethod.assign(method != nullptr ? method : "");
    m_Method = kWebRequestMethodCustom;
    return 0;
}

int32_t VorelWebRequest::SetChunked(bool chunked)
{
    if (GetState() != kWebRequestStateModifiable)
        return kWebErrorCannotModify;
    m_Chunked = chunked ? 1 : 0;
    return 0;
}

int32_t VorelWebRequest::SetRequestHeader(const char* name, const char* value)
{
    if (GetState() != kWebRequestStateModifiable)
        return kWebErrorCannotModify;
    return ValidateAndSetHeader(m_Headers, name, value, true);
}

namespace
{
template<class Handler>
int32_t ReplaceHandler(Handler*& slot, Handler* handler)
{
    // Setting the same handler again must stop here: if the slot held the last reference, the
    // Release below would destroy the handler before Retain.
    if (slot == handler)
        return 0;
    if (slot != nullptr)
        slot->Release();
    slot = handler;
    if (handler != nullptr)
        handler->Retain();
    return 0;
}
}

int32_t VorelWebRequest::SetUploadHandler(UploadHandler* handler)
{
    if (GetState() != kWebRequestStateModifiable)
        return kWebErrorCannotModify;
    return ReplaceHandler(m_UploadHandler, handler);
}

int32_t VorelWebRequest::SetDownloadHandler(DownloadHandler* handler)
{
    if (GetState() != kWebRequestStateModifiable)
        return kWebErrorCannotModify;
    return ReplaceHandler(m_DownloadHandler, handler);
}

int32_t VorelWebRequest::SetCertificateHandler(CertificateHandler* handler)
{
    if (GetState() != kWebRequestStateModifiable)
        return kWebErrorCannotModify;
    return ReplaceHandler(m_CertificateHandler, handler);
}

void VorelWebRequest::SetAsyncOperation(VorelWebRequestAsyncOperation* operation)
{
    // Retained before the old one is released, so passing the operation already held does not
    // destroy it.
    if (operation != nullptr)
        operation->Retain();
    if (m_AsyncOperation != nullptr)
        m_AsyncOperation->Release();
    m_AsyncOperation = operation;
}

// Reads 0 until SendRequest adds the first response entry; after a redirect it reflects the newest
// hop.
int64_t VorelWebRequest::GetResponseCode() const
{
    const StatusHelper* response = m_Responses.Current();
    return response != nullptr ? response->GetStatusCode() : 0;
}

float VorelWebRequest::GetDownloadProgress() const
{
    if (IsDone())
        return 1.0f;
    return m_DownloadHandler != nullptr ? m_DownloadHandler->GetProgress() : 0.0f;
}

uint64_t VorelWebRequest::GetDownloadedBytes() const
{
    return m_DownloadHandler != nullptr ? m_DownloadHandler->GetReceivedBytes() : 0;
}

float VorelWebRequest::GetUploadProgress() const
{
    if (IsDone())
        return 1.0f;
    return m_UploadHandler != nullptr ? m_UploadHandler->GetProgress() : 0.0f;
}

uint64_t VorelWebRequest::GetUploadedBytes() const
{
    return m_UploadHandler != nullptr ? m_UploadHandler->GetPosition() : 0;
}

// Stores a code as long as the present one is 0 or 1. Any higher code is final: after a timeout is
// recorded, a later abort leaves it in place. A failed exchange reloads current, so the loop tests
// again whether another thread has recorded a failure.
void VorelWebRequest::Record(int64_t code)
{
    uint64_t current = m_Error.load();
    while (current <= 1 && static_cast<uint64_t>(code) != current)
    {
        if (m_Error.compare_exchange_weak(current, static_cast<uint64_t>(code)))
            return;
    }
}

// Moves the request out of the modifiable state and starts the pipeline. A second call returns
// kWebErrorAlreadyTransmitted, as the state has changed by then.
int32_t VorelWebRequest::Begin()
{
    if (GetState() != kWebRequestStateModifiable)
        return kWebErrorAlreadyTransmitted;
    const uint64_t error = GetError();
    if (error >= 2)
    {
        // Aborted while modifiable: fails without ever creating a transport.
        SetAsyncOperation(nullptr);
        m_State.store(error == kWebErrorGenericHttp ? kWebRequestStateHttpError : kWebRequestStateNetworkError);
        return static_cast<int32_t>(error);
    }
    m_Domain = GetScriptingDomain();
    // Redirects are resolved on a worker attached to this domain; class tables are built on the
    // main thread only, so the one the resolution needs is built here.
    if (m_Domain != nullptr && IsMainThread())
        GetVorelWebRequestScriptingClasses();
    // Pushed in reverse because RunSteps takes from the back: PrepareStep runs first, then
    // SendStep, then FinishStep. No lock is needed yet, since no job has been scheduled.
    PushStep(FinishStep);
    PushStep(SendStep);
    PushStep(PrepareStep);
    // Stored before the job is scheduled; a quick run could otherwise reach Finalize first and
    // have its final state overwritten.
    m_State.store(kWebRequestStateInProgress);
    // The pipeline's own reference, which RunSteps drops when the stack is empty. It keeps the
    // request alive through suspensions even if the caller lets go.
    Retain();
    ScheduleRunSteps();
    return 0;
}

// Records the abort, stops the transport if the request is running and tells the download handler.
// It does not take m_Lock, so it need not wait for a step to end.
void VorelWebRequest::Abort()
{
    const int32_t state = GetState();
    uint64_t errorBefore = m_Error.load();
    if (errorBefore <= 1)
    {
        uint64_t expected = errorBefore;
        // If another thread changed the code first, the exchange puts that code in expected. When
        // it was a second Abort, errorBefore becomes kWebErrorAborted and OnAbort below is left to
        // that call.
        if (!m_Error.compare_exchange_strong(expected, kWebErrorAborted))
            errorBefore = expected;
    }
    if (state == kWebRequestStateInProgress)
    {
        // Null when PrepareStep has not stored a transport yet; that step checks for a failure
        // after storing it.
        if (VorelWebRequestTransport* transport = LoadTransport())
            transport->Abort();
    }
    else if (state != kWebRequestStateModifiable)
    {
        // The request has already finished, so its handler is not told.
        return;
    }
    if (errorBefore != kWebErrorAborted && m_DownloadHandler != nullptr)
        m_DownloadHandler->OnAbort();
}

void VorelWebRequest::ReleaseConnectionAtShutdown()
{
    if (VorelWebRequestTransport* transport = LoadTransport())
        transport->ReleaseConnection();
}

void VorelWebRequest::ScheduleRunSteps()
{
    GetBackgroundJobQueue()->ScheduleJob(RunSteps, this, JobFence(), kJobScheduleDefault);
}

// Runs steps until the stack is empty or a null comes up. Each step runs with m_Lock held, so
// OnTransportDone and ResolveRedirect wait until this run has ended or suspended.
void VorelWebRequest::RunSteps(void* userData)
{
    VorelWebRequest& request = *static_cast<VorelWebRequest*>(userData);
    request.m_Lock.Lock();
    while (!request.m_Steps.empty())
    {
        const Step step = request.m_Steps.back();
        // Popped before it runs, so whatever the step pushes comes next, ahead of the steps
        // already waiting.
        request.m_Steps.pop_back();
        if (step == nullptr)
        {
            // Suspended: whoever pushed the null schedules the pipeline again.
            request.m_Lock.Unlock();
            return;
        }
        step(request);
    }
    // Unlocked before Release, which may destroy the request and the lock with it.
    request.m_Lock.Unlock();
    request.Release();
}

// Gets headers, download handler and transport ready for the first hop. It runs once per request;
// redirects come back to SendStep.
void VorelWebRequest::PrepareStep(VorelWebRequest& request)
{
    if (request.HasFailed())
        return;
    if (request.m_UploadHandler != nullptr)
    {
        request.m_UploadHandler->Rewind();
        // The handler's content type is a default: a Content-Type header set by the caller is
        // kept.
        if (FindHeader(request.m_Headers, "Content-Type") == nullptr)
        {
            const core::string& contentType = request.m_UploadHandler->GetContentType();
            SetHeader(request.m_Headers, "Content-Type", contentType.empty() ? "application/octet-stream" : contentType.c_str(), true);
        }
    }
    SetHeader(request.m_Headers, "X-Vorel-Version", EngineVersionString(), true);
    if (request.HasFailed())
        return;
    if (request.m_DownloadHandler != nullptr)
    {
        const int32_t started = request.m_DownloadHandler->OnStart();
        // Returning here leaves the request without a transport. That is fine for the later steps:
        // SendStep stops at the recorded error before it needs one, and FinishStep checks for
        // null.
        if (started >= 2)
        {
            request.Record(started);
            return;
        }
    }
    VorelWebRequestTransport* transport = request.LoadTransport();
    if (transport == nullptr)
    {
        transport = request.CreateTransport();
        request.m_Transport.store(transport, std::memory_order_release);
    }
    // Covers an Abort that recorded its code before the transport was stored and so found nothing
    // to stop.
    if (request.HasFailed())
        transport->Abort();
    request.Record(transport->GetError());
}

// Sends one hop. A synchronous transport has its response handled here; an asynchronous one
// suspends the pipeline and goes on in OnTransportDone.
void VorelWebRequest::SendStep(VorelWebRequest& request)
{
    const StatusHelper* last = request.m_Responses.Current();
    // Any non-zero code skips the send, including 1, which does not count as a failure. FinishStep
    // is then next on the stack.
    if (request.GetError() != 0 || (last != nullptr && last->IsFinal()))
        return;
    const int32_t sent = request.SendRequest();
    request.Record(sent);
    // A hop the asynchronous transport started reports its end exactly once, even when an abort
    // has failed the request meanwhile, so the pipeline waits for it in every such case.
    if (sent == 0 && !request.LoadTransport()->IsSynchronous())
    {
        // m_Lock stays held until RunSteps pops this null, so OnTransportDone cannot push redirect
        // steps on top of it, however early the hop ends.
        request.PushStep(nullptr);
        return;
    }
    if (request.HasFailed())
    {
        // Keeps the status the transport has, so GetResponseCode can report it for a failed hop
        // too.
        request.StoreTransportResponseCode();
        return;
    }
    request.Record(request.ProcessResponse());
}

int32_t VorelWebRequest::SendRequest()
{
    // An earlier hop may have read the body, so each hop starts from its first byte.
    if (m_UploadHandler != nullptr)
        m_UploadHandler->Rewind();
    // After a redirect the body goes again only for 307; 301, 302, 303, 305 and 308 drop it.
    const StatusHelper* previous = m_Responses.Current();
    // Decided before the new response entry is added, because Current() then gives that entry and
    // no longer the redirect.
    const bool withBody = previous == nullptr || !previous->IsRedirect() || previous->GetStatusCode() == 307;
    m_Responses.responses.emplace_back();

    TransportRequest hop;
    hop.url = m_Url;
    hop.timeoutMilliseconds = m_TimeoutMilliseconds;
    hop.method = m_Method;
    hop.customMethod = m_CustomMethod;
    hop.chunked = m_Chunked;
    // The hop borrows the headers, handlers and response by pointer. They hold still while it runs
    // because the setters refuse changes outside the modifiable state and the pipeline's reference
    // keeps the request alive.
    hop.headers = &m_Headers;
    hop.uploadHandler = withBody ? m_UploadHandler : nullptr;
    hop.downloadHandler = m_DownloadHandler;
    hop.response = m_Responses.Current();
    hop.certificateHandler = m_CertificateHandler;
    hop.request = this;
    return LoadTransport()->Send(hop);
}

void VorelWebRequest::StoreTransportResponseCode()
{
    VorelWebRequestTransport* transport = LoadTransport();
    StatusHelper* response = m_Responses.Current();
    if (transport != nullptr && response != nullptr)
        response->SetStatusCode(transport->GetResponseCode());
}

// Returns the code to record for the hop. For a redirect it also queues the next hop, so it must
// run under m_Lock, which both callers hold.
int32_t VorelWebRequest::ProcessResponse()
{
    StoreTransportResponseCode();
    const StatusHelper& response = *m_Responses.Current();
    if (!response.IsRedirect())
        return LoadTransport()->GetErrorForStatus();
    const int32_t counted = m_Redirects.CountRedirect(response.GetStatusCode());
    // Only the exceeded limit ends the request here; other results of the count are ignored.
    if (counted == kWebErrorRedirectLimitExceeded)
        return counted;
    if (FindHeader(response.headers, "Location") == nullptr)
        return kWebErrorInvalidRedirect;
    // From the top the stack now reads null, RedirectFixupStep, SendStep, FinishStep. The null
    // holds the pipeline until the new URL is stored.
    PushStep(SendStep);
    PushStep(RedirectFixupStep);
    PushStep(nullptr);
    ScheduleRedirectResolution();
    return 0;
}

void VorelWebRequest::ScheduleRedirectResolution()
{
    // Without a domain for a worker to attach to, the managed call has to run on the main thread.
    if (m_Domain != nullptr)
        GetBackgroundJobQueue()->ScheduleJob(ResolveRedirect, this, JobFence(), kJobScheduleDefault);
    else
        GetBackgroundJobQueue()->ScheduleMainThreadJob(ResolveRedirect, this);
}

// Turns the Location header into the next URL, then resumes the pipeline. The lock covers the
// copies in and out but not the managed call between them.
void VorelWebRequest::ResolveRedirect(void* userData)
{
    VorelWebRequest& request = *static_cast<VorelWebRequest*>(userData);
    ScopedThreadAttach attach(request.m_Domain);
    core::string location(kMemWebRequest);
    {
        ScopedMutexLock lock(request.m_Lock);
        // Dereferenced unchecked because ProcessResponse schedules this job only after finding the
        // header, and no new response is added before the pipeline resumes.
        location = *FindHeader(request.m_Responses.Current()->headers, "Location");
    }
    core::string target = ResolveRedirectURL(request.m_Url, location);
    {
        ScopedMutexLock lock(request.m_Lock);
        request.m_Url = target;
    }
    request.ScheduleRunSteps();
}

void VorelWebRequest::RedirectFixupStep(VorelWebRequest& request)
{
    VorelWebRequestTransport* transport = request.LoadTransport();
    const int64_t status = transport->GetResponseCode();
    // A POST answered with 303 goes on as a GET, while one answered with 307 keeps its method and,
    // through SendRequest, its body.
    if (status == 302 || status == 303)
    {
        request.m_Method = kWebRequestMethodGet;
        if (request.m_DownloadHandler == nullptr)
            LogFormatted(kLogModeScriptingWarning, 0, __LINE__, "Redirect to %s expects a GET, but DownloadHandler is not set", request.m_Url.c_str());
    }
    // If this records a non-zero code, the SendStep that follows does not send.
    request.Record(transport->GetErrorForStatus());
}

// Called when an asynchronous hop ends, whether it succeeded or failed. It does the work SendStep
// does in place for a synchronous transport.
void VorelWebRequest::OnTransportDone(int32_t transportError)
{
    {
        ScopedMutexLock lock(m_Lock);
        Record(transportError);
        if (HasFailed())
            StoreTransportResponseCode();
        else
            Record(ProcessResponse());
    }
    // After a redirect two runs get scheduled, this one and that of ResolveRedirect. One pops the
    // null and stops, the other carries on. In either order the next hop starts after the URL is
    // stored, since ResolveRedirect stores it before scheduling.
    ScheduleRunSteps();
}

// Lets go of the connection, waits for the download handler and tells it how the request ended. It
// runs after failures as well, so that Finalize is reached on every path.
void VorelWebRequest::FinishStep(VorelWebRequest& request)
{
    if (VorelWebRequestTransport* transport = request.LoadTransport())
    {
        if (!request.HasFailed())
            transport->CancelConnection();
        transport->ReleaseConnection();
    }
    if (DownloadHandler* handler = request.m_DownloadHandler)
    {
        // The handler must have worked off its data before it is told of completion or abort; this
        // checks every 10 milliseconds.
        while (handler->IsBusy())
            SleepForSeconds(kBusyPollSeconds);
        // Tested after the wait, as an Abort may have come in meanwhile.
        if (!request.HasFailed())
        {
            handler->OnBeforeComplete();
            if (handler->NeedsMainThreadCompletion())
            {
                // The null goes on top so that this run stops. The main-thread job schedules
                // another, which finds Finalize next.
                request.PushStep(Finalize);
                request.PushStep(nullptr);
                GetBackgroundJobQueue()->ScheduleMainThreadJob(CompleteContentOnMainThread, &request);
                return;
            }
            handler->OnCompleteContent();
        }
        else
        {
            // Abort may already have called this for the same request, so handlers must accept a
            // second OnAbort.
            handler->OnAbort();
        }
    }
    Finalize(request);
}

void VorelWebRequest::CompleteContentOnMainThread(void* userData)
{
    VorelWebRequest& request = *static_cast<VorelWebRequest*>(userData);
    request.m_DownloadHandler->OnCompleteContent();
    request.ScheduleRunSteps();
}

// Settles the final state and hands the completion event to the main thread. It is the last step,
// and RunSteps drops the pipeline's reference after it.
void VorelWebRequest::Finalize(VorelWebRequest& request)
{
    // Recorded before the state is worked out, so an error from completing the content can still
    // turn a successful transfer into a failed request.
    if (request.m_DownloadHandler != nullptr)
        request.Record(request.m_DownloadHandler->GetError());
    VorelWebRequestAsyncOperation* operation = request.m_AsyncOperation;
    request.m_AsyncOperation = nullptr;
    const uint64_t error = request.GetError();
    // Codes 0 and 1 end as done, the generic HTTP error as an HTTP error, and all others as a
    // network error.
    const int32_t state = error <= 1 ? kWebRequestStateDone : error == kWebErrorGenericHttp ? kWebRequestStateHttpError : kWebRequestStateNetworkError;
    request.m_State.store(state);
    // The request's hold on the operation passes to the job, which drops it after the event.
    if (operation != nullptr)
        GetBackgroundJobQueue()->ScheduleMainThreadJob(InvokeCompletionOnMainThread, operation);
}

// Holds the request while the request holds it. Finalize clears one side of that cycle and
// InvokeCompletionEvent the other; otherwise neither could be destroyed.
VorelWebRequestAsyncOperation::VorelWebRequestAsyncOperation(VorelWebRequest* request)
    : AsyncOperation(kMemWebRequest), m_Request(request)
{
    request->Retain();
}

VorelWebRequestAsyncOperation::~VorelWebRequestAsyncOperation()
{
    // The exchange lets just one of the destructor and InvokeCompletionEvent see the pointer, so
    // the reference is dropped once.
    if (VorelWebRequest* request = m_Request.exchange(nullptr))
        request->Release();
}

bool VorelWebRequestAsyncOperation::IsDone()
{
    VorelWebRequest* request = m_Request.load();
    // The pointer is null once the completion event has run, which counts as done.
    return request == nullptr || request->IsDone();
}

float VorelWebRequestAsyncOperation::GetProgress()
{
    if (IsDone())
        return 1.0f;
    VorelWebRequest* request = m_Request.load();
    const int32_t handlers = (request->GetUploadHandler() != nullptr ? 1 : 0) + (request->GetDownloadHandler() != nullptr ? 1 : 0);
    if (handlers == 0)
        return 0.0f;
    // Averages over the handlers present: upload at 1.0 and download at 0.5 give 0.75, while a
    // download alone at 0.5 gives 0.5.
    const float progress = (request->GetUploadProgress() + request->GetDownloadProgress()) / static_cast<float>(handlers);
    // If the request finishes after the IsDone test, both getters return 1, which with a single
    // handler makes 2.
    return std::clamp(progress, 0.0f, 1.0f);
}

void VorelWebRequestAsyncOperation::InvokeCompletionEvent()
{
    // The event runs first, while the operation still holds the request, so listeners can read the
    // result.
    AsyncOperation::InvokeCompletionEvent();
    if (VorelWebRequest* request = m_Request.exchange(nullptr))
        request->Release();
}
