#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"

#include <cstring>
#include <string>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/GfxDevice/opengles/BufferGLES.h"
#include "Runtime/GfxDevice/opengles/DataBufferGLES.h"
#include "Runtime/GfxDevice/opengles/DataBufferPoolGLES.h"
#include "Runtime/GfxDevice/opengles/GLEnums.h"
#include "Runtime/GfxDevice/opengles/GLProcTypes.h"
#include "Runtime/GfxDevice/opengles/GLShaderOperations.h"
#include "Runtime/GfxDevice/opengles/GLTextureRecord.h"
#include "Runtime/Logging/LogSystem.h"

namespace
{
// GL bit of each barrier kind, in the order of the last-barrier stamps.
const GLbitfield kBarrierBits[kMemoryBarrierKindCountGLES] = {
    0x1, 0x2, 0x4, 0x8, 0x20, 0x40, 0x80, 0x100, 0x200, 0x400, 0x800, 0x1000, 0x2000,
};
enum
{
    kBarrierTextureFetch = 3,
    kBarrierImageAccess = 4,
    kBarrierCommand = 5,
    kBarrierBufferUpdate = 8,
    kBarrierShaderStorage = 12,
};
const GLbitfield kDrawBarrierMask = 0x3C2F;
const GLbitfield kDispatchBarrierMask = 0x382C;

// What a compute program handle points at.
struct ComputeProgramGLES
{
    GLuint program;
};

bool IsRandomWriteIndex(int32_t index)
{
    return uint32_t(index) < uint32_t(kRandomWriteTargetCountGLES);
}

void WarnRandomWriteIndex()
{
    LogFormatted(kLogModeScriptingWarning, 0, __LINE__, "Random write target index out of bounds");
}
}

void GfxDeviceGLES::EnsureMemoryBarrier(uint64_t stamp, int32_t kind)
{
    if (kind < 0 || kind >= kMemoryBarrierKindCountGLES || m_LastBarrierStamps[kind] >= stamp)
        return;
    CallGL<MemoryBarrierProc>(m_Api.gl.glMemoryBarrier, kBarrierBits[kind]);
    m_LastBarrierStamps[kind] = m_BarrierCounter++;
    m_PendingBarriers &= ~kBarrierBits[kind];
}

// Each operation runs in its own counter step: what it writes was stamped counter + 1 before this
// flush, so a later barrier, stamped at least that, covers the write.
void GfxDeviceGLES::FlushPendingBarriers()
{
    if (m_PendingBarriers == 0)
    {
        ++m_BarrierCounter;
        return;
    }
    const GLbitfield issue = m_PendingBarriers & m_NextOperationBarrierMask;
    if (issue != 0)
    {
        CallGL<MemoryBarrierProc>(m_Api.gl.glMemoryBarrier, issue);
        for (int32_t kind = 0; kind < kMemoryBarrierKindCountGLES; ++kind)
        {
            if ((issue & kBarrierBits[kind]) != 0)
                m_LastBarrierStamps[kind] = m_BarrierCounter;
        }
        m_PendingBarriers &= ~issue;
    }
    ++m_BarrierCounter;
    m_NextOperationBarrierMask = kDrawBarrierMask;
}

// Random-write targets.

void GfxDeviceGLES::SetRandomWriteTargetTexture(int32_t index, TextureID texture)
{
    if (!IsRandomWriteIndex(index))
    {
        WarnRandomWriteIndex();
        return;
    }
    m_RandomWriteHighestIndex = std::max(m_RandomWriteHighestIndex, index);
    m_RandomWriteImages[index] = texture;
    m_RandomWriteBuffers[index] = nullptr;
}

void GfxDeviceGLES::SetRandomWriteTargetBuffer(int32_t index, uint32_t computeBufferID)
{
    if (!IsRandomWriteIndex(index))
    {
        WarnRandomWriteIndex();
        return;
    }
    m_RandomWriteHighestIndex = std::max(m_RandomWriteHighestIndex, index);
    m_RandomWriteBuffers[index] = FindBufferById(computeBufferID);
    m_RandomWriteImages[index] = TextureID();
}

