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

// How a kernel's [[stage_in]] inputs are fetched from its buffers, by thread position: attribute
// formats and places, buffer layouts and, for indexed fetches, the index buffer. A plain record.
struct MTLStageInputOutputDescriptor
{
    enum { kMaxAttributes = 31, kMaxLayouts = 31 };
    struct Attribute
    {
        uint32_t format = 0;  // MTLAttributeFormat; 0 invalid (unused)
        uint64_t offset = 0;
        uint64_t bufferIndex = 0;
    };
    struct Layout
    {
        uint64_t stride = 0;
        uint32_t stepFunction = 0;  // MTLStepFunction: 0 constant, 5 grid x, 7 grid x indexed
        uint64_t stepRate = 1;
    };
    Attribute attributes[kMaxAttributes];
    Layout layouts[kMaxLayouts];
    uint32_t indexType = 0;  // 0 16-bit, 1 32-bit
    uint64_t indexBufferIndex = 0;
};

// What a compute pipeline state is made from; a plain record.
struct MTLComputePipelineDescriptor
{
    std::shared_ptr<MTLFunction> computeFunction;
    std::string label;
    std::shared_ptr<const MTLStageInputOutputDescriptor> stageInputDescriptor;  // null: none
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
    // The stage-input layout it was made with, or null.
    const MTLStageInputOutputDescriptor* StageInputDescriptor() const { return m_StageInput.get(); }
    void SetStageInputDescriptor(std::shared_ptr<const MTLStageInputOutputDescriptor> descriptor) { m_StageInput = std::move(descriptor); }

private:
    uint64_t m_MaxTotalThreadsPerThreadgroup;
    std::string m_FunctionName;
    std::shared_ptr<const MTLStageInputOutputDescriptor> m_StageInput;
};
