#pragma once

#include <cstring>
#include <memory>

#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"

// A Metal program compiled from source on the current Metal device (unsupported without one),
// reading vertex channel 0 at attribute 0.
inline std::unique_ptr<GpuProgramMetal> MakeMetalTestProgram(int32_t type, const char* entry, const char* source)
{
    std::unique_ptr<GpuProgramMetal> program(GpuProgramMetal::Create(type, dynamic_array<uint8_t>(kMemTempAlloc)));
    program->CreateFromSource(type, entry, source, std::strlen(source));
    program->channelMask = 1;
    for (int32_t channel = 0; channel < kGpuProgramAttributeCount; ++channel)
        program->attributeIndices[channel] = channel == 0 ? 0 : -1;
    return program;
}
