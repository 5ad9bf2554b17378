#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/threaded/GfxCommandStream.h"

// The render thread's side of plug-in events, compute, readback, random-write targets and native render passes.
bool GfxDeviceWorker::RunComputeCommand(uint32_t id, GfxCommandReader& reader)
{
    (void)reader;
    switch (id)
    {
        default:
            return false;
    }
    return true;
}
