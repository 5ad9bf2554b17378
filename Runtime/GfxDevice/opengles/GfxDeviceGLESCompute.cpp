#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"

#include <cstring>
#include <string>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/Api/GLEnums.h"
#include "Runtime/GfxDevice/opengles/Api/GLProcTypes.h"
#include "Runtime/GfxDevice/opengles/Api/GLTranslationTables.h"
#include "Runtime/GfxDevice/opengles/Buffers/BufferGLES.h"
#include "Runtime/GfxDevice/opengles/Buffers/DataBufferGLES.h"
#include "Runtime/GfxDevice/opengles/Buffers/DataBufferPoolGLES.h"
#include "Runtime/GfxDevice/opengles/Programs/GLSLUniforms.h"
#include "Runtime/GfxDevice/opengles/Programs/GLShaderOperations.h"
#include "Runtime/GfxDevice/opengles/Surfaces/GLTextureRecord.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Shaders/ComputeKernelParameters.h"
#include "Runtime/Shaders/FastPropertyName.h"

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
    kBarrierAtomicCounter = 11,
    kBarrierShaderStorage = 12,
};
const uint32_t kNoBindingWord = 0x7FFFFFFF;
const uint32_t kTextureBufferBindingBits = 0xC0000000u;
const uint32_t kSampledTextureBufferBit = 0x80000000u;
const int32_t kTextureBufferFormat = 49;
const uint32_t kSharedCounterUsage = 10;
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

void GfxDeviceGLES::BindRandomWriteBuffer(BufferGLES* buffer, uint32_t bindingWord, int32_t counterWord, bool markUsed, bool willWrite)
{
    if (buffer == nullptr || buffer->randomWrite == nullptr)
        return;
    BufferRandomWriteGLES& record = *buffer->randomWrite;
    if (bindingWord != kNoBindingWord)
    {
        if ((bindingWord & kTextureBufferBindingBits) == 0)
            m_Api.BindBufferBase(2, bindingWord, buffer->GetGLName());
        else
            BindTextureBufferView(*buffer, bindingWord);
    }
    if (markUsed)
        buffer->MarkUsed();
    if (record.lastWriteStamp > m_LastBarrierStamps[kBarrierShaderStorage])
        m_PendingBarriers |= GL_SHADER_STORAGE_BARRIER_BIT;
    if ((buffer->desc.flags & GfxBufferDesc::kFlagIndirectArguments) != 0 && record.lastWriteStamp > m_LastBarrierStamps[kBarrierCommand])
        m_PendingBarriers |= GL_COMMAND_BARRIER_BIT;
    if (willWrite)
    {
        record.lastWriteStamp = m_BarrierCounter + 1;
        buffer->MarkUsed();
    }
    BindBufferCounter(*buffer, counterWord);
}

void GfxDeviceGLES::BindTextureBufferView(BufferGLES& buffer, uint32_t bindingWord)
{
    if (!GetGraphicsCaps().gles.Has(kGLESTextureBuffers))
        return;
    BufferRandomWriteGLES& record = *buffer.randomWrite;
    if (!record.viewTexture.IsValid())
    {
        const TextureID texture = CreateTextureID();
        GLTextureRecord* view = GetOrCreateTextureRecord(texture);
        if (view == nullptr)
            return;
        view->name = m_Api.GenTexture();
        view->target = GL_TEXTURE_BUFFER;
        view->format = kTextureBufferFormat;
        view->internalFormat = m_Api.GetTranslation().GetFormatDesc(kTextureBufferFormat).internalFormat;
        m_Api.SetTextureBuffer(view->name, kTextureBufferFormat, buffer.GetGLName());
        record.viewTexture = texture;
    }
    if ((bindingWord & kSampledTextureBufferBit) == 0)
    {
        BindImageTexture(record.viewTexture, int32_t(bindingWord & 0x3FFFFFFF));
        return;
    }
    const GLTextureRecord* view = GetGLTextureRecord(record.viewTexture);
    if (view == nullptr)
        return;
    if (record.lastWriteStamp > m_LastBarrierStamps[kBarrierTextureFetch])
        m_PendingBarriers |= GL_TEXTURE_FETCH_BARRIER_BIT;
    m_TextureUnits.SetTexture(view->name, GL_TEXTURE_BUFFER, int32_t(bindingWord & 0xFFFF), 0xFFFFFFFFu);
}

