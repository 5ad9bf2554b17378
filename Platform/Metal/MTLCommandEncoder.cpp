/*
 * Validates and logs GPU commands, and turns direct draws, dispatches and copies into CPU closures
 * handed to the command buffer's AddGPUWork. A typical call tests that the encoder is open and its
 * arguments fit, then either reports the problem and returns with the bound state untouched, or
 * updates that state and logs itself through Record. Render and compute encoders gather their work
 * while encoding and hand it over as one closure from OnEnd, which EndEncoding triggers, while the
 * blit encoder adds a closure for each accepted call. The closures hold shared pointers and
 * copies, so they do not depend on the encoder's later state.
 */
#include "Platform/Metal/MTLCommandEncoder.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Platform/Metal/MTLCommandQueue.h"
#include "Platform/Metal/MTLDevice.h"
#include "Platform/Metal/MTLPixelCodec.h"
#include "Platform/Metal/MTLSoftwareRasterizer.h"

namespace
{
// A free function so that its result can be passed to the MTLObject base, which is constructed
// before any member of the encoder exists. A command buffer without a device gives a null counter.
std::shared_ptr<std::atomic<int64_t>> CensusOf(MTLCommandBuffer* commandBuffer)
{
    return commandBuffer->Device() != nullptr ? commandBuffer->Device()->Census() : nullptr;
}
}

// The count-only setting is read once here, so an encoder keeps one logging mode for its whole
// life even if the device's configuration changes later.
MTLCommandEncoder::MTLCommandEncoder(MTLCommandBuffer* commandBuffer, const char* kind)
    : MTLObject(CensusOf(commandBuffer))
    , m_CommandBuffer(commandBuffer)
    , m_Kind(kind)
    , m_CountOnly(commandBuffer != nullptr && commandBuffer->Device() != nullptr && commandBuffer->Device()->Configuration().countEncodedCallsOnly)
{
}

// The open check makes a second call report an error instead of running OnEnd again, so the
// gathered work is handed over once.
void MTLCommandEncoder::EndEncoding()
{
    if (!CheckOpen("endEncoding"))
        return;
    // Runs while the encoder still counts as open. The derived encoder passes its gathered draws
    // or dispatches to the command buffer here, and nothing more can be encoded afterwards.
    OnEnd();
    m_Ended = true;
}

// Every state change and draw has to pass this before it touches anything, because work handed
// over in OnEnd can no longer be extended. The method name goes into the message, as in "render
// encoder: setCullMode: after endEncoding".
bool MTLCommandEncoder::CheckOpen(const char* method)
{
    if (!m_Ended)
        return true;
    Report(std::string(method) + " after endEncoding");
    return false;
}

// Tests in a fixed order: open encoder, slot index, then offset. Callers use the index to address
// fixed slot arrays right after a true result, so the index test is what keeps those writes in
// bounds.
bool MTLCommandEncoder::CheckBufferBinding(const char* method, const MTLBuffer* buffer, uint64_t offset, uint64_t index)
{
    if (!CheckOpen(method))
        return false;
    if (index > kMaxBufferIndex)
    {
        Report(std::string(method) + " index " + std::to_string(index) + " is above 30");
        return false;
    }
    // A null buffer passes with whatever offset it comes with, which is how a slot is cleared. For
    // a real buffer the offset must name an existing byte: with a length of 256, offset 255 passes
    // and 256 is refused, and a buffer of length 0 accepts no offset.
    if (buffer != nullptr && offset >= buffer->Length())
    {
        Report(std::string(method) + " offset " + std::to_string(offset) + " is beyond the buffer's " + std::to_string(buffer->Length()) + " bytes");
        return false;
    }
    return true;
}

// Prefixes the message with the encoder's kind and passes it to the device. Without a device the
// message is dropped, so callers signal failure by their own return and not through this.
void MTLCommandEncoder::Report(const std::string& message)
{
    if (m_CommandBuffer->Device() != nullptr)
        m_CommandBuffer->Device()->ReportValidationError(std::string(m_Kind) + " encoder: " + message);
}

// The counter rises in both modes, while the call with its arguments is kept only when the encoder
// is not in count-only mode. Arguments are plain 64-bit words, so callers convert first: floats go
// in as their bit patterns and objects as addresses.
void MTLCommandEncoder::Record(const char* method, std::vector<uint64_t> arguments)
{
    ++m_CallCount;
    if (!m_CountOnly)
        m_Calls.push_back({method, std::move(arguments)});
}

// Returns the first difference found between the pipeline and the pass, or an empty string when
// they agree. If either side has no descriptor there is nothing to compare, and that counts as
// agreement.
std::string MTLRenderCommandEncoder::PipelineMismatch(const MTLRenderPipelineState& state) const
{
    if (!m_HasDescriptor || !state.HasDescriptor())
        return std::string();
    const MTLRenderPipelineDescriptor& pipeline = state.Descriptor();
    uint64_t passSamples = 0;
    // Keeps the sample count of the first attachment that has a texture. The calls run in the
    // order colour, depth, stencil, so depth decides only when no colour slot has a texture. If no
    // attachment has one, the value stays 0 and the sample test at the end is skipped.
    const auto samplesOf = [&](const MTLRenderPassAttachmentDescriptor& attachment) {
        if (attachment.texture != nullptr && passSamples == 0)
            passSamples = attachment.texture->SampleCount();
    };
    for (int i = 0; i < MTLRenderPipelineDescriptor::kMaxColorAttachments; ++i)
    {
        const MTLRenderPassColorAttachmentDescriptor& attachment = m_Descriptor.colorAttachments[i];
        // An empty slot counts as format 0, so a pipeline that declares a format for a slot the
        // pass leaves empty is refused, just like one that declares the wrong format.
        const uint32_t passFormat = attachment.texture != nullptr ? attachment.texture->PixelFormat() : 0;
        if (pipeline.colorAttachments[i].pixelFormat != passFormat)
            return "colour attachment " + std::to_string(i) + " pixel format " + std::to_string(pipeline.colorAttachments[i].pixelFormat) +
                " of the pipeline differs from the pass's " + std::to_string(passFormat);
        samplesOf(attachment);
    }
    const uint32_t depthFormat = m_Descriptor.depthAttachment.texture != nullptr ? m_Descriptor.depthAttachment.texture->PixelFormat() : 0;
    if (pipeline.depthAttachmentPixelFormat != depthFormat)
        return "depth pixel format " + std::to_string(pipeline.depthAttachmentPixelFormat) + " of the pipeline differs from the pass's " +
            std::to_string(depthFormat);
    const uint32_t stencilFormat = m_Descriptor.stencilAttachment.texture != nullptr ? m_Descriptor.stencilAttachment.texture->PixelFormat() : 0;
    if (pipeline.stencilAttachmentPixelFormat != stencilFormat)
        return "stencil pixel format " + std::to_string(pipeline.stencilAttachmentPixelFormat) + " of the pipeline differs from the pass's " +
            std::to_string(stencilFormat);
    samplesOf(m_Descriptor.depthAttachment);
    samplesOf(m_Descriptor.stencilAttachment);
    if (passSamples != 0 && pipeline.sampleCount != passSamples)
        return "sample count " + std::to_string(pipeline.sampleCount) + " of the pipeline differs from the pass's " + std::to_string(passSamples);
    return std::string();
}

// A refused pipeline leaves the previous one bound, so later draws go on with that. Null is
// accepted and unbinds the pipeline, after which CheckDraw refuses draws until another is set.
void MTLRenderCommandEncoder::SetRenderPipelineState(std::shared_ptr<MTLRenderPipelineState> state)
{
    if (!CheckOpen("setRenderPipelineState:"))
        return;
    if (state != nullptr)
    {
        const std::string mismatch = PipelineMismatch(*state);
        if (!mismatch.empty())
        {
            Report("setRenderPipelineState: " + mismatch);
            return;
        }
    }
    m_State.pipeline = std::move(state);
    // The address is read from the member because the move on the line before has emptied the
    // parameter.
    Record("setRenderPipelineState:", {reinterpret_cast<uint64_t>(m_State.pipeline.get())});
}

