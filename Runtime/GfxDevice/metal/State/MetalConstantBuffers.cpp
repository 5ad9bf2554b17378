/*
 * Packs the constant buffers of the current programs into pools and hands their places to
 * MetalBufferBindings. After Reset or BeginFrame, AddConstantBuffer registers buffers and marks
 * their pools for layout; the first write or bind then runs LayoutPool, which assigns the offsets,
 * with EnsurePoolSpace finding room for the copy. The pool state steers the rest: a changing write
 * to a bound pool moves on to a new copy and sets kWritten, and binding sets kBound. Buffer
 * indices hold only until the next Reset or BeginFrame, since both empty the list.
 */
#include "Runtime/GfxDevice/metal/State/MetalConstantBuffers.h"

#include <algorithm>
#include <cstring>

#include "Platform/Metal/MTLBuffer.h"
#include "Runtime/GfxDevice/metal/Frame/MetalFrame.h"
#include "Runtime/GfxDevice/metal/Resources/MetalScratchBuffer.h"
#include "Runtime/GfxDevice/metal/State/MetalBufferBindings.h"
#include "Runtime/Shaders/FastPropertyName.h"

namespace
{
const int32_t kStagePool = 0;
const int32_t kInstancingPool = 1;
const int32_t kSpecialPool = 4;

uint64_t KeyOf(const char* name, uint32_t size)
{
    FastPropertyName property;
    property.Init(name);
    // The size fills the high half, so two buffers with one name and different sizes get different
    // keys, and RemapConstantBuffer can read the size back with a shift.
    return uint64_t(uint32_t(property.index)) | (uint64_t(size) << 32);
}

uint32_t RoundUp(uint32_t value, uint32_t multiple)
{
    // Integer division drops the remainder, so this works for multiples that are not powers of
    // two: 300000 with a multiple of 262144 gives 524288. A value of 0 stays 0.
    return (value + multiple - 1) / multiple * multiple;
}
}

uint64_t MetalDrawCallInfoKey()
{
    // The static is initialized on the first call, so the name is looked up once and later calls
    // just return the key.
    static const uint64_t s_Key = KeyOf("VorelDrawCallInfo", 16);
    return s_Key;
}

uint64_t MetalStereoEyeIndexKey()
{
    static const uint64_t s_Key = KeyOf("VorelStereoEyeIndex", 16);
    return s_Key;
}

uint64_t MetalStereoGlobalsKey()
{
    static const uint64_t s_Key = KeyOf("VorelStereoGlobals", 1088);
    return s_Key;
}

void MetalConstantBufferManager::Reset()
{
    m_Buffers.resize_uninitialized(0);
    // size and writeOffset are left as they are: the next LayoutPool adds the old size to step
    // past the last copy. Clearing hasCopy keeps it from carrying the former programs' bytes into
    // the new layout.
    for (ConstantBufferPool& pool : m_Pools)
    {
        pool.state = ConstantBufferPool::kUnused;
        pool.hasCopy = false;
    }
    m_DrawCallInfo = m_StereoGlobals = m_StereoEyeIndex = -1;
}

void MetalConstantBufferManager::AddConstantBuffer(uint64_t key, uint32_t size, bool instancing, int32_t stage, int32_t bindIndex)
{
    if (stage < 0 || stage >= 6)
        return;
    // The same key may arrive once per stage that reads the buffer. It keeps one entry and one
    // piece of memory, and only the stage's bind index is added.
    const int32_t existing = FindConstantBuffer(key);
    if (existing >= 0)
    {
        ConstantBufferDesc& desc = m_Buffers[existing];
        const bool newBinding = desc.bindIndex[stage] != bindIndex;
        desc.bindIndex[stage] = bindIndex;
        // A bound buffer must reach the stage that now reads it too.
        ConstantBufferPool& pool = m_Pools[desc.pool];
        if (newBinding && pool.state == ConstantBufferPool::kBound)
            pool.state = ConstantBufferPool::kRebindNeeded;
        return;
    }
    int32_t poolIndex = kStagePool;
    const int32_t index = int32_t(m_Buffers.size());
    // The instancing flag is tested first, so an instancing buffer goes to pool 1 whatever its
    // key, and its index is not recorded as a special one.
    if (instancing)
        poolIndex = kInstancingPool;
    else if (key == MetalDrawCallInfoKey() || key == MetalStereoEyeIndexKey())
    {
        poolIndex = kSpecialPool;
        (key == MetalDrawCallInfoKey() ? m_DrawCallInfo : m_StereoEyeIndex) = index;
    }
    else if (key == MetalStereoGlobalsKey())
        m_StereoGlobals = index;
    // Offset -1 and laid-out size 0 tell LayoutPool that this buffer has no earlier bytes to carry
    // over, even when its pool already has a copy.
    ConstantBufferDesc desc = {key, poolIndex, size, -1, 0, {-1, -1, -1, -1, -1, -1}};
    desc.bindIndex[stage] = bindIndex;
    m_Buffers.push_back(desc);
    m_Pools[poolIndex].state = ConstantBufferPool::kLayoutNeeded;
}

