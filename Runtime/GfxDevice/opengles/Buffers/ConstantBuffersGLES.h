#pragma once

#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"

class DataBufferGLES;
class DataBufferPoolGLES;

// The device's shader constant buffers: memory blocks mirrored into pooled uniform buffers,
// uploaded only when their bytes changed. Key = identifier in the low 32 bits, size in bytes in
// the high 32 bits.
class ConstantBuffersGLES
{
public:
    explicit ConstantBuffersGLES(DataBufferPoolGLES& pool) : m_Pool(&pool) {}
    ~ConstantBuffersGLES() { DestroyAll(); }

    ConstantBuffersGLES(const ConstantBuffersGLES&) = delete;
    ConstantBuffersGLES& operator=(const ConstantBuffersGLES&) = delete;

    // The record of the key, created (zero-filled unless data is given) when absent; given data
    // replaces the block and marks it dirty.
    int32_t FindOrCreate(uint64_t key, const void* data, uint32_t length);
    int32_t IndexOf(uint64_t key) const;
    void SetBinding(int32_t index, int32_t binding);
    void MoveBinding(int32_t from, int32_t to);
    void ClearBindings();
    // Marks the record dirty only when the bytes differ; invalid indices are ignored.
    void UpdateBytes(int32_t index, uint32_t offset, const void* data, uint32_t length);
    // The combined record's variants for the left and right eye.
    void LinkEyeVariants(uint32_t left, uint32_t right, uint32_t combined, uint32_t size);
    // eye: 0 or 1 uses the eye's variant of each record, 2 the records themselves. Dirty records
    // are uploaded (into a fresh buffer when theirs is in flight); bound records are bound.
    void UploadAndBind(int32_t eye, bool skipIdentical);
    void MarkAllUsed();
    void DestroyAll();

    int32_t GetCount() const { return int32_t(m_Records.size()); }
    bool IsDirty(int32_t index) const { return m_Records[index]->dirty != 0; }
    DataBufferGLES* GetBuffer(int32_t index) const { return m_Records[index]->buffer; }
    const uint8_t* GetData(int32_t index) const { return m_Records[index]->block.data(); }

private:
    struct Record
    {
        uint64_t key;
        Record* eyes[2];                  // per-eye variants, null when none
        dynamic_array<uint8_t> block{kMemGfxDevice};
        DataBufferGLES* buffer;
        int16_t binding;                  // -1 none
        uint8_t dirty;
    };

    bool IsValid(int32_t index) const { return index >= 0 && index < int32_t(m_Records.size()); }
    Record* Find(uint32_t identifier, uint32_t size) const;

    DataBufferPoolGLES* m_Pool;
    dynamic_array<Record*> m_Records{kMemGfxDevice};
};
