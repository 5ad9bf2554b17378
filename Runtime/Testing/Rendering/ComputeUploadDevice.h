#pragma once

#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

// A test device that keeps what each compute-buffer upload was given, over any null device.
template<class Device>
class ComputeUploadDevice : public Device
{
public:
    struct Upload
    {
        GfxBuffer* buffer;
        size_t offset;
        std::vector<uint8_t> bytes;
    };

    void SetComputeBufferData(GfxBuffer* buffer, const void* data, size_t size, size_t offset) override
    {
        const uint8_t* bytes = static_cast<const uint8_t*>(data);
        uploads.push_back({ buffer, offset, std::vector<uint8_t>(bytes, bytes + size) });
    }

    std::vector<Upload> uploads;
};

// A buffer-fill job that writes its size, as a byte, over the memory it was given.
inline void FillWithOwnSize(void* data)
{
    BufferFillJobOutput* output = static_cast<BufferFillJobOutput*>(data);
    if (output->data != nullptr)
        std::memset(output->data, static_cast<int>(output->size), output->size);
}
