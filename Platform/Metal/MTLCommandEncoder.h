#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Metal/MTLBuffer.h"
#include "Platform/Metal/MTLDepthStencil.h"
#include "Platform/Metal/MTLRenderPipeline.h"
#include "Platform/Metal/MTLRenderPass.h"
#include "Platform/Metal/MTLSamplerState.h"
#include "Platform/Metal/MTLSoftwareStages.h"
#include "Platform/Metal/MTLTexture.h"

class MTLCommandBuffer;
class MTLDevice;
struct MTLSoftwareDrawCall;
struct MTLSoftwareQueuedDraw;

// One call made on an encoder: the method's selector and its integer arguments.
struct MTLEncodedCall
{
    std::string method;
    std::vector<uint64_t> arguments;
};

// What every encoder shares: the calls it recorded, in order, and the checks a validation layer
// makes. A call that breaks a rule is reported to the device and not recorded.
class MTLCommandEncoder : public MTLObject
{
public:
    enum { kMaxBufferIndex = 30, kMaxTextureIndex = 95, kMaxSamplerIndex = 15 };

    // The texture and sampler binding calls of every encoder kind: one slot, or `count` slots from
    // `first` (textures and samplers then point at count references). Indices past the device's
    // limits are refused.
    // False for a refused call.
    bool BindTextures(const char* method, const std::shared_ptr<MTLTexture>* textures, uint64_t first, uint64_t count);
    bool BindSamplerStates(const char* method, const std::shared_ptr<MTLSamplerState>* samplers, uint64_t first, uint64_t count);

    MTLCommandEncoder(MTLCommandBuffer* commandBuffer, const char* kind);
    ~MTLCommandEncoder() override = default;

    void EndEncoding();
    bool IsEnded() const { return m_Ended; }
    const std::vector<MTLEncodedCall>& Calls() const { return m_Calls; }
    // Every accepted call, also on a device that only counts them.
    uint64_t CallCount() const { return m_CallCount; }
    const char* Kind() const { return m_Kind; }

protected:
    // False (reported) once the encoder ended.
    bool CheckOpen(const char* method);
    // False (reported) for an index above 30 or an offset beyond the buffer's end.
    bool CheckBufferBinding(const char* method, const MTLBuffer* buffer, uint64_t offset, uint64_t index);
    void Report(const std::string& message);
    void Record(const char* method, std::vector<uint64_t> arguments);
    // Called once as the encoder ends.
    virtual void OnEnd() {}
    // Called for every accepted texture or sampler binding, so encoders whose draws read their
    // slots keep them: whoever binds (the typed setters or a binding table calling BindTextures
    // with a method name) is seen alike.
    virtual void KeepTextures(const char* method, const std::shared_ptr<MTLTexture>* textures, uint64_t first, uint64_t count)
    {
        (void)method, (void)textures, (void)first, (void)count;
    }
    virtual void KeepSamplerStates(const char* method, const std::shared_ptr<MTLSamplerState>* samplers, uint64_t first, uint64_t count)
    {
        (void)method, (void)samplers, (void)first, (void)count;
    }

    MTLCommandBuffer* m_CommandBuffer;  // the buffer outlives its encoders' use

private:
    // The checks and recording both binding calls share: open, `count` slots from `first` within
    // `maxIndex`; `what` names the slot kind in the refusal.
    bool CheckSlotRange(const char* method, uint64_t first, uint64_t count, uint64_t maxIndex, const char* what);
    template <typename Object>
    void RecordBoundObjects(const char* method, const std::shared_ptr<Object>* objects, uint64_t first, uint64_t count);

    std::vector<std::shared_ptr<const MTLObject>> m_Retained;  // bound textures and samplers, kept until the GPU is done
    const char* m_Kind;
    std::vector<MTLEncodedCall> m_Calls;
    uint64_t m_CallCount = 0;
    bool m_CountOnly = false;
    bool m_Ended = false;
};

