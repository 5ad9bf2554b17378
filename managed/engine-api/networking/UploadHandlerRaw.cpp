/*
 * Hands a byte array to the engine as an upload body and passes content types on to it. The
 * constructor checks the array and keeps the new engine object in the inherited m_Ptr, which the
 * base class's Dispose and Finalize release. A content type set through the base class reaches
 * RawSetContentType by the virtual slot and goes from there to the engine.
 */
#include "managed/engine-api/networking/UploadHandlerRaw.h"

#include "Platform/ManagedRuntime/Calls/OrvaneInternalCalls.h"
#include "Platform/ManagedRuntime/ClassLibrary/Exceptions/Exception.h"
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "managed/engine-api/networking/WebRequestTexts.h"
#include "managed/engine-api/networking/WebRequestUtils.h"

namespace
{
using VorelEngine::Networking::UploadHandlerRaw;

void* (*s_Create)(UploadHandlerRaw*, OrvaneArrayOf<uint8_t>*) = nullptr;
void (*s_InternalSetContentType)(UploadHandlerRaw*, OrvaneString*) = nullptr;
}

namespace VorelEngine::Networking
{
void UploadHandlerRaw::ctor(OrvaneArrayOf<uint8_t>* data)
{
    // The check comes before Create, so a refused array leaves no engine object behind. Null
    // passes through to the engine.
    if (data != nullptr && data->length == 0)
        System::RaiseNew<System::ArgumentException>(WebRequestTexts::kEmptyUploadData);
    m_Ptr = Create(this, data);
}

void UploadHandlerRaw::RawSetContentType(UploadHandler* self, OrvaneString* contentType)
{
    // The cast holds because this function is registered only in the slot of UploadHandlerRaw,
    // which is sealed.
    static_cast<UploadHandlerRaw*>(self)->InternalSetContentType(contentType);
}

void* UploadHandlerRaw::Create(UploadHandlerRaw* handler, OrvaneArrayOf<uint8_t>* data)
{
    return OrvaneInternalCall(s_Create, "VorelEngine.Networking.UploadHandlerRaw::Create(VorelEngine.Networking.UploadHandlerRaw,System.Byte[])")(handler, data);
}

void UploadHandlerRaw::InternalSetContentType(OrvaneString* contentType)
{
    OrvaneInternalCall(s_InternalSetContentType, "VorelEngine.Networking.UploadHandlerRaw::InternalSetContentType(System.String)")(this, contentType);
}
}

ORVANE_CLASS(VorelEngine::Networking::UploadHandlerRaw, "VorelEngine.Networking", "UploadHandlerRaw", kVorelWebRequestModule,
    VorelEngine::Networking::UploadHandler)
{
    using VorelEngine::Networking::UploadHandlerRaw;
    ORVANE_CLASS_FLAGS(kOrvaneClassSealed);
    ORVANE_METHOD(".ctor", &UploadHandlerRaw::ctor, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("SetContentType", &UploadHandlerRaw::RawSetContentType, kOrvaneInstance, UploadHandlerRaw::kSlotSetContentType);
    ORVANE_METHOD("Create", &UploadHandlerRaw::Create, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("InternalSetContentType", &UploadHandlerRaw::InternalSetContentType, kOrvaneInstance, kOrvaneNotVirtual);
}