void MTLRenderCommandEncoder::SetDepthStencilState(std::shared_ptr<MTLDepthStencilState> state)
{
    if (!CheckOpen("setDepthStencilState:"))
        return;
    // Both tests need the pass's attachments, so they are skipped without a descriptor. A state
    // that uses neither depth nor stencil fits a pass that has neither attachment.
    if (state != nullptr && m_HasDescriptor)
    {
        if (state->UsesDepth() && m_Descriptor.depthAttachment.texture == nullptr)
        {
            Report("setDepthStencilState: a state that tests or writes depth in a pass without a depth attachment");
            return;
        }
        if (state->UsesStencil() && m_Descriptor.stencilAttachment.texture == nullptr)
        {
            Report("setDepthStencilState: a state with stencil in a pass without a stencil attachment");
            return;
        }
    }
    m_State.depthStencil = std::move(state);
    Record("setDepthStencilState:", {reinterpret_cast<uint64_t>(m_State.depthStencil.get())});
}

void MTLRenderCommandEncoder::SetStencilFrontReferenceValue(uint32_t front, uint32_t back)
{
    if (!CheckOpen("setStencilReferenceValue:"))
        return;
    m_State.frontStencilReference = front;
    m_State.backStencilReference = back;
    // The log shows which of the two selectors fits the values: front 1 and back 1 are logged as
    // the single-value call, front 1 and back 2 as the two-value call.
    Record(front == back ? "setStencilReferenceValue:" : "setStencilFrontReferenceValue:backReferenceValue:", {front, back});
}

// Shared body of the setters that store one 32-bit word. The field is a reference into m_State and
// is written only after the open check, so a late call changes nothing. The value itself is not
// range-checked.
void MTLRenderCommandEncoder::SetStateWord(const char* method, uint32_t& field, uint32_t value)
{
    if (!CheckOpen(method))
        return;
    field = value;
    Record(method, {value});
}

void MTLRenderCommandEncoder::SetCullMode(uint32_t cullMode)
{
    SetStateWord("setCullMode:", m_State.cullMode, cullMode);
}

void MTLRenderCommandEncoder::SetFrontFacingWinding(uint32_t winding)
{
    SetStateWord("setFrontFacingWinding:", m_State.frontFacingWinding, winding);
}

namespace
{
// Puts the float's bit pattern into the low 32 bits so that the log loses nothing: 1.0f becomes
// 0x3F800000, where a numeric conversion would turn 0.5f into 0. The memcpy reads the bits without
// breaking the aliasing rules.
uint64_t FloatBits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return bits;
}
}

void MTLRenderCommandEncoder::SetDepthBias(float depthBias, float slopeScale, float clamp)
{
    if (!CheckOpen("setDepthBias:slopeScale:clamp:"))
        return;
    m_State.depthBias = depthBias;
    m_State.depthSlopeScale = slopeScale;
    m_State.depthBiasClamp = clamp;
    Record("setDepthBias:slopeScale:clamp:", {FloatBits(depthBias), FloatBits(slopeScale), FloatBits(clamp)});
}

void MTLRenderCommandEncoder::SetDepthClipMode(uint32_t mode)
{
    // Tested here as well as in SetStateWord, so that a call on an ended encoder is reported as
    // such and not as a missing selector.
    if (!CheckOpen("setDepthClipMode:"))
        return;
    // The mode is refused on a device that does not respond to the selector, and the old clip mode
    // stays in force. Without a device the question cannot be asked and the value is accepted.
    if (m_CommandBuffer->Device() != nullptr && !m_CommandBuffer->Device()->RespondsToSelector("setDepthClipMode:"))
    {
        Report("setDepthClipMode: unrecognized selector");
        return;
    }
    SetStateWord("setDepthClipMode:", m_State.depthClipMode, mode);
}

void MTLRenderCommandEncoder::SetTriangleFillMode(uint32_t mode)
{
    SetStateWord("setTriangleFillMode:", m_State.triangleFillMode, mode);
}

// Binds a run of slots as all or nothing. The caller passes the vertex or the fragment arrays of
// m_State as slots and slotOffsets, and buffers and offsets must each hold count entries.
void MTLRenderCommandEncoder::BindBuffers(const char* method, std::shared_ptr<MTLBuffer>* slots, uint64_t* slotOffsets,
    const std::shared_ptr<MTLBuffer>* buffers, const uint64_t* offsets, uint64_t first, uint64_t count)
{
    if (!CheckOpen(method))
        return;
    // The zero test is needed on its own: first 5 with count 0 would give a last index of 4 and
    // pass the range test. With the limit of 30 named in the message, first 28 and count 3 end
    // exactly on the last slot.
    if (count == 0 || first + count - 1 > kMaxBufferIndex)
    {
        Report(std::string(method) + " buffer range " + std::to_string(first) + "+" + std::to_string(count) + " is above 30");
        return;
    }
    // Checks every entry before the loop below writes the first one, so a bad offset in the middle
    // of the range leaves all slots as they were.
    for (uint64_t i = 0; i < count; ++i)
        if (!CheckBufferBinding(method, buffers[i].get(), offsets[i], first + i))
            return;
    std::vector<uint64_t> arguments = {first, count};
    for (uint64_t i = 0; i < count; ++i)
    {
        slots[first + i] = buffers[i];
        slotOffsets[first + i] = offsets[i];
        arguments.push_back(offsets[i]);
        // The extra reference keeps the buffer alive after its slot is bound to something else,
        // since earlier calls on this encoder may still rely on it. Null entries clear their slot
        // and need no reference.
        if (buffers[i] != nullptr)
            m_Bound.push_back(buffers[i]);
    }
    Record(method, std::move(arguments));
}

// Moves the offset within the buffer already in the slot, without another entry in m_Bound,
// because binding that buffer has already added one.
void MTLRenderCommandEncoder::SetBufferOffset(const char* method, std::shared_ptr<MTLBuffer>* slots, uint64_t* slotOffsets, uint64_t offset,
    uint64_t index)
{
    if (!CheckOpen(method))
        return;
    // The index test must come first, as it stops the second half from reading past the end of the
    // slot array.
    if (index > kMaxBufferIndex || slots[index] == nullptr)
    {
        Report(std::string(method) + " slot " + std::to_string(index) + " has no buffer");
        return;
    }
    if (!CheckBufferBinding(method, slots[index].get(), offset, index))
        return;
    slotOffsets[index] = offset;
    Record(method, {offset, index});
}

void MTLRenderCommandEncoder::SetVertexBuffer(std::shared_ptr<MTLBuffer> buffer, uint64_t offset, uint64_t index)
{
    if (!CheckBufferBinding("setVertexBuffer:offset:atIndex:", buffer.get(), offset, index))
        return;
    Record("setVertexBuffer:offset:atIndex:", {offset, index});
    // The slot takes a copy of the pointer first; the move into m_Bound at the end empties the
    // parameter, so the order of these lines matters.
    m_State.vertexBuffers[index] = buffer;
    m_State.vertexBufferOffsets[index] = offset;
    m_Bound.push_back(std::move(buffer));
}

void MTLRenderCommandEncoder::SetFragmentBuffer(std::shared_ptr<MTLBuffer> buffer, uint64_t offset, uint64_t index)
{
    if (!CheckBufferBinding("setFragmentBuffer:offset:atIndex:", buffer.get(), offset, index))
        return;
    Record("setFragmentBuffer:offset:atIndex:", {offset, index});
    m_State.fragmentBuffers[index] = buffer;
    m_State.fragmentBufferOffsets[index] = offset;
    m_Bound.push_back(std::move(buffer));
}

void MTLRenderCommandEncoder::SetVertexBuffers(const std::shared_ptr<MTLBuffer>* buffers, const uint64_t* offsets, uint64_t first, uint64_t count)
{
    BindBuffers("setVertexBuffers:offsets:withRange:", m_State.vertexBuffers, m_State.vertexBufferOffsets, buffers, offsets, first, count);
}

void MTLRenderCommandEncoder::SetFragmentBuffers(const std::shared_ptr<MTLBuffer>* buffers, const uint64_t* offsets, uint64_t first, uint64_t count)
{
    BindBuffers("setFragmentBuffers:offsets:withRange:", m_State.fragmentBuffers, m_State.fragmentBufferOffsets, buffers, offsets, first, count);
}

