#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "Platform/Metal/MTLRenderPipeline.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class GfxDevice;
class MTLBuffer;
class MTLDevice;
class MTLFunction;
class MTLTexture;

// The device's textured-quad copy ("Final Blit"): draws one texture level over a level of another
// in a render pass of its own, to show an offscreen image on the display and to copy between
// formats the blit encoder cannot copy. One instance for the process, on the render thread; what
// it made is released with the device.
class MetalBlitter
{
public:
    static MetalBlitter& Get();

    // Makes the destination the target of the following blits, building the pipeline for its
    // pixel format unless the last destination had that format. False when the blit program is
    // missing (no device, or it did not compile).
    bool Prepare(std::shared_ptr<MTLTexture> destination);
    // Draws source (slice, level) over the prepared destination's (slice, level), the whole level.
    // keepAspect fits the source inside the destination, centred on opaque black. A source level
    // or slice other than 0, or a source that is not plain 2D, is drawn through a 2D view; without
    // texture views it is skipped with a message. Without a pipeline nothing is drawn (an error).
    // The device, when there is one, forgets what it had set on encoders.
    void Blit(GfxDevice* device, std::shared_ptr<MTLTexture> source, uint32_t sourceSlice, uint32_t sourceLevel, uint32_t destinationSlice,
        uint32_t destinationLevel, bool keepAspect);
    // Blits the id's resolve texture, or its texture.
    void BlitTextureId(GfxDevice* device, TextureID id, bool keepAspect);
    // Releases what it made; the next Prepare makes it again.
    void Reset();

    const std::shared_ptr<MTLTexture>& GetDestination() const { return m_Destination; }
    const std::shared_ptr<MTLRenderPipelineState>& GetPipelineState() const { return m_Pipeline; }

private:
    bool CreateProgram(MTLDevice& device);

    std::shared_ptr<MTLFunction> m_VertexFunction;    // "vprog"
    std::shared_ptr<MTLFunction> m_FragmentFunction;  // "fshader"
    std::shared_ptr<MTLBuffer> m_QuadVertices;        // 4 x (x, y, u, v) floats
    std::shared_ptr<MTLBuffer> m_QuadIndices;         // 6 16-bit indices
    std::shared_ptr<MTLRenderPipelineState> m_Pipeline;
    MTLVertexDescriptor m_VertexDescriptor;
    std::shared_ptr<MTLTexture> m_Destination;
    // The census of the device the program was made on: it names that device even after another
    // takes its address.
    std::shared_ptr<std::atomic<int64_t>> m_ProgramDevice;
};

// A shared-storage buffer of `length` bytes holding `bytes`, or zeroed when there are none or
// forceEmpty is set; null (the device logs) when the device refuses the length.
std::shared_ptr<MTLBuffer> NewMetalBuffer(const void* bytes, uint64_t length, bool forceEmpty);
