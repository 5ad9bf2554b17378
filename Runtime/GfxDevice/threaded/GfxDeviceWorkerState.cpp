#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/threaded/GfxCommandStream.h"

// The render thread's side of stereo, samplers, constant-buffer maps, immediate mode, statistics and GPU events.
bool GfxDeviceWorker::RunStateCommand(uint32_t id, GfxCommandReader& reader)
{
    (void)reader;
    switch (id)
    {
        default:
            return false;
    }
    return true;
}
