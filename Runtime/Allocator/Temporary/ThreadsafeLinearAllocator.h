#pragma once

#include <atomic>

#include "Runtime/Allocator/AllocatorThreadSlot.h"
#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/SpinLock.h"

// Lock-free linear allocator for job scratch memory (TempJobAlloc, TempBackgroundJobAlloc).
// Blocks are reused once every request in them is freed; requests alive for more than four
// frames are reported when the old-allocation check is on.
//
// Every request carries 16 bytes in front of it: the requested size at -16 and, at -8, the
// serving block's index (bits 0-7), the overflow bit (8), the distance from the reserved range's
// start (9-31), the live or freed tag (32-59) and the frame slot of the request (60-63).
//
// So that threads do not share one hot line per request, each block is cut into 16 units. A
// thread reserves two whole units of the current block with one atomic add and then carves its
// small requests from it alone, counting them and the ones it frees itself with plain stores; it
// also takes back the space of its latest requests when they are freed last-in first-out, so
// scratch memory used that way stays in its own cache. A request larger than a unit takes a run
// of units of its own. A reservation ends when its thread
// next needs another unit (the block or the frame changed, or the unit is used up) or exits, and
// then hands its count to the unit. A block is reused once none of its units is reserved or holds
// a live request, so a thread that stops allocating keeps at most its one unit's block.
class ThreadsafeLinearAllocator : public BaseAllocator, private AllocatorThreadSlotListener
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
    enum { kFrameSlotCount = 4, kUnitsPerBlock = 16, kUnitsPerReservation = 2 };

    // Units are handed out in runs; the first unit of a run counts the requests of all of it.
    // Its state: bits 0-31 live requests, biased by 2^31 while a thread reserves the run (other
    // threads' frees of that thread's requests take from the bias until the reservation hands in
    // its count); bit 32: reserved.
    struct alignas(64) Unit
    {
        std::atomic<uint64_t> state{0};
        std::atomic<int32_t> frameSlot{0};  // frame slot of the requests in the run
        std::atomic<int32_t> first{0};      // first unit of the run this unit belongs to
    };

    // Low 32 bits: bytes handed out, in whole units (may run past the block size while a unit
    // fails to fit); high 32 bits: units reserved or holding live requests, and reservations in
    // progress. One word, so a reservation takes its bytes and counts itself with one atomic add.
    struct alignas(64) Block
    {
        uint8_t* memory;
        Unit* units;
        alignas(64) std::atomic<uint64_t> usage;
    };

    // The unit a thread carves from; only that thread writes it (or, for the shared thread
    // slot, whoever holds the cursor lock). The frame ends and the totals read the atomics.
    struct alignas(64) Cursor
    {
        enum { kRecentCount = 16 };

        std::atomic<int32_t> block{-1};  // -1: no reservation
        std::atomic<int32_t> frameSlot{0};
        std::atomic<int32_t> liveRequests{0};  // this reservation's requests less those this thread freed
        int32_t unit = 0;           // first unit of the reserved run
        uint8_t* memory = nullptr;  // the block's
        uint32_t offset = 0;
        uint32_t end = 0;
        // Range starts of the latest requests carved here, oldest first, in a ring.
        uint32_t recent[kRecentCount];
        uint32_t recentFirst = 0;
        uint32_t recentCount = 0;
    };

    void OnThreadSlotReleased(int slot) override;
    void CloseCursor(Cursor& cursor);
    int64_t ReserveUnits(int32_t blockIndex, int32_t unitCount, uint64_t rangeSize, int32_t frameSlot, bool forCursor);
    int64_t LiveRequests(int32_t blockIndex, int32_t frameSlot) const;
    void LeaveBlock(int32_t blockIndex);
    void ResumeAllocation();
    bool SelectFreeBlock();
    bool SwitchAwayFrom(int32_t fullBlock);
    void* AllocateOverflow(uint64_t size, uint64_t alignment, uint64_t rangeSize);
    void* FinishAllocation(uint8_t* rangeStart, uint64_t size, uint64_t alignment, int32_t blockIndex, bool overflow, int32_t frameSlot);
    void LogLeak(const char* message) const;

    int32_t m_BlockSize;
    int32_t m_MaxBlocks;
    int32_t m_UnitSize = 0;
    bool m_CheckOldAllocations;
    Mutex m_Mutex;  // taken only to switch blocks

    Block* m_Blocks = nullptr;  // m_MaxBlocks records from the system allocator
    Cursor* m_Cursors = nullptr;  // one per allocator thread slot
    SpinLock m_SharedCursorLock;
    alignas(64) std::atomic<int32_t> m_CurrentBlock{-1};  // -1: none, requests overflow
    std::atomic<int32_t> m_FrameSlot{0};
    alignas(64) std::atomic<int32_t> m_BlockCount{0};
    std::atomic<int32_t> m_OverflowCount{0};  // live requests served under TempOverflow
    std::atomic<int32_t> m_OverflowPerFrameSlot[kFrameSlotCount] = {};
    // Live requests of each frame slot when the slot last came round; counts above it are old.
    int64_t m_FrameSlotBaseline[kFrameSlotCount] = {};
};
