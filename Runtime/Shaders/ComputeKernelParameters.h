#pragma once

#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

// One texture, buffer, storage block or image a compute kernel uses, as the reflection of its
// program names it.
struct ComputeKernelResource
{
    int32_t nameId;
    int32_t bindPoint;      // texture unit, buffer binding or image unit; -1 when unbound
    int32_t secondPoint;    // sampler unit, counter slot or counter binding; -1 for none
};

// A constant buffer of a compute shader, shared by the kernels that use it.
struct ComputeConstantBufferDesc
{
    int32_t nameId = -1;
    int32_t byteSize = 0;
    int32_t bindPoint = -1;
    dynamic_array<ComputeParameterDesc> parameters{kMemShader};
};

// The compute shader's constant buffers by name; kernels refer to them by index.
struct ComputeConstantBufferTable
{
    dynamic_array<ComputeConstantBufferDesc> buffers{kMemShader};
};

// What a compute kernel binds and how large its thread groups are.
struct ComputeKernelParameters
{
    dynamic_array<ComputeKernelResource> textures{kMemShader};
    dynamic_array<ComputeKernelResource> buffers{kMemShader};
    dynamic_array<ComputeKernelResource> storageBuffers{kMemShader};
    dynamic_array<ComputeKernelResource> images{kMemShader};
    dynamic_array<int32_t> constantBuffers{kMemShader};   // indices into the shader's table
    uint32_t threadGroupSize[3] = {1, 1, 1};
};
