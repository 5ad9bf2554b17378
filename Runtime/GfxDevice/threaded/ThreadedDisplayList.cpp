#include "Runtime/GfxDevice/threaded/ThreadedDisplayList.h"

#include <cstring>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

ThreadedDisplayList::ThreadedDisplayList(const void* bytes, size_t size)
    : ThreadSharedObject<ThreadedDisplayList>(kMemGfxDevice)
    , m_RecordedBytes(kMemDynamicArray)
{
    m_RecordedBytes.resize_uninitialized(size);
    if (size != 0)
        memcpy(m_RecordedBytes.data(), bytes, size);
}

void ThreadedDisplayList::Call(const ShaderPropertySheet* properties)
{
    (void)properties;   // recordings carry no values to fetch again
    if (IsGfxDevice() && GetGfxDevice().IsThreadedClient())
        CallOn(static_cast<GfxDeviceClient&>(GetGfxDevice()));
}

void ThreadedDisplayList::CallOn(GfxDeviceClient& client)
{
    client.CallDisplayList(*this);
}