DataBufferGLES* GfxDeviceGLES::EnsureSharedCounters()
{
    if (m_SharedCounters == nullptr)
    {
        m_SharedCounters = DataBufferPoolGLES::Get().Acquire(kSharedCounterBufferSize, kSharedCounterUsage, true);
        m_SharedCounters->EnsureStorage(kSharedCounterBufferSize);
    }
    return m_SharedCounters;
}

// A buffer's append/consume counter lives in its own 4-byte buffer; while a shader uses it, it
// moves into a slot of the shared counter buffer, and moves back only when another buffer takes
// that slot.
void GfxDeviceGLES::BindBufferCounter(BufferGLES& buffer, int32_t counterWord)
{
    const int16_t binding = int16_t(uint32_t(counterWord) & 0xFFFF);
    const int16_t offset = int16_t(uint32_t(counterWord) >> 16);
    if (binding < 0 || offset < 0 || offset / 4 >= kSharedCounterSlotCount)
        return;
    BufferRandomWriteGLES& record = *buffer.randomWrite;
    record.counterBinding = binding;
    record.counterOffset = uint32_t(offset);
    const GLuint shared = EnsureSharedCounters()->GetBuffer();
    const int32_t slot = offset / 4;

    BufferGLES* owner = m_CounterSlotOwners[slot];
    if (owner != nullptr && owner != &buffer)
    {
        EnsureMemoryBarrier(owner->randomWrite->counterHandOverStamp, kBarrierAtomicCounter);
        if (owner->GetCounter() != nullptr)
            m_Api.CopyBufferSubData(shared, owner->GetCounter()->GetBuffer(), uint64_t(slot) * 4, 0, 4);
        owner->randomWrite->counterSlot = -1;
        m_CounterSlotOwners[slot] = nullptr;
    }
    if (m_CounterSlotOwners[slot] != &buffer)
    {
        EnsureMemoryBarrier(record.counterHandOverStamp + 1, kBarrierAtomicCounter);
        if (record.counterSlot >= 0)
            m_Api.CopyBufferSubData(shared, shared, uint64_t(record.counterSlot) * 4, uint64_t(slot) * 4, 4);
        else if (buffer.GetCounter() != nullptr)
            m_Api.CopyBufferSubData(buffer.GetCounter()->GetBuffer(), shared, 0, uint64_t(slot) * 4, 4);
    }
    else if (record.counterHandOverStamp > m_LastBarrierStamps[kBarrierAtomicCounter])
        m_PendingBarriers |= GL_ATOMIC_COUNTER_BARRIER_BIT;
    record.counterHandOverStamp = m_BarrierCounter;
    if (record.counterSlot >= 0 && record.counterSlot != slot)
        m_CounterSlotOwners[record.counterSlot] = nullptr;
    record.counterSlot = slot;
    m_CounterSlotOwners[slot] = &buffer;
    m_Api.BindBufferBase(3, uint32_t(binding), shared);
}

void GfxDeviceGLES::ReleaseBufferCounterAndView(BufferGLES& buffer)
{
    BufferRandomWriteGLES& record = *buffer.randomWrite;
    if (record.counterSlot >= 0 && m_CounterSlotOwners[record.counterSlot] == &buffer)
        m_CounterSlotOwners[record.counterSlot] = nullptr;
    record.counterSlot = -1;
    if (record.viewTexture.IsValid())
    {
        DeleteGLTexture(m_Api, record.viewTexture);
        FreeTextureID(record.viewTexture);
        record.viewTexture = TextureID();
    }
}

void GfxDeviceGLES::ReleaseSharedCounters()
{
    for (BufferGLES*& owner : m_CounterSlotOwners)
    {
        if (owner != nullptr)
            owner->randomWrite->counterSlot = -1;
        owner = nullptr;
    }
    if (m_SharedCounters != nullptr)
        m_SharedCounters->Release();
    m_SharedCounters = nullptr;
}

