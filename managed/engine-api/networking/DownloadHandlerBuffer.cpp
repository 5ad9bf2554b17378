/*
 * Creates the engine's buffering handler and answers the bytes slot from it. The constructor
 * stores the new engine object in the inherited m_Ptr, and the inherited Dispose and Finalize
 * release it. Text needs no code here, since the inherited BaseBodyText asks for its bytes through
 * the slot this class fills.
 */
#include "managed/engine-api/networking/DownloadHandlerBuffer.h"

#include "Platform/ManagedRuntime/Calls/OrvaneInternalCalls.h"
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "managed/engine-api/networking/WebRequestUtils.h"

namespace
{
void* (*s_Create)(VorelEngine::Networking::DownloadHandlerBuffer*) = nullptr;
}

namespace VorelEngine::Networking
{
void DownloadHandlerBuffer::ctor() { m_Ptr = Create(this); }

OrvaneArrayOf<uint8_t>* DownloadHandlerBuffer::BufferBodyBytes(DownloadHandler* self) { return InternalGetByteArray(self); }

void* DownloadHandlerBuffer::Create(DownloadHandlerBuffer* handler)
{
    return OrvaneInternalCall(s_Create, "VorelEngine.Networking.DownloadHandlerBuffer::Create(VorelEngine.Networking.DownloadHandlerBuffer)")(handler);
}
}

ORVANE_CLASS(VorelEngine::Networking::DownloadHandlerBuffer, "VorelEngine.Networking", "DownloadHandlerBuffer", kVorelWebRequestModule,
    VorelEngine::Networking::DownloadHandler)
{
    using VorelEngine::Networking::DownloadHandlerBuffer;
    ORVANE_CLASS_FLAGS(kOrvaneClassSealed);
    ORVANE_METHOD(".ctor", &DownloadHandlerBuffer::ctor, kOrvaneInstance, kOrvaneNotVirtual);
    // Takes over the base class's slot, which would otherwise answer null and make the text empty.
    ORVANE_METHOD("GetData", &DownloadHandlerBuffer::BufferBodyBytes, kOrvaneInstance, DownloadHandlerBuffer::kSlotGetBodyBytes);
    ORVANE_METHOD("Create", &DownloadHandlerBuffer::Create, kOrvaneStatic, kOrvaneNotVirtual);
}
