#pragma once
// The value a readback callback receives: the engine's request node and the version it had when
// handed out; a stale version or a null node tells the script the request is gone or refused.
#include <cstdint>

namespace VorelEngine::Rendering
{
struct AsyncGPUReadbackRequest
{
    void* m_Ptr;
    int32_t m_Version;
};
static_assert(sizeof(AsyncGPUReadbackRequest) == 16, "node pointer and version");
}