void MTLRenderCommandEncoder::SetVertexBufferOffset(uint64_t offset, uint64_t index)
{
    SetBufferOffset("setVertexBufferOffset:atIndex:", m_State.vertexBuffers, m_State.vertexBufferOffsets, offset, index);
}

void MTLRenderCommandEncoder::SetFragmentBufferOffset(uint64_t offset, uint64_t index)
{
    SetBufferOffset("setFragmentBufferOffset:atIndex:", m_State.fragmentBuffers, m_State.fragmentBufferOffsets, offset, index);
}

// There is no slot for this buffer, so index 0 is passed to satisfy the shared check, and only the
// open and offset tests can fail. DrawPatches requires that a factor buffer has been set here.
void MTLRenderCommandEncoder::SetTessellationFactorBuffer(std::shared_ptr<MTLBuffer> buffer, uint64_t offset, uint64_t instanceStride)
{
    if (!CheckBufferBinding("setTessellationFactorBuffer:offset:instanceStride:", buffer.get(), offset, 0))
        return;
    m_State.tessellationFactorBuffer = buffer;
    m_State.tessellationFactorOffset = offset;
    Record("setTessellationFactorBuffer:offset:instanceStride:", {offset, instanceStride});
    if (buffer != nullptr)
        m_Bound.push_back(std::move(buffer));
}

void MTLRenderCommandEncoder::SetTessellationFactorScale(float scale)
{
    if (!CheckOpen("setTessellationFactorScale:"))
        return;
    m_State.tessellationFactorScale = scale;
    Record("setTessellationFactorScale:", {FloatBits(scale)});
}

namespace
{
// Picks the stage row in m_State from the first nine characters of the selector: "setVertex" gives
// 0 and anything else gives 1. Callers that bind for the vertex stage must therefore pass a name
// that starts this way, or their objects land in the other row.
int BindingStageOf(const char* method)
{
    return std::strncmp(method, "setVertex", 9) == 0 ? 0 : 1;
}
}

// Reached through BindTextures, which has already checked the range, so nothing is tested here.
// Null entries are stored too and clear their slots.
void MTLRenderCommandEncoder::KeepTextures(const char* method, const std::shared_ptr<MTLTexture>* textures, uint64_t first, uint64_t count)
{
    const int stage = BindingStageOf(method);
    for (uint64_t slot = 0; slot < count; ++slot)
        m_State.textures[stage][first + slot] = textures[slot];
}

void MTLRenderCommandEncoder::KeepSamplerStates(const char* method, const std::shared_ptr<MTLSamplerState>* samplers, uint64_t first, uint64_t count)
{
    const int stage = BindingStageOf(method);
    for (uint64_t slot = 0; slot < count; ++slot)
        m_State.samplers[stage][first + slot] = samplers[slot];
}

void MTLRenderCommandEncoder::SetScissorRect(uint64_t x, uint64_t y, uint64_t width, uint64_t height)
{
    const char* method = "setScissorRect:";
    if (!CheckOpen(method))
        return;
    const MTLTexture* target = nullptr;
    // The first colour attachment with a texture is kept and later ones are passed over. The depth
    // texture stands in when there is no colour texture at all.
    for (const MTLRenderPassColorAttachmentDescriptor& color : m_Descriptor.colorAttachments)
        target = target != nullptr ? target : color.texture.get();
    target = target != nullptr ? target : m_Descriptor.depthAttachment.texture.get();
    const uint64_t level = target == m_Descriptor.depthAttachment.texture.get() ? m_Descriptor.depthAttachment.level : 0;
    // The right and bottom edges are exclusive, so a rectangle may touch the border: on a target
    // 1920 wide, x 1900 with width 20 is accepted and width 21 is refused. With no descriptor or
    // no target there is nothing to measure against and the rectangle is taken as given.
    if (m_HasDescriptor && target != nullptr && (x + width > target->LevelWidth(level) || y + height > target->LevelHeight(level)))
    {
        Report("setScissorRect: leaves the render pass's attachments");
        return;
    }
    m_State.scissor[0] = x, m_State.scissor[1] = y, m_State.scissor[2] = width, m_State.scissor[3] = height;
    Record(method, {x, y, width, height});
}

void MTLRenderCommandEncoder::SetBlendColor(float red, float green, float blue, float alpha)
{
    if (!CheckOpen("setBlendColorRed:green:blue:alpha:"))
        return;
    const float color[4] = {red, green, blue, alpha};
    std::copy(color, color + 4, m_State.blendColor);
    Record("setBlendColorRed:green:blue:alpha:", {FloatBits(red), FloatBits(green), FloatBits(blue), FloatBits(alpha)});
}

// Called by the direct draws after their checks, with the state as bound at that moment. It does
// nothing unless the pass has a descriptor and the device has software draws switched on.
void MTLRenderCommandEncoder::QueueSoftwareDraw(const MTLSoftwareDrawCall& call)
{
    const MTLDevice* device = m_CommandBuffer->Device();
    if (!m_HasDescriptor || device == nullptr || !device->Configuration().softwareDraws)
        return;
    // Capture may return null, in which case nothing is queued although the call is already in the
    // log. Captured draws keep their encoding order, and OnEnd replays them in that order.
    if (std::shared_ptr<const MTLSoftwareQueuedDraw> draw = MTLSoftwareRasterizer::Capture(m_State, m_Descriptor, call))
        m_SoftwareDraws.push_back(std::move(draw));
}

// Shared gate of all draws. After a true result m_State.pipeline is not null, which lets
// DrawPatches dereference it without another test.
bool MTLRenderCommandEncoder::CheckDraw(const char* method)
{
    if (!CheckOpen(method))
        return false;
    if (m_State.pipeline == nullptr)
    {
        Report("draw without a render pipeline state");
        return false;
    }
    return true;
}

// Checks a range that a draw reads, in the order null, alignment, end. The alignment is used as a
// divisor and must not be 0. With alignment 4, offset 6 is refused, while offset 4 with length 12
// just fits a buffer of 16 bytes. Unlike CheckBufferBinding, an offset equal to the buffer's
// length passes when the length read is 0.
bool MTLRenderCommandEncoder::CheckBufferRange(const char* method, const MTLBuffer* buffer, uint64_t offset, uint64_t length, uint64_t alignment)
{
    if (buffer == nullptr)
    {
        Report(std::string(method) + " without a buffer");
        return false;
    }
    if (offset % alignment != 0)
    {
        Report(std::string(method) + " offset " + std::to_string(offset) + " is not a multiple of " + std::to_string(alignment));
        return false;
    }
    if (offset + length > buffer->Length())
    {
        Report(std::string(method) + " reads " + std::to_string(length) + " bytes at " + std::to_string(offset) + " of a buffer of " +
            std::to_string(buffer->Length()));
        return false;
    }
    return true;
}

void MTLRenderCommandEncoder::DrawPrimitives(uint64_t primitiveType, uint64_t vertexStart, uint64_t vertexCount)
{
    if (!CheckDraw("drawPrimitives:vertexStart:vertexCount:"))
        return;
    Record("drawPrimitives:vertexStart:vertexCount:", {primitiveType, vertexStart, vertexCount});
    // The instance count is left at the default of MTLSoftwareDrawCall, since this form of the
    // call has no such argument.
    MTLSoftwareDrawCall call;
    call.primitiveType = uint32_t(primitiveType);
    call.vertexStart = vertexStart;
    call.count = vertexCount;
    QueueSoftwareDraw(call);
}

void MTLRenderCommandEncoder::DrawPrimitives(uint64_t primitiveType, uint64_t vertexStart, uint64_t vertexCount, uint64_t instanceCount)
{
    const char* method = "drawPrimitives:vertexStart:vertexCount:instanceCount:";
    if (!CheckDraw(method))
        return;
    Record(method, {primitiveType, vertexStart, vertexCount, instanceCount});
    MTLSoftwareDrawCall call;
    call.primitiveType = uint32_t(primitiveType);
    call.vertexStart = vertexStart;
    call.count = vertexCount;
    call.instanceCount = instanceCount;
    QueueSoftwareDraw(call);
}

