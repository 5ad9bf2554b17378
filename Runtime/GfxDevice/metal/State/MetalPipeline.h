#pragma once

#include <cstdint>
#include <memory>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class GpuProgramMetal;
class MTLDevice;
class MTLRenderPipelineState;
class VertexDeclarationMetal;

// Output-remap keys: low word input remap, high word output remap, eight 4-bit entries each
// (entry k in bits 4k to 4k+3). The identity compiles the source as it is.
enum : uint64_t { kMetalIdentityRemapKey = 0x0123456701234567ull };

// The pixel formats and sample count of a pass's attachments, as pipelines must match them.
struct MetalAttachmentFormatSet
{
    uint16_t colorFormats[8] = {};  // Metal pixel formats, 0 for none
    uint16_t depthFormat = 0;
    uint16_t stencilFormat = 0;
    uint8_t sampleCount = 1;
    uint8_t colorCount = 0;
};
static_assert(sizeof(MetalAttachmentFormatSet) == 22);

namespace metal
{
// Everything a render pipeline state is baked from. Hashed and compared as raw bytes, so the
// device zeroes it (filler included) before filling it.
struct PipeKey
{
    GpuProgramMetal* vertexProgram = nullptr;
    GpuProgramMetal* fragmentProgram = nullptr;
    const VertexDeclarationMetal* vertexDeclaration = nullptr;  // null for draws without vertex buffers
    const DeviceBlendState* blendState = nullptr;
    uint64_t remapKey = kMetalIdentityRemapKey;  // the pass's framebuffer-fetch remap words
    uint16_t formatSetId = 0;
    uint16_t firstVertexBufferIndex = 0;  // stream s binds at this index + s
    // The fragment program's serial: a program made later at a freed one's address is another key.
    uint32_t fragmentProgramSerial = 0;
    uint8_t tessellated = 0;
    uint8_t streamStrides[4] = {255, 255, 255, 255};  // 255 not bound, 0 one element for all vertices
    uint8_t filler[3] = {};
};
static_assert(sizeof(PipeKey) == 56);
}

// Engine blend factors and operations as Metal's.
uint32_t MetalBlendFactor(uint8_t engineFactor);
uint32_t MetalBlendOperation(uint8_t engineOperation);

// A new pipeline state for the key in a pass of the formats, or null (printed) when either program
// is missing or the device refuses the descriptor. Attachments whose format cannot blend render
// without blending, with a message.
std::shared_ptr<MTLRenderPipelineState> CreateMetalRenderPipelineState(MTLDevice& device, const metal::PipeKey& key, const MetalAttachmentFormatSet& formats);
