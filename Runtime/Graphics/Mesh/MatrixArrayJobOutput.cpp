/*
 * Places a reference-counted record and its matrix array in one block, so that the last release
 * destroys the record and frees both with a single call.
 */
#include "Runtime/Graphics/Mesh/MatrixArrayJobOutput.h"

#include <new>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/Math/Matrix4x4f.h"

namespace
{
const uint64_t kHeaderSize = 64;
}

static_assert(sizeof(MatrixArrayJobOutput) <= kHeaderSize, "the header keeps the matrices at byte 64");

MatrixArrayJobOutput* MatrixArrayJobOutput::Create(uint64_t count)
{
    void* block = AllocateWithLabel(kHeaderSize + count * sizeof(Matrix4x4f), 64, kMemTempJobAlloc, 0, __FILE__, __LINE__);
    if (block == nullptr)
        return nullptr;
    Matrix4x4f* matrices = reinterpret_cast<Matrix4x4f*>(static_cast<uint8_t*>(block) + kHeaderSize);
    return new (block) MatrixArrayJobOutput(kMemTempJobAlloc, matrices, count);
}

void MatrixArrayJobOutput::Release()
{
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    // Copied out first, because the destructor ends the life of the member while the free still
    // needs the label.
    const MemLabelId label = m_Label;
    this->~MatrixArrayJobOutput();
    FreeWithLabel(this, label);
}