// What a render encoder has set, as its next draw would see it.
struct MTLRenderEncoderState
{
    enum { kBufferSlots = 31, kMaxTextureSlots = 96, kMaxSamplerSlots = 16 };

    std::shared_ptr<MTLRenderPipelineState> pipeline;
    std::shared_ptr<MTLDepthStencilState> depthStencil;  // null: depth and stencil off
    uint32_t frontStencilReference = 0;
    uint32_t backStencilReference = 0;
    uint32_t cullMode = MTLCullModeNone;
    uint32_t frontFacingWinding = MTLWindingClockwise;
    uint32_t depthClipMode = MTLDepthClipModeClip;
    uint32_t triangleFillMode = MTLTriangleFillModeFill;
    float depthBias = 0.0f;
    float depthSlopeScale = 0.0f;
    float depthBiasClamp = 0.0f;
    double viewport[6] = {0, 0, 0, 0, 0, 1};  // x, y, width, height, near, far; width 0 = the whole pass
    std::shared_ptr<MTLBuffer> vertexBuffers[kBufferSlots];
    uint64_t vertexBufferOffsets[kBufferSlots] = {};
    std::shared_ptr<MTLBuffer> fragmentBuffers[kBufferSlots];
    uint64_t fragmentBufferOffsets[kBufferSlots] = {};
    std::shared_ptr<MTLBuffer> tessellationFactorBuffer;
    uint64_t tessellationFactorOffset = 0;
    float tessellationFactorScale = 1.0f;
    uint64_t scissor[4] = {0, 0, 0, 0};  // x, y, width, height; width 0 = the whole pass
    float blendColor[4] = {0, 0, 0, 0};
    // Texture and sampler slots of the vertex (0) and fragment (1) stages.
    std::shared_ptr<MTLTexture> textures[2][kMaxTextureSlots];
    std::shared_ptr<MTLSamplerState> samplers[2][kMaxSamplerSlots];
};

// A render pass. Made from a descriptor, it runs at commit: load actions first (clear fills the
// clear value, don't care fills kMTLPoisonByte), then the store actions (multisample resolve
// averages the samples into the resolve texture; what is not stored becomes poison). Attachments
// must agree in size and sample count, and store actions left Unknown must be set before the end.
class MTLRenderCommandEncoder : public MTLCommandEncoder
{
public:
    explicit MTLRenderCommandEncoder(MTLCommandBuffer* commandBuffer) : MTLCommandEncoder(commandBuffer, "render") {}
    MTLRenderCommandEncoder(MTLCommandBuffer* commandBuffer, const MTLRenderPassDescriptor& descriptor);

    const MTLRenderPassDescriptor& PassDescriptor() const { return m_Descriptor; }
    void SetColorStoreAction(uint32_t storeAction, uint64_t index);
    void SetDepthStoreAction(uint32_t storeAction);
    void SetStencilStoreAction(uint32_t storeAction);
    void SetViewport(double x, double y, double width, double height, double znear, double zfar);

