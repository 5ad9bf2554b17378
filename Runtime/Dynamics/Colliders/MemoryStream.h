#pragma once

#include <cstdint>

#include "Platform/PhysicsKit/PhysicsKitCooking.h"
#include "Runtime/Allocator/MemoryLabels.h"

// One growable byte buffer seen by the kit as both an output stream (cooking writes into it)
// and an input stream (mesh creation reads it back from the start).
class MemoryStream : public PhysicsKit::OutputStream, public PhysicsKit::InputStream
{
public:
    explicit MemoryStream(MemLabelId label) : m_Label(label) {}
    // Reads the given bytes in place; the stream neither copies nor frees them.
    MemoryStream(const uint8_t* data, uint32_t length, MemLabelId label);
    // A new buffer of length bytes, owned by the stream, for the caller to fill through GetData.
    MemoryStream(uint32_t length, MemLabelId label);
    ~MemoryStream() override;
    MemoryStream(const MemoryStream&) = delete;
    MemoryStream& operator=(const MemoryStream&) = delete;

    // Appends; a buffer too small grows by 4096 bytes, or by twice the write when it is larger.
    uint32_t write(const void* source, uint32_t count) override;
    // Copies at most the bytes between the read position and the end of the data.
    uint32_t read(void* destination, uint32_t count) override;

    uint8_t* GetData() const { return m_Data; }
    uint32_t GetLength() const { return m_Length; }
    uint32_t GetCapacity() const { return m_Capacity; }

private:
    uint8_t* m_Data = nullptr;
    bool m_Owned = true;
    MemLabelId m_Label;
    uint32_t m_Capacity = 0;
    uint32_t m_Length = 0;
    uint32_t m_ReadPosition = 0;
};
