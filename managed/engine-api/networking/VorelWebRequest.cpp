/*
 * Drives one engine web request from managed code: it is configured through guarded setters,
 * started with SendWebRequest, then asked for its state and result. Each guarded setter first
 * requires the request to be modifiable and then turns a non-zero engine code into an
 * InvalidOperationException. The state queries go to the engine on each call; the managed side
 * keeps the handle, the handler references and the flags that say which handlers to dispose.
 * Dispose and Finalize take the same path: handlers first, then abort and release of the request.
 */
#include "managed/engine-api/networking/VorelWebRequest.h"

#include "Platform/ManagedRuntime/Calls/OrvaneInternalCalls.h"
#include "Platform/ManagedRuntime/ClassLibrary/Exceptions/Exception.h"
#include "Platform/ManagedRuntime/ClassLibrary/GC.h"
#include "Platform/ManagedRuntime/ClassLibrary/Net/Uri.h"
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/ClassLibrary/String.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "managed/engine-api/networking/CertificateHandler.h"
#include "managed/engine-api/networking/DownloadHandler.h"
#include "managed/engine-api/networking/UploadHandler.h"
#include "managed/engine-api/networking/VorelWebRequestAsyncOperation.h"
#include "managed/engine-api/networking/WebRequestTexts.h"
#include "managed/engine-api/networking/WebRequestUtils.h"

namespace
{
using VorelEngine::Networking::DownloadHandler;
using VorelEngine::Networking::UploadHandler;
using VorelEngine::Networking::VorelWebRequest;
using VorelEngine::Networking::VorelWebRequestAsyncOperation;

// One pointer per engine function. Except for s_Create and s_GetWebErrorString, they take the
// managed request itself as first argument, not the handle in m_Ptr.
void* (*s_Create)() = nullptr;
void (*s_Release)(VorelWebRequest*) = nullptr;
void (*s_Abort)(VorelWebRequest*) = nullptr;
VorelWebRequestAsyncOperation* (*s_BeginWebRequest)(VorelWebRequest*) = nullptr;
int32_t (*s_SetMethod)(VorelWebRequest*, int32_t) = nullptr;
int32_t (*s_SetCustomMethod)(VorelWebRequest*, OrvaneString*) = nullptr;
int32_t (*s_SetUrl)(VorelWebRequest*, OrvaneString*) = nullptr;
int32_t (*s_SetChunked)(VorelWebRequest*, int32_t) = nullptr;
int32_t (*s_InternalSetRequestHeader)(VorelWebRequest*, OrvaneString*, OrvaneString*) = nullptr;
int32_t (*s_SetUploadHandler)(VorelWebRequest*, UploadHandler*) = nullptr;
int32_t (*s_SetDownloadHandler)(VorelWebRequest*, DownloadHandler*) = nullptr;
int32_t (*s_GetError)(VorelWebRequest*) = nullptr;
OrvaneString* (*s_GetWebErrorString)(int32_t) = nullptr;
OrvaneString* (*s_GetUrl)(VorelWebRequest*) = nullptr;
int64_t (*s_GetResponseCode)(VorelWebRequest*) = nullptr;
bool (*s_GetIsModifiable)(VorelWebRequest*) = nullptr;
bool (*s_GetIsDone)(VorelWebRequest*) = nullptr;
bool (*s_GetIsNetworkError)(VorelWebRequest*) = nullptr;
bool (*s_GetIsHttpError)(VorelWebRequest*) = nullptr;

// A verb's position is the method code sent to the engine, so the order must match the codes from
// kGet to kHead that set_method walks through.
const char* const kVerbs[] = { "GET", "POST", "PUT", "HEAD" };

// The first step of every guarded setter.
void RequireModifiable(VorelWebRequest* request, const char* lockedMessage)
{
    // Raised before anything is sent to the engine, with a message naming the setting that is
    // locked.
    if (!request->get_isModifiable())
        System::RaiseNew<System::InvalidOperationException>(lockedMessage);
}

// The second: an engine refusal becomes an exception with the engine's text of the code.
void RequireAccepted(int32_t error)
{
    if (error == 0)
        return;
    OrvaneString* text = VorelWebRequest::GetWebErrorString(error);
    // The temporary UTF-8 string lives until the end of this statement, so its pointer stays valid
    // during the call.
    System::RaiseNew<System::InvalidOperationException>(OrvaneStringToUTF8(text).c_str());
}
}