void MTLRenderCommandEncoder::DrawIndexedPrimitives(uint64_t primitiveType, uint64_t indexCount, uint32_t indexType,
    std::shared_ptr<MTLBuffer> indexBuffer, uint64_t indexBufferOffset, uint64_t instanceCount)
{
    const char* method = "drawIndexedPrimitives:indexCount:indexType:indexBuffer:indexBufferOffset:instanceCount:";
    // The index size serves both as the alignment of the offset and as the factor for the bytes
    // read: 6 indices of 2 bytes need 12 bytes from the offset on. Every type other than UInt32
    // counts as 2 bytes.
    const uint64_t indexSize = indexType == MTLIndexTypeUInt32 ? 4 : 2;
    if (!CheckDraw(method) || !CheckBufferRange(method, indexBuffer.get(), indexBufferOffset, indexCount * indexSize, indexSize))
        return;
    Record(method, {primitiveType, indexCount, indexType, indexBufferOffset, instanceCount});
    MTLSoftwareDrawCall call;
    call.primitiveType = uint32_t(primitiveType);
    call.count = indexCount;
    call.instanceCount = instanceCount;
    call.indexBuffer = indexBuffer;
    call.indexType = indexType;
    call.indexOffset = indexBufferOffset;
    QueueSoftwareDraw(call);
    // Must stay last, because the draw call above copies the index buffer pointer and this move
    // empties it.
    m_Bound.push_back(std::move(indexBuffer));
}

void MTLRenderCommandEncoder::DrawPrimitivesIndirect(uint64_t primitiveType, std::shared_ptr<MTLBuffer> indirectBuffer, uint64_t indirectBufferOffset)
{
    const char* method = "drawPrimitives:indirectBuffer:indirectBufferOffset:";
    // Sixteen bytes hold the four 32-bit arguments of a non-indexed indirect draw, and each needs
    // 4-byte alignment. The range is checked when encoding, while the values inside it are not
    // read here.
    if (!CheckDraw(method) || !CheckBufferRange(method, indirectBuffer.get(), indirectBufferOffset, 16, 4))
        return;
    Record(method, {primitiveType, indirectBufferOffset});
    m_Bound.push_back(std::move(indirectBuffer));
}

void MTLRenderCommandEncoder::DrawIndexedPrimitivesIndirect(uint64_t primitiveType, uint32_t indexType, std::shared_ptr<MTLBuffer> indexBuffer,
    uint64_t indexBufferOffset, std::shared_ptr<MTLBuffer> indirectBuffer, uint64_t indirectBufferOffset)
{
    const char* method = "drawIndexedPrimitives:indexType:indexBuffer:indexBufferOffset:indirectBuffer:indirectBufferOffset:";
    const uint64_t indexSize = indexType == MTLIndexTypeUInt32 ? 4 : 2;
    // The index count sits in the indirect buffer and is not known while encoding, so the index
    // range is checked with length 0: the offset must be aligned and must not pass the end. The
    // indirect arguments take five 32-bit words, hence 20 bytes.
    if (!CheckDraw(method) || !CheckBufferRange(method, indexBuffer.get(), indexBufferOffset, 0, indexSize) ||
        !CheckBufferRange(method, indirectBuffer.get(), indirectBufferOffset, 20, 4))
        return;
    Record(method, {primitiveType, indexType, indexBufferOffset, indirectBufferOffset});
    m_Bound.push_back(std::move(indexBuffer));
    m_Bound.push_back(std::move(indirectBuffer));
}

void MTLRenderCommandEncoder::DrawPatches(uint64_t controlPointsPerPatch, uint64_t patchStart, uint64_t patchCount,
    std::shared_ptr<MTLBuffer> patchIndexBuffer, uint64_t patchIndexBufferOffset, uint64_t instanceCount, uint64_t baseInstance)
{
    const char* method = "drawPatches:patchStart:patchCount:patchIndexBuffer:patchIndexBufferOffset:instanceCount:baseInstance:";
    if (!CheckDraw(method))
        return;
    const MTLRenderPipelineState& pipeline = *m_State.pipeline;
    // A pipeline without a descriptor cannot be asked for its vertex function, so the patch test
    // is skipped for it. With a descriptor, a missing vertex function is refused just like one
    // without a patch type.
    if (pipeline.HasDescriptor() && (pipeline.Descriptor().vertexFunction == nullptr || pipeline.Descriptor().vertexFunction->PatchType() == MTLPatchTypeNone))
    {
        Report("drawPatches with a pipeline whose vertex function has no patch type");
        return;
    }
    if (m_State.tessellationFactorBuffer == nullptr)
    {
        Report("drawPatches without a tessellation factor buffer");
        return;
    }
    Record(method, {controlPointsPerPatch, patchStart, patchCount, patchIndexBufferOffset, instanceCount, baseInstance});
    // The patch index buffer is optional, so null is not an error here and is simply not retained.
    if (patchIndexBuffer != nullptr)
        m_Bound.push_back(std::move(patchIndexBuffer));
}

void MTLComputeCommandEncoder::SetComputePipelineState(std::shared_ptr<MTLComputePipelineState> state)
{
    if (!CheckOpen("setComputePipelineState:"))
        return;
    m_Pipeline = std::move(state);
    Record("setComputePipelineState:", {});
}

void MTLComputeCommandEncoder::SetBuffer(std::shared_ptr<MTLBuffer> buffer, uint64_t offset, uint64_t index)
{
    if (!CheckBufferBinding("setBuffer:offset:atIndex:", buffer.get(), offset, index))
        return;
    Record("setBuffer:offset:atIndex:", {offset, index});
    // SetBufferOffset consults this flag to decide whether the slot may be given a new offset. It
    // has to change together with the buffer pointer below.
    m_BoundSlots[index] = buffer != nullptr;
    m_Resources.buffers[index] = buffer;
    m_Resources.bufferOffsets[index] = offset;
    m_Bound.push_back(std::move(buffer));
}

// Works like the render encoder's BindBuffers: the whole range is validated first and written
// afterwards, so a refused call leaves every slot, flag and offset unchanged.
void MTLComputeCommandEncoder::SetBuffers(const std::shared_ptr<MTLBuffer>* buffers, const uint64_t* offsets, uint64_t first, uint64_t count)
{
    const char* method = "setBuffers:offsets:withRange:";
    if (!CheckOpen(method))
        return;
    if (count == 0 || first + count - 1 > kMaxBufferIndex)
    {
        Report(std::string(method) + " buffer range is above 30");
        return;
    }
    for (uint64_t i = 0; i < count; ++i)
        if (!CheckBufferBinding(method, buffers[i].get(), offsets[i], first + i))
            return;
    std::vector<uint64_t> arguments = {first, count};
    for (uint64_t i = 0; i < count; ++i)
    {
        arguments.push_back(offsets[i]);
        m_BoundSlots[first + i] = buffers[i] != nullptr;
        m_Resources.buffers[first + i] = buffers[i];
        m_Resources.bufferOffsets[first + i] = offsets[i];
        if (buffers[i] != nullptr)
            m_Bound.push_back(buffers[i]);
    }
    Record(method, std::move(arguments));
}

void MTLComputeCommandEncoder::SetBufferOffset(uint64_t offset, uint64_t index)
{
    if (!CheckOpen("setBufferOffset:atIndex:"))
        return;
    // The range test guards the flag lookup to its right. A slot that was cleared with a null
    // buffer counts as having none.
    if (index > kMaxBufferIndex || !m_BoundSlots[index])
    {
        Report("setBufferOffset:atIndex: slot " + std::to_string(index) + " has no buffer");
        return;
    }
    m_Resources.bufferOffsets[index] = offset;
    Record("setBufferOffset:atIndex:", {offset, index});
}

void MTLComputeCommandEncoder::SetStageInRegion(uint64_t x, uint64_t y, uint64_t z, uint64_t width, uint64_t height, uint64_t depth)
{
    if (!CheckOpen("setStageInRegion:"))
        return;
    Record("setStageInRegion:", {x, y, z, width, height, depth});
}

