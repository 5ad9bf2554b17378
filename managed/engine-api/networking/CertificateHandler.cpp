/*
 * Gives the certificate class its base answer, its native release and its entry in the managed
 * type tables. The engine enters through ValidateCertificateNative, which dispatches through the
 * virtual slot, so a derived class's answer replaces the one given here. Dispose and Finalize
 * share the handle in m_Ptr and both go through ReleaseNativeHandle, so whichever runs second
 * finds it zero and releases nothing.
 */
#include "managed/engine-api/networking/CertificateHandler.h"

#include "Platform/ManagedRuntime/Calls/OrvaneInternalCalls.h"
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "managed/engine-api/networking/NativeHandle.h"
#include "managed/engine-api/networking/WebRequestUtils.h"

namespace
{
void (*s_Release)(VorelEngine::Networking::CertificateHandler*) = nullptr;
}

namespace VorelEngine::Networking
{
// This refusal stands until a derived class fills the slot; the certificate bytes are not looked
// at.
bool CertificateHandler::BaseValidateCertificate(CertificateHandler*, OrvaneArrayOf<uint8_t>*) { return false; }

void CertificateHandler::Dispose() { DisposeNativeHandle(this); }
void CertificateHandler::Finalize() { ReleaseNativeHandle(this); }
void CertificateHandler::Release() { OrvaneInternalCall(s_Release, "VorelEngine.Networking.CertificateHandler::Release()")(this); }
}

ORVANE_CLASS(VorelEngine::Networking::CertificateHandler, "VorelEngine.Networking", "CertificateHandler", kVorelWebRequestModule, System::Object)
{
    using VorelEngine::Networking::CertificateHandler;
    ORVANE_FIELD(m_Ptr, kOrvaneFieldPublic);
    ORVANE_METHOD("ValidateCertificate", &CertificateHandler::BaseValidateCertificate, kOrvaneInstance, CertificateHandler::kSlotValidateCertificate);
    ORVANE_METHOD("ValidateCertificateNative", &CertificateHandler::ValidateCertificateNative, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Dispose", &CertificateHandler::Dispose, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Finalize", &CertificateHandler::Finalize, kOrvaneInstance, OrvaneObject::kSlotFinalize);
    ORVANE_METHOD("Release", &CertificateHandler::Release, kOrvaneInstance, kOrvaneNotVirtual);
}
