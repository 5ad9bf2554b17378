#pragma once

#include <atomic>
#include <cstdint>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Jobs/JobFence.h"

struct Matrix4x4f;

// The skin matrices of one GPU skinning: a 64-byte header and the matrices right after it, in one
// job-temporary block. A job fills the matrices; the device that uploads them releases the
// record, and the last release frees the block.
class MatrixArrayJobOutput
{
public:
    // A record for count matrices with one reference; the matrices are not initialised.
    static MatrixArrayJobOutput* Create(uint64_t count);

    virtual ~MatrixArrayJobOutput() {}

    void Retain() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    // Drops one reference; the last one frees the record under its label.
    void Release();

    Matrix4x4f* GetMatrices() const { return m_Matrices; }
    uint64_t GetCount() const { return m_Count; }
    JobFence& GetFence() { return m_Fence; }
    int32_t GetRefCount() const { return m_RefCount.load(std::memory_order_relaxed); }

private:
    MatrixArrayJobOutput(MemLabelId label, Matrix4x4f* matrices, uint64_t count) : m_Label(label), m_Matrices(matrices), m_Count(count) {}

    MemLabelId m_Label;
    std::atomic<int32_t> m_RefCount{1};
    Matrix4x4f* m_Matrices;            // right after the header
    uint64_t m_Count;
    JobFence m_Fence;                  // of the job that fills the matrices; empty when done
};
