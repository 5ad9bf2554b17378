#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/threaded/GfxCommandStream.h"

// The render thread's side of geometry jobs, dynamic batching, skinning, instanced and indirect draws.
bool GfxDeviceWorker::RunGeometryCommand(uint32_t id, GfxCommandReader& reader)
{
    (void)reader;
    switch (id)
    {
        default:
            return false;
    }
    return true;
}
