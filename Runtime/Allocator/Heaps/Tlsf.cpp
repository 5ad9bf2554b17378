#include "Runtime/Allocator/Heaps/Tlsf.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "Runtime/Utilities/BitUtility.h"

namespace
{
// Sizes are multiples of 8; each power-of-two class is cut into 32 lists; sizes below 256 share
// first-level class 0 in steps of 8; 25 first-level classes reach 2^32 bytes.
constexpr int kAlignSizeLog2 = 3;
constexpr size_t kAlignSize = size_t(1) << kAlignSizeLog2;
constexpr int kSecondLevelCountLog2 = 5;
constexpr int kSecondLevelCount = 1 << kSecondLevelCountLog2;
constexpr int kFirstLevelMax = 32;
constexpr int kFirstLevelShift = kSecondLevelCountLog2 + kAlignSizeLog2;
constexpr int kFirstLevelCount = kFirstLevelMax - kFirstLevelShift + 1;
constexpr size_t kSmallBlockSize = size_t(1) << kFirstLevelShift;

// A block as seen from its header. The back pointer to the previous physical block lives in the
// last word of that block and is valid only while that block is free; the free-list links live
// in the payload of a free block. A block in use carries only its size word.
struct Block
{
    Block* previousPhysical;
    size_t size;  // usable bytes; bit 0: this block is free; bit 1: the previous physical block is free
    Block* nextFree;
    Block* previousFree;
};

constexpr size_t kFreeBit = 1;
constexpr size_t kPreviousFreeBit = 2;
constexpr size_t kFlagBits = kFreeBit | kPreviousFreeBit;
constexpr size_t kBlockOverhead = sizeof(size_t);
constexpr size_t kPayloadOffset = offsetof(Block, size) + sizeof(size_t);
// A free block must hold its links and the next block's back pointer.
constexpr size_t kBlockSizeMin = sizeof(Block) - sizeof(Block*);
constexpr size_t kBlockSizeMax = size_t(1) << kFirstLevelMax;
// The first block's size word and the zero-sized sentinel block closing the pool.
constexpr size_t kPoolOverhead = 2 * kBlockOverhead;
// A free block split off in front of an aligned block must be a whole block.
constexpr size_t kGapMinimum = sizeof(Block);

struct Control
{
    Block nullBlock;  // ends every free list
    uint32_t firstLevelBitmap;
    uint32_t secondLevelBitmap[kFirstLevelCount];
    Block* blocks[kFirstLevelCount][kSecondLevelCount];
};

static_assert(kFirstLevelCount == 25);
static_assert(kBlockSizeMin == 24);
static_assert(kTlsfMinimumPoolSize == sizeof(Control) + kPoolOverhead + kBlockSizeMin);

inline int HighestBit(size_t value) { return 63 - __builtin_clzll(value); }
inline int LowestBit(uint32_t value) { return __builtin_ctz(value); }

inline size_t AlignDown(size_t value, size_t alignment) { return value - (value & (alignment - 1)); }
inline char* AlignPointer(const void* pointer, size_t alignment)
{
    return reinterpret_cast<char*>(AlignUp(reinterpret_cast<uintptr_t>(pointer), alignment));
}

inline size_t BlockSize(const Block* block) { return block->size & ~kFlagBits; }
inline void SetBlockSize(Block* block, size_t size) { block->size = size | (block->size & kFlagBits); }
inline bool IsLast(const Block* block) { return BlockSize(block) == 0; }
inline bool IsFree(const Block* block) { return (block->size & kFreeBit) != 0; }
inline void SetFree(Block* block) { block->size |= kFreeBit; }
inline void SetUsed(Block* block) { block->size &= ~kFreeBit; }
inline bool IsPreviousFree(const Block* block) { return (block->size & kPreviousFreeBit) != 0; }
inline void SetPreviousFree(Block* block) { block->size |= kPreviousFreeBit; }
inline void SetPreviousUsed(Block* block) { block->size &= ~kPreviousFreeBit; }

inline Block* BlockAt(const void* pointer, ptrdiff_t offset)
{
    return reinterpret_cast<Block*>(const_cast<char*>(static_cast<const char*>(pointer)) + offset);
}
inline Block* BlockFromPayload(const void* pointer) { return BlockAt(pointer, -static_cast<ptrdiff_t>(kPayloadOffset)); }
inline void* Payload(const Block* block) { return const_cast<char*>(reinterpret_cast<const char*>(block)) + kPayloadOffset; }
inline Block* NextPhysical(const Block* block) { return BlockAt(Payload(block), static_cast<ptrdiff_t>(BlockSize(block) - kBlockOverhead)); }

inline Block* LinkNext(Block* block)
{
    Block* next = NextPhysical(block);
    next->previousPhysical = block;
    return next;
}

inline void MarkAsFree(Block* block)
{
    SetPreviousFree(LinkNext(block));
    SetFree(block);
}

inline void MarkAsUsed(Block* block)
{
    SetPreviousUsed(NextPhysical(block));
    SetUsed(block);
}

inline Control* ControlOf(tlsf_t tlsf) { return static_cast<Control*>(tlsf); }
inline Block* FirstBlock(Control* control) { return BlockAt(reinterpret_cast<char*>(control) + sizeof(Control), -static_cast<ptrdiff_t>(kBlockOverhead)); }

// Block size that serves a request of the given size; 0 when none can.
size_t AdjustRequestSize(size_t size, size_t alignment)
{
    if (size == 0 || size >= kBlockSizeMax)
        return 0;
    size_t aligned = AlignUp(size, alignment);
    if (aligned >= kBlockSizeMax)
        return 0;
    return aligned < kBlockSizeMin ? kBlockSizeMin : aligned;
}

// The list a block of this size belongs to.
void MappingInsert(size_t size, int& firstLevel, int& secondLevel)
{
    if (size < kSmallBlockSize)
    {
        firstLevel = 0;
        secondLevel = static_cast<int>(size / (kSmallBlockSize / kSecondLevelCount));
        return;
    }
    int highest = HighestBit(size);
    secondLevel = static_cast<int>(size >> (highest - kSecondLevelCountLog2)) ^ kSecondLevelCount;
    firstLevel = highest - (kFirstLevelShift - 1);
}

// The first list whose every block is large enough: the size rounded up to its list's step.
void MappingSearch(size_t size, int& firstLevel, int& secondLevel)
{
    if (size >= kSmallBlockSize)
        size += (size_t(1) << (HighestBit(size) - kSecondLevelCountLog2)) - 1;
    MappingInsert(size, firstLevel, secondLevel);
}

Block* SearchSuitableBlock(Control* control, int& firstLevel, int& secondLevel)
{
    uint32_t secondLevelMap = control->secondLevelBitmap[firstLevel] & (~0u << secondLevel);
    if (secondLevelMap == 0)
    {
        uint32_t firstLevelMap = control->firstLevelBitmap & (~0u << (firstLevel + 1));
        if (firstLevelMap == 0)
            return nullptr;
        firstLevel = LowestBit(firstLevelMap);
        secondLevelMap = control->secondLevelBitmap[firstLevel];
    }
    secondLevel = LowestBit(secondLevelMap);
    return control->blocks[firstLevel][secondLevel];
}

void RemoveFreeBlock(Control* control, Block* block, int firstLevel, int secondLevel)
{
    Block* previous = block->previousFree;
    Block* next = block->nextFree;
    next->previousFree = previous;
    previous->nextFree = next;
    if (control->blocks[firstLevel][secondLevel] != block)
        return;
    control->blocks[firstLevel][secondLevel] = next;
    if (next != &control->nullBlock)
        return;
    control->secondLevelBitmap[firstLevel] &= ~(1u << secondLevel);
    if (control->secondLevelBitmap[firstLevel] == 0)
        control->firstLevelBitmap &= ~(1u << firstLevel);
}

void InsertFreeBlock(Control* control, Block* block, int firstLevel, int secondLevel)
{
    Block* current = control->blocks[firstLevel][secondLevel];
    block->nextFree = current;
    block->previousFree = &control->nullBlock;
    current->previousFree = block;
    control->blocks[firstLevel][secondLevel] = block;
    control->firstLevelBitmap |= 1u << firstLevel;
    control->secondLevelBitmap[firstLevel] |= 1u << secondLevel;
}

void RemoveBlock(Control* control, Block* block)
{
    int firstLevel, secondLevel;
    MappingInsert(BlockSize(block), firstLevel, secondLevel);
    RemoveFreeBlock(control, block, firstLevel, secondLevel);
}

void InsertBlock(Control* control, Block* block)
{
    int firstLevel, secondLevel;
    MappingInsert(BlockSize(block), firstLevel, secondLevel);
    InsertFreeBlock(control, block, firstLevel, secondLevel);
}

bool CanSplit(const Block* block, size_t size)
{
    return BlockSize(block) >= sizeof(Block) + size;
}

// Cuts the block after size bytes; the rest becomes a free block, whose previous-free bit the
// caller sets.
Block* Split(Block* block, size_t size)
{
    Block* remaining = BlockAt(Payload(block), static_cast<ptrdiff_t>(size - kBlockOverhead));
    remaining->size = BlockSize(block) - (size + kBlockOverhead);
    SetBlockSize(block, size);
    MarkAsFree(remaining);
    return remaining;
}

Block* Absorb(Block* previous, Block* block)
{
    previous->size += BlockSize(block) + kBlockOverhead;
    LinkNext(previous);
    return previous;
}

Block* MergePrevious(Control* control, Block* block)
{
    if (!IsPreviousFree(block))
        return block;
    Block* previous = block->previousPhysical;
    RemoveBlock(control, previous);
    return Absorb(previous, block);
}

Block* MergeNext(Control* control, Block* block)
{
    Block* next = NextPhysical(block);
    if (!IsFree(next))
        return block;
    RemoveBlock(control, next);
    return Absorb(block, next);
}

void TrimFree(Control* control, Block* block, size_t size)
{
    if (!CanSplit(block, size))
        return;
    Block* remaining = Split(block, size);
    LinkNext(block);
    SetPreviousFree(remaining);
    InsertBlock(control, remaining);
}

void TrimUsed(Control* control, Block* block, size_t size)
{
    if (!CanSplit(block, size))
        return;
    Block* remaining = Split(block, size);
    SetPreviousUsed(remaining);
    remaining = MergeNext(control, remaining);
    InsertBlock(control, remaining);
}

// Returns the leading gap of a free block to the free lists and gives back the block behind it.
Block* TrimFreeLeading(Control* control, Block* block, size_t gap)
{
    if (!CanSplit(block, gap))
        return block;
    Block* remaining = Split(block, gap - kBlockOverhead);
    SetPreviousFree(remaining);
    LinkNext(block);
    InsertBlock(control, block);
    return remaining;
}

Block* LocateFreeBlock(Control* control, size_t size)
{
    if (size == 0)
        return nullptr;
    int firstLevel, secondLevel;
    MappingSearch(size, firstLevel, secondLevel);
    if (firstLevel >= kFirstLevelCount)
        return nullptr;
    Block* block = SearchSuitableBlock(control, firstLevel, secondLevel);
    if (block != nullptr)
        RemoveFreeBlock(control, block, firstLevel, secondLevel);
    return block;
}

void* PrepareUsed(Control* control, Block* block, size_t size)
{
    if (block == nullptr)
        return nullptr;
    TrimFree(control, block, size);
    MarkAsUsed(block);
    return Payload(block);
}

void PrintBlock(void* pointer, size_t size, int used, void*)
{
    printf("\t%p %s size: %x (%p)\n", pointer, used ? "used" : "free", static_cast<unsigned>(size), static_cast<void*>(BlockFromPayload(pointer)));
}
}

