#pragma once

#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class DataBufferGLES;

// What the device keeps of a buffer shaders write.
struct BufferRandomWriteGLES
{
    uint64_t lastWriteStamp = 0;     // barrier counter of the last GPU write
    int32_t counterBinding = -1;     // atomic-counter binding point, -1 none
    uint32_t counterOffset = 0;      // byte offset of its slot in the shared counter buffer
    int32_t counterSlot = -1;        // the shared-counter slot it owns, -1 none
    uint64_t counterHandOverStamp = 0;
    TextureID viewTexture;           // its texture-buffer view, 0 for none
};

// A vertex, index or compute buffer of the OpenGL ES device. Its storage is a pooled GL buffer,
// which is replaced rather than overwritten while the GPU may still read it.
class BufferGLES : public GfxBuffer
{
public:
    explicit BufferGLES(const GfxBufferDesc& description);
    ~BufferGLES();

    BufferGLES(const BufferGLES&) = delete;
    BufferGLES& operator=(const BufferGLES&) = delete;

    // Storage of the whole size, with the data when given; append and counter buffers also get
    // their 4-byte counter buffer.
    void Initialize(const void* data);
    // The slot's pooled buffer, replaced when smaller than size or in flight.
    DataBufferGLES* EnsureDataBuffer(DataBufferGLES*& slot, uint64_t size, uint32_t usage);
    DataBufferGLES*& Primary() { return m_Primary; }
    DataBufferGLES* GetCounter() const { return m_Counter; }
    // The GL name of the storage, 0 without storage.
    uint32_t GetGLName() const;
    uint32_t GetUsage() const { return m_Usage; }
    bool IsRandomWrite() const { return (desc.flags & GfxBufferDesc::kFlagRandomWriteMask) != 0; }
    void MarkUsed();

    BufferRandomWriteGLES* randomWrite = nullptr;   // owned; random-write buffers only

    // An open BeginBufferWrite: mapped GL memory, or the CPU staging copy.
    dynamic_array<uint8_t> staging{kMemGfxDevice};
    uint64_t writeOffset = 0;
    bool writeMapped = false;

private:
    DataBufferGLES* m_Primary = nullptr;
    DataBufferGLES* m_Counter = nullptr;
    uint32_t m_Usage;
};
