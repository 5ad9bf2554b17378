#include "Modules/VorelWebRequest/VorelWebRequestBindings.h"

#include <cstring>

#include "Modules/VorelWebRequest/CertificateHandler/CertificateHandler.h"
#include "Modules/VorelWebRequest/DownloadHandler/DownloadHandler.h"
#include "Modules/VorelWebRequest/UploadHandler/UploadHandler.h"
#include "Modules/VorelWebRequest/VorelWebRequest.h"
#include "Runtime/Allocator/Memory.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/ClassHandles/ModuleScriptingClasses.h"
#include "Runtime/Scripting/InternalCallRegistration.h"
#include "Runtime/Scripting/Marshalling/ScriptingMarshalling.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingExceptions.h"

namespace
{
const uint32_t kAsyncOperationClassSlot = 5;

VorelWebRequest* Self(ScriptingObjectPtr self)
{
    return GetPointerHolderSelfOrThrow<VorelWebRequest>(self);
}

// The native handler of a wrapper passed as an argument; null for a null wrapper.
template<class Handler>
Handler* HandlerOf(ScriptingObjectPtr wrapper)
{
    return wrapper != nullptr ? static_cast<Handler*>(GetCachedPtrFromScriptingWrapper(wrapper)) : nullptr;
}

void* VorelWebRequest_Create()
{
    return VorelWebRequest::Create();
}

void VorelWebRequest_Release(ScriptingObjectPtr self)
{
    Self(self)->Release();
}

ScriptingObjectPtr VorelWebRequest_BeginWebRequest(ScriptingObjectPtr self)
{
    VorelWebRequest* request = Self(self);
    if (request->GetState() != kWebRequestStateModifiable)
        RaiseScriptingException(CreateInvalidOperationException("VorelWebRequest has already been sent; cannot begin sending the request again"));
    VorelWebRequestAsyncOperation* operation = NewObjectWithLabel<VorelWebRequestAsyncOperation>(kMemWebRequest, request);
    request->SetAsyncOperation(operation);
    const int32_t code = request->Begin();
    if (code == 0 || code == 1)
    {
        ScriptingObjectPtr wrapper = CreateScriptingObject(GetVorelWebRequestScriptingClasses().Class(kAsyncOperationClassSlot));
        SetCachedPtrOnScriptingWrapper(wrapper, operation);
        operation->SetCachedScriptingObject(wrapper);
        return wrapper;
    }
    operation->Release();
    if (code != kWebErrorAborted)
    {
        const char* text = GetWebErrorString(code);
        RaiseScriptingException(CreateInvalidOperationException("%s", text != nullptr ? text : ""));
    }
    return nullptr;
}

void VorelWebRequest_Abort(ScriptingObjectPtr self)
{
    Self(self)->Abort();
}

int32_t VorelWebRequest_SetMethod(ScriptingObjectPtr self, int32_t method)
{
    return Self(self)->SetMethod(method);
}

int32_t VorelWebRequest_SetCustomMethod(ScriptingObjectPtr self, ScriptingStringPtr method)
{
    VorelWebRequest* request = Self(self);
    ScriptingStringMarshaller text(method);
    return request->SetCustomMethod(text.EngineString().c_str());
}

int32_t VorelWebRequest_GetError(ScriptingObjectPtr self)
{
    return static_cast<int32_t>(Self(self)->GetError());
}

ScriptingStringPtr VorelWebRequest_GetUrl(ScriptingObjectPtr self)
{
    return CreateScriptingString(Self(self)->GetUrl().c_str());
}

int32_t VorelWebRequest_SetUrl(ScriptingObjectPtr self, ScriptingStringPtr url)
{
    VorelWebRequest* request = Self(self);
    ScriptingStringMarshaller text(url);
    return request->SetUrl(text.EngineString().c_str());
}

int64_t VorelWebRequest_get_responseCode(ScriptingObjectPtr self)
{
    return Self(self)->GetResponseCode();
}

bool VorelWebRequest_get_isModifiable(ScriptingObjectPtr self)
{
    return Self(self)->GetState() == kWebRequestStateModifiable;
}

bool VorelWebRequest_get_isDone(ScriptingObjectPtr self)
{
    return Self(self)->IsDone();
}

bool VorelWebRequest_get_isNetworkError(ScriptingObjectPtr self)
{
    return Self(self)->GetState() == kWebRequestStateNetworkError;
}

bool VorelWebRequest_get_isHttpError(ScriptingObjectPtr self)
{
    return Self(self)->GetState() == kWebRequestStateHttpError;
}

int32_t VorelWebRequest_SetChunked(ScriptingObjectPtr self, int32_t chunked)
{
    return Self(self)->SetChunked(ScriptingBool(chunked));
}

int32_t VorelWebRequest_InternalSetRequestHeader(ScriptingObjectPtr self, ScriptingStringPtr name, ScriptingStringPtr value)
{
    VorelWebRequest* request = Self(self);
    ScriptingStringMarshaller nameText(name);
    ScriptingStringMarshaller valueText(value);
    return request->SetRequestHeader(nameText.EngineString().c_str(), valueText.EngineString().c_str());
}

int32_t VorelWebRequest_SetUploadHandler(ScriptingObjectPtr self, ScriptingObjectPtr handler)
{
    return Self(self)->SetUploadHandler(HandlerOf<UploadHandler>(handler));
}

int32_t VorelWebRequest_SetDownloadHandler(ScriptingObjectPtr self, ScriptingObjectPtr handler)
{
    return Self(self)->SetDownloadHandler(HandlerOf<DownloadHandler>(handler));
}

ScriptingStringPtr VorelWebRequest_GetWebErrorString(int32_t code)
{
    const char* text = GetWebErrorString(code);
    return text != nullptr ? CreateScriptingString(text) : nullptr;
}

void DownloadHandler_Release(ScriptingObjectPtr self)
{
    GetPointerHolderSelfOrThrow<DownloadHandler>(self)->Release();
}

ScriptingStringPtr DownloadHandler_GetContentType(ScriptingObjectPtr self)
{
    return CreateScriptingString(GetPointerHolderSelfOrThrow<DownloadHandler>(self)->GetContentType().c_str());
}

ScriptingArrayPtr DownloadHandler_InternalGetByteArray(ScriptingObjectPtr wrapper)
{
    DownloadHandler* handler = HandlerOf<DownloadHandler>(wrapper);
    if (handler == nullptr)
        RaiseScriptingException(CreateNullReferenceExceptionFormatted("DownloadHandler has already been destroyed"));
    const uint8_t* data = handler->GetData();
    const int32_t size = data != nullptr ? static_cast<int32_t>(handler->GetDataSize()) : 0;
    ScriptingArrayPtr bytes = CreateScriptingArray(GetCommonScriptingClasses().byteClass, 1, size);
    if (size > 0)
        std::memcpy(GetScriptingArrayElementAddress(bytes, 0, 1), data, static_cast<size_t>(size));
    return bytes;
}

void* DownloadHandlerBuffer_Create(ScriptingObjectPtr wrapper)
{
    return CreateDownloadHandlerBuffer(wrapper);
}

void UploadHandler_Release(ScriptingObjectPtr self)
{
    GetPointerHolderSelfOrThrow<UploadHandler>(self)->Release();
}

void* UploadHandlerRaw_Create(ScriptingObjectPtr wrapper, ScriptingArrayPtr bytes)
{
    const int32_t length = GetScriptingArrayLength(bytes);
    const void* data = length > 0 ? GetScriptingArrayElementAddress(bytes, 0, 1) : nullptr;
    return CreateUploadHandlerRaw(wrapper, data, static_cast<size_t>(length));
}

void UploadHandlerRaw_InternalSetContentType(ScriptingObjectPtr self, ScriptingStringPtr contentType)
{
    UploadHandler* handler = GetPointerHolderSelfOrThrow<UploadHandler>(self);
    ScriptingStringMarshaller text(contentType);
    handler->SetContentType(text.EngineString().c_str());
}

void CertificateHandler_Release(ScriptingObjectPtr self)
{
    GetPointerHolderSelfOrThrow<CertificateHandler>(self)->Release();
}

struct Binding
{
    const char* name;
    const void* function;
};

#define WEB_REQUEST_BINDING(className, member) { "VorelEngine.Networking." #className "::" #member, reinterpret_cast<const void*>(&className##_##member) }

const Binding kBindings[] = {
    WEB_REQUEST_BINDING(VorelWebRequest, Create),
    WEB_REQUEST_BINDING(VorelWebRequest, Release),
    WEB_REQUEST_BINDING(VorelWebRequest, BeginWebRequest),
    WEB_REQUEST_BINDING(VorelWebRequest, Abort),
    WEB_REQUEST_BINDING(VorelWebRequest, SetMethod),
    WEB_REQUEST_BINDING(VorelWebRequest, SetCustomMethod),
    WEB_REQUEST_BINDING(VorelWebRequest, GetError),
    WEB_REQUEST_BINDING(VorelWebRequest, GetUrl),
    WEB_REQUEST_BINDING(VorelWebRequest, SetUrl),
    WEB_REQUEST_BINDING(VorelWebRequest, get_responseCode),
    WEB_REQUEST_BINDING(VorelWebRequest, get_isModifiable),
    WEB_REQUEST_BINDING(VorelWebRequest, get_isDone),
    WEB_REQUEST_BINDING(VorelWebRequest, get_isNetworkError),
    WEB_REQUEST_BINDING(VorelWebRequest, get_isHttpError),
    WEB_REQUEST_BINDING(VorelWebRequest, SetChunked),
    WEB_REQUEST_BINDING(VorelWebRequest, InternalSetRequestHeader),
    WEB_REQUEST_BINDING(VorelWebRequest, SetUploadHandler),
    WEB_REQUEST_BINDING(VorelWebRequest, SetDownloadHandler),
    WEB_REQUEST_BINDING(VorelWebRequest, GetWebErrorString),
    WEB_REQUEST_BINDING(DownloadHandler, Release),
    WEB_REQUEST_BINDING(DownloadHandler, GetContentType),
    WEB_REQUEST_BINDING(DownloadHandler, InternalGetByteArray),
    WEB_REQUEST_BINDING(DownloadHandlerBuffer, Create),
    WEB_REQUEST_BINDING(UploadHandler, Release),
    WEB_REQUEST_BINDING(UploadHandlerRaw, Create),
    WEB_REQUEST_BINDING(UploadHandlerRaw, InternalSetContentType),
    WEB_REQUEST_BINDING(CertificateHandler, Release),
};
static_assert(sizeof(kBindings) / sizeof(kBindings[0]) == 27, "27 internal calls");
}

void RegisterVorelWebRequestBindings()
{
    for (const Binding& binding : kBindings)
        RegisterInternalCall(binding.name, binding.function);
}
