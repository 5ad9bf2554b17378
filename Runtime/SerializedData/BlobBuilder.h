#pragma once

#include <cstdint>
#include <cstring>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/SerializedData/TransferBase.h"

// Where an offset pointer was written: its field, its target and the blob's size before the
// target was written. All three are kBlobNullOffset for a null pointer.
struct BlobOffsetReport
{
    uint64_t fieldOffset;
    uint64_t targetOffset;
    uint64_t sizeBefore;
};

constexpr uint64_t kBlobNullOffset = 0xFFFFF;

// Writes one contiguous, position-independent block: structures follow each other in a byte
// buffer and refer to each other by offset pointers holding (target - field), 0 for null.
// Offsets are 8 bytes wide for target platforms 19, 24, 25 and -2, 4 bytes otherwise.
class BlobBuilder : public TransferBase
{
public:
    BlobBuilder(dynamic_array<uint8_t>& output, TransferFlags flags, int32_t targetPlatform);
    // The open-structure stack may point into the builder itself.
    BlobBuilder(const BlobBuilder&) = delete;
    BlobBuilder& operator=(const BlobBuilder&) = delete;

    // Opens a structure at the buffer's end rounded up to alignment; its bytes start zero.
    void Push(size_t size, const void* source, size_t alignment);
    // Closes the innermost structure.
    void Pop();
    // Writes an offset pointer into the innermost structure whose target is the buffer's end
    // rounded up to targetAlignment; the caller then writes the target.
    void TransferOffsetPtr(bool nonNull, BlobOffsetReport* report, size_t targetAlignment);
    // With reduce-copy on, folds the target of report onto an earlier identical run of bytes
    // (candidates every step bytes) and drops the copy.
    void ReduceCopy(const BlobOffsetReport& report, size_t step);

    template<class T>
    void Transfer(T& data, const char* name, int32_t metaFlags = 0);

    // Moves the innermost structure's cursor up so that the next value starts at a position that
    // is a multiple of alignment.
    void AlignCursor(size_t alignment);
    // True until the next value or pointer opens a structure of its own.
    bool IsRootPending() const { return m_RootPending != 0; }

    void Align() {}
    int32_t GetAuxFlag() const { return 0; }
    void SetReduceCopy(bool reduce) { m_ReduceCopy = reduce ? 1 : 0; }
    bool HasWideOffsets() const { return m_WideOffsets != 0; }
    int32_t GetTargetPlatform() const { return m_TargetPlatform; }

private:
    struct OpenStructure
    {
        uint64_t start;
        uint64_t written;
        const void* source;
        uint64_t size;
    };

    // Writes size bytes at the innermost structure's next position aligned to alignment.
    void WriteValue(const void* data, size_t size, size_t alignment);

    dynamic_array<uint8_t>* m_Output;
    int32_t m_TargetPlatform;
    uint8_t m_RootPending;   // the next value starts a structure of its own
    uint8_t m_ReduceCopy;
    uint8_t m_WideOffsets;
    // Blobs nest a few levels deep: the stack starts in the builder and moves to the heap only
    // past that, so that writing into a caller's buffer allocates nothing.
    static constexpr size_t kInlineStructures = 16;
    OpenStructure m_InlineStructures[kInlineStructures];
    dynamic_array<OpenStructure> m_Structures;
};

template<class T>
void BlobBuilder::Transfer(T& data, const char*, int32_t)
{
    if constexpr (kIsBasicTransferType<T>)
    {
        if (m_RootPending || m_Structures.empty())
        {
            Push(sizeof(T), &data, alignof(T));
            WriteValue(&data, sizeof(T), sizeof(T));
            Pop();
            return;
        }
        WriteValue(&data, sizeof(T), sizeof(T));
    }
    else
    {
        data.Transfer(*this);
    }
}
