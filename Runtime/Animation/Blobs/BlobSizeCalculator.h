#pragma once

#include <cstddef>
#include <cstdint>

// The size a record takes when the blob writers lay it out: values aligned to their size, float4
// to 16, offset pointers to 8, each record aligned to its alignment before and after its fields.
// Targets of offset pointers are not counted.
class BlobSizeCalculator
{
public:
    explicit BlobSizeCalculator(bool wideOffsets, int32_t auxFlag = 0) : m_WideOffsets(wideOffsets), m_AuxFlag(auxFlag) {}

    void AlignTo(size_t alignment) { m_Size = (m_Size + alignment - 1) / alignment * alignment; }
    void AddValue(size_t size)
    {
        AlignTo(size);
        m_Size += size;
    }
    // 8 bytes aligned to 8, the second half padding under 4-byte offsets; 8 more with the
    // auxiliary flag.
    void AddOffsetPtr()
    {
        AlignTo(8);
        m_Size += m_AuxFlag != 0 ? 16 : 8;
    }
    // A field of a record whose Transfer template serves the stream serializers too; defined
    // with the blob writers.
    template<class T>
    void Transfer(T& data, const char* name);

    bool HasWideOffsets() const { return m_WideOffsets; }
    uint64_t GetSize() const { return m_Size; }

private:
    uint64_t m_Size = 0;
    bool m_WideOffsets;
    int32_t m_AuxFlag;
};
