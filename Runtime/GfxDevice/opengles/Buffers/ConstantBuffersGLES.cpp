/*
 * Keeps a CPU copy of each constant block and mirrors it into a pooled GL buffer. FindOrCreate
 * gives an index, writes through that index change the CPU copy and its dirty flag, and
 * UploadAndBind later sends the dirty blocks and binds their buffers. MarkAllUsed stamps the
 * buffers of bound records with the current frame, which is how a later upload knows to replace a
 * buffer. Indices stay good until DestroyAll, since records are appended and not removed singly.
 */
#include "Runtime/GfxDevice/opengles/Buffers/ConstantBuffersGLES.h"

#include <cstring>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/GfxDevice/opengles/Api/GLApiLayer.h"
#include "Runtime/GfxDevice/opengles/Buffers/DataBufferPoolGLES.h"

namespace
{
uint32_t KeySize(uint64_t key)
{
    return uint32_t(key >> 32);
}
}

int32_t ConstantBuffersGLES::FindOrCreate(uint64_t key, const void* data, uint32_t length)
{
    const int32_t found = IndexOf(key);
    if (found >= 0)
    {
        if (data != nullptr)
        {
            Record& record = *m_Records[found];
            // Data shorter than the block replaces its first bytes and leaves the rest as it was;
            // longer data is cut at the block's size.
            std::memcpy(record.block.data(), data, std::min<size_t>(length, record.block.size()));
            record.dirty = 1;
        }
        return found;
    }

    const uint32_t size = KeySize(key);
    Record* record = NewObjectWithLabel<Record>(kMemGfxDevice);
    record->key = key;
    record->eyes[0] = record->eyes[1] = nullptr;
    record->block.resize_initialized(size, 0);
    if (data != nullptr)
        std::memcpy(record->block.data(), data, std::min(length, size));
    record->buffer = m_Pool->Acquire(size, kBufferUsageGLESConstant, false);
    record->binding = -1;
    // The pooled buffer may be new or hold another owner's bytes, so even a zero block has to be
    // uploaded once.
    record->dirty = 1;
    m_Records.push_back(record);
    return int32_t(m_Records.size()) - 1;
}

int32_t ConstantBuffersGLES::IndexOf(uint64_t key) const
{
    for (size_t index = 0; index < m_Records.size(); ++index)
    {
        if (m_Records[index]->key == key)
            return int32_t(index);
    }
    return -1;
}

ConstantBuffersGLES::Record* ConstantBuffersGLES::Find(uint32_t identifier, uint32_t size) const
{
    const int32_t index = IndexOf((uint64_t(size) << 32) | identifier);
    return index >= 0 ? m_Records[index] : nullptr;
}

void ConstantBuffersGLES::SetBinding(int32_t index, int32_t binding)
{
    if (IsValid(index))
        m_Records[index]->binding = int16_t(binding);
}

void ConstantBuffersGLES::MoveBinding(int32_t from, int32_t to)
{
    if (!IsValid(from) || !IsValid(to))
        return;
    m_Records[to]->binding = m_Records[from]->binding;
    m_Records[from]->binding = -1;
}

void ConstantBuffersGLES::ClearBindings()
{
    for (Record* record : m_Records)
        record->binding = -1;
}

void ConstantBuffersGLES::UpdateBytes(int32_t index, uint32_t offset, const void* data, uint32_t length)
{
    if (!IsValid(index) || data == nullptr)
        return;
    Record& record = *m_Records[index];
    // The sum is taken in 64 bits so that a large offset cannot wrap past the check; a write that
    // does not fit is dropped whole.
    if (uint64_t(offset) + length > record.block.size())
        return;
    uint8_t* target = record.block.data() + offset;
    if (std::memcmp(target, data, length) == 0)
        return;
    std::memcpy(target, data, length);
    record.dirty = 1;
}

void ConstantBuffersGLES::LinkEyeVariants(uint32_t left, uint32_t right, uint32_t combined, uint32_t size)
{
    Record* record = Find(combined, size);
    if (record == nullptr)
        return;
    // Either pointer may be null when no such variant exists. Records are allocated one by one, so
    // these pointers survive growth of m_Records.
    record->eyes[0] = Find(left, size);
    record->eyes[1] = Find(right, size);
}

void ConstantBuffersGLES::UploadAndBind(int32_t eye, bool skipIdentical)
{
    GLApiLayer* layer = GLApiLayer::Current();
    for (Record* record : m_Records)
    {
        Record* used = record;
        if (eye == 0 || eye == 1)
        {
            // Two missing variants are both null and so count as identical too.
            if (skipIdentical && record->eyes[0] == record->eyes[1])
                continue;
            if (record->eyes[eye] != nullptr)
                used = record->eyes[eye];
        }
        if (used->dirty)
        {
            if (used->buffer->IsInFlight())
            {
                used->buffer->Release();
                used->buffer = m_Pool->Acquire(used->block.size(), kBufferUsageGLESConstant, false);
            }
            used->buffer->Upload(0, used->block.size(), used->block.data());
            used->dirty = 0;
        }
        // The binding point comes from the listed record even when an eye's variant supplies the
        // buffer.
        if (record->binding >= 0 && layer != nullptr)
            layer->BindBufferBase(0, uint32_t(record->binding), used->buffer->GetBuffer());
    }
}

void ConstantBuffersGLES::MarkAllUsed()
{
    for (Record* record : m_Records)
    {
        if (record->binding >= 0)
            record->buffer->MarkUsed();
    }
}

void ConstantBuffersGLES::DestroyAll()
{
    for (Record* record : m_Records)
    {
        // The buffer goes back to the pool, so the pool must outlive this object.
        record->buffer->Release();
        DeleteObjectWithLabel(record, kMemGfxDevice);
    }
    m_Records.clear();
}