int32_t MetalConstantBufferManager::FindConstantBuffer(uint64_t key) const
{
    for (size_t i = 0; i < m_Buffers.size(); ++i)
        if (m_Buffers[i].key == key)
            return int32_t(i);
    return -1;
}

void MetalConstantBufferManager::RemapConstantBuffer(int32_t index, uint64_t key)
{
    if (index < 0 || size_t(index) >= m_Buffers.size())
        return;
    // offset and laidOutSize keep describing the old place until LayoutPool has copied from it.
    // Growing from 64 to 128 bytes carries 64 bytes over and leaves the rest zero.
    ConstantBufferDesc& desc = m_Buffers[index];
    desc.key = key;
    desc.size = uint32_t(key >> 32);
    m_Pools[desc.pool].state = ConstantBufferPool::kLayoutNeeded;
}

void MetalConstantBufferManager::LayoutPool(int32_t poolIndex)
{
    ConstantBufferPool& pool = m_Pools[poolIndex];
    // The old copy stays for draws already encoded; the new one follows it.
    const uint8_t* previous = pool.hasCopy ? CopyOf(pool) : nullptr;
    // pool.size is still that of the old layout here, so this moves just past the old copy. It
    // must come before the new size is stored.
    pool.writeOffset += pool.size;
    uint32_t running = 0;
    dynamic_array<int32_t> oldOffsets(kMemTempAlloc);
    // Each size is rounded up to 64, which also keeps every later copy aligned. Buffers of 16 and
    // 100 bytes get offsets 0 and 64, and the pool size becomes 192.
    for (ConstantBufferDesc& desc : m_Buffers)
    {
        if (desc.pool != poolIndex)
            continue;
        oldOffsets.push_back(desc.offset);
        desc.offset = int32_t(running);
        running = (running + desc.size + kBufferAlignment - 1) & ~uint32_t(kBufferAlignment - 1);
    }
    pool.size = running;
    if (!EnsurePoolSpace(poolIndex))
        return;
    uint8_t* copy = CopyOf(pool);
    std::memset(copy, 0, pool.size);
    if (previous != nullptr)
    {
        size_t next = 0;
        for (ConstantBufferDesc& desc : m_Buffers)
        {
            if (desc.pool != poolIndex)
                continue;
            // Both loops visit the pool's buffers in the same order, so the n-th saved offset
            // belongs to the n-th buffer. The filters of the two loops must stay identical.
            const int32_t old = oldOffsets[next++];
            if (old >= 0)
                std::memcpy(copy + desc.offset, previous + old, std::min(desc.size, desc.laidOutSize));
        }
    }
    // This has to follow the copying above, which still needs the former sizes to limit how much
    // it reads.
    for (ConstantBufferDesc& desc : m_Buffers)
        if (desc.pool == poolIndex)
            desc.laidOutSize = desc.size;
    pool.hasCopy = true;
    pool.state = ConstantBufferPool::kWritten;
}

bool MetalConstantBufferManager::EnsurePoolSpace(int32_t poolIndex)
{
    ConstantBufferPool& pool = m_Pools[poolIndex];
    // The current block is kept while the copy at writeOffset fits. Otherwise a new block is taken
    // and writeOffset restarts at 0; nothing is copied over, which is left to the caller.
    if (pool.contents != nullptr && pool.blockSize >= pool.writeOffset + pool.size)
        return true;
    ScratchAllocation allocation;
    const uint32_t size = RoundUp(std::max(pool.size, 1u), kBlockSize);
    if (m_Scratch.Allocate(size, kBufferAlignment, &allocation) == nullptr)
    {
        pool.contents = nullptr;
        pool.blockSize = 0;
        return false;
    }
    pool.buffer = allocation.buffer;
    // contents already includes the block's offset in the buffer, so CPU addresses add only
    // writeOffset, while Bind must add blockOffset as well.
    pool.contents = allocation.contents + allocation.offset;
    pool.blockOffset = allocation.offset;
    pool.blockSize = size;
    pool.frame = MetalFrameIndex.load(std::memory_order_relaxed);
    pool.writeOffset = 0;
    return true;
}