size_t tlsf_size()
{
    return sizeof(Control);
}

tlsf_t tlsf_create(void* memory, size_t bytes)
{
    if ((reinterpret_cast<uintptr_t>(memory) & (kAlignSize - 1)) != 0)
    {
        printf("tlsf_create: Memory must be aligned to %d bytes.\n", static_cast<int>(kAlignSize));
        return nullptr;
    }
    if (bytes < kTlsfMinimumPoolSize || bytes - sizeof(Control) - kPoolOverhead >= kBlockSizeMax)
    {
        printf("tlsf_create: Pool size must be at least %d bytes.\n", static_cast<int>(kTlsfMinimumPoolSize));
        return nullptr;
    }

    Control* control = static_cast<Control*>(memory);
    control->nullBlock.nextFree = &control->nullBlock;
    control->nullBlock.previousFree = &control->nullBlock;
    control->firstLevelBitmap = 0;
    for (int firstLevel = 0; firstLevel < kFirstLevelCount; ++firstLevel)
    {
        control->secondLevelBitmap[firstLevel] = 0;
        for (int secondLevel = 0; secondLevel < kSecondLevelCount; ++secondLevel)
            control->blocks[firstLevel][secondLevel] = &control->nullBlock;
    }

    // One free block over the whole pool, closed by a zero-sized block in use. The first block's
    // back-pointer word overlaps the control structure and is never used.
    size_t poolBytes = AlignDown(bytes - sizeof(Control) - kPoolOverhead, kAlignSize);
    Block* block = FirstBlock(control);
    block->size = poolBytes;
    SetFree(block);
    SetPreviousUsed(block);
    InsertBlock(control, block);
    Block* sentinel = LinkNext(block);
    sentinel->size = 0;
    SetUsed(sentinel);
    SetPreviousFree(sentinel);
    return control;
}

