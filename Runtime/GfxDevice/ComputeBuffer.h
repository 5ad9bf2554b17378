#pragma once

#include <cstddef>
#include <cstdint>

class GfxDevice;
struct GfxBuffer;

// The native side of a script's compute buffer: count elements of stride bytes in one GPU
// buffer under a compute-buffer id of the real device. Without compute support it has neither.
// Every live buffer is in one list. Main thread only.
class ComputeBuffer
{
public:
    enum TypeFlags : uint32_t
    {
        kTypeRaw = 1u << 0,
        kTypeAppend = 1u << 1,
        kTypeCounter = 1u << 2,
        kTypeIndirectArguments = 1u << 8,
    };

    // A size of count x stride beyond 32 bits is refused with an error: no GPU buffer.
    ComputeBuffer(uint64_t count, uint64_t stride, uint32_t typeFlags);
    ~ComputeBuffer();
    ComputeBuffer(const ComputeBuffer&) = delete;
    ComputeBuffer& operator=(const ComputeBuffer&) = delete;

    // Uploads the whole elements of data that fit from offset on, which must be a multiple of
    // the stride inside the buffer; anything else uploads nothing.
    void SetData(GfxDevice& device, const void* data, size_t size, size_t offset);
    // Only for buffers with an append or counter type bit.
    void SetCounterValue(uint32_t value);
    // Copies the source's counter (append or counter type only) into the destination at the
    // offset, which should be a multiple of 4 (warned, copied all the same) and must leave room
    // for the 4 bytes.
    static void CopyCount(ComputeBuffer* source, ComputeBuffer* destination, uint32_t destinationOffset);

    uint64_t GetCount() const { return m_Count; }
    uint64_t GetStride() const { return m_Stride; }
    uint32_t GetBufferID() const { return m_BufferID; }
    uint32_t GetTypeFlags() const { return m_TypeFlags; }
    GfxBuffer* GetBuffer() const { return m_Buffer; }
    void* GetOwner() const { return m_Owner; }
    void SetOwner(void* owner) { m_Owner = owner; }

    static ComputeBuffer* GetFirst();
    ComputeBuffer* GetNext() const { return m_Next; }

private:
    void CreateGPUBuffer();
    bool HasCounter() const { return (m_TypeFlags & (kTypeAppend | kTypeCounter)) != 0; }

    uint64_t m_Count;
    uint64_t m_Stride;
    uint32_t m_BufferID = 0;       // 0 for none
    uint32_t m_TypeFlags;
    GfxBuffer* m_Buffer = nullptr;  // null without compute support
    ComputeBuffer* m_Previous = nullptr;
    ComputeBuffer* m_Next = nullptr;
    void* m_Owner = nullptr;        // the managed object, when a script made it
};