bool MetalConstantBufferManager::WriteConstantBuffer(int32_t index, uint32_t offset, const void* data, uint32_t length)
{
    if (index < 0 || size_t(index) >= m_Buffers.size())
        return false;
    const ConstantBufferDesc& desc = m_Buffers[index];
    ConstantBufferPool& pool = m_Pools[desc.pool];
    // The sum is done in 64 bits, so a large offset plus length cannot wrap around and pass the
    // test.
    if (pool.state == ConstantBufferPool::kUnused || uint64_t(offset) + length > desc.size)
        return false;
    // The layout has to run before the destination is computed, because it assigns desc.offset;
    // desc is a reference and sees the new value.
    if (pool.state == ConstantBufferPool::kLayoutNeeded)
        LayoutPool(desc.pool);
    if (pool.contents == nullptr)
        return false;
    uint8_t* destination = CopyOf(pool) + desc.offset + offset;
    if (pool.state == ConstantBufferPool::kBound || pool.state == ConstantBufferPool::kRebindNeeded)
    {
        // Longer writes are not compared and count as changed. The same holds for writes of any
        // length while the pool is in kWritten, which go straight into the current copy.
        if (length <= 64 && std::memcmp(destination, data, length) == 0)
            return false;
        // Copy on write: draws already encoded keep reading the old copy.
        const uint8_t* previous = CopyOf(pool);
        const std::shared_ptr<MTLBuffer> previousBuffer = pool.buffer;  // its memory stays while the copy is made
        // A 192-byte pool at writeOffset 0 gets its next copy at 192. If the block has no room,
        // EnsurePoolSpace changes both contents and writeOffset, so the destination is worked out
        // again afterwards.
        pool.writeOffset += pool.size;
        if (!EnsurePoolSpace(desc.pool))
            return false;
        std::memcpy(CopyOf(pool), previous, pool.size);
        pool.state = ConstantBufferPool::kWritten;
        destination = CopyOf(pool) + desc.offset + offset;
    }
    if (length == 8)
        std::memcpy(destination, data, 8);
    else if (length == 4)
        std::memcpy(destination, data, 4);
    else
        std::memcpy(destination, data, length);
    pool.state = ConstantBufferPool::kWritten;
    return true;
}

const uint8_t* MetalConstantBufferManager::ContentsOf(int32_t index) const
{
    if (index < 0 || size_t(index) >= m_Buffers.size())
        return nullptr;
    const ConstantBufferDesc& desc = m_Buffers[index];
    const ConstantBufferPool& pool = m_Pools[desc.pool];
    // A buffer added to a pool that already has a copy still has offset -1 until the next layout,
    // and yields null.
    return pool.hasCopy && desc.offset >= 0 ? CopyOf(pool) + desc.offset : nullptr;
}

void MetalConstantBufferManager::Bind(const ConstantBufferDesc& desc, const ConstantBufferPool& pool, MetalBufferBindings& bindings, int32_t firstStage,
    int32_t lastStage)
{
    // The offset counts from the start of the Metal buffer: block at 4096, copy at 192 and
    // constant buffer at 64 give 4352. Without flushNow, a change of buffer stays pending until
    // the stage is flushed.
    for (int32_t stage = firstStage; stage <= lastStage; ++stage)
        if (desc.bindIndex[stage] >= 0)
            bindings.SetBuffer(stage, desc.bindIndex[stage], pool.buffer, uint64_t(pool.blockOffset) + pool.writeOffset + uint32_t(desc.offset), false);
}

void MetalConstantBufferManager::BindDirtyConstantBuffers(MetalBufferBindings& bindings)
{
    // Buffers no value reached yet are laid out (zeroed) so that the programs read memory of their own.
    for (int32_t pool = 0; pool < kPoolCount; ++pool)
        if (m_Pools[pool].state == ConstantBufferPool::kLayoutNeeded)
            LayoutPool(pool);
    for (const ConstantBufferDesc& desc : m_Buffers)
    {
        const ConstantBufferPool& pool = m_Pools[desc.pool];
        if ((pool.state == ConstantBufferPool::kWritten || pool.state == ConstantBufferPool::kRebindNeeded) && pool.contents != nullptr)
            Bind(desc, pool, bindings, 0, 2);
    }
    // The states change only after the loop over all buffers. Several buffers share a pool, and
    // marking it bound at the first would skip the others.
    for (ConstantBufferPool& pool : m_Pools)
        if (pool.state != ConstantBufferPool::kUnused)
            pool.state = ConstantBufferPool::kBound;
}

void MetalConstantBufferManager::BindSpecialConstantBuffers(MetalBufferBindings& bindings)
{
    ConstantBufferPool& pool = m_Pools[kSpecialPool];
    if (pool.state != ConstantBufferPool::kLayoutNeeded && pool.state != ConstantBufferPool::kWritten)
        return;
    if (pool.state == ConstantBufferPool::kLayoutNeeded)
        LayoutPool(kSpecialPool);
    if (pool.contents == nullptr)
        return;
    for (int32_t index : {m_DrawCallInfo, m_StereoEyeIndex})
        if (index >= 0)
            Bind(m_Buffers[index], pool, bindings, 0, 2);
    pool.state = ConstantBufferPool::kBound;
}

