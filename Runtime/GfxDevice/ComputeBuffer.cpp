/*
 * Creates and frees the GPU buffer behind a compute buffer and sends its data and counter values
 * to the device. The constructor links the object at the head of a global list and then tries to
 * create the GPU buffer. If that fails the object stays linked with a null buffer, and the later
 * calls check for this and do nothing. The id comes from the real device, while the buffer is
 * created, filled and deleted through the current one.
 */
#include "Runtime/GfxDevice/ComputeBuffer.h"

#include <algorithm>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Logging/LogSystem.h"

namespace
{
ComputeBuffer* s_FirstComputeBuffer = nullptr;

// Type bit 8 becomes usage bit 6, bits 0-2 usage bits 3-5; buffers neither raw nor indirect
// arguments are structured (usage bit 2).
uint32_t UsageForType(uint32_t typeFlags)
{
    // Raw plus indirect arguments (0x101) gives 0x40 | 0x08 = 0x48; append alone (0x2) gives 0x10
    // | 0x04 = 0x14.
    uint32_t usage = (typeFlags & ComputeBuffer::kTypeIndirectArguments) != 0 ? 0x40u : 0u;
    usage |= (typeFlags & 0x7u) << 3;
    if ((typeFlags & (ComputeBuffer::kTypeRaw | ComputeBuffer::kTypeIndirectArguments)) == 0)
        usage |= 0x4u;
    return usage;
}
}

ComputeBuffer::ComputeBuffer(uint64_t count, uint64_t stride, uint32_t typeFlags) : m_Count(count), m_Stride(stride), m_TypeFlags(typeFlags)
{
    m_Next = s_FirstComputeBuffer;
    if (m_Next != nullptr)
        m_Next->m_Previous = this;
    s_FirstComputeBuffer = this;
    CreateGPUBuffer();
}

ComputeBuffer::~ComputeBuffer()
{
    // The devices may be gone before the buffer is, so each is checked before its handle is given
    // back.
    if (m_Buffer != nullptr && IsGfxDevice())
        GetGfxDevice().DeleteBuffer(m_Buffer);
    m_Buffer = nullptr;
    if (m_BufferID != 0 && IsRealGfxDevice())
        GetRealGfxDevice().FreeComputeBufferID(m_BufferID);
    m_BufferID = 0;
    // Without a previous entry this one is the head, so the start of the list has to move on.
    if (m_Previous != nullptr)
        m_Previous->m_Next = m_Next;
    else
        s_FirstComputeBuffer = m_Next;
    if (m_Next != nullptr)
        m_Next->m_Previous = m_Previous;
}

ComputeBuffer* ComputeBuffer::GetFirst()
{
    return s_FirstComputeBuffer;
}

void ComputeBuffer::CreateGPUBuffer()
{
    if (!IsGfxDevice() || !IsRealGfxDevice() || (GetGraphicsCaps().shaderCapabilities & kShaderCapabilityCompute) == 0)
        return;
    // Buffer sizes are 32-bit on every device.
    if (m_Stride != 0 && m_Count > uint64_t(UINT32_MAX) / m_Stride)
    {
        // The check divides because count times stride could itself wrap in 64 bits. At stride 16
        // the largest count let through is 268435455.
        LogFormatted(kLogModeError, 0, __LINE__, "ComputeBuffer of %llu elements of %llu bytes is too large", (unsigned long long)m_Count,
            (unsigned long long)m_Stride);
        return;
    }
    // The description carries the id, so it is taken first. If the creation then returns null, the
    // id is kept until the destructor frees it.
    if (m_BufferID == 0)
        m_BufferID = GetRealGfxDevice().CreateComputeBufferID();
    GfxBufferDesc desc;
    desc.size = uint32_t(m_Count * m_Stride);
    desc.stride = uint32_t(m_Stride);
    desc.bufferID = m_BufferID;
    desc.flags = UsageForType(m_TypeFlags);
    GfxDevice& device = GetGfxDevice();
    m_Buffer = device.CreateBuffer(desc);
    if (m_Buffer != nullptr)
        device.InitializeBuffer(m_Buffer, nullptr, 0);
}

void ComputeBuffer::SetData(GfxDevice& device, const void* data, size_t size, size_t offset)
{
    if (data == nullptr || size == 0 || m_Buffer == nullptr || m_BufferID == 0 || m_Stride == 0)
        return;
    // This cannot overflow: a buffer exists only if the size passed the 32-bit check at creation.
    const uint64_t total = m_Count * m_Stride;
    if (offset >= total || offset % m_Stride != 0)
        return;
    // With 4 elements of 16 bytes, 80 bytes at offset 32 are cut to the 32 that remain, and 40
    // bytes at offset 16 are rounded down to 32.
    const uint64_t fits = std::min<uint64_t>(total - offset, size);
    const uint64_t bytes = fits - fits % m_Stride;
    if (bytes < m_Stride)
        return;
    device.SetComputeBufferData(m_Buffer, data, size_t(bytes), offset);
}

void ComputeBuffer::SetCounterValue(uint32_t value)
{
    if (!HasCounter() || m_Buffer == nullptr || !IsGfxDevice())
        return;
    GetGfxDevice().SetComputeBufferCounterValue(m_Buffer, value);
}

void ComputeBuffer::CopyCount(ComputeBuffer* source, ComputeBuffer* destination, uint32_t destinationOffset)
{
    if (source == nullptr || destination == nullptr || source->m_Buffer == nullptr || destination->m_Buffer == nullptr || source->m_BufferID == 0
        || destination->m_BufferID == 0 || !IsGfxDevice())
        return;
    if (destinationOffset % 4 != 0)
        LogFormatted(kLogModeScriptingWarning, 0, __LINE__, "dstOffsetBytes must be a multiple of 4");
    // The count is 4 bytes: a copy past the end would write outside the destination.
    if (uint64_t(destinationOffset) + 4 > destination->m_Count * destination->m_Stride)
    {
        LogFormatted(kLogModeError, 0, __LINE__, "CopyCount: destination offset %u is past the end of the buffer", destinationOffset);
        return;
    }
    // Tested after the offset, so a bad offset is logged even when the source has no counter to
    // copy.
    if (!source->HasCounter())
        return;
    GetGfxDevice().CopyComputeBufferCount(source->m_Buffer, destination->m_Buffer, destinationOffset);
}