void GfxDeviceGLES::BindRandomWriteTargets()
{
    for (int32_t index = 0; index <= m_RandomWriteHighestIndex && index < kRandomWriteTargetCountGLES; ++index)
    {
        if (m_RandomWriteImages[index].IsValid())
            BindImageTexture(m_RandomWriteImages[index], index);
        else if (m_RandomWriteBuffers[index] != nullptr)
            BindRandomWriteBuffer(m_RandomWriteBuffers[index], uint32_t(index), RandomWriteCounterWord(index), false, true);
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

void GfxDeviceGLES::SetComputeBufferCounterValue(GfxBuffer* buffer, uint32_t value)
{
    BufferGLES* glBuffer = static_cast<BufferGLES*>(buffer);
    if (glBuffer == nullptr || glBuffer->randomWrite == nullptr)
        return;
    if (glBuffer->GetCounter() != nullptr)
        glBuffer->GetCounter()->Upload(0, 4, &value);
    const int32_t slot = glBuffer->randomWrite->counterSlot;
    if (slot >= 0 && m_SharedCounters != nullptr)
        m_SharedCounters->Upload(uint64_t(slot) * 4, 4, &value);
}

void GfxDeviceGLES::CopyComputeBufferCount(GfxBuffer* source, GfxBuffer* destination, uint32_t destinationOffset)
{
    BufferGLES* from = static_cast<BufferGLES*>(source);
    BufferGLES* to = static_cast<BufferGLES*>(destination);
    if (from == nullptr || to == nullptr || from->randomWrite == nullptr || to->randomWrite == nullptr || m_SharedCounters == nullptr)
        return;
    if (from->GetGLName() == 0 || to->GetGLName() == 0 || from->GetCounter() == nullptr)
        return;
    if (uint64_t(destinationOffset) + 4 > to->desc.size)
    {
        LogFormatted(kLogModeError, 0, __LINE__, "CopyCount: destination offset %u is past the end of the buffer", unsigned(destinationOffset));
        return;
    }
    EnsureMemoryBarrier(from->randomWrite->lastWriteStamp, kBarrierBufferUpdate);
    EnsureMemoryBarrier(from->randomWrite->counterHandOverStamp, kBarrierAtomicCounter);
    EnsureMemoryBarrier(to->randomWrite->lastWriteStamp, kBarrierBufferUpdate);
    const int32_t slot = from->randomWrite->counterSlot;
    if (slot >= 0)
        m_Api.CopyBufferSubData(m_SharedCounters->GetBuffer(), to->GetGLName(), uint64_t(slot) * 4, destinationOffset, 4);
    else
        m_Api.CopyBufferSubData(from->GetCounter()->GetBuffer(), to->GetGLName(), 0, destinationOffset, 4);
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

namespace
{
const uint32_t kBufferTextureSamplerBit = 0x80000000u;

ComputeParameterDesc ToComputeParameter(const ValueParameter& value)
{
    ComputeParameterDesc parameter = {};
    parameter.nameId = value.nameId;
    parameter.location = value.index;
    parameter.type = value.type == kShaderParamFloat || value.type == kShaderParamHalf ? 0 : value.type == kShaderParamUInt ? 5 : 1;
    parameter.arraySize = value.arraySize;
    parameter.rowCount = value.rowCount;
    parameter.columnCount = value.colCount;
    return parameter;
}

ComputeKernelResource* FindResource(dynamic_array<ComputeKernelResource>& list, int32_t nameId)
{
    for (ComputeKernelResource& resource : list)
    {
        if (resource.nameId == nameId)
            return &resource;
    }
    return nullptr;
}

// Appends a fresh entry, or with update gives the entry of that name its binding points.
void AddOrUpdateResource(dynamic_array<ComputeKernelResource>& list, bool update, const ComputeKernelResource& resource)
{
    if (!update)
    {
        list.push_back(resource);
        return;
    }
    if (ComputeKernelResource* existing = FindResource(list, resource.nameId))
    {
        existing->bindPoint = resource.bindPoint;
        existing->secondPoint = resource.secondPoint;
    }
}

int32_t FindOrAddConstantBuffer(ComputeConstantBufferTable& table, const ConstantBuffer& buffer)
{
    for (size_t index = 0; index < table.buffers.size(); ++index)
    {
        ComputeConstantBufferDesc& known = table.buffers[index];
        if (known.nameId != buffer.nameId)
            continue;
        if (known.parameters.empty())
        {
            for (const ValueParameter& value : buffer.values)
                known.parameters.push_back(ToComputeParameter(value));
        }
        return int32_t(index);
    }
    table.buffers.emplace_back();
    ComputeConstantBufferDesc& added = table.buffers.back();
    added.nameId = buffer.nameId;
    added.byteSize = buffer.size;
    added.bindPoint = buffer.bindIndex;
    for (const ValueParameter& value : buffer.values)
        added.parameters.push_back(ToComputeParameter(value));
    return int32_t(table.buffers.size() - 1);
}
}

void GfxDeviceGLES::ResolveComputeProgramResources(ComputeProgramHandle& program, ComputeKernelParameters& kernel, ComputeConstantBufferTable& constantBuffers,
    dynamic_array<ComputeParameterDesc>& values, bool update)
{
    const ComputeProgramGLES* record = static_cast<const ComputeProgramGLES*>(program);
    if (record == nullptr)
        return;
    if (!update)
    {
        kernel.storageBuffers.clear();
        kernel.textures.clear();
        kernel.buffers.clear();
        kernel.images.clear();
    }
    kernel.constantBuffers.clear();
    m_Api.UseProgram(record->program, false);
    GpuProgramParameters reflected;
    ReflectGLSLUniforms(m_Api, record->program, reflected, nullptr, nullptr);
    GLint groupSize[3] = {1, 1, 1};
    m_Api.gl.glGetProgramiv(record->program, GL_COMPUTE_WORK_GROUP_SIZE, groupSize);
    for (int32_t axis = 0; axis < 3; ++axis)
        kernel.threadGroupSize[axis] = uint32_t(groupSize[axis]);

    for (const ValueParameter& value : reflected.values)
        values.push_back(ToComputeParameter(value));
    for (const ConstantBuffer& buffer : reflected.constantBuffers)
        kernel.constantBuffers.push_back(FindOrAddConstantBuffer(constantBuffers, buffer));
    for (const TextureParameter& texture : reflected.textures)
    {
        const int32_t unit = texture.index >= 0 ? texture.index : -1;
        AddOrUpdateResource(kernel.textures, update, {texture.nameId, unit, unit});
    }

    // Buffer-texture samplers are buffers bound for sampling; the rest are storage blocks, less
    // the unnamed entries that fill binding gaps and the counters without a block.
    dynamic_array<const BufferParameter*> blocks(kMemTempAlloc);
    for (const BufferParameter& buffer : reflected.buffers)
    {
        if ((uint32_t(buffer.index) & kBufferTextureSamplerBit) != 0 && buffer.index != -1)
            AddOrUpdateResource(kernel.buffers, update, {buffer.nameId, buffer.index, -1});
        else if (buffer.index >= 0 && *FastPropertyName::GetName(buffer.nameId) != '\0')
            blocks.push_back(&buffer);
    }
    if (!update)
    {
        for (const BufferParameter* block : blocks)
            kernel.storageBuffers.push_back({block->nameId, block->index, -1});
    }
    else
    {
        for (size_t at = kernel.storageBuffers.size(); at-- > 0;)
        {
            const BufferParameter* match = nullptr;
            for (const BufferParameter* block : blocks)
                match = match == nullptr && block->nameId == kernel.storageBuffers[at].nameId ? block : match;
            if (match != nullptr)
                kernel.storageBuffers[at].bindPoint = match->index;
            else
                kernel.storageBuffers.erase(kernel.storageBuffers.begin() + at);
        }
    }

    // Image records: name id and unit, 8 bytes each.
    for (size_t at = 0; at + 8 <= reflected.imageUniforms.size(); at += 8)
    {
        int32_t image[2] = {};
        std::memcpy(image, reflected.imageUniforms.data() + at, sizeof(image));
        AddOrUpdateResource(kernel.images, update, {image[0], image[1], -1});
    }
}

namespace
{
// The glProgramUniform entry point for a uniform's type and shape; null for shapes GL lacks.
GLProc ProgramUniformSetter(const GLEntryPoints& gl, int32_t type, int32_t rows, int32_t columns)
{
    if (columns < 1 || columns > 4)
        return nullptr;
    const int32_t column = columns - 1;
    if (type == 1)
    {
        const GLProc setters[4] = {gl.glProgramUniform1iv, gl.glProgramUniform2iv, gl.glProgramUniform3iv, gl.glProgramUniform4iv};
        return setters[column];
    }
    if (type != 0)
    {
        const GLProc setters[4] = {gl.glProgramUniform1uiv, gl.glProgramUniform2uiv, gl.glProgramUniform3uiv, gl.glProgramUniform4uiv};
        return setters[column];
    }
    const GLProc floats[4][4] = {
        {gl.glProgramUniform1fv, gl.glProgramUniform2fv, gl.glProgramUniform3fv, gl.glProgramUniform4fv},
        {nullptr, gl.glProgramUniformMatrix2fv, gl.glProgramUniformMatrix2x3fv, gl.glProgramUniformMatrix2x4fv},
        {nullptr, gl.glProgramUniformMatrix3x2fv, gl.glProgramUniformMatrix3fv, gl.glProgramUniformMatrix3x4fv},
        {nullptr, gl.glProgramUniformMatrix4x2fv, gl.glProgramUniformMatrix4x3fv, gl.glProgramUniformMatrix4fv},
    };
    return rows >= 1 && rows <= 4 ? floats[rows - 1][column] : nullptr;
}
}

void GfxDeviceGLES::SetComputeUniform(ComputeProgramHandle& program, const ComputeParameterDesc& parameter, size_t size, const void* data)
{
    const ComputeProgramGLES* record = static_cast<const ComputeProgramGLES*>(program);
    if (record == nullptr || data == nullptr)
        return;
    const int32_t arraySize = std::max(parameter.arraySize, 1);
    const int64_t given = int64_t(size / 4);
    const int64_t expected = int64_t(arraySize) * parameter.columnCount * parameter.rowCount;
    if (given > expected)
        LogFormatted(kLogModeScriptingWarning, 0, __LINE__, "ComputeShader: Trying to set uniform with %i elements whereas only %i were expected. "
            "The excess data is being discarded.", int(given), int(expected));
    else if (given < expected)
    {
        LogFormatted(kLogModeError, 0, __LINE__, "ComputeShader: Trying to set uniform with %i elements whereas %i were expected. Could not set uniform.",
            int(given), int(expected));
        return;
    }
    const GLProc setter = ProgramUniformSetter(m_Api.gl, parameter.type, parameter.rowCount, parameter.columnCount);
    const GLuint name = record->program;
    const GLint location = parameter.location;
    if (parameter.type == 1)
        CallGL<ProgramUniformIntsProc>(setter, name, location, GLsizei(arraySize), static_cast<const GLint*>(data));
    else if (parameter.type != 0)
        CallGL<ProgramUniformUIntsProc>(setter, name, location, GLsizei(arraySize), static_cast<const GLuint*>(data));
    else if (parameter.rowCount == 1)
        CallGL<ProgramUniformFloatsProc>(setter, name, location, GLsizei(arraySize), static_cast<const GLfloat*>(data));
    else
        CallGL<ProgramUniformMatrixProc>(setter, name, location, GLsizei(arraySize), GLboolean(0), static_cast<const GLfloat*>(data));
}

void GfxDeviceGLES::UpdateComputeResources(const ComputeResourceBindings& bindings)
{
    for (int32_t index = 0; index < bindings.textureCount; ++index)
    {
        const TextureID texture = bindings.textureIDs[index];
        if (!texture.IsValid())
            continue;
        const GLTextureRecord* record = GetGLTextureRecord(texture);
        if (record == nullptr)
            continue;
        if (record->lastWriteStamp > m_LastBarrierStamps[kBarrierTextureFetch])
            m_PendingBarriers |= GL_TEXTURE_FETCH_BARRIER_BIT;
        m_TextureUnits.SetTexture(record->name, GetGLTextureTarget(bindings.textureDimensions[index]), bindings.textureUnits[index], 0xFFFFFFFFu);
    }
    for (int32_t index = 0; index < bindings.bufferCount; ++index)
    {
        BufferGLES* buffer = FindBufferById(KernelBufferId(bindings.bufferHandles[index]));
        BindRandomWriteBuffer(buffer, uint32_t(bindings.bufferUnits[index]), bindings.bufferCounterUnits[index], true, false);
    }
    for (int32_t index = 0; index < bindings.randomWriteCount; ++index)
    {
        const uint32_t unit = bindings.randomWriteUnits[index];
        if ((unit & 0x80000000u) != 0)
            BindImageTexture(bindings.randomWriteTextureIDs[index], int32_t(unit & 0x7FFFFFFFu));
        else
            BindRandomWriteBuffer(FindBufferById(KernelBufferId(bindings.randomWriteBufferHandles[index])), unit,
                bindings.randomWriteCounterUnits[index], false, true);
    }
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
