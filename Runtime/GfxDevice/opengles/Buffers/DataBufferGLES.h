#pragma once

#include <cstdint>

#include "Runtime/GfxDevice/opengles/Api/GLEntryPoints.h"

class DataBufferPoolGLES;

// Usage classes of pooled buffers: 0-3 vertex data by buffer mode, 4-6 index data by mode,
// 7 unused, 8 constant and uniform buffers, 9 random-write buffers, 10 random-write scratch.
enum
{
    kBufferUsageGLESCount = 11,
    kBufferUsageGLESConstant = 8,
    kBufferUsageGLESRandomWrite = 9,
};

// The GL usage hint of a usage class.
GLenum GetBufferUsageHintGLES(uint32_t usage);

// One GL buffer object of the pool. The GPU may still read it while it is in flight (used in a
// frame the GPU has not finished); its owner then releases it and takes another instead of
// writing into it.
class DataBufferGLES
{
public:
    // A usage class above 10 is reported and treated as dynamic. With clear, storage of the size
    // is allocated and zeroed.
    DataBufferGLES(DataBufferPoolGLES& pool, uint64_t size, uint32_t usage, bool clear);
    ~DataBufferGLES();

    DataBufferGLES(const DataBufferGLES&) = delete;
    DataBufferGLES& operator=(const DataBufferGLES&) = delete;

    // Hands the buffer back to its pool; the caller must not use it afterwards.
    void Release();

    void AllocateStorage(uint64_t size, const void* data);
    void EnsureStorage(uint64_t size);
    // Without storage, a write of the whole buffer at offset 0 becomes its allocation.
    void Upload(uint64_t offset, uint64_t size, const void* data);
    void MarkWritten();
    void MarkUsed();
    void* Map(uint64_t offset, uint64_t length, GLbitfield access);
    void FlushMapped(uint64_t offset, uint64_t length);
    void Unmap();
    void CopyFrom(const DataBufferGLES& source, uint64_t sourceOffset, uint64_t destinationOffset, uint64_t size);
    bool IsInFlight() const;
    // The buffer slot of the GLApiLayer this class's data is uploaded through.
    int32_t GetUploadTarget() const;

    GLuint GetBuffer() const { return m_Buffer; }
    uint64_t GetSize() const { return m_Size; }
    uint32_t GetUsage() const { return m_Usage; }
    GLenum GetUsageHint() const { return m_UsageHint; }
    bool HasStorage() const { return m_StorageAllocated != 0; }
    uint32_t GetLastUseFrame() const { return m_LastUseFrame; }
    uint32_t GetLastWriteFrame() const { return m_LastWriteFrame; }

private:
    DataBufferPoolGLES* m_Pool;
    GLuint m_Buffer = 0;                  // 0 until storage exists
    uint64_t m_Size;
    uint32_t m_Usage;
    GLenum m_UsageHint;
    uint8_t m_StorageAllocated = 0;
    uint8_t m_MappedReadOnly = 0;
    uint32_t m_AllocationFrame = 0;
    uint32_t m_LastWriteFrame = 0;
    uint32_t m_LastUseFrame = 0;
};
