#pragma once

#include <cstdint>

// The names of the engine-provided shader values: they index the device's built-in vectors,
// matrices and textures and the per-instance matrix slots of GPU program parameters. Look-ups
// search tables sorted once on first use; any thread may call them.

// The name at the index, or "<noninit>" outside the table.
const char* GetBuiltinVectorName(int32_t index);
const char* GetBuiltinMatrixName(int32_t index);
const char* GetBuiltinTextureName(int32_t index);
const char* GetBuiltinInstanceMatrixName(int32_t index);

// True when the name (or one of its aliases or array names) is known; the index is written
// when the pointer is not null.
bool FindBuiltinVector(const char* name, int32_t* index);
bool FindBuiltinMatrix(const char* name, int32_t* index);
bool FindBuiltinTexture(const char* name, int32_t* index);
bool FindBuiltinInstanceMatrix(const char* name, int32_t* index);
// The index of a known name, -1 otherwise (device setters ignore -1).
int32_t GetBuiltinVectorIndex(const char* name);
int32_t GetBuiltinMatrixIndex(const char* name);

// Elements of the array that starts at the index; 1 for single values.
int32_t GetBuiltinVectorArraySize(int32_t index);
int32_t GetBuiltinMatrixArraySize(int32_t index);

// A member of a per-draw group, compared without regard to letter case.
bool IsPerDrawBuiltinName(const char* name);

enum { kPerDrawGroupCount = 9, kPerDrawMaxRows = 64 };

// One member of a shader constant buffer as the shader describes it.
struct PerDrawMember
{
    const char* name;
    int32_t typeCode;    // 3 vector, 4 matrix
    int32_t rowCount;    // 16-byte rows: 1 for a vector, 4 for a matrix
    int32_t offset;      // bytes from the start of the buffer
    int32_t arraySize;   // 0 for a single value
};

// Recognises a shader constant buffer as a combination of the built-in per-draw groups, each in
// one contiguous block, so the engine can fill it directly.
struct PerDrawLayout
{
    enum Status : int32_t
    {
        kFine = 0,
        kWrongType = 1,
        kArrayMember = 2,
        kUnaligned = 3,
        kBeyondSize = 4,
        kRowClash = 5,
        kSizeDiffers = 6,
    };

    struct Row
    {
        int32_t group;
        int32_t member;      // -1 for a free row
        int32_t offset;      // bytes of the row within its group, -1 for a free row
    };

    uint32_t groupMask;      // bit g when group g occurs
    int32_t status;
    int32_t size;            // -1 until set
    Row rows[kPerDrawMaxRows];

    void Reset();
    // The first call stores the size; a later different one marks the layout unusable.
    void SetSize(int32_t bufferSize);
    void AddMember(const PerDrawMember& member);
    // Each present group's start in bytes (-1 for absent groups); false when a group is not one
    // contiguous block.
    bool ComputeGroupOffsets(int32_t offsets[kPerDrawGroupCount]) const;
};
