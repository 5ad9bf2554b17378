#pragma once
// Decides whether a request trusts the server's certificate; the base class trusts none.
#include "Platform/ManagedRuntime/Metadata/OrvaneClass.h"
#include "Platform/ManagedRuntime/OrvaneObject.h"

namespace VorelEngine::Networking
{
struct CertificateHandler : OrvaneObject
{
    enum : int32_t
    {
        kSlotValidateCertificate = OrvaneObject::kVirtualSlotCount,
        kVirtualSlotCount
    };

    void* m_Ptr;  // the engine's handler; zero once released

    bool ValidateCertificate(OrvaneArrayOf<uint8_t>* certificateData)
    {
        return OrvaneCallVirtual<bool>(this, kSlotValidateCertificate, certificateData);
    }
    static bool BaseValidateCertificate(CertificateHandler* self, OrvaneArrayOf<uint8_t>* certificateData);
    // Called by the engine with the server's certificate.
    bool ValidateCertificateNative(OrvaneArrayOf<uint8_t>* certificateData) { return ValidateCertificate(certificateData); }

    void Dispose();
    void Finalize();
    void Release();
};
}