// A compute encoder has a single stage, so the method name, which the render encoder uses to
// choose one, plays no part. The range was checked by BindTextures before this is called.
void MTLComputeCommandEncoder::KeepTextures(const char* method, const std::shared_ptr<MTLTexture>* textures, uint64_t first, uint64_t count)
{
    (void)method;
    for (uint64_t slot = 0; slot < count; ++slot)
        m_Resources.textures[first + slot] = textures[slot];
}

void MTLComputeCommandEncoder::KeepSamplerStates(const char* method, const std::shared_ptr<MTLSamplerState>* samplers, uint64_t first, uint64_t count)
{
    (void)method;
    for (uint64_t slot = 0; slot < count; ++slot)
        m_Resources.samplers[first + slot] = samplers[slot];
}

// A dispatch as the GPU runs it: the kernel, what was bound, and its grid (from the indirect
// buffer when there is one).
struct MTLComputeCommandEncoder::SoftwareDispatch
{
    std::shared_ptr<const MTLSoftwareKernel> kernel;
    // A copy of the bindings made when the dispatch was encoded. Binding other resources for a
    // later dispatch does not alter this one, and the shared pointers in the copy keep its buffers
    // alive.
    MTLSoftwareStageResources resources;
    // Null for a direct dispatch. When it is set, Run takes the grid from this buffer and ignores
    // the groups below.
    std::shared_ptr<MTLBuffer> indirect;
    uint64_t indirectOffset = 0;
    uint64_t groups[3] = {};
    // Threads per threadgroup along each axis, not the total over the grid.
    uint64_t threads[3] = {};

    // Calls the kernel for one thread after another, finishing a whole threadgroup before the next
    // and advancing x fastest. Each kernel call returns before the next begins, so a kernel cannot
    // wait for another thread of its group. A 0 on any axis of the grid or the group means no
    // calls at all.
    void Run() const
    {
        uint64_t grid[3] = {groups[0], groups[1], groups[2]};
        if (indirect != nullptr)
        {
            uint32_t counts[3];
            // The three group counts are read when the work runs and not when it is encoded, so
            // the values in the buffer at that moment decide the grid.
            // DispatchThreadgroupsWithIndirectBuffer has already made sure that these 12 bytes
            // exist.
            std::memcpy(counts, indirect->Contents() + indirectOffset, sizeof(counts));
            grid[0] = counts[0], grid[1] = counts[1], grid[2] = counts[2];
        }
        // One input structure serves all calls. The resources stay the same and only the three
        // positions are overwritten for each thread.
        MTLSoftwareKernelIn in = {};
        in.resources = &resources;
        for (uint64_t gz = 0; gz < grid[2]; ++gz)
            for (uint64_t gy = 0; gy < grid[1]; ++gy)
                for (uint64_t gx = 0; gx < grid[0]; ++gx)
                    for (uint64_t tz = 0; tz < threads[2]; ++tz)
                        for (uint64_t ty = 0; ty < threads[1]; ++ty)
                            for (uint64_t tx = 0; tx < threads[0]; ++tx)
                            {
                                const uint64_t group[3] = {gx, gy, gz}, local[3] = {tx, ty, tz};
                                for (int axis = 0; axis < 3; ++axis)
                                {
                                    in.threadgroupPosition[axis] = uint32_t(group[axis]);
                                    in.threadPositionInGroup[axis] = uint32_t(local[axis]);
                                    // The position in the whole grid: on an axis with 8 threads
                                    // per group, thread 3 of group 2 is 2 * 8 + 3 = 19.
                                    in.threadPosition[axis] = uint32_t(group[axis] * threads[axis] + local[axis]);
                                }
                                (*kernel)(in);
                            }
    }
};

// Shared gate of both dispatch calls. A true result also promises that m_Pipeline is not null,
// which QueueSoftwareDispatch relies on.
bool MTLComputeCommandEncoder::CheckDispatch(const char* method, uint64_t threadsX, uint64_t threadsY, uint64_t threadsZ)
{
    if (!CheckOpen(method))
        return false;
    if (m_Pipeline == nullptr)
    {
        Report("dispatch without a compute pipeline state");
        return false;
    }
    // The limit applies to the product and not to each axis, so 8 x 8 x 1 counts as 64 threads.
    if (threadsX * threadsY * threadsZ > m_Pipeline->MaxTotalThreadsPerThreadgroup())
    {
        Report("threads per threadgroup above " + std::to_string(m_Pipeline->MaxTotalThreadsPerThreadgroup()));
        return false;
    }
    return true;
}

// Freezes a dispatch for OnEnd to hand over. For an indirect dispatch the groups are just
// placeholders, because Run replaces them with the counts from the buffer.
void MTLComputeCommandEncoder::QueueSoftwareDispatch(std::shared_ptr<MTLBuffer> indirect, uint64_t offset, const uint64_t groups[3],
    const uint64_t threads[3])
{
    // Kernels are looked up by the pipeline's function name. If there is none under that name, the
    // dispatch stays in the log but has no effect when the command buffer's work runs.
    std::shared_ptr<const MTLSoftwareKernel> kernel = MTLSoftwareStages::FindKernel(m_Pipeline->FunctionName());
    if (kernel == nullptr)
        return;
    auto dispatch = std::make_shared<SoftwareDispatch>();
    dispatch->kernel = std::move(kernel);
    // Copied and not referenced, because the encoder goes on changing m_Resources for the
    // dispatches that follow.
    dispatch->resources = m_Resources;
    dispatch->indirect = std::move(indirect);
    dispatch->indirectOffset = offset;
    for (int axis = 0; axis < 3; ++axis)
        dispatch->groups[axis] = groups[axis], dispatch->threads[axis] = threads[axis];
    m_SoftwareDispatches.push_back(std::move(dispatch));
}

void MTLComputeCommandEncoder::DispatchThreadgroups(uint64_t groupsX, uint64_t groupsY, uint64_t groupsZ, uint64_t threadsX, uint64_t threadsY,
    uint64_t threadsZ)
{
    const char* method = "dispatchThreadgroups:threadsPerThreadgroup:";
    if (!CheckDispatch(method, threadsX, threadsY, threadsZ))
        return;
    Record(method, {groupsX, groupsY, groupsZ, threadsX, threadsY, threadsZ});
    const uint64_t groups[3] = {groupsX, groupsY, groupsZ}, threads[3] = {threadsX, threadsY, threadsZ};
    QueueSoftwareDispatch(nullptr, 0, groups, threads);
}

void MTLComputeCommandEncoder::DispatchThreadgroupsWithIndirectBuffer(std::shared_ptr<MTLBuffer> buffer, uint64_t offset, uint64_t threadsX,
    uint64_t threadsY, uint64_t threadsZ)
{
    const char* method = "dispatchThreadgroupsWithIndirectBuffer:indirectBufferOffset:threadsPerThreadgroup:";
    if (!CheckDispatch(method, threadsX, threadsY, threadsZ))
        return;
    // Three 32-bit counts take 12 bytes. The offset is compared with the length first so that the
    // subtraction cannot wrap: in a buffer of 64 bytes, offset 52 leaves exactly 12 and passes,
    // while 53 leaves 11 and is refused.
    if (buffer == nullptr || offset > buffer->Length() || buffer->Length() - offset < 12)
    {
        Report("dispatch arguments outside their buffer");
        return;
    }
    Record(method, {offset, threadsX, threadsY, threadsZ});
    const uint64_t groups[3] = {}, threads[3] = {threadsX, threadsY, threadsZ};
    // Copied here before the next line moves the parameter away.
    m_Bound.push_back(buffer);
    QueueSoftwareDispatch(std::move(buffer), offset, groups, threads);
}

// Puts all dispatches of the encoder into one closure that runs them in encoding order, so a later
// kernel sees what an earlier one wrote. An encoder that queued nothing adds no work.
void MTLComputeCommandEncoder::OnEnd()
{
    if (m_SoftwareDispatches.empty())
        return;
    m_CommandBuffer->AddGPUWork([dispatches = std::move(m_SoftwareDispatches)]() {
        for (const std::shared_ptr<const SoftwareDispatch>& dispatch : dispatches)
            dispatch->Run();
    });
}

