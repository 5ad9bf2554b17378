/*
 * Holds the base behaviour of upload handlers: a content type setter that does nothing, and the
 * release of the engine object. Setting the content type goes through a virtual slot, so a derived
 * class can act on it while callers keep using set_contentType. Dispose and Finalize both release
 * through m_Ptr, which is zeroed afterwards, so the engine object is released once.
 */
#include "managed/engine-api/networking/UploadHandler.h"

#include "Platform/ManagedRuntime/Calls/OrvaneInternalCalls.h"
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "managed/engine-api/networking/NativeHandle.h"
#include "managed/engine-api/networking/WebRequestUtils.h"

namespace
{
void (*s_Release)(VorelEngine::Networking::UploadHandler*) = nullptr;
}

namespace VorelEngine::Networking
{
void UploadHandler::BaseSetContentType(UploadHandler*, OrvaneString*) {}

void UploadHandler::Dispose() { DisposeNativeHandle(this); }
void UploadHandler::Finalize() { ReleaseNativeHandle(this); }
void UploadHandler::Release() { OrvaneInternalCall(s_Release, "VorelEngine.Networking.UploadHandler::Release()")(this); }
}

ORVANE_CLASS(VorelEngine::Networking::UploadHandler, "VorelEngine.Networking", "UploadHandler", kVorelWebRequestModule, System::Object)
{
    using VorelEngine::Networking::UploadHandler;
    ORVANE_FIELD(m_Ptr, kOrvaneFieldPublic);
    // The slot is what derived classes replace; set_contentType below is not virtual and only
    // forwards to it.
    ORVANE_METHOD("SetContentType", &UploadHandler::BaseSetContentType, kOrvaneInstance, UploadHandler::kSlotSetContentType);
    ORVANE_METHOD("set_contentType", &UploadHandler::set_contentType, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Dispose", &UploadHandler::Dispose, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Finalize", &UploadHandler::Finalize, kOrvaneInstance, OrvaneObject::kSlotFinalize);
    ORVANE_METHOD("Release", &UploadHandler::Release, kOrvaneInstance, kOrvaneNotVirtual);
}
