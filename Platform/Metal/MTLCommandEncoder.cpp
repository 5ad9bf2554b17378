#include "Platform/Metal/MTLCommandEncoder.h"

#include <cstring>

#include "Platform/Metal/MTLCommandQueue.h"
#include "Platform/Metal/MTLDevice.h"

namespace
{
std::shared_ptr<std::atomic<int64_t>> CensusOf(MTLCommandBuffer* commandBuffer)
{
    return commandBuffer->Device() != nullptr ? commandBuffer->Device()->Census() : nullptr;
}
}

MTLCommandEncoder::MTLCommandEncoder(MTLCommandBuffer* commandBuffer, const char* kind)
    : MTLObject(CensusOf(commandBuffer))
    , m_CommandBuffer(commandBuffer)
    , m_Kind(kind)
{
}

void MTLCommandEncoder::EndEncoding()
{
    if (CheckOpen("endEncoding"))
        m_Ended = true;
}

bool MTLCommandEncoder::CheckOpen(const char* method)
{
    if (!m_Ended)
        return true;
    Report(std::string(method) + " after endEncoding");
    return false;
}

bool MTLCommandEncoder::CheckBufferBinding(const char* method, const MTLBuffer* buffer, uint64_t offset, uint64_t index)
{
    if (!CheckOpen(method))
        return false;
    if (index > kMaxBufferIndex)
    {
        Report(std::string(method) + " index " + std::to_string(index) + " is above 30");
        return false;
    }
    if (buffer != nullptr && offset >= buffer->Length())
    {
        Report(std::string(method) + " offset " + std::to_string(offset) + " is beyond the buffer's " + std::to_string(buffer->Length()) + " bytes");
        return false;
    }
    return true;
}

void MTLCommandEncoder::Report(const std::string& message)
{
    if (m_CommandBuffer->Device() != nullptr)
        m_CommandBuffer->Device()->ReportValidationError(std::string(m_Kind) + " encoder: " + message);
}

void MTLCommandEncoder::Record(const char* method, std::vector<uint64_t> arguments)
{
    m_Calls.push_back({method, std::move(arguments)});
}

void MTLRenderCommandEncoder::SetRenderPipelineState(std::shared_ptr<MTLRenderPipelineState> state)
{
    if (!CheckOpen("setRenderPipelineState:"))
        return;
    m_Pipeline = std::move(state);
    Record("setRenderPipelineState:", {});
}

void MTLRenderCommandEncoder::SetVertexBuffer(std::shared_ptr<MTLBuffer> buffer, uint64_t offset, uint64_t index)
{
    if (!CheckBufferBinding("setVertexBuffer:offset:atIndex:", buffer.get(), offset, index))
        return;
    Record("setVertexBuffer:offset:atIndex:", {offset, index});
    m_Bound.push_back(std::move(buffer));
}

void MTLRenderCommandEncoder::SetFragmentBuffer(std::shared_ptr<MTLBuffer> buffer, uint64_t offset, uint64_t index)
{
    if (!CheckBufferBinding("setFragmentBuffer:offset:atIndex:", buffer.get(), offset, index))
        return;
    Record("setFragmentBuffer:offset:atIndex:", {offset, index});
    m_Bound.push_back(std::move(buffer));
}

void MTLRenderCommandEncoder::DrawPrimitives(uint64_t primitiveType, uint64_t vertexStart, uint64_t vertexCount)
{
    if (!CheckOpen("drawPrimitives:vertexStart:vertexCount:"))
        return;
    if (m_Pipeline == nullptr)
    {
        Report("draw without a render pipeline state");
        return;
    }
    Record("drawPrimitives:vertexStart:vertexCount:", {primitiveType, vertexStart, vertexCount});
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
    m_Bound.push_back(std::move(buffer));
}

void MTLComputeCommandEncoder::DispatchThreadgroups(uint64_t groupsX, uint64_t groupsY, uint64_t groupsZ, uint64_t threadsX, uint64_t threadsY,
    uint64_t threadsZ)
{
    if (!CheckOpen("dispatchThreadgroups:threadsPerThreadgroup:"))
        return;
    if (m_Pipeline == nullptr)
    {
        Report("dispatch without a compute pipeline state");
        return;
    }
    if (threadsX * threadsY * threadsZ > m_Pipeline->MaxTotalThreadsPerThreadgroup())
    {
        Report("threads per threadgroup above " + std::to_string(m_Pipeline->MaxTotalThreadsPerThreadgroup()));
        return;
    }
    Record("dispatchThreadgroups:threadsPerThreadgroup:", {groupsX, groupsY, groupsZ, threadsX, threadsY, threadsZ});
}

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
    m_CommandBuffer->AddGPUWork([buffer, offset, size, value]() { std::memset(buffer->Contents() + offset, value, size); });
}

void MTLBlitCommandEncoder::CopyFromTexture(std::shared_ptr<MTLTexture> source, uint64_t sourceSlice, uint64_t sourceLevel, const MTLRegion& sourceRegion,
    std::shared_ptr<MTLTexture> destination, uint64_t destinationSlice, uint64_t destinationLevel, uint64_t destinationX, uint64_t destinationY,
    uint64_t destinationZ)
{
    const char* method = "copyFromTexture:sourceSlice:sourceLevel:sourceOrigin:sourceSize:toTexture:destinationSlice:destinationLevel:destinationOrigin:";
    if (!CheckOpen(method))
        return;
    if (source == nullptr || destination == nullptr || source->PixelFormat() != destination->PixelFormat() ||
        source->SampleCount() != destination->SampleCount())
    {
        Report("texture copy between textures of different formats");
        return;
    }
    MTLRegion destinationRegion = sourceRegion;
    destinationRegion.x = destinationX;
    destinationRegion.y = destinationY;
    destinationRegion.z = destinationZ;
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
    m_CommandBuffer->AddGPUWork([=]() {
        std::vector<uint8_t> staging(source->ImageSize(sourceLevel) * sourceRegion.depth);
        if (source->GetBytes(staging.data(), 0, 0, sourceRegion, sourceLevel, sourceSlice))
            destination->ReplaceRegion(destinationRegion, destinationLevel, destinationSlice, staging.data(), 0, 0);
    });
}

void MTLCommandEncoder::BindTextures(const char* method, const std::shared_ptr<MTLTexture>* textures, uint64_t first, uint64_t count)
{
    if (!CheckOpen(method))
        return;
    if (count == 0 || first + count - 1 > kMaxTextureIndex)
    {
        Report(std::string(method) + " texture index out of range");
        return;
    }
    std::vector<uint64_t> arguments = {first, count};
    for (uint64_t slot = 0; slot < count; ++slot)
    {
        arguments.push_back(reinterpret_cast<uint64_t>(textures[slot].get()));
        if (textures[slot] != nullptr)
            m_Retained.push_back(textures[slot]);
    }
    Record(method, std::move(arguments));
}

void MTLCommandEncoder::BindSamplerStates(const char* method, const std::shared_ptr<MTLSamplerState>* samplers, uint64_t first, uint64_t count)
{
    if (!CheckOpen(method))
        return;
    if (count == 0 || first + count - 1 > kMaxSamplerIndex)
    {
        Report(std::string(method) + " sampler index out of range");
        return;
    }
    std::vector<uint64_t> arguments = {first, count};
    for (uint64_t slot = 0; slot < count; ++slot)
    {
        arguments.push_back(reinterpret_cast<uint64_t>(samplers[slot].get()));
        if (samplers[slot] != nullptr)
            m_Retained.push_back(samplers[slot]);
    }
    Record(method, std::move(arguments));
}