// The ranges are checked now, but the bytes are copied when the work runs, so the copy takes the
// source's contents at that time. The closure holds both shared pointers, which keeps the buffers
// alive until then.
void MTLBlitCommandEncoder::CopyFromBuffer(std::shared_ptr<MTLBuffer> source, uint64_t sourceOffset, std::shared_ptr<MTLBuffer> destination,
    uint64_t destinationOffset, uint64_t size)
{
    const char* method = "copyFromBuffer:sourceOffset:toBuffer:destinationOffset:size:";
    if (!CheckOpen(method))
        return;
    if (source == nullptr || destination == nullptr || sourceOffset + size > source->Length() || destinationOffset + size > destination->Length())
    {
        Report("copy range outside its buffers");
        return;
    }
    Record(method, {sourceOffset, destinationOffset, size});
    m_CommandBuffer->AddGPUWork([source, sourceOffset, destination, destinationOffset, size]() {
        // Source and destination may be the same buffer with overlapping ranges, which memmove
        // handles and memcpy does not.
        std::memmove(destination->Contents() + destinationOffset, source->Contents() + sourceOffset, size);
    });
}

void MTLBlitCommandEncoder::FillBuffer(std::shared_ptr<MTLBuffer> buffer, uint64_t offset, uint64_t size, uint8_t value)
{
    if (!CheckOpen("fillBuffer:range:value:"))
        return;
    if (buffer == nullptr || offset + size > buffer->Length())
    {
        Report("fill range outside its buffer");
        return;
    }
    Record("fillBuffer:range:value:", {offset, size, value});
    // The range was checked above and the closure owns a reference to the buffer, so it can write
    // without testing again.
    m_CommandBuffer->AddGPUWork([buffer, offset, size, value]() { std::memset(buffer->Contents() + offset, value, size); });
}

void MTLBlitCommandEncoder::CopyFromTexture(std::shared_ptr<MTLTexture> source, uint64_t sourceSlice, uint64_t sourceLevel, const MTLRegion& sourceRegion,
    std::shared_ptr<MTLTexture> destination, uint64_t destinationSlice, uint64_t destinationLevel, uint64_t destinationX, uint64_t destinationY,
    uint64_t destinationZ)
{
    const char* method = "copyFromTexture:sourceSlice:sourceLevel:sourceOrigin:sourceSize:toTexture:destinationSlice:destinationLevel:destinationOrigin:";
    if (!CheckOpen(method))
        return;
    // The null tests come first because the rest dereferences both textures. Pixels are moved
    // without conversion, so format and sample count have to match.
    if (source == nullptr || destination == nullptr || source->PixelFormat() != destination->PixelFormat() ||
        source->SampleCount() != destination->SampleCount())
    {
        Report("texture copy between textures of different formats");
        return;
    }
    // The copied size is the same on both sides. Only the origin differs, so the source region is
    // taken over and its position replaced.
    MTLRegion destinationRegion = sourceRegion;
    destinationRegion.x = destinationX;
    destinationRegion.y = destinationY;
    destinationRegion.z = destinationZ;
    // Slice and level are tested before the level's dimensions are asked for, and the && chain
    // keeps that order. An edge may lie exactly on the border: x 48 with width 16 fits a level 64
    // wide.
    const auto inside = [](const MTLTexture& texture, uint64_t slice, uint64_t level, const MTLRegion& region) {
        return slice < texture.SliceCount() && level < texture.MipmapLevelCount() && region.x + region.width <= texture.LevelWidth(level) &&
            region.y + region.height <= texture.LevelHeight(level) && region.z + region.depth <= texture.LevelDepth(level);
    };
    if (!inside(*source, sourceSlice, sourceLevel, sourceRegion) || !inside(*destination, destinationSlice, destinationLevel, destinationRegion))
    {
        Report("texture copy region outside its textures");
        return;
    }
    Record(method, {sourceSlice, sourceLevel, sourceRegion.x, sourceRegion.y, sourceRegion.z, sourceRegion.width, sourceRegion.height,
        sourceRegion.depth, destinationSlice, destinationLevel, destinationX, destinationY, destinationZ});
    // The capture by value copies the regions and the shared pointers. This also holds for
    // sourceRegion, although the parameter is a reference that may be gone when the work runs.
    m_CommandBuffer->AddGPUWork([=]() {
        // Room for a full image of the source level for each depth slice, which covers any region
        // inside it. Reading everything into the staging memory first also keeps overlapping
        // regions of one texture from reading pixels that were just written.
        std::vector<uint8_t> staging(source->ImageSize(sourceLevel) * sourceRegion.depth);
        // Both calls pass 0 for the two strides, so the staging memory is written and read with
        // the same layout. If the read fails, the destination stays untouched.
        if (source->GetBytes(staging.data(), 0, 0, sourceRegion, sourceLevel, sourceSlice))
            destination->ReplaceRegion(destinationRegion, destinationLevel, destinationSlice, staging.data(), 0, 0);
    });
}

void MTLBlitCommandEncoder::CopyFromTexture(std::shared_ptr<MTLTexture> source, uint64_t sourceSlice, uint64_t sourceLevel, const MTLRegion& sourceRegion,
    std::shared_ptr<MTLBuffer> destination, uint64_t destinationOffset, uint64_t destinationBytesPerRow, uint64_t destinationBytesPerImage)
{
    const char* method =
        "copyFromTexture:sourceSlice:sourceLevel:sourceOrigin:sourceSize:toBuffer:destinationOffset:destinationBytesPerRow:destinationBytesPerImage:";
    if (!CheckOpen(method))
        return;
    // Stays 0 for a null source, and is also 0 for formats that have no size per pixel. The test
    // below refuses both cases.
    const uint64_t pixelBytes = source != nullptr ? MTLPixelFormatBytesPerPixel(source->PixelFormat()) : 0;
    const bool inside = source != nullptr && sourceSlice < source->SliceCount() && sourceLevel < source->MipmapLevelCount() &&
        sourceRegion.x + sourceRegion.width <= source->LevelWidth(sourceLevel) && sourceRegion.y + sourceRegion.height <= source->LevelHeight(sourceLevel) &&
        sourceRegion.z + sourceRegion.depth <= source->LevelDepth(sourceLevel);
    // The zero sizes have to be refused before the end is computed below, since (height - 1) and
    // (depth - 1) would wrap around for 0.
    if (!inside || pixelBytes == 0 || source->SampleCount() != 1 || destination == nullptr || sourceRegion.width == 0 || sourceRegion.height == 0 ||
        sourceRegion.depth == 0)
    {
        Report("texture to buffer copy of a region outside its texture, or of a multisampled or compressed texture");
        return;
    }
    // The last byte written: the last row of the last depth slice.
    const uint64_t last = destinationOffset + (sourceRegion.depth - 1) * destinationBytesPerImage + (sourceRegion.height - 1) * destinationBytesPerRow +
        sourceRegion.width * pixelBytes;
    // The last row needs only its own pixels and not a full stride: 4 x 3 pixels of 4 bytes with
    // 256 bytes per row end at 2 * 256 + 16 = 528 after the offset. A stride under 16 bytes would
    // make those rows overlap and is refused.
    if (destinationBytesPerRow < sourceRegion.width * pixelBytes || last > destination->Length())
    {
        Report("texture to buffer copy range outside its buffer");
        return;
    }
    Record(method, {sourceSlice, sourceLevel, sourceRegion.x, sourceRegion.y, sourceRegion.z, sourceRegion.width, sourceRegion.height, sourceRegion.depth,
        destinationOffset, destinationBytesPerRow, destinationBytesPerImage});
    m_CommandBuffer->AddGPUWork([=]() {
        source->GetBytes(destination->Contents() + destinationOffset, destinationBytesPerRow, destinationBytesPerImage, sourceRegion, sourceLevel, sourceSlice);
    });
}

// Guards the texture and sampler slots. A count of 0 is refused separately, because first 5 with
// count 0 would otherwise compute a last index of 4 and pass.
bool MTLCommandEncoder::CheckSlotRange(const char* method, uint64_t first, uint64_t count, uint64_t maxIndex, const char* what)
{
    if (!CheckOpen(method))
        return false;
    if (count == 0 || first + count - 1 > maxIndex)
    {
        Report(std::string(method) + " " + what + " index out of range");
        return false;
    }
    return true;
}

