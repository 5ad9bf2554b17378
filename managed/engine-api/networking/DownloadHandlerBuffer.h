#pragma once
// A download handler that keeps the whole body in memory.
#include "managed/engine-api/networking/DownloadHandler.h"

namespace VorelEngine::Networking
{
struct DownloadHandlerBuffer : DownloadHandler
{
    void ctor();
    static OrvaneArrayOf<uint8_t>* BufferBodyBytes(DownloadHandler* self);
    static void* Create(DownloadHandlerBuffer* handler);
};
}