    // Refused when the state's colour, depth or stencil formats or its sample count differ from
    // the pass's attachments.
    void SetRenderPipelineState(std::shared_ptr<MTLRenderPipelineState> state);
    // Refused when the state tests or writes depth (or stencil) and the pass has no such attachment.
    void SetDepthStencilState(std::shared_ptr<MTLDepthStencilState> state);
    void SetStencilReferenceValue(uint32_t value) { SetStencilFrontReferenceValue(value, value); }
    void SetStencilFrontReferenceValue(uint32_t front, uint32_t back);
    void SetCullMode(uint32_t cullMode);
    void SetFrontFacingWinding(uint32_t winding);
    void SetDepthBias(float depthBias, float slopeScale, float clamp);
    // Refused on a device that lacks the selector.
    void SetDepthClipMode(uint32_t mode);
    void SetTriangleFillMode(uint32_t mode);
    void SetVertexBuffer(std::shared_ptr<MTLBuffer> buffer, uint64_t offset, uint64_t index);
    void SetFragmentBuffer(std::shared_ptr<MTLBuffer> buffer, uint64_t offset, uint64_t index);
    // `count` buffers and offsets from slot `first`; each is checked as a single binding.
    void SetVertexBuffers(const std::shared_ptr<MTLBuffer>* buffers, const uint64_t* offsets, uint64_t first, uint64_t count);
    void SetFragmentBuffers(const std::shared_ptr<MTLBuffer>* buffers, const uint64_t* offsets, uint64_t first, uint64_t count);
    // Refused for a slot without a buffer.
    void SetVertexBufferOffset(uint64_t offset, uint64_t index);
    void SetFragmentBufferOffset(uint64_t offset, uint64_t index);
    void SetTessellationFactorBuffer(std::shared_ptr<MTLBuffer> buffer, uint64_t offset, uint64_t instanceStride);
    void SetTessellationFactorScale(float scale);
    // What the encoder has set.
    const MTLRenderEncoderState& State() const { return m_State; }
    // Draws: refused without a pipeline state, index or argument ranges outside their buffers, or
    // offsets not a multiple of 4 (of 2 for 16-bit indices).
    void DrawPrimitives(uint64_t primitiveType, uint64_t vertexStart, uint64_t vertexCount, uint64_t instanceCount);
    void DrawIndexedPrimitives(uint64_t primitiveType, uint64_t indexCount, uint32_t indexType, std::shared_ptr<MTLBuffer> indexBuffer,
        uint64_t indexBufferOffset, uint64_t instanceCount);
    void DrawPrimitivesIndirect(uint64_t primitiveType, std::shared_ptr<MTLBuffer> indirectBuffer, uint64_t indirectBufferOffset);
    void DrawIndexedPrimitivesIndirect(uint64_t primitiveType, uint32_t indexType, std::shared_ptr<MTLBuffer> indexBuffer, uint64_t indexBufferOffset,
        std::shared_ptr<MTLBuffer> indirectBuffer, uint64_t indirectBufferOffset);
    // Refused also when the pipeline's vertex function has no patch type.
    void DrawPatches(uint64_t controlPointsPerPatch, uint64_t patchStart, uint64_t patchCount, std::shared_ptr<MTLBuffer> patchIndexBuffer,
        uint64_t patchIndexBufferOffset, uint64_t instanceCount, uint64_t baseInstance);
    void SetVertexTexture(std::shared_ptr<MTLTexture> texture, uint64_t index) { BindTextures("setVertexTexture:atIndex:", &texture, index, 1); }
    void SetFragmentTexture(std::shared_ptr<MTLTexture> texture, uint64_t index) { BindTextures("setFragmentTexture:atIndex:", &texture, index, 1); }
    void SetVertexTextures(const std::shared_ptr<MTLTexture>* textures, uint64_t first, uint64_t count) { BindTextures("setVertexTextures:withRange:", textures, first, count); }
    void SetFragmentTextures(const std::shared_ptr<MTLTexture>* textures, uint64_t first, uint64_t count) { BindTextures("setFragmentTextures:withRange:", textures, first, count); }
    void SetVertexSamplerState(std::shared_ptr<MTLSamplerState> sampler, uint64_t index) { BindSamplerStates("setVertexSamplerState:atIndex:", &sampler, index, 1); }
    void SetFragmentSamplerState(std::shared_ptr<MTLSamplerState> sampler, uint64_t index) { BindSamplerStates("setFragmentSamplerState:atIndex:", &sampler, index, 1); }
    void SetVertexSamplerStates(const std::shared_ptr<MTLSamplerState>* samplers, uint64_t first, uint64_t count) { BindSamplerStates("setVertexSamplerStates:withRange:", samplers, first, count); }
    void SetFragmentSamplerStates(const std::shared_ptr<MTLSamplerState>* samplers, uint64_t first, uint64_t count) { BindSamplerStates("setFragmentSamplerStates:withRange:", samplers, first, count); }
    // Refused for a rectangle that leaves the pass's attachments.
    void SetScissorRect(uint64_t x, uint64_t y, uint64_t width, uint64_t height);
    void SetBlendColor(float red, float green, float blue, float alpha);
    // One instance.
    void DrawPrimitives(uint64_t primitiveType, uint64_t vertexStart, uint64_t vertexCount);

private:
    void OnEnd() override;
    // Into the vertex slots for "setVertex..." methods, else the fragment slots.
    void KeepTextures(const char* method, const std::shared_ptr<MTLTexture>* textures, uint64_t first, uint64_t count) override;
    void KeepSamplerStates(const char* method, const std::shared_ptr<MTLSamplerState>* samplers, uint64_t first, uint64_t count) override;
    // On a device with software draws, a draw whose stages are registered is rasterised when the
    // pass runs, between its load and store actions.
    void QueueSoftwareDraw(const MTLSoftwareDrawCall& call);
    void SetStateWord(const char* method, uint32_t& field, uint32_t value);
    bool CheckDraw(const char* method);
    bool CheckBufferRange(const char* method, const MTLBuffer* buffer, uint64_t offset, uint64_t length, uint64_t alignment);
    void BindBuffers(const char* method, std::shared_ptr<MTLBuffer>* slots, uint64_t* slotOffsets, const std::shared_ptr<MTLBuffer>* buffers,
        const uint64_t* offsets, uint64_t first, uint64_t count);
    void SetBufferOffset(const char* method, std::shared_ptr<MTLBuffer>* slots, uint64_t* slotOffsets, uint64_t offset, uint64_t index);
    // Why the pipeline state does not fit the pass, or empty.
    std::string PipelineMismatch(const MTLRenderPipelineState& state) const;