template <typename Object>
void MTLCommandEncoder::RecordBoundObjects(const char* method, const std::shared_ptr<Object>* objects, uint64_t first, uint64_t count)
{
    // Count-only mode leaves before building the argument list and takes no references in
    // m_Retained. The counter is raised by hand here because Record, which normally does it, is
    // not reached.
    if (m_CountOnly)
    {
        ++m_CallCount;
        return;
    }
    std::vector<uint64_t> arguments = {first, count};
    for (uint64_t slot = 0; slot < count; ++slot)
    {
        arguments.push_back(reinterpret_cast<uint64_t>(objects[slot].get()));
        // Holds a reference to each logged object, so the address in the log cannot be reused by
        // another object while this encoder keeps it.
        if (objects[slot] != nullptr)
            m_Retained.push_back(objects[slot]);
    }
    Record(method, std::move(arguments));
}

// The range check comes first because KeepTextures writes to the slots without testing. The slots
// are filled in count-only mode too, so the software draws and dispatches still find their
// textures. The result tells the caller whether the binding took effect.
bool MTLCommandEncoder::BindTextures(const char* method, const std::shared_ptr<MTLTexture>* textures, uint64_t first, uint64_t count)
{
    if (!CheckSlotRange(method, first, count, kMaxTextureIndex, "texture"))
        return false;
    KeepTextures(method, textures, first, count);
    RecordBoundObjects(method, textures, first, count);
    return true;
}

bool MTLCommandEncoder::BindSamplerStates(const char* method, const std::shared_ptr<MTLSamplerState>* samplers, uint64_t first, uint64_t count)
{
    if (!CheckSlotRange(method, first, count, kMaxSamplerIndex, "sampler"))
        return false;
    KeepSamplerStates(method, samplers, first, count);
    RecordBoundObjects(method, samplers, first, count);
    return true;
}

namespace
{
// Channels of one pixel and whether they are 32-bit floats; 0 channels for a format the box
// filter does not take.
struct FilterLayout
{
    uint32_t channels;
    bool float32;
};

FilterLayout FilterLayoutOf(uint32_t pixelFormat)
{
    switch (pixelFormat)
    {
        case MTLPixelFormatA8Unorm: case MTLPixelFormatR8Unorm: case MTLPixelFormatR8Unorm_sRGB: return {1, false};
        case MTLPixelFormatRG8Unorm: case MTLPixelFormatRG8Unorm_sRGB: return {2, false};
        // RGBA and BGRA share an entry because each channel is averaged on its own, so the order
        // of the channels makes no difference.
        case MTLPixelFormatRGBA8Unorm: case MTLPixelFormatRGBA8Unorm_sRGB: case MTLPixelFormatBGRA8Unorm: case MTLPixelFormatBGRA8Unorm_sRGB: return {4, false};
        case MTLPixelFormatR32Float: return {1, true};
        case MTLPixelFormatRG32Float: return {2, true};
        case MTLPixelFormatRGBA32Float: return {4, true};
        default: return {0, false};
    }
}

// One level from the level above: each pixel the mean of the up to 2 x 2 x 2 pixels it covers.
void BoxFilterLevel(MTLTexture& texture, uint64_t slice, uint64_t level, FilterLayout layout)
{
    // The level must be at least 1, and the level above it must already hold its final pixels,
    // because this is the only source read.
    const uint64_t width = texture.LevelWidth(level), height = texture.LevelHeight(level), depth = texture.LevelDepth(level);
    const uint64_t sourceWidth = texture.LevelWidth(level - 1), sourceHeight = texture.LevelHeight(level - 1), sourceDepth = texture.LevelDepth(level - 1);
    const uint64_t pixelBytes = MTLPixelFormatBytesPerPixel(texture.PixelFormat());
    for (uint64_t z = 0; z < depth; ++z)
    {
        uint8_t* destination = texture.ImageBytes(level, slice, z);
        for (uint64_t y = 0; y < height; ++y)
        {
            for (uint64_t x = 0; x < width; ++x)
            {
                for (uint32_t channel = 0; channel < layout.channels; ++channel)
                {
                    double sum = 0.0;
                    uint32_t count = 0;
                    // The upper bounds are cut off at the source's edge. A 2D texture has one
                    // depth slice, so up to 4 pixels are read; if the source is also just 1 pixel
                    // high, only 2 remain. The count follows, so the mean stays right.
                    for (uint64_t sz = z * 2; sz < std::min(z * 2 + 2, sourceDepth); ++sz)
                        for (uint64_t sy = y * 2; sy < std::min(y * 2 + 2, sourceHeight); ++sy)
                            for (uint64_t sx = x * 2; sx < std::min(x * 2 + 2, sourceWidth); ++sx)
                            {
                                // Addresses a pixel in rows packed without padding: sy full rows
                                // of the source, then sx pixels, each pixelBytes long.
                                const uint8_t* pixel = texture.ImageBytes(level - 1, slice, sz) + (sy * sourceWidth + sx) * pixelBytes;
                                if (layout.float32)
                                {
                                    float value;
                                    std::memcpy(&value, pixel + channel * 4, 4);
                                    sum += value;
                                }
                                else
                                {
                                    sum += pixel[channel];
                                }
                                ++count;
                            }
                    uint8_t* out = destination + (y * width + x) * pixelBytes;
                    if (layout.float32)
                    {
                        const float value = float(sum / count);
                        std::memcpy(out + channel * 4, &value, 4);
                    }
                    else
                    {
                        // Adds half the count before the cast cuts off the fraction, which rounds
                        // to nearest: 10, 11, 11 and 11 sum to 43, and (43 + 2) / 4 = 11.25 gives
                        // 11, where 43 / 4 alone would give 10.
                        out[channel] = uint8_t((sum + count / 2) / count);
                    }
                }
            }
        }
    }
}
}

void MTLBlitCommandEncoder::GenerateMipmaps(std::shared_ptr<MTLTexture> texture)
{
    const char* method = "generateMipmapsForTexture:";
    if (!CheckOpen(method))
        return;
    // Settled while encoding, so that an unsupported format is reported now, and the closure takes
    // the layout along.
    const FilterLayout layout = texture != nullptr ? FilterLayoutOf(texture->PixelFormat()) : FilterLayout{0, false};
    if (texture == nullptr || texture->MipmapLevelCount() < 2 || texture->SampleCount() != 1 || layout.channels == 0)
    {
        Report("generateMipmapsForTexture: needs a single-sample texture of several levels in a filterable format");
        return;
    }
    Record(method, {texture->MipmapLevelCount()});
    m_CommandBuffer->AddGPUWork([texture, layout]() {
        for (uint64_t slice = 0; slice < texture->SliceCount(); ++slice)
            for (uint64_t level = 1; level < texture->MipmapLevelCount(); ++level)
                BoxFilterLevel(*texture, slice, level, layout);
    });
}