void MetalConstantBufferManager::BindStageBuffersOnCompute(MetalBufferBindings& bindings, int32_t stage)
{
    if (stage < 0 || stage >= 6)
        return;
    // The slot numbers are those of the given stage, but they are set on stage 0. Pool states stay
    // unchanged, so the regular binding still takes place, and buffers without a layout are
    // skipped.
    for (const ConstantBufferDesc& desc : m_Buffers)
    {
        const ConstantBufferPool& pool = m_Pools[desc.pool];
        if (desc.offset >= 0 && pool.hasCopy && desc.bindIndex[stage] >= 0)
            bindings.SetBuffer(0, desc.bindIndex[stage], pool.buffer, uint64_t(pool.blockOffset) + pool.writeOffset + uint32_t(desc.offset), false);
    }
}

void MetalConstantBufferManager::SetDrawCallInfo(uint32_t firstInstance, uint32_t instanceCount, MetalBufferBindings& bindings)
{
    if (m_DrawCallInfo < 0)
        return;
    // The 16 bytes match the size in the key. Repeating the values of a bound copy leaves the pool
    // in kBound, so nothing is bound again for that draw.
    const uint32_t info[4] = {firstInstance, std::max(instanceCount, 1u), 0, 0};
    WriteConstantBuffer(m_DrawCallInfo, 0, info, sizeof(info));
    BindSpecialConstantBuffers(bindings);
}

void MetalConstantBufferManager::MarkBoundPoolsForRebinding()
{
    for (ConstantBufferPool& pool : m_Pools)
        if (pool.state == ConstantBufferPool::kBound)
            pool.state = ConstantBufferPool::kRebindNeeded;
}

void MetalConstantBufferManager::BeginFrame()
{
    for (int32_t index = 0; index < kPoolCount; ++index)
    {
        ConstantBufferPool& pool = m_Pools[index];
        // The fresh pool 0 has size 0, for which EnsurePoolSpace takes one whole block of 256 KB
        // before any buffer is known.
        if (index == kStagePool || pool.contents == nullptr)
        {
            pool = ConstantBufferPool();
            if (index == kStagePool)
                EnsurePoolSpace(index);
        }
        else if (index == kInstancingPool || index == kSpecialPool)
        {
            // Stepping past the last copy keeps its bytes intact. The size must then be 0, or the
            // next LayoutPool would step over the same copy twice.
            pool.writeOffset += pool.size;
            pool.size = 0;
        }
        else
        {
            pool = ConstantBufferPool();
        }
        pool.state = ConstantBufferPool::kUnused;
        pool.hasCopy = false;
    }
    m_Buffers.resize_uninitialized(0);
    m_DrawCallInfo = m_StereoGlobals = m_StereoEyeIndex = -1;
}

void MetalConstantBufferManager::CloseBlocks()
{
    // With a block size of 0, the room test in EnsurePoolSpace fails for any pool that needs
    // space. contents stays, so the current copy can still be read and bound.
    for (ConstantBufferPool& pool : m_Pools)
        pool.blockSize = 0;
}

MetalConstantBufferManager::SavedContents MetalConstantBufferManager::SaveContents() const
{
    SavedContents saved;
    for (int32_t index = 0; index < kPoolCount; ++index)
    {
        const ConstantBufferPool& pool = m_Pools[index];
        // The comparison relies on the enum order: kWritten, kBound and kRebindNeeded all come
        // after the two states without a finished layout. Only pointers are saved, so the memory
        // must outlive the matching RestoreContents.
        if (pool.state >= ConstantBufferPool::kWritten && pool.hasCopy)
        {
            saved.data[index] = CopyOf(pool);
            saved.size[index] = pool.size;
        }
    }
    return saved;
}

void MetalConstantBufferManager::RestoreContents(const SavedContents& saved)
{
    for (int32_t index = 0; index < kPoolCount; ++index)
    {
        if (saved.data[index] == nullptr)
            continue;
        // Layout comes first because it sets the size and the copy address that the next test
        // compares. An equal address means the pool still uses the saved copy, and there is
        // nothing to restore.
        if (m_Pools[index].state == ConstantBufferPool::kLayoutNeeded)
            LayoutPool(index);
        ConstantBufferPool& pool = m_Pools[index];
        if (pool.size != saved.size[index] || pool.contents == nullptr || CopyOf(pool) == saved.data[index])
            continue;
        std::memcpy(CopyOf(pool), saved.data[index], pool.size);
        pool.state = ConstantBufferPool::kWritten;
    }
}