void* tlsf_memalign(tlsf_t tlsf, size_t alignment, size_t size)
{
    if (tlsf == nullptr || alignment == 0 || (alignment & (alignment - 1)) != 0 || alignment >= kBlockSizeMax)
        return nullptr;
    Control* control = ControlOf(tlsf);
    size_t adjusted = AdjustRequestSize(size, kAlignSize);
    if (adjusted == 0)
        return nullptr;
    // Room for the block and a whole free block in front of it, so any gap can be split off.
    size_t searchSize = alignment > kAlignSize ? AdjustRequestSize(adjusted + alignment + kGapMinimum, alignment) : adjusted;
    Block* block = LocateFreeBlock(control, searchSize);
    if (block != nullptr && alignment > kAlignSize)
    {
        char* payload = static_cast<char*>(Payload(block));
        char* aligned = AlignPointer(payload, alignment);
        size_t gap = static_cast<size_t>(aligned - payload);
        if (gap != 0 && gap < kGapMinimum)
        {
            size_t offset = kGapMinimum - gap > alignment ? kGapMinimum - gap : alignment;
            aligned = AlignPointer(aligned + offset, alignment);
            gap = static_cast<size_t>(aligned - payload);
        }
        if (gap != 0)
            block = TrimFreeLeading(control, block, gap);
    }
    return PrepareUsed(control, block, adjusted);
}