namespace
{
// Carries one attachment into the closure of OnEnd, with its own copy of the description and the
// texture reference.
struct AttachmentWork
{
    MTLRenderPassAttachmentDescriptor attachment;
    // Four values for a colour. Depth and stencil put their single clear value into the first
    // entry and leave the others 0.
    double clear[4];
};

// Returns the start of the attached image and sets size to its bytes with all samples included.
// The texture must not be null, which OnEnd ensures by leaving out empty attachments. The depth
// plane applies to 3D textures, and others use plane 0.
uint8_t* AttachmentImage(const MTLRenderPassAttachmentDescriptor& attachment, uint64_t* size)
{
    MTLTexture& texture = *attachment.texture;
    *size = texture.ImageSize(attachment.level) * texture.SampleCount();
    return texture.ImageBytes(attachment.level, attachment.slice, texture.TextureType() == MTLTextureType3D ? attachment.depthPlane : 0);
}

// Prepares an attachment before the first draw. A load action other than the two handled here
// leaves the stored pixels as they are.
void ApplyLoadAction(const AttachmentWork& work)
{
    uint64_t size = 0;
    uint8_t* image = AttachmentImage(work.attachment, &size);
    if (image == nullptr)
        return;
    if (work.attachment.loadAction == MTLLoadActionDontCare)
    {
        // The old contents count as undefined, so they are overwritten with a filler byte. A pass
        // that relies on them then gets the filler and not its earlier pixels.
        std::memset(image, kMTLPoisonByte, size);
    }
    else if (work.attachment.loadAction == MTLLoadActionClear)
    {
        const uint32_t format = work.attachment.texture->PixelFormat();
        const uint32_t pixelBytes = MTLPixelFormatBytesPerPixel(format);
        uint8_t pixel[16] = {};
        // A format whose pixel size is unknown, or that the encoder cannot write, is left
        // uncleared.
        if (pixelBytes == 0 || !MTLEncodePixel(format, work.clear, pixel))
            return;
        // The size includes every sample, so one loop clears multisampled images too. The
        // condition stops before a partial pixel at the end.
        for (uint64_t offset = 0; offset + pixelBytes <= size; offset += pixelBytes)
            std::memcpy(image + offset, pixel, pixelBytes);
    }
}

// Averages the samples of each pixel and stores the mean in the resolve texture. The result is
// written with the source's pixel size and row width, so the destination image must match the
// source level in format and dimensions.
void ResolveSamples(const MTLRenderPassAttachmentDescriptor& attachment)
{
    const MTLTexture& source = *attachment.texture;
    MTLTexture& destination = *attachment.resolveTexture;
    const uint32_t format = source.PixelFormat();
    const uint64_t pixelBytes = MTLPixelFormatBytesPerPixel(format);
    const uint64_t samples = source.SampleCount();
    const uint8_t* from = source.ImageBytes(attachment.level, attachment.slice, 0);
    uint8_t* to = destination.ImageBytes(0, 0, 0);
    if (from == nullptr || to == nullptr || pixelBytes == 0)
        return;
    const uint64_t pixels = source.LevelWidth(attachment.level) * source.LevelHeight(attachment.level);
    for (uint64_t pixel = 0; pixel < pixels; ++pixel)
    {
        double sum[4] = {};
        for (uint64_t sample = 0; sample < samples; ++sample)
        {
            double value[4];
            // The samples of a pixel lie side by side: with 4 samples, sample 2 of pixel 3 is
            // entry 3 * 4 + 2 = 14. A format that cannot be decoded ends the resolve.
            if (!MTLDecodePixelChannels(format, from + (pixel * samples + sample) * pixelBytes, value))
                return;
            for (int i = 0; i < 4; ++i)
                sum[i] += value[i];
        }
        for (double& channel : sum)
            channel /= double(samples);
        MTLStorePixelChannels(format, sum, to + pixel * pixelBytes);
    }
}

// The resolve has to come before the fill below, which destroys the samples it reads.
void ApplyStoreAction(const MTLRenderPassAttachmentDescriptor& attachment)
{
    const uint32_t action = attachment.storeAction;
    const bool resolves = action == MTLStoreActionMultisampleResolve || action == MTLStoreActionStoreAndMultisampleResolve;
    if (resolves && attachment.resolveTexture != nullptr)
        ResolveSamples(attachment);
    // A plain resolve keeps just the resolved image, so its samples are overwritten like those of
    // a discarded attachment. StoreAndMultisampleResolve is not listed because it keeps both.
    if (action == MTLStoreActionDontCare || action == MTLStoreActionMultisampleResolve)
    {
        uint64_t size = 0;
        if (uint8_t* image = AttachmentImage(attachment, &size))
            std::memset(image, kMTLPoisonByte, size);
    }
}
}

// Keeps its own copy of the descriptor, which the store action setters change later. The flag
// switches on the checks against the pass, the software draws and the attachment work in OnEnd.
MTLRenderCommandEncoder::MTLRenderCommandEncoder(MTLCommandBuffer* commandBuffer, const MTLRenderPassDescriptor& descriptor)
    : MTLCommandEncoder(commandBuffer, "render")
    , m_Descriptor(descriptor)
    , m_HasDescriptor(true)
{
}

void MTLRenderCommandEncoder::SetColorStoreAction(uint32_t storeAction, uint64_t index)
{
    if (!CheckOpen("setColorStoreAction:atIndex:") || index >= MTLRenderPassDescriptor::kMaxColorAttachments)
        return;
    // Takes effect because OnEnd reads the store actions at the end of the pass. A descriptor may
    // therefore start with an unknown action, as long as it is set before endEncoding.
    m_Descriptor.colorAttachments[index].storeAction = storeAction;
    Record("setColorStoreAction:atIndex:", {storeAction, index});
}

void MTLRenderCommandEncoder::SetDepthStoreAction(uint32_t storeAction)
{
    if (!CheckOpen("setDepthStoreAction:"))
        return;
    m_Descriptor.depthAttachment.storeAction = storeAction;
    Record("setDepthStoreAction:", {storeAction});
}

void MTLRenderCommandEncoder::SetStencilStoreAction(uint32_t storeAction)
{
    if (!CheckOpen("setStencilStoreAction:"))
        return;
    m_Descriptor.stencilAttachment.storeAction = storeAction;
    Record("setStencilStoreAction:", {storeAction});
}

void MTLRenderCommandEncoder::SetViewport(double x, double y, double width, double height, double znear, double zfar)
{
    if (!CheckOpen("setViewport:"))
        return;
    const double viewport[6] = {x, y, width, height, znear, zfar};
    std::copy(viewport, viewport + 6, m_State.viewport);
    // The state keeps the exact doubles, while the log gets whole numbers. Going through int64_t
    // keeps negative origins defined: -8.5 is logged as the 64-bit pattern of -8. A depth of 0.5
    // appears as 0.
    Record("setViewport:", {uint64_t(int64_t(x)), uint64_t(int64_t(y)), uint64_t(int64_t(width)), uint64_t(int64_t(height)), uint64_t(znear),
        uint64_t(zfar)});
}

// Collects the pass's attachments and queues one closure that loads them, draws and stores them.
// Without a descriptor there are no attachments to work on.
void MTLRenderCommandEncoder::OnEnd()
{
    if (!m_HasDescriptor)
        return;
    std::vector<AttachmentWork> work;
    const auto add = [&](const MTLRenderPassAttachmentDescriptor& attachment, const double* clear) {
        if (attachment.texture == nullptr)
            return;
        // The error is reported, but the attachment still goes into the list, so its load action
        // and the draws are not lost.
        if (attachment.storeAction == MTLStoreActionUnknown)
            Report("render pass ended with an unknown store action");
        AttachmentWork item{attachment, {clear[0], clear[1], clear[2], clear[3]}};
        work.push_back(item);
    };
    for (const MTLRenderPassColorAttachmentDescriptor& color : m_Descriptor.colorAttachments)
        add(color, color.clearColor);
    const double depthClear[4] = {m_Descriptor.depthAttachment.clearDepth, 0, 0, 0};
    add(m_Descriptor.depthAttachment, depthClear);
    const double stencilClear[4] = {double(m_Descriptor.stencilAttachment.clearStencil), 0, 0, 0};
    add(m_Descriptor.stencilAttachment, stencilClear);
    // The attachments are copied and the draws moved into the closure, so the work no longer needs
    // the encoder.
    m_CommandBuffer->AddGPUWork([work, draws = std::move(m_SoftwareDraws)]() {
        // All load actions finish before the first draw, since a draw may touch several
        // attachments at once.
        for (const AttachmentWork& item : work)
            ApplyLoadAction(item);
        for (const std::shared_ptr<const MTLSoftwareQueuedDraw>& draw : draws)
        {
            // Asked for each draw when the work runs and not while encoding. When it is true the
            // draw is skipped, while the load and store actions around it still take place.
            if (!MTLCommandBuffer::RunningUnseenWork())
                MTLSoftwareRasterizer(draw->state).Draw(draw->call);
        }
        // Comes after all draws, because it resolves the finished samples and overwrites what the
        // pass does not keep.
        for (const AttachmentWork& item : work)
            ApplyStoreAction(item.attachment);
    });
}
