#pragma once

#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Core/ThreadSharedObject.h"

class GfxDeviceClient;
class ShaderPropertySheet;

// A recorded piece of the command stream that can be performed again: on the render thread
// when one exists, else on the calling thread. Made by GfxDeviceClient::EndRecording with one
// reference; every threaded call holds another until the render thread has replayed it.
class ThreadedDisplayList : public ThreadSharedObject<ThreadedDisplayList>
{
public:
    // Copies the recorded bytes, which end with the end-of-list command.
    ThreadedDisplayList(const void* bytes, size_t size);

    // Performs the list once through the current device, which must be the threaded client.
    virtual void Call(const ShaderPropertySheet* properties);
    void CallOn(GfxDeviceClient& client);

    const dynamic_array<uint8_t>& GetRecordedBytes() const { return m_RecordedBytes; }

    bool shadersSet = false;                       // the recording bound shaders
    bool stageActive[6] = {};                      // per stage, as the recording left it
    int32_t stencilRef = 0;                        // the last stencil reference recorded

private:
    dynamic_array<uint8_t> m_RecordedBytes;
};
