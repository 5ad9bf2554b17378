/*
 * Sends a web request as soon as it is constructed, then offers its outcome as a response text or
 * an error text. The constructor sets verb, handlers and headers before sending, because the
 * request refuses changes afterwards. Members reach the request through one null-checked helper.
 * Reading the text goes through FinishIfLocal, which blocks the caller for a file URL but not for
 * a remote one.
 */
#include "managed/engine-api/networking/WWW.h"

#include "Platform/ManagedRuntime/ClassLibrary/Collections/Dictionary.h"
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/ClassLibrary/String.h"
#include "Platform/ManagedRuntime/ClassLibrary/Threading/Thread.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "managed/engine-api/networking/DownloadHandlerBuffer.h"
#include "managed/engine-api/networking/UploadHandlerRaw.h"
#include "managed/engine-api/networking/VorelWebRequest.h"
#include "managed/engine-api/networking/WebRequestTexts.h"
#include "managed/engine-api/networking/WebRequestUtils.h"
#include "managed/engine-api/services/logging/Debug.h"

namespace
{
using VorelEngine::Networking::VorelWebRequest;

// Turns a missing request into a managed NullReferenceException. That happens when the constructor
// raised before it stored the request, for instance on a bad URL.
VorelWebRequest* Request(VorelEngine::WWW* self)
{
    if (self->_uwr == nullptr)
        OrvaneRaiseNullReference();
    return self->_uwr;
}

// Whether the request still owns its engine request; another thread may dispose it.
bool IsLive(VorelWebRequest* request) { return __atomic_load_n(&request->m_Ptr, __ATOMIC_ACQUIRE) != nullptr; }

const int32_t kWebErrorAborted = 17;
}

namespace VorelEngine
{
void WWW::ctor(OrvaneString* url, OrvaneArrayOf<uint8_t>* postData, System::Collections::Generic::Dictionary<OrvaneString*, OrvaneString*>* headers)
{
    VorelWebRequest* request = OrvaneNew<VorelWebRequest>();
    request->ctor(url, OrvaneNewString(postData != nullptr ? "POST" : "GET"));
    // Stored before the remaining steps, so if one of them raises, Dispose can still release the
    // engine request.
    _uwr = request;
    request->set_chunked(false);
    Networking::UploadHandlerRaw* upload = OrvaneNew<Networking::UploadHandlerRaw>();
    // A GET gets an upload handler too, made from null data. An empty but non-null array selects
    // "POST" above and then raises ArgumentException here.
    upload->ctor(postData);
    upload->set_contentType(OrvaneNewString(WebRequestTexts::kUploadContentType));
    request->set_uploadHandler(upload);
    Networking::DownloadHandlerBuffer* download = OrvaneNew<Networking::DownloadHandlerBuffer>();
    download->ctor();
    request->set_downloadHandler(download);
    if (headers == nullptr)
        OrvaneRaiseNullReference();
    // A header that the request refuses raises out of the loop, so nothing is sent.
    for (const auto& header : *headers)
        request->SetRequestHeader(header.key, header.value);
    request->SendWebRequest();
}

void WWW::Dispose() { Request(this)->Dispose(); }

bool WWW::get_isWaiting() { return !Request(this)->get_isDone(); }

OrvaneString* WWW::get_url() { return Request(this)->get_url(); }

OrvaneString* WWW::get_error()
{
    VorelWebRequest* request = Request(this);
    if (!request->get_isDone())
        return nullptr;
    // Checked before the status code, since a network failure may leave no meaningful status to
    // judge.
    if (request->get_isNetworkError())
        return request->get_error();
    const int64_t status = request->get_responseCode();
    // Codes below 400 count as success, so 304 gives null, while 404 is formatted from the boxed
    // number and its status text.
    if (status < 400)
        return nullptr;
    return System::String_Format2(OrvaneNewString(WebRequestTexts::kHttpErrorFormat), OrvaneBox(OrvaneClassOf<int64_t>(), &status),
        GetStatusText(status));
}

OrvaneString* WWW::get_text()
{
    if (!FinishIfLocal())
        return OrvaneNewString("");
    VorelWebRequest* request = Request(this);
    // An HTTP error status does not blank the text: the body of a 404 reply is still returned.
    if (request->get_isNetworkError() || request->get_downloadHandler() == nullptr)
        return OrvaneNewString("");
    return request->get_downloadHandler()->get_text();
}

bool WWW::FinishIfLocal()
{
    VorelWebRequest* request = Request(this);
    // A disposed request has no engine object left to ask, so this comes before the calls below.
    if (!IsLive(request))
        return false;
    if (request->get_isDone())
        return true;
    // Case is ignored, so an upper-case file scheme is waited for as well.
    if (!System::String_StartsWith(request->get_url(), OrvaneNewString(WebRequestTexts::kFileSchemePrefix), System::StringComparison::OrdinalIgnoreCase))
    {
        Debug::LogError(OrvaneNewString(WebRequestTexts::kNotDoneError));
        return false;
    }
    // The engine finishes the read on its background queue, which needs nothing of this thread.
    // Give the processor away between polls, and stop once the request is aborted or disposed.
    while (IsLive(request))
    {
        // Completion is tested before the abort code, so a request that is already done gives true
        // whatever its error.
        if (request->get_isDone())
            return true;
        if (request->GetError() == kWebErrorAborted)
            return false;
        System::Threading::Thread_Sleep(0);
    }
    return false;
}

// Scans the table from the start and takes the first match. An unlisted code gives an empty string
// rather than null, so get_error can still format the number.
OrvaneString* WWW::GetStatusText(int64_t statusCode)
{
    for (const WebRequestTexts::StatusText& entry : WebRequestTexts::kStatusTexts)
    {
        if (entry.code == statusCode)
            return OrvaneNewString(entry.text);
    }
    return OrvaneNewString("");
}
}

ORVANE_CLASS(VorelEngine::WWW, "VorelEngine", "WWW", kVorelWebRequestModule, VorelEngine::ConditionalYieldInstruction)
{
    using VorelEngine::WWW;
    ORVANE_FIELD(_uwr, kOrvaneFieldPrivate);
    ORVANE_METHOD(".ctor", &WWW::ctor, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Dispose", &WWW::Dispose, kOrvaneInstance, kOrvaneNotVirtual);
    // Registered in a virtual slot, unlike the other methods, so that a coroutine yielding this
    // object through its base type reaches this version.
    ORVANE_METHOD("get_isWaiting", &WWW::get_isWaiting, kOrvaneInstance, WWW::kSlotGetIsWaiting);
    ORVANE_METHOD("get_url", &WWW::get_url, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_error", &WWW::get_error, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_text", &WWW::get_text, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("FinishIfLocal", &WWW::FinishIfLocal, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetStatusText", &WWW::GetStatusText, kOrvaneStatic, kOrvaneNotVirtual);
}