void GfxDeviceGLES::ClearRandomWriteTargets()
{
    for (int32_t index = 0; index <= m_RandomWriteHighestIndex && index < kRandomWriteTargetCountGLES; ++index)
    {
        m_RandomWriteImages[index] = TextureID();
        m_RandomWriteBuffers[index] = nullptr;
    }
    m_RandomWriteHighestIndex = -1;
}

void GfxDeviceGLES::BindImageTexture(TextureID texture, int32_t unit)
{
    if (!texture.IsValid())
        return;
    GLTextureRecord* record = GetGLTextureRecord(texture);
    if (record == nullptr)
        return;
    GLuint name = record->name;
    GLenum format = record->internalFormat;
    if (format == GL_SRGB8 || format == GL_SRGB8_ALPHA8)
    {
        // Image stores take no sRGB formats: the texture is written through a linear view.
        const GLenum linear = format == GL_SRGB8 ? GLenum(GL_RGB8) : GLenum(GL_RGBA8);
        if (m_Api.gl.glTextureView == nullptr)
            return;
        if (record->viewName == 0)
        {
            record->viewName = m_Api.GenTexture();
            CallGL<TextureViewProc>(m_Api.gl.glTextureView, record->viewName, record->target, record->name, linear,
                GLuint(0), GLuint(record->mipCount), GLuint(0), GLuint(record->layers));
        }
        name = record->viewName;
        format = linear;
    }
    if (record->lastWriteStamp > m_LastBarrierStamps[kBarrierImageAccess])
        m_PendingBarriers |= GL_SHADER_IMAGE_ACCESS_BARRIER_BIT;
    record->lastWriteStamp = m_BarrierCounter + 1;
    CallGL<BindImageTextureProc>(m_Api.gl.glBindImageTexture, GLuint(unit), name, GLint(0), GLboolean(1), GLint(0),
        GLenum(GL_WRITE_ONLY), format);
}

void GfxDeviceGLES::BindRandomWriteBuffer(BufferGLES* buffer, uint32_t binding, bool markUsed, bool willWrite)
{
    if (buffer == nullptr || buffer->randomWrite == nullptr)
        return;
    m_Api.BindBufferBase(2, binding, buffer->GetGLName());
    if (markUsed)
        buffer->MarkUsed();
    BufferRandomWriteGLES& record = *buffer->randomWrite;
    if (record.lastWriteStamp > m_LastBarrierStamps[kBarrierShaderStorage])
        m_PendingBarriers |= GL_SHADER_STORAGE_BARRIER_BIT;
    if ((buffer->desc.flags & GfxBufferDesc::kFlagIndirectArguments) != 0 && record.lastWriteStamp > m_LastBarrierStamps[kBarrierCommand])
        m_PendingBarriers |= GL_COMMAND_BARRIER_BIT;
    if (willWrite)
    {
        record.lastWriteStamp = m_BarrierCounter + 1;
        buffer->MarkUsed();
    }
}

void GfxDeviceGLES::BindRandomWriteTargets()
{
    for (int32_t index = 0; index <= m_RandomWriteHighestIndex && index < kRandomWriteTargetCountGLES; ++index)
    {
        if (m_RandomWriteImages[index].IsValid())
            BindImageTexture(m_RandomWriteImages[index], index);
        else if (m_RandomWriteBuffers[index] != nullptr)
            BindRandomWriteBuffer(m_RandomWriteBuffers[index], uint32_t(index), false, true);
    }
}

// Compute buffer contents.