    MTLRenderEncoderState m_State;
    std::vector<std::shared_ptr<const MTLSoftwareQueuedDraw>> m_SoftwareDraws;
    std::vector<std::shared_ptr<MTLBuffer>> m_Bound;  // kept alive until the GPU is done
    MTLRenderPassDescriptor m_Descriptor;
    bool m_HasDescriptor = false;
};

class MTLComputeCommandEncoder : public MTLCommandEncoder
{
public:
    explicit MTLComputeCommandEncoder(MTLCommandBuffer* commandBuffer) : MTLCommandEncoder(commandBuffer, "compute") {}

    void SetComputePipelineState(std::shared_ptr<MTLComputePipelineState> state);
    // The pipeline state set last, or null.
    const MTLComputePipelineState* Pipeline() const { return m_Pipeline.get(); }
    void SetBuffer(std::shared_ptr<MTLBuffer> buffer, uint64_t offset, uint64_t index);
    void SetBuffers(const std::shared_ptr<MTLBuffer>* buffers, const uint64_t* offsets, uint64_t first, uint64_t count);
    // Refused for a slot without a buffer.
    void SetBufferOffset(uint64_t offset, uint64_t index);
    void SetStageInRegion(uint64_t x, uint64_t y, uint64_t z, uint64_t width, uint64_t height, uint64_t depth);
    void SetTexture(std::shared_ptr<MTLTexture> texture, uint64_t index) { BindTextures("setTexture:atIndex:", &texture, index, 1); }
    void SetTextures(const std::shared_ptr<MTLTexture>* textures, uint64_t first, uint64_t count) { BindTextures("setTextures:withRange:", textures, first, count); }
    void SetSamplerState(std::shared_ptr<MTLSamplerState> sampler, uint64_t index) { BindSamplerStates("setSamplerState:atIndex:", &sampler, index, 1); }
    void SetSamplerStates(const std::shared_ptr<MTLSamplerState>* samplers, uint64_t first, uint64_t count) { BindSamplerStates("setSamplerStates:withRange:", samplers, first, count); }
    // Refused without a pipeline state or with more threads a group than it allows. A dispatch
    // whose pipeline's function has a registered software kernel runs it, over every thread of
    // the grid, when the command buffer runs; it sees the buffers and textures bound now.
    void DispatchThreadgroups(uint64_t groupsX, uint64_t groupsY, uint64_t groupsZ, uint64_t threadsX, uint64_t threadsY, uint64_t threadsZ);
    // The three 32-bit group counts are read from the buffer when the GPU runs the dispatch;
    // refused as above, or when the counts leave the buffer.
    void DispatchThreadgroupsWithIndirectBuffer(std::shared_ptr<MTLBuffer> buffer, uint64_t offset, uint64_t threadsX, uint64_t threadsY,
        uint64_t threadsZ);

private:
    struct SoftwareDispatch;
    bool CheckDispatch(const char* method, uint64_t threadsX, uint64_t threadsY, uint64_t threadsZ);
    void QueueSoftwareDispatch(std::shared_ptr<MTLBuffer> indirect, uint64_t offset, const uint64_t groups[3], const uint64_t threads[3]);
    void OnEnd() override;
    void KeepTextures(const char* method, const std::shared_ptr<MTLTexture>* textures, uint64_t first, uint64_t count) override;
    void KeepSamplerStates(const char* method, const std::shared_ptr<MTLSamplerState>* samplers, uint64_t first, uint64_t count) override;

