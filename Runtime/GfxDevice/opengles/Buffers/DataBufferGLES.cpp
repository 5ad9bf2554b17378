/*
 * Wraps one GL buffer whose storage is created late: the constructor only records the size unless
 * asked to clear, and the first upload, map or copy into it allocates. Uses are stamped with the
 * pool's current frame, and IsInFlight compares the last one with the pool's completed frame.
 * Release passes the object to the pool, which then decides between reuse and deletion.
 */
#include "Runtime/GfxDevice/opengles/Buffers/DataBufferGLES.h"

#include "Runtime/GfxDevice/opengles/Api/GLApiLayer.h"
#include "Runtime/GfxDevice/opengles/Api/GLEnums.h"
#include "Runtime/GfxDevice/opengles/Buffers/DataBufferPoolGLES.h"
#include "Runtime/Logging/LogSystem.h"

namespace
{
// Indexed by usage class, so the order must follow the class numbers.
const GLenum kUsageHints[kBufferUsageGLESCount] =
{
    GL_STATIC_DRAW, GL_DYNAMIC_DRAW, GL_STREAM_DRAW, GL_STATIC_COPY, GL_STATIC_DRAW, GL_DYNAMIC_DRAW,
    GL_STREAM_DRAW, GL_STATIC_DRAW, GL_DYNAMIC_DRAW, GL_DYNAMIC_DRAW, GL_DYNAMIC_DRAW,
};

enum { kSlotElementArray = 0, kSlotArray = 1, kSlotCopyWrite = 2 };

GLApiLayer& Layer()
{
    return *GLApiLayer::Current();
}
}

GLenum GetBufferUsageHintGLES(uint32_t usage)
{
    return usage < kBufferUsageGLESCount ? kUsageHints[usage] : GLenum(GL_DYNAMIC_DRAW);
}

DataBufferGLES::DataBufferGLES(DataBufferPoolGLES& pool, uint64_t size, uint32_t usage, bool clear)
    : m_Pool(&pool)
    , m_Size(size)
    , m_Usage(usage)
    , m_UsageHint(GetBufferUsageHintGLES(usage))
{
    if (usage >= kBufferUsageGLESCount)
        PrintToConsole("ERROR: Invalid DataBufferGLES usage: %d", int(usage));
    if (clear)
    {
        AllocateStorage(size, nullptr);
        Layer().ClearBuffer(m_Buffer, GetUploadTarget(), 0, size);
    }
}

DataBufferGLES::~DataBufferGLES()
{
    // Without a current layer there is nothing to delete the GL name through, so that step is
    // skipped.
    if (m_Buffer != 0 && GLApiLayer::Current() != nullptr)
        Layer().DeleteBuffer(m_Buffer);
}

int32_t DataBufferGLES::GetUploadTarget() const
{
    // With copy buffers, uploads go through the copy-write slot, which leaves the vertex and index
    // bindings alone. On Mali, classes 0-2 and 4-6 use the array and element-array slots instead;
    // classes 3 and 7-10 do not make that exception.
    const GLLayerFeatures& features = Layer().GetFeatures();
    const int32_t copyOr = features.hasCopyBuffers ? kSlotCopyWrite : -1;
    switch (m_Usage)
    {
        case 3: case 7: case 8: case 9: case 10:
            return copyOr >= 0 ? copyOr : kSlotArray;
        case 0: case 1: case 2:
            return features.isMali || copyOr < 0 ? kSlotArray : copyOr;
        case 4: case 5: case 6:
            return features.isMali || copyOr < 0 ? kSlotElementArray : copyOr;
        default:
            return int32_t(0xDEADDEAD);
    }
}

void DataBufferGLES::Release()
{
    m_Pool->Release(this);
}

void DataBufferGLES::AllocateStorage(uint64_t size, const void* data)
{
    GLApiLayer& layer = Layer();
    if (m_Buffer != 0)
        layer.BufferData(m_Buffer, GetUploadTarget(), size, data, m_UsageHint);
    else
        m_Buffer = layer.CreateBuffer(GetUploadTarget(), size, data, m_UsageHint);
    m_Size = size;
    m_AllocationFrame = m_Pool->GetCurrentFrame();
    m_StorageAllocated = 1;
}

void DataBufferGLES::EnsureStorage(uint64_t size)
{
    if (!m_StorageAllocated || m_Size < size)
        AllocateStorage(size, nullptr);
}

void DataBufferGLES::Upload(uint64_t offset, uint64_t size, const void* data)
{
    if (!m_StorageAllocated)
    {
        if (offset == 0 && size == m_Size)
        {
            AllocateStorage(size, data);
            return;
        }
        // A partial write needs the full storage first: 16 bytes at offset 0 of a 64-byte buffer
        // allocate 64 and then fill the first 16.
        AllocateStorage(m_Size, nullptr);
    }
    if (data != nullptr)
        Layer().BufferSubData(m_Buffer, GetUploadTarget(), offset, size, data);
    MarkWritten();
}

void DataBufferGLES::MarkWritten()
{
    m_LastWriteFrame = m_Pool->GetCurrentFrame();
}

void DataBufferGLES::MarkUsed()
{
    m_LastUseFrame = m_Pool->GetCurrentFrame();
}

void* DataBufferGLES::Map(uint64_t offset, uint64_t length, GLbitfield access)
{
    if (!m_StorageAllocated)
        AllocateStorage(m_Size, nullptr);
    // Remembered for Unmap, so that a mapping for reading alone does not count as a write.
    m_MappedReadOnly = (access & GL_MAP_READ_BIT) && !(access & GL_MAP_WRITE_BIT);
    return Layer().MapBufferRange(m_Buffer, GetUploadTarget(), offset, length, access);
}

void DataBufferGLES::FlushMapped(uint64_t offset, uint64_t length)
{
    GLApiLayer& layer = Layer();
    if (layer.GetFeatures().hasBufferRangeMapping)
        layer.FlushMappedBufferRange(m_Buffer, GetUploadTarget(), offset, length);
}

void DataBufferGLES::Unmap()
{
    Layer().UnmapBuffer(m_Buffer, GetUploadTarget());
    if (!m_MappedReadOnly)
        MarkWritten();
}

void DataBufferGLES::CopyFrom(const DataBufferGLES& source, uint64_t sourceOffset, uint64_t destinationOffset, uint64_t size)
{
    if (!m_StorageAllocated)
        AllocateStorage(m_Size, nullptr);
    // Storage is ensured for the destination alone; the source must already have its own.
    Layer().CopyBufferSubData(source.m_Buffer, m_Buffer, sourceOffset, destinationOffset, size);
    MarkWritten();
}

bool DataBufferGLES::IsInFlight() const
{
    // A buffer last used in frame 4 is in flight while the completed frame is 0 to 3, and done
    // once it reaches 4. One that was never marked has last use 0, which no completed frame is
    // below, so it counts as idle at once.
    return m_Pool->GetCompletedFrame() < m_LastUseFrame && m_LastUseFrame <= m_Pool->GetCurrentFrame();
}
