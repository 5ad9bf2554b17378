#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "Platform/Metal/MTLDepthStencil.h"
#include "Platform/Metal/MTLGPUTimeline.h"
#include "Platform/Metal/MTLLibrary.h"
#include "Platform/Metal/MTLRenderPipeline.h"
#include "Platform/Metal/MTLSamplerState.h"
#include "Platform/Metal/MTLTexture.h"

class MTLBuffer;
class MTLCommandQueue;
class MTLComputePipelineState;
struct MTLComputePipelineDescriptor;

// What a device supports. The system device starts with the defaults (a device of GPU family 4
// on a recent system); tests configure it, or make devices of their own.
struct MTLDeviceConfiguration
{
    std::string name = "Apple A11 GPU";
    // Bit n: `supportsFeatureSet:` answers yes for feature set n.
    uint64_t featureSets = 0xFF;
    // Bit n: sample count n is supported.
    uint32_t supportedSampleCounts = (1u << 1) | (1u << 2) | (1u << 4);
    bool hasSampleCountQuery = true;
    uint64_t maxThreadsPerThreadgroup = 512;
    uint64_t maxBufferLength = 256ull << 20;
    // Selectors the device does not respond to, and "Protocol selector" pairs whose protocol
    // lacks the required instance method (older systems).
    std::set<std::string> missingSelectors;
    std::set<std::string> missingProtocolMethods;
    // Encoders only count their calls (benchmarks): no call record, no references kept.
    bool countEncodedCallsOnly = false;
    // Draws whose stages are registered (MTLSoftwareStages) are rasterised; off, draws are only
    // recorded.
    bool softwareDraws = false;
};

// The Metal device: makes command queues, buffers, textures, libraries, pipeline and
// depth-stencil states, and owns the
// stand-in GPU that completes its command buffers. Every object it makes counts in its census.
// Refused requests give null, log the reason and keep it as the last error.
class MTLDevice
{
public:
    explicit MTLDevice(const MTLDeviceConfiguration& configuration);
    // Sample counts are bits (1 << count). A device without the sample-count query answers none
    // until a method is added for it (as the shell does on older systems).
    explicit MTLDevice(uint32_t supportedSampleCounts = (1u << 1) | (1u << 2) | (1u << 4), bool hasSampleCountQuery = true);

    MTLDevice(const MTLDevice&) = delete;
    MTLDevice& operator=(const MTLDevice&) = delete;

    // Replaces what the device supports (tests restore the default with an empty configuration).
    void Configure(const MTLDeviceConfiguration& configuration);
    const MTLDeviceConfiguration& Configuration() const { return m_Configuration; }

    const char* Name() const { return m_Configuration.name.c_str(); }
    bool SupportsFeatureSet(uint64_t featureSet) const;
    bool RespondsToSelector(const std::string& selector) const;
    uint64_t MaxThreadsPerThreadgroup() const { return m_Configuration.maxThreadsPerThreadgroup; }

    std::shared_ptr<MTLCommandQueue> NewCommandQueue();
    // A zeroed texture, or null (logged) for a descriptor the device refuses: an unknown or
    // invalid pixel format, a zero size, or a sample count it does not support.
    std::shared_ptr<MTLTexture> NewTexture(const MTLTextureDescriptor& descriptor);
    // Refused (logged, null) for a maximum anisotropy outside 1 to 16.
    std::shared_ptr<MTLSamplerState> NewSamplerState(const MTLSamplerDescriptor& descriptor);
    // A zeroed buffer, or null for a length of 0 or above the device's maximum.
    std::shared_ptr<MTLBuffer> NewBuffer(uint64_t length, uint64_t options);
    // Null for an empty function name.
    std::shared_ptr<MTLRenderPipelineState> NewRenderPipelineState(const std::string& functionName);
    std::shared_ptr<MTLComputePipelineState> NewComputePipelineState(const std::string& functionName);
    // Null with an error for a descriptor without a function or whose function is not a kernel.
    std::shared_ptr<MTLComputePipelineState> NewComputePipelineState(const MTLComputePipelineDescriptor& descriptor,
        std::shared_ptr<MTLCompileError>* error);
    // A library of the functions the source declares (see `MTLScanLibrarySource`), or null with
    // the compiler's error. `error` is also set when the library came with warnings.
    std::shared_ptr<MTLLibrary> NewLibraryWithSource(const std::string& source, const MTLCompileOptions& options,
        std::shared_ptr<MTLCompileError>* error);
    // Null with an error for what the platform refuses: no vertex function, functions of the wrong
    // type, a vertex input the vertex descriptor leaves out or whose buffer has no usable layout,
    // an attachment format that cannot be rendered to (or blended, with blending on), depth or
    // stencil formats of the wrong kind, or an unsupported sample count.
    std::shared_ptr<MTLRenderPipelineState> NewRenderPipelineState(const MTLRenderPipelineDescriptor& descriptor,
        std::shared_ptr<MTLCompileError>* error);
    std::shared_ptr<MTLDepthStencilState> NewDepthStencilState(const MTLDepthStencilDescriptor& descriptor);
    // Libraries and pipeline states made so far (the compiles a cache saves).
    uint64_t LibraryCompileCount() const { return m_LibraryCompiles.load(); }
    uint64_t RenderPipelineCompileCount() const { return m_PipelineCompiles.load(); }

    typedef bool (*SampleCountQuery)(uint64_t sampleCount);
    bool RespondsToSupportsTextureSampleCount() const { return m_Configuration.hasSampleCountQuery || m_AddedSampleCountQuery != nullptr; }
    // False on a device that does not respond to the query.
    bool SupportsTextureSampleCount(uint64_t sampleCount) const;
    // Stands in for adding the method to the device's class at run time.
    void AddSupportsTextureSampleCount(SampleCountQuery query) { m_AddedSampleCountQuery = query; }

    MTLGPUTimeline& GPU() { return m_GPU; }
    // Objects made by the device (or its queues and buffers) that are alive.
    int64_t LiveObjectCount() const { return m_Census->load(); }
    const std::shared_ptr<std::atomic<int64_t>>& Census() const { return m_Census; }

    // What a validation layer reports: encoder misuse, logged and kept in order.
    void ReportValidationError(const std::string& message);
    std::vector<std::string> ValidationErrors() const;
    void ClearValidationErrors();
    std::string LastError() const;

private:
    void Refuse(std::string message);

    MTLDeviceConfiguration m_Configuration;
    SampleCountQuery m_AddedSampleCountQuery = nullptr;
    std::shared_ptr<std::atomic<int64_t>> m_Census = std::make_shared<std::atomic<int64_t>>(0);
    mutable std::mutex m_ErrorLock;
    std::vector<std::string> m_ValidationErrors;
    std::string m_LastError;
    std::atomic<uint64_t> m_LibraryCompiles = 0;
    std::atomic<uint64_t> m_PipelineCompiles = 0;
    MTLGPUTimeline m_GPU;  // last: it finishes its buffers before the rest goes
};

// `protocol_getMethodDescription` for a required instance method, as the device's system has it.
bool MTLProtocolHasRequiredInstanceMethod(const MTLDevice& device, const std::string& protocol, const std::string& selector);

// The system default device, the same one on every call, or null while the host configuration's
// Metal switch is off (the default, so that the shell falls back to OpenGL ES as on a device
// without Metal). C linkage: the shell looks it up by name in the running program.
extern "C" MTLDevice* MTLCreateSystemDefaultDevice();