void GfxDeviceGLES::SetComputeBufferData(GfxBuffer* buffer, const void* data, size_t size, size_t offset)
{
    BufferGLES* glBuffer = static_cast<BufferGLES*>(buffer);
    if (glBuffer == nullptr || glBuffer->randomWrite == nullptr || data == nullptr)
        return;
    BufferRandomWriteGLES& record = *glBuffer->randomWrite;
    EnsureMemoryBarrier(record.lastWriteStamp, kBarrierBufferUpdate);
    const uint64_t bytes = size != 0 ? uint64_t(size) : glBuffer->desc.size;
    if (offset + bytes > glBuffer->desc.size)
        return;
    DataBufferGLES* storage = glBuffer->Primary();
    if (storage == nullptr)
        storage = glBuffer->EnsureDataBuffer(glBuffer->Primary(), glBuffer->desc.size, glBuffer->GetUsage());
    storage->Upload(offset, bytes, data);
    record.lastWriteStamp = m_BarrierCounter;
    if (m_LastBarrierStamps[kBarrierBufferUpdate] < record.lastWriteStamp)
        m_PendingBarriers |= GL_BUFFER_UPDATE_BARRIER_BIT;
}

void GfxDeviceGLES::GetComputeBufferData(GfxBuffer* buffer, void* destination, size_t size, size_t offset)
{
    BufferGLES* glBuffer = static_cast<BufferGLES*>(buffer);
    if (glBuffer == nullptr || glBuffer->randomWrite == nullptr || destination == nullptr || glBuffer->Primary() == nullptr)
        return;
    const uint64_t bytes = size != 0 ? uint64_t(size) : glBuffer->desc.size;
    if (offset + bytes > glBuffer->desc.size)
        return;
    EnsureMemoryBarrier(glBuffer->randomWrite->lastWriteStamp, kBarrierBufferUpdate);
    DataBufferGLES* storage = glBuffer->Primary();
    const void* mapped = storage->Map(offset, bytes, GL_MAP_READ_BIT);
    if (mapped == nullptr)
        return;
    std::memcpy(destination, mapped, bytes);
    storage->Unmap();
}

// Kernel constant buffers: pooled uniform buffers under compute-buffer ids, handed out as handles.

namespace
{
const uint32_t kKernelConstantBufferUsage = 8;

uint32_t KernelBufferId(ComputeBufferHandle handle)
{
    return uint32_t(reinterpret_cast<uintptr_t>(handle));
}
}

void GfxDeviceGLES::CreateComputeConstantBuffers(int32_t count, const uint32_t* sizes, ComputeBufferHandle* out)
{
    if (out == nullptr)
        return;
    for (int32_t index = 0; index < count; ++index)
    {
        out[index] = nullptr;
        if (!m_Api.GetFeatures().hasCompute || sizes == nullptr)
            continue;
        const uint32_t id = CreateComputeBufferID();
        m_KernelConstantBuffers[id] = DataBufferPoolGLES::Get().Acquire(sizes[index], kKernelConstantBufferUsage, false);
        out[index] = reinterpret_cast<ComputeBufferHandle>(uintptr_t(id));
    }
}

void GfxDeviceGLES::DestroyComputeConstantBuffers(int32_t count, ComputeBufferHandle* buffers)
{
    if (buffers == nullptr)
        return;
    for (int32_t index = 0; index < count; ++index)
    {
        auto found = m_KernelConstantBuffers.find(KernelBufferId(buffers[index]));
        if (found == m_KernelConstantBuffers.end())
            continue;
        found->second->Release();
        m_KernelConstantBuffers.erase(found);
        buffers[index] = nullptr;
    }
}

