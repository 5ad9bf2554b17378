#pragma once
// The managed owner of an engine download handler, which collects what a request receives.
#include "Platform/ManagedRuntime/Metadata/OrvaneClass.h"
#include "Platform/ManagedRuntime/OrvaneObject.h"

namespace VorelEngine::Networking
{
struct DownloadHandler : OrvaneObject
{
    enum : int32_t
    {
        kSlotGetBodyBytes = OrvaneObject::kVirtualSlotCount,
        kSlotGetBodyText,
        kVirtualSlotCount
    };

    void* m_Ptr;  // the engine's handler; zero once released

    // The body received so far; null in this base class.
    OrvaneArrayOf<uint8_t>* GetBodyBytes() { return OrvaneCallVirtual<OrvaneArrayOf<uint8_t>*>(this, kSlotGetBodyBytes); }
    OrvaneString* GetBodyText() { return OrvaneCallVirtual<OrvaneString*>(this, kSlotGetBodyText); }
    OrvaneString* get_text() { return GetBodyText(); }
    static OrvaneArrayOf<uint8_t>* BaseBodyBytes(DownloadHandler* self);
    // The body decoded with the charset of its content type; UTF-8 when it names none or an
    // unknown one (that logs a warning). Empty for no body.
    static OrvaneString* BaseBodyText(DownloadHandler* self);

    void Dispose();
    void Finalize();

    void Release();
    OrvaneString* GetContentType();
    static OrvaneArrayOf<uint8_t>* InternalGetByteArray(DownloadHandler* handler);
};
}
