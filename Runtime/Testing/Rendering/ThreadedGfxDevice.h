#pragma once

#include "Runtime/Allocator/Memory.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"

// Makes a threaded client, whose render thread performs every call later, the current device in
// front of real, which the client then owns. Read what real recorded only after the client's
// FinishRendering; DestroyGfxDevice ends the thread and destroys both.
inline GfxDeviceClient* PublishThreadedGfxDevice(GfxDevice* real)
{
    GfxDeviceClient* client = NewObjectWithLabel<GfxDeviceClient>(kMemGfxDevice, true);
    client->SetRealDevice(real, true);
    client->GetWorker()->StartThread();
    PublishGfxDevice(client, real);
    return client;
}