void GfxDeviceGLES::UpdateComputeConstantBuffers(int32_t count, ComputeBufferHandle* buffers, uint32_t dirtyMask, const void* data,
    const uint32_t* sizes, const uint32_t* offsets, const int32_t* bindPoints)
{
    if (buffers == nullptr || sizes == nullptr || offsets == nullptr || bindPoints == nullptr)
        return;
    for (int32_t index = 0; index < count && index < 32; ++index)
    {
        auto found = m_KernelConstantBuffers.find(KernelBufferId(buffers[index]));
        if (bindPoints[index] < 0 || found == m_KernelConstantBuffers.end())
            continue;
        DataBufferGLES*& buffer = found->second;
        if ((dirtyMask & (1u << index)) != 0 && data != nullptr)
        {
            // A buffer the GPU may still read is replaced, not waited on.
            if (buffer->IsInFlight())
            {
                buffer->Release();
                buffer = DataBufferPoolGLES::Get().Acquire(sizes[index], kKernelConstantBufferUsage, false);
            }
            buffer->Upload(0, sizes[index], static_cast<const uint8_t*>(data) + offsets[index]);
        }
        m_Api.BindBufferBase(0, uint32_t(bindPoints[index]), buffer->GetBuffer());
        buffer->MarkUsed();
    }
}

// Compute programs and dispatches.

ComputeProgramHandle GfxDeviceGLES::CreateComputeProgram(const uint8_t* code, size_t size, const char* name)
{
    (void)name;
    if (!m_Api.GetFeatures().hasCompute || code == nullptr || size == 0)
        return nullptr;
    const std::string source(reinterpret_cast<const char*>(code), size);
    GLuint shader = CompileShader(m_Api, 5, source.c_str());
    if (!CheckShaderCompiled(m_Api, shader))
    {
        DeleteShader(m_Api, shader);
        return nullptr;
    }
    GLuint program = ::CreateComputeProgram(m_Api, shader);
    DeleteShader(m_Api, shader);
    if (program == 0 || !CheckProgramLinked(m_Api, program))
    {
        LogFormatted(kLogModeError, 0, __LINE__, "ERROR: Unable to link compute shader!");
        DeleteProgram(m_Api, program);
        return nullptr;
    }
    return NewObjectWithLabel<ComputeProgramGLES>(kMemGfxDevice, ComputeProgramGLES{program});
}

void GfxDeviceGLES::DestroyComputeProgram(ComputeProgramHandle& program)
{
    ComputeProgramGLES* record = static_cast<ComputeProgramGLES*>(program);
    if (record == nullptr)
        return;
    DeleteProgram(m_Api, record->program);
    DeleteObjectWithLabel(record, kMemGfxDevice);
    program = nullptr;
}

void GfxDeviceGLES::DispatchComputeProgram(ComputeProgramHandle& program, uint32_t groupsX, uint32_t groupsY, uint32_t groupsZ)
{
    const ComputeProgramGLES* record = static_cast<const ComputeProgramGLES*>(program);
    if (record == nullptr)
        return;
    m_Api.UseProgram(record->program, false);
    BindRandomWriteTargets();
    m_NextOperationBarrierMask = kDispatchBarrierMask;
    FlushPendingBarriers();
    m_Api.DispatchCompute(groupsX, groupsY, groupsZ);
}

void GfxDeviceGLES::DispatchComputeProgramIndirect(ComputeProgramHandle& program, uint32_t argumentsBufferID, uint32_t argumentsOffset)
{
    const ComputeProgramGLES* record = static_cast<const ComputeProgramGLES*>(program);
    BufferGLES* arguments = FindBufferById(argumentsBufferID);
    if (record == nullptr || arguments == nullptr)
        return;
    m_Api.UseProgram(record->program, false);
    BindRandomWriteTargets();
    if (arguments->randomWrite != nullptr && arguments->randomWrite->lastWriteStamp > m_LastBarrierStamps[kBarrierCommand])
        m_PendingBarriers |= GL_COMMAND_BARRIER_BIT;
    m_NextOperationBarrierMask = kDispatchBarrierMask | GL_COMMAND_BARRIER_BIT;
    FlushPendingBarriers();
    m_Api.DispatchComputeIndirect(arguments->GetGLName(), argumentsOffset);
}
