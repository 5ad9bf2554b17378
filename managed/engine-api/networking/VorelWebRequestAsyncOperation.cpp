/*
 * Registers the async operation with the managed runtime as a subclass of AsyncOperation. The
 * request field is registered as private, so the getter, a non-virtual instance method, is how
 * managed callers reach it.
 */
#include "managed/engine-api/networking/VorelWebRequestAsyncOperation.h"

#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "managed/engine-api/networking/VorelWebRequest.h"
#include "managed/engine-api/networking/WebRequestUtils.h"

ORVANE_CLASS(VorelEngine::Networking::VorelWebRequestAsyncOperation, "VorelEngine.Networking", "VorelWebRequestAsyncOperation",
    kVorelWebRequestModule, VorelEngine::AsyncOperation)
{
    using VorelEngine::Networking::VorelWebRequestAsyncOperation;
    ORVANE_FIELD(webRequest, kOrvaneFieldPrivate);
    ORVANE_METHOD("get_webRequest", &VorelWebRequestAsyncOperation::get_webRequest, kOrvaneInstance, kOrvaneNotVirtual);
}
