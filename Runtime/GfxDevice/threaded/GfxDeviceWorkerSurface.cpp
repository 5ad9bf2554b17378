#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/threaded/GfxCommandStream.h"

// The render thread's side of surface options, texture uploads and copies, pixel reads, names, displays and async uploads.
bool GfxDeviceWorker::RunSurfaceCommand(uint32_t id, GfxCommandReader& reader)
{
    (void)reader;
    switch (id)
    {
        default:
            return false;
    }
    return true;
}
