#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "Platform/Metal/MTLRenderPipeline.h"

class MetalScratchBuffer;
class MTLDepthStencilState;
class MTLDevice;
class MTLFunction;
class MTLRenderCommandEncoder;
struct ColorRGBAf;
struct Matrix4x4f;
struct MTLRenderPassDescriptor;

// The device's clear program ("mtlClearVertexShader", "mtlClearFragmentShader") and what a clear
// inside an open pass draws with: a quad over the viewport at the far plane, carrying the clear
// colour, writing colour attachment 0 only when colour is cleared, depth only when depth is, and
// zero stencil only when stencil is. Pipelines and depth-stencil states are made once per pass
// layout and clear kind. One instance for the process; what it made is released with the device.
class MetalClearShaders
{
public:
    static MetalClearShaders& Get();

    // Compiles the program once per device; true when the vertex function exists.
    bool Create(MTLDevice& device);
    // Encodes the clear quad on the pass's open encoder; its constants and vertices come from the
    // scratch buffer. viewProjection maps the unit square at depth -1 to 100 onto the viewport.
    // False, drawing nothing, without the program or a pipeline for the pass.
    bool Draw(MTLRenderCommandEncoder& encoder, const MTLRenderPassDescriptor& pass, uint32_t clearFlags, const ColorRGBAf& color,
        const Matrix4x4f& viewProjection, MetalScratchBuffer& scratch);
    void Reset();

    const std::shared_ptr<MTLFunction>& GetVertexFunction() const { return m_VertexFunction; }

private:
    struct PipelineKey
    {
        uint32_t colorFormats[8];
        uint32_t depthFormat;
        uint32_t stencilFormat;
        uint64_t sampleCount;
        bool writesColor;

        bool operator==(const PipelineKey& other) const;
    };
    struct PipelineEntry
    {
        PipelineKey key;
        std::shared_ptr<MTLRenderPipelineState> state;  // null when the device refused it
    };

    std::shared_ptr<MTLRenderPipelineState> PipelineFor(const PipelineKey& key);
    std::shared_ptr<MTLDepthStencilState> DepthStencilFor(bool writeDepth, bool zeroStencil, bool hasStencil);

    MTLDevice* m_Device = nullptr;
    std::shared_ptr<std::atomic<int64_t>> m_DeviceCensus;  // names the device even after another takes its address
    std::shared_ptr<MTLFunction> m_VertexFunction;
    std::shared_ptr<MTLFunction> m_FragmentFunction;
    MTLVertexDescriptor m_VertexDescriptor;
    std::vector<PipelineEntry> m_Pipelines;
    std::shared_ptr<MTLDepthStencilState> m_DepthStencilStates[8];  // by write depth, zero stencil, has stencil
};
