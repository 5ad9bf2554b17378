#pragma once

#include <cstdint>
#include <memory>

#include "Runtime/Containers/DynamicArray.h"

class MTLBuffer;
class MetalBufferBindings;
class MetalScratchBuffer;

// One pool of constant buffers laid out together in a block of the frame scratch buffer. A copy
// the GPU may read (bound) is never written again: a changing write copies the pool first.
struct ConstantBufferPool
{
    enum State : uint32_t
    {
        kUnused = 0,
        kLayoutNeeded = 1,
        kWritten = 2,       // written and not yet bound
        kBound = 3,
        kRebindNeeded = 4,  // bound, but the encoder forgot it (InvalidateState)
    };

    std::shared_ptr<MTLBuffer> buffer;  // the current block's
    uint8_t* contents = nullptr;        // of the block
    uint32_t blockOffset = 0;           // of the block in the buffer
    uint32_t blockSize = 0;
    uint32_t frame = 0;
    uint32_t writeOffset = 0;           // of the current copy in the block
    uint32_t size = 0;                  // laid-out size of the pool's buffers
    uint32_t state = kUnused;
    bool hasCopy = false;               // the current copy holds this program set's data
};

struct ConstantBufferDesc
{
    uint64_t key;           // size << 32 | name
    int32_t pool;
    uint32_t size;
    int32_t offset;         // in the pool's copy; -1 until laid out
    uint32_t laidOutSize;   // the size the offset was given for
    int32_t bindIndex[6];   // per program stage (0 compute, 1 vertex, 2 fragment, 3 hull, 4 domain, 5 geometry); -1 unused
};

// The constant buffers of the bound programs, in CPU-visible memory from the frame scratch buffer:
// values are written in place and a buffer is rebound only when its data or place changed. Pool 0
// holds ordinary buffers, 1 instancing buffers, 4 the draw-call information and stereo eye index.
// The device's owner thread only.
class MetalConstantBufferManager
{
public:
    enum
    {
        kPoolCount = 5,
        kBlockSize = 256 * 1024,
        kBufferAlignment = 64,
    };

    explicit MetalConstantBufferManager(MetalScratchBuffer& scratch) : m_Scratch(scratch) {}

    // A program set begins: no buffers, every pool unused (its old copies stay for the GPU).
    void Reset();
    void AddConstantBuffer(uint64_t key, uint32_t size, bool instancing, int32_t stage, int32_t bindIndex);
    int32_t FindConstantBuffer(uint64_t key) const;
    // The buffer takes the new key and the size it names (its high 32 bits); its pool is laid out
    // again, keeping what fits.
    void RemapConstantBuffer(int32_t index, uint64_t key);
    // Gives the pool a new copy after the old one with a 64-byte aligned offset per buffer, keeping
    // what the buffers held.
    void LayoutPool(int32_t pool);
    // False when no block could be had.
    bool EnsurePoolSpace(int32_t pool);
    // True when the buffer's bytes changed. A bound copy is never written: unchanged writes of up
    // to 64 bytes return false, others copy the pool first. Writes past the buffer's end or into a
    // pool no program uses do nothing and return false.
    bool WriteConstantBuffer(int32_t index, uint32_t offset, const void* data, uint32_t length);
    // The current bytes of the buffer, or null.
    const uint8_t* ContentsOf(int32_t index) const;
    void BindDirtyConstantBuffers(MetalBufferBindings& bindings);
    void BindSpecialConstantBuffers(MetalBufferBindings& bindings);
    // The stage's buffers bound on the compute stage (tessellation kernels).
    void BindStageBuffersOnCompute(MetalBufferBindings& bindings, int32_t stage);
    // Writes {first, max(count, 1), 0, 0} when a program reads the draw-call information.
    void SetDrawCallInfo(uint32_t firstInstance, uint32_t instanceCount, MetalBufferBindings& bindings);
    // Bound pools must be bound again (the encoder's bindings were forgotten).
    void MarkBoundPoolsForRebinding();
    // A frame begins: pool 0 takes a fresh block, pools 1 and 4 continue theirs, no buffers.
    void BeginFrame();
    // At submit: the next layout takes a new block.
    void CloseBlocks();

    // Around drawing with other programs (the clear quad): the written pools' bytes, and copying
    // them back into pools of unchanged size.
    struct SavedContents
    {
        const uint8_t* data[kPoolCount] = {};
        uint32_t size[kPoolCount] = {};
    };
    SavedContents SaveContents() const;
    void RestoreContents(const SavedContents& saved);

    size_t GetBufferCount() const { return m_Buffers.size(); }
    const ConstantBufferDesc& GetBuffer(int32_t index) const { return m_Buffers[index]; }
    const ConstantBufferPool& GetPool(int32_t pool) const { return m_Pools[pool]; }
    int32_t GetDrawCallInfoIndex() const { return m_DrawCallInfo; }
    // The stereo buffers the bound programs read, or -1.
    int32_t GetStereoGlobalsIndex() const { return m_StereoGlobals; }
    int32_t GetStereoEyeIndexIndex() const { return m_StereoEyeIndex; }

private:
    uint8_t* CopyOf(const ConstantBufferPool& pool) const { return pool.contents != nullptr ? pool.contents + pool.writeOffset : nullptr; }
    void Bind(const ConstantBufferDesc& desc, const ConstantBufferPool& pool, MetalBufferBindings& bindings, int32_t firstStage, int32_t lastStage);

    MetalScratchBuffer& m_Scratch;
    ConstantBufferPool m_Pools[kPoolCount];
    dynamic_array<ConstantBufferDesc> m_Buffers{kMemGfxDevice};
    int32_t m_DrawCallInfo = -1;
    int32_t m_StereoGlobals = -1;
    int32_t m_StereoEyeIndex = -1;
};

// The keys of the special buffers: size << 32 | interned name.
uint64_t MetalDrawCallInfoKey();
uint64_t MetalStereoEyeIndexKey();
uint64_t MetalStereoGlobalsKey();