    std::shared_ptr<MTLComputePipelineState> m_Pipeline;
    std::vector<std::shared_ptr<MTLBuffer>> m_Bound;
    bool m_BoundSlots[kMaxBufferIndex + 1] = {};
    MTLSoftwareStageResources m_Resources;  // what a dispatch sees, as bound so far
    std::vector<std::shared_ptr<const SoftwareDispatch>> m_SoftwareDispatches;
};

// Copies and fills run when the command buffer is committed.
class MTLBlitCommandEncoder : public MTLCommandEncoder
{
public:
    explicit MTLBlitCommandEncoder(MTLCommandBuffer* commandBuffer) : MTLCommandEncoder(commandBuffer, "blit") {}

    // Refused when either range leaves its buffer.
    void CopyFromBuffer(std::shared_ptr<MTLBuffer> source, uint64_t sourceOffset, std::shared_ptr<MTLBuffer> destination,
        uint64_t destinationOffset, uint64_t size);
    void FillBuffer(std::shared_ptr<MTLBuffer> buffer, uint64_t offset, uint64_t size, uint8_t value);
    // Refused unless both textures have the pixel format and sample count, and the region (the
    // source region's size placed at the destination origin) lies inside both images.
    void CopyFromTexture(std::shared_ptr<MTLTexture> source, uint64_t sourceSlice, uint64_t sourceLevel, const MTLRegion& sourceRegion,
        std::shared_ptr<MTLTexture> destination, uint64_t destinationSlice, uint64_t destinationLevel, uint64_t destinationX, uint64_t destinationY,
        uint64_t destinationZ);
    // One region of one level and slice into a buffer, rows bytesPerRow apart and depth slices
    // bytesPerImage apart. Refused for a multisampled or compressed source, a region outside the
    // level, or bytes that would leave the buffer.
    void CopyFromTexture(std::shared_ptr<MTLTexture> source, uint64_t sourceSlice, uint64_t sourceLevel, const MTLRegion& sourceRegion,
        std::shared_ptr<MTLBuffer> destination, uint64_t destinationOffset, uint64_t destinationBytesPerRow, uint64_t destinationBytesPerImage);
    // Fills every level below the first of every slice from the one above by box filtering.
    // Refused for textures of one level and for pixel formats other than 8-bit unsigned normalised
    // channels and 32-bit floats.
    void GenerateMipmaps(std::shared_ptr<MTLTexture> texture);
};
