#pragma once
// An upload handler whose body is a copy of a byte array.
#include "managed/engine-api/networking/UploadHandler.h"

namespace VorelEngine::Networking
{
struct UploadHandlerRaw : UploadHandler
{
    // Null uploads nothing; an empty array raises ArgumentException.
    void ctor(OrvaneArrayOf<uint8_t>* data);
    static void RawSetContentType(UploadHandler* self, OrvaneString* contentType);

    static void* Create(UploadHandlerRaw* handler, OrvaneArrayOf<uint8_t>* data);
    void InternalSetContentType(OrvaneString* contentType);
};
}
