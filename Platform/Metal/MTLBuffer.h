#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Platform/Metal/MTLObject.h"
#include "Platform/Metal/MTLRenderPipeline.h"

// Resource options of a buffer; 0 is shared CPU/GPU storage with the default CPU cache mode.
enum MTLResourceOptions : uint64_t
{
    MTLResourceStorageModeShared = 0,
};

// A buffer of real bytes, zeroed when made; its contents are 16-byte aligned.
class MTLBuffer : public MTLObject
{
public:
    MTLBuffer(std::shared_ptr<std::atomic<int64_t>> census, uint64_t length, uint64_t options);

    uint64_t Length() const { return m_Length; }
    uint64_t Options() const { return m_Options; }
    uint8_t* Contents() const { return m_Bytes.get(); }

private:
    uint64_t m_Length;
    uint64_t m_Options;
    std::unique_ptr<uint8_t[]> m_Bytes;
};

// Pipeline states: what a draw or dispatch needs set first.
class MTLFunction;

// What a compute pipeline state is made from; a plain record.
struct MTLComputePipelineDescriptor
{
    std::shared_ptr<MTLFunction> computeFunction;
    std::string label;
};

// A compute pipeline keeps its function's name: a dispatch runs the software kernel registered
// under it (MTLSoftwareStages), when there is one.
class MTLComputePipelineState : public MTLObject
{
public:
    MTLComputePipelineState(std::shared_ptr<std::atomic<int64_t>> census, uint64_t maxThreads, std::string functionName = std::string())
        : MTLObject(std::move(census)), m_MaxTotalThreadsPerThreadgroup(maxThreads), m_FunctionName(std::move(functionName)) {}

    uint64_t MaxTotalThreadsPerThreadgroup() const { return m_MaxTotalThreadsPerThreadgroup; }
    const std::string& FunctionName() const { return m_FunctionName; }

private:
    uint64_t m_MaxTotalThreadsPerThreadgroup;
    std::string m_FunctionName;
};
