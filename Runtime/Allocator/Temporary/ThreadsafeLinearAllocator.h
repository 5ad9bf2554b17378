#pragma once

#include <atomic>

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Threads/Mutex.h"

// Lock-free linear allocator for job scratch memory (TempJobAlloc, TempBackgroundJobAlloc).
// Blocks are reused once every request in them is freed; requests alive for more than four
// frames are reported when the old-allocation check is on.
//
// Every request carries 16 bytes in front of it: the requested size at -16 and, at -8, the
// serving block's index (bits 0-7), the overflow bit (8), the distance from the reserved range's
// start (9-31), the live or freed tag (32-59) and the frame slot of the request (60-63).
class ThreadsafeLinearAllocator : public BaseAllocator
{
public:
    ThreadsafeLinearAllocator(int32_t blockSize, int32_t maxBlocks, bool checkOldAllocations, const char* name);
    ~ThreadsafeLinearAllocator() override;

    void* Allocate(uint64_t size, uint64_t alignment) override;
    void* Reallocate(void* pointer, uint64_t size, uint64_t alignment) override;
    void Deallocate(void* pointer) override;
    bool TryDeallocate(void* pointer) override;
    bool Contains(const void* pointer) const override;
    uint64_t GetPtrSize(const void* pointer) const override;
    uint64_t GetAllocatedBytes() const override;
    uint64_t GetReservedBytes() const override;
    void EndFrame(bool cleanup) override;

private:
    enum { kFrameSlotCount = 4 };

    struct Block
    {
        uint8_t* memory;
        std::atomic<int32_t> usedBytes;  // may run past the block size while requests fail in it
        std::atomic<int32_t> liveCount;
    };

    bool SelectFreeBlock();
    bool SwitchAwayFrom(int32_t fullBlock);
    void ReleaseBlockReference(int32_t blockIndex);
    void* AllocateOverflow(uint64_t size, uint64_t alignment, uint64_t rangeSize);
    void* FinishAllocation(uint8_t* rangeStart, uint64_t size, uint64_t alignment, int32_t blockIndex, bool overflow);
    void LogLeak(const char* message) const;

    int32_t m_BlockSize;
    int32_t m_MaxBlocks;
    bool m_CheckOldAllocations;
    Mutex m_Mutex;  // taken only to switch blocks

    Block* m_Blocks = nullptr;  // m_MaxBlocks records from the system allocator
    std::atomic<int32_t> m_CurrentBlock{-1};  // -1: none, requests overflow
    std::atomic<int32_t> m_BlockCount{0};
    std::atomic<int32_t> m_OverflowCount{0};  // live requests served under TempOverflow
    std::atomic<int32_t> m_FrameSlot{0};
    std::atomic<int32_t> m_LivePerFrameSlot[kFrameSlotCount] = {};
};