namespace VorelEngine::Networking
{
// The engine request must exist before the URL and method are set, because both setters ask the
// engine whether the request may be changed. If one of them raises, the handle is already in
// m_Ptr, where Finalize can find it.
void VorelWebRequest::ctor(OrvaneString* url, OrvaneString* method)
{
    m_Ptr = Create();
    disposeCertificateHandlerOnDispose = true;
    disposeDownloadHandlerOnDispose = true;
    disposeUploadHandlerOnDispose = true;
    set_url(url);
    set_method(method);
}

// A handler whose flag is false is left for its owner to dispose. The references are not cleared,
// so a second Dispose reaches the same handlers again; their m_Ptr is zero by then and nothing is
// released twice.
void VorelWebRequest::DisposeHandlers()
{
    if (disposeDownloadHandlerOnDispose && m_DownloadHandler != nullptr)
        m_DownloadHandler->Dispose();
    if (disposeUploadHandlerOnDispose && m_UploadHandler != nullptr)
        m_UploadHandler->Dispose();
    if (disposeCertificateHandlerOnDispose && m_CertificateHandler != nullptr)
        m_CertificateHandler->Dispose();
}

void VorelWebRequest::ReleaseRequest()
{
    if (m_Ptr == nullptr)
        return;
    // Abort needs the engine request, so it has to come before Release. Zeroing the handle
    // afterwards makes a later call return at once.
    Abort();
    Release();
    m_Ptr = nullptr;
}

void VorelWebRequest::Dispose()
{
    DisposeHandlers();
    ReleaseRequest();
    // Comes last, so if an earlier step raises, the finalizer is still due to run.
    System::GC::SuppressFinalize(this);
}

// The path for a request that was never disposed; the three dispose flags count here too.
void VorelWebRequest::Finalize()
{
    DisposeHandlers();
    ReleaseRequest();
}

VorelWebRequestAsyncOperation* VorelWebRequest::SendWebRequest()
{
    VorelWebRequestAsyncOperation* operation = BeginWebRequest();
    // The engine may return no operation, and the caller then gets null. Otherwise the operation
    // is linked to this request, so that whoever holds it can get back to the request.
    if (operation != nullptr)
        operation->webRequest = this;
    return operation;
}

void VorelWebRequest::set_method(OrvaneString* method)
{
    if (System::String_IsNullOrEmpty(method))
        System::RaiseNew<System::ArgumentException>(WebRequestTexts::kEmptyMethod);
    // Invariant casing keeps the result independent of the user's language; under Turkish rules,
    // for instance, "i" would not become "I".
    OrvaneString* verb = System::String_ToUpperInvariant(method);
    for (int32_t code = kGet; code <= kHead; ++code)
    {
        // "post" becomes "POST", matches at position 1 and is sent as that code. "delete" matches
        // none of the four and goes on as the custom method "DELETE", so custom verbs are sent in
        // upper case too.
        if (System::String_Equals(verb, OrvaneNewString(kVerbs[code])))
        {
            InternalSetMethod(code);
            return;
        }
    }
    InternalSetCustomMethod(verb);
}

void VorelWebRequest::set_url(OrvaneString* url)
{
    // MakeInitialUrl runs before the modifiable check, so an exception it raises comes ahead of
    // the one for a locked URL.
    InternalSetUrl(VorelEngineInternal::WebRequestUtils::MakeInitialUrl(url, OrvaneNewString(WebRequestTexts::kLocalBaseUrl)));
}

// Null means that neither a network nor an HTTP error is reported, so the two flags are asked
// before the code is turned into text.
OrvaneString* VorelWebRequest::get_error()
{
    if (!get_isNetworkError() && !get_isHttpError())
        return nullptr;
    return GetWebErrorString(GetError());
}

// Takes one of the codes that index kVerbs; other verbs take the custom path below. Both share the
// same locked message, since to the caller they are one setting.
void VorelWebRequest::InternalSetMethod(int32_t methodType)
{
    RequireModifiable(this, WebRequestTexts::kMethodLocked);
    RequireAccepted(SetMethod(methodType));
}

void VorelWebRequest::InternalSetCustomMethod(OrvaneString* customMethod)
{
    RequireModifiable(this, WebRequestTexts::kMethodLocked);
    RequireAccepted(SetCustomMethod(customMethod));
}

void VorelWebRequest::InternalSetUrl(OrvaneString* url)
{
    RequireModifiable(this, WebRequestTexts::kUrlLocked);
    RequireAccepted(SetUrl(url));
}

void VorelWebRequest::set_chunked(bool chunked)
{
    RequireModifiable(this, WebRequestTexts::kChunkedLocked);
    RequireAccepted(SetChunked(chunked));
}

void VorelWebRequest::SetRequestHeader(OrvaneString* name, OrvaneString* value)
{
    // Arguments are checked before the request's state, so a bad name or value raises
    // ArgumentException even on a locked request. An empty value passes; only null is refused.
    if (System::String_IsNullOrEmpty(name))
        System::RaiseNew<System::ArgumentException>(WebRequestTexts::kEmptyHeaderName);
    if (value == nullptr)
        System::RaiseNew<System::ArgumentException>(WebRequestTexts::kNullHeaderValue);
    RequireModifiable(this, WebRequestTexts::kHeaderLocked);
    RequireAccepted(InternalSetRequestHeader(name, value));
}

void VorelWebRequest::set_uploadHandler(UploadHandler* handler)
{
    RequireModifiable(this, WebRequestTexts::kUploadHandlerLocked);
    RequireAccepted(SetUploadHandler(handler));
    // Stored only once the engine has accepted the handler, so a refusal leaves the old reference
    // in place. A replaced handler is not disposed here, and DisposeHandlers sees only the current
    // one.
    m_UploadHandler = handler;
}

void VorelWebRequest::set_downloadHandler(DownloadHandler* handler)
{
    RequireModifiable(this, WebRequestTexts::kDownloadHandlerLocked);
    RequireAccepted(SetDownloadHandler(handler));
    // The same order as for the upload handler: the reference changes only after the engine's
    // consent.
    m_DownloadHandler = handler;
}

void* VorelWebRequest::Create() { return OrvaneInternalCall(s_Create, "VorelEngine.Networking.VorelWebRequest::Create()")(); }
void VorelWebRequest::Release() { OrvaneInternalCall(s_Release, "VorelEngine.Networking.VorelWebRequest::Release()")(this); }
void VorelWebRequest::Abort() { OrvaneInternalCall(s_Abort, "VorelEngine.Networking.VorelWebRequest::Abort()")(this); }

VorelWebRequestAsyncOperation* VorelWebRequest::BeginWebRequest()
{
    return OrvaneInternalCall(s_BeginWebRequest, "VorelEngine.Networking.VorelWebRequest::BeginWebRequest()")(this);
}

int32_t VorelWebRequest::SetMethod(int32_t methodType)
{
    // The quoted signature names an enum nested in the class, hence the slash; the value itself
    // travels as an int32_t.
    return OrvaneInternalCall(s_SetMethod,
        "VorelEngine.Networking.VorelWebRequest::SetMethod(VorelEngine.Networking.VorelWebRequest/VorelWebRequestMethod)")(this, methodType);
}

int32_t VorelWebRequest::SetCustomMethod(OrvaneString* customMethod)
{
    return OrvaneInternalCall(s_SetCustomMethod, "VorelEngine.Networking.VorelWebRequest::SetCustomMethod(System.String)")(this, customMethod);
}

int32_t VorelWebRequest::SetUrl(OrvaneString* url)
{
    return OrvaneInternalCall(s_SetUrl, "VorelEngine.Networking.VorelWebRequest::SetUrl(System.String)")(this, url);
}

int32_t VorelWebRequest::SetChunked(bool chunked)
{
    // The engine function takes an int32_t, so the flag is spelled out as 1 or 0.
    return OrvaneInternalCall(s_SetChunked, "VorelEngine.Networking.VorelWebRequest::SetChunked(System.Boolean)")(this, chunked ? 1 : 0);
}

int32_t VorelWebRequest::InternalSetRequestHeader(OrvaneString* name, OrvaneString* value)
{
    return OrvaneInternalCall(s_InternalSetRequestHeader,
        "VorelEngine.Networking.VorelWebRequest::InternalSetRequestHeader(System.String,System.String)")(this, name, value);
}

int32_t VorelWebRequest::SetUploadHandler(UploadHandler* handler)
{
    return OrvaneInternalCall(s_SetUploadHandler,
        "VorelEngine.Networking.VorelWebRequest::SetUploadHandler(VorelEngine.Networking.UploadHandler)")(this, handler);
}

int32_t VorelWebRequest::SetDownloadHandler(DownloadHandler* handler)
{
    return OrvaneInternalCall(s_SetDownloadHandler,
        "VorelEngine.Networking.VorelWebRequest::SetDownloadHandler(VorelEngine.Networking.DownloadHandler)")(this, handler);
}

int32_t VorelWebRequest::GetError() { return OrvaneInternalCall(s_GetError, "VorelEngine.Networking.VorelWebRequest::GetError()")(this); }

// Static, because the text depends on the code alone; RequireAccepted calls it without a request.
OrvaneString* VorelWebRequest::GetWebErrorString(int32_t error)
{
    return OrvaneInternalCall(s_GetWebErrorString,
        "VorelEngine.Networking.VorelWebRequest::GetWebErrorString(VorelEngine.Networking.VorelWebRequest/VorelWebRequestError)")(error);
}

OrvaneString* VorelWebRequest::GetUrl() { return OrvaneInternalCall(s_GetUrl, "VorelEngine.Networking.VorelWebRequest::GetUrl()")(this); }

int64_t VorelWebRequest::get_responseCode()
{
    return OrvaneInternalCall(s_GetResponseCode, "VorelEngine.Networking.VorelWebRequest::get_responseCode()")(this);
}

// Asked of the engine each time and not stored here, so the guards see the request's current
// state.
bool VorelWebRequest::get_isModifiable()
{
    return OrvaneInternalCall(s_GetIsModifiable, "VorelEngine.Networking.VorelWebRequest::get_isModifiable()")(this);
}

bool VorelWebRequest::get_isDone() { return OrvaneInternalCall(s_GetIsDone, "VorelEngine.Networking.VorelWebRequest::get_isDone()")(this); }

bool VorelWebRequest::get_isNetworkError()
{
    return OrvaneInternalCall(s_GetIsNetworkError, "VorelEngine.Networking.VorelWebRequest::get_isNetworkError()")(this);
}

bool VorelWebRequest::get_isHttpError()
{
    return OrvaneInternalCall(s_GetIsHttpError, "VorelEngine.Networking.VorelWebRequest::get_isHttpError()")(this);
}
}