void tlsf_free(tlsf_t tlsf, void* pointer)
{
    if (tlsf == nullptr || pointer == nullptr)
        return;
    Control* control = ControlOf(tlsf);
    Block* block = BlockFromPayload(pointer);
    MarkAsFree(block);
    block = MergePrevious(control, block);
    block = MergeNext(control, block);
    InsertBlock(control, block);
}

void* tlsf_realloc(tlsf_t tlsf, void* pointer, size_t alignment, size_t size)
{
    if (pointer != nullptr && size == 0)
    {
        tlsf_free(tlsf, pointer);
        return nullptr;
    }
    if (pointer == nullptr)
        return tlsf_memalign(tlsf, alignment, size);
    if (tlsf == nullptr)
        return nullptr;

    Control* control = ControlOf(tlsf);
    Block* block = BlockFromPayload(pointer);
    Block* next = NextPhysical(block);
    size_t currentSize = BlockSize(block);
    size_t combinedSize = currentSize + BlockSize(next) + kBlockOverhead;
    size_t adjusted = AdjustRequestSize(size, kAlignSize);
    if (adjusted == 0)
        return nullptr;

    bool misaligned = alignment > kAlignSize && (reinterpret_cast<uintptr_t>(pointer) & (alignment - 1)) != 0;
    bool growsInPlace = adjusted <= currentSize || (IsFree(next) && adjusted <= combinedSize);
    if (misaligned || !growsInPlace)
    {
        void* moved = tlsf_memalign(tlsf, alignment, size);
        if (moved != nullptr)
        {
            memcpy(moved, pointer, currentSize < size ? currentSize : size);
            tlsf_free(tlsf, pointer);
        }
        return moved;
    }

    if (adjusted > currentSize)
    {
        MergeNext(control, block);
        MarkAsUsed(block);
    }
    TrimUsed(control, block, adjusted);
    return pointer;
}

