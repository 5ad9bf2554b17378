#pragma once
// The managed owner of an engine upload handler, which supplies a request's body.
#include "Platform/ManagedRuntime/Metadata/OrvaneClass.h"
#include "Platform/ManagedRuntime/OrvaneObject.h"

namespace VorelEngine::Networking
{
struct UploadHandler : OrvaneObject
{
    enum : int32_t
    {
        kSlotSetContentType = OrvaneObject::kVirtualSlotCount,
        kVirtualSlotCount
    };

    void* m_Ptr;  // the engine's handler; zero once released

    void set_contentType(OrvaneString* contentType) { OrvaneCallVirtual<void>(this, kSlotSetContentType, contentType); }
    // The base class keeps no content type.
    static void BaseSetContentType(UploadHandler* self, OrvaneString* contentType);

    void Dispose();
    void Finalize();
    void Release();
};
}