ORVANE_CLASS(VorelEngine::Networking::VorelWebRequest, "VorelEngine.Networking", "VorelWebRequest", kVorelWebRequestModule, System::Object)
{
    using VorelEngine::Networking::VorelWebRequest;
    // The registered fields are those of the managed class; the handle is the only public one.
    ORVANE_FIELD(m_Ptr, kOrvaneFieldPublic);
    ORVANE_FIELD(m_DownloadHandler, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_UploadHandler, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_CertificateHandler, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_Uri, kOrvaneFieldPrivate);
    ORVANE_FIELD(disposeCertificateHandlerOnDispose, kOrvaneFieldPrivate);
    ORVANE_FIELD(disposeDownloadHandlerOnDispose, kOrvaneFieldPrivate);
    ORVANE_FIELD(disposeUploadHandlerOnDispose, kOrvaneFieldPrivate);
    ORVANE_METHOD(".ctor", &VorelWebRequest::ctor, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Dispose", &VorelWebRequest::Dispose, kOrvaneInstance, kOrvaneNotVirtual);
    // The only method here tied to a virtual slot, the one OrvaneObject reserves for finalizers;
    // the others are registered as not virtual.
    ORVANE_METHOD("Finalize", &VorelWebRequest::Finalize, kOrvaneInstance, OrvaneObject::kSlotFinalize);
    ORVANE_METHOD("SendWebRequest", &VorelWebRequest::SendWebRequest, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_method", &VorelWebRequest::set_method, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_url", &VorelWebRequest::get_url, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_url", &VorelWebRequest::set_url, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_error", &VorelWebRequest::get_error, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_downloadHandler", &VorelWebRequest::get_downloadHandler, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_uploadHandler", &VorelWebRequest::get_uploadHandler, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_certificateHandler", &VorelWebRequest::get_certificateHandler, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_chunked", &VorelWebRequest::set_chunked, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("SetRequestHeader", &VorelWebRequest::SetRequestHeader, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_uploadHandler", &VorelWebRequest::set_uploadHandler, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_downloadHandler", &VorelWebRequest::set_downloadHandler, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_responseCode", &VorelWebRequest::get_responseCode, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_isModifiable", &VorelWebRequest::get_isModifiable, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_isDone", &VorelWebRequest::get_isDone, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_isNetworkError", &VorelWebRequest::get_isNetworkError, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_isHttpError", &VorelWebRequest::get_isHttpError, kOrvaneInstance, kOrvaneNotVirtual);
}