size_t tlsf_block_size(void* pointer)
{
    return pointer != nullptr ? BlockSize(BlockFromPayload(pointer)) : 0;
}

void tlsf_walk_pool(tlsf_t tlsf, tlsf_walker walker, void* user)
{
    if (tlsf == nullptr)
        return;
    if (walker == nullptr)
        walker = PrintBlock;
    for (Block* block = FirstBlock(ControlOf(tlsf)); !IsLast(block); block = NextPhysical(block))
        walker(Payload(block), BlockSize(block), !IsFree(block), user);
}

int tlsf_check_pool(tlsf_t tlsf)
{
    if (tlsf == nullptr)
        return -1;
    Control* control = ControlOf(tlsf);
    int faults = 0;

    // The physical chain: flags agree with the neighbours, back pointers are right, no two free
    // blocks touch.
    size_t physicalFreeBlocks = 0;
    size_t physicalBlocks = 0;
    bool previousFree = false;
    Block* previous = nullptr;
    Block* block = FirstBlock(control);
    for (;; block = NextPhysical(block))
    {
        faults += IsPreviousFree(block) != previousFree;
        faults += previousFree && block->previousPhysical != previous;
        if (IsLast(block))
            break;
        faults += IsFree(block) && previousFree;
        faults += BlockSize(block) < kBlockSizeMin || (BlockSize(block) & (kAlignSize - 1)) != 0;
        physicalFreeBlocks += IsFree(block);
        physicalBlocks++;
        previousFree = IsFree(block);
        previous = block;
    }
    faults += IsFree(block);

    // The free lists: bitmaps match the lists, every listed block is free, merged and in the
    // list its size maps to, and the lists hold exactly the free blocks of the chain.
    size_t listedBlocks = 0;
    for (int firstLevel = 0; firstLevel < kFirstLevelCount; ++firstLevel)
    {
        bool firstLevelBit = (control->firstLevelBitmap >> firstLevel) & 1;
        uint32_t secondLevelMap = control->secondLevelBitmap[firstLevel];
        faults += firstLevelBit != (secondLevelMap != 0);
        for (int secondLevel = 0; secondLevel < kSecondLevelCount; ++secondLevel)
        {
            bool secondLevelBit = (secondLevelMap >> secondLevel) & 1;
            Block* listed = control->blocks[firstLevel][secondLevel];
            faults += secondLevelBit != (listed != &control->nullBlock);
            for (; listed != &control->nullBlock && listedBlocks <= physicalBlocks; listed = listed->nextFree)
            {
                int mappedFirst, mappedSecond;
                MappingInsert(BlockSize(listed), mappedFirst, mappedSecond);
                faults += !IsFree(listed) || IsPreviousFree(listed);
                faults += IsFree(NextPhysical(listed)) || !IsPreviousFree(NextPhysical(listed));
                faults += mappedFirst != firstLevel || mappedSecond != secondLevel;
                listedBlocks++;
            }
        }
    }
    faults += listedBlocks != physicalFreeBlocks;
    return -faults;
}
