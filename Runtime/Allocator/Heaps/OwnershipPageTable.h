#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/Heaps/OwnershipPageTableCaches.h"
#include "Runtime/Threads/SpinLock.h"

// Marks the start of every live block of one heap at 16-byte granularity, so ownership can be
// answered exactly without touching the block. Addresses are split by their upper 32 bits into
// regions (one 4 GiB window each; region 0 serves every address below 4 GiB), and inside a region
// a four-level tree indexed by address bits 25-31, 18-24, 13-17 ends in leaves of 512 marks
// (8 KiB of address space).
//
// Thread-safe. Setting or clearing a mark is one compare-and-swap on its word and lookups take no
// lock; only making or releasing a node, and so claiming or giving back a region, takes the
// table's lock. Each mark word carries its leaf's incarnation, and the leaf's state word names the
// stretch that incarnation serves, so an update that succeeds landed on a leaf serving its address.
// Each thread remembers the leaves it last updated and a few windows (OwnershipPageTableCaches.h).
//
// A node is part of the tree, for the node bytes, exactly while it holds something (a leaf a mark
// or a detached mark, an inner node such a leaf); the bytes are counted when read. An emptied leaf
// stays linked so that the next block in its stretch takes no lock; idle leaves are released in
// one sweep under the lock once the linked leaves outgrow those in use, or when no region is left
// for a new window. A sweep first closes each word of a leaf that holds nothing, which makes any
// later update of it take the lock. Released nodes are kept for reuse until the table is
// destroyed, because a lookup without the lock may still be reading one.
class OwnershipPageTable
{
public:
    enum MarkResult
    {
        kMarked,
        kNoRegionLeft,   // the address lies in a window no region can take
        kOutOfMemory,    // a node could not be allocated
    };

    static constexpr int kRegionCount = 64;
    static constexpr uint64_t kRootNodeBytes = 1032;
    static constexpr uint64_t kSecondNodeBytes = 1032;
    static constexpr uint64_t kThirdNodeBytes = 264;
    static constexpr uint64_t kLeafNodeBytes = 136;

    OwnershipPageTable();
    ~OwnershipPageTable();

    OwnershipPageTable(const OwnershipPageTable&) = delete;
    OwnershipPageTable& operator=(const OwnershipPageTable&) = delete;

    // Inline: the common case reads one remembered entry and the word it changes.
    MarkResult Mark(const void* pointer);
    // Answers whether the pointer was marked.
    bool Clear(const void* pointer);
    bool IsMarked(const void* pointer) const;

    // For a block the system may move: Detach clears the mark but keeps its leaf in the tree, so
    // Reattach can set it again without allocating; ReleaseDetached lets the leaf go instead.
    // Meanwhile another block may take the same address and mark it as usual.
    bool Detach(const void* pointer);
    void Reattach(const void* pointer);
    void ReleaseDetached(const void* pointer);

    // Bytes of the nodes that hold something (not idle ones, nor those kept aside for reuse). It
    // walks the tree: exact once the threads changing marks are quiet.
    uint64_t GetNodeBytes() const;

private:
    friend struct OwnershipPageTableTestAccess;

    struct LeafNode;
    struct ThirdNode;
    struct SecondNode;
    struct RootNode;
    struct Path;

    // Nodes out of the tree, kept for reuse; room for every node of the kind ever made is
    // reserved up front, so putting one aside cannot fail.
    struct SpareNodes
    {
        void** nodes = nullptr;
        size_t count = 0;
        size_t made = 0;
        size_t capacity = 0;
    };

    struct RememberedMark;
    const OwnershipPageTableDetail::LeafCacheEntry* RememberedEntry(uint64_t address) const;
    RememberedMark FindRememberedMark(const void* pointer) const;
    void RememberLeaf(uint64_t address, LeafNode* leaf, uint64_t openWord) const;
    MarkResult MarkSlow(const void* pointer);
    bool ClearSlow(const void* pointer);
    int FindRegion(uint32_t upperHalf) const;
    int ClaimRegion(uint32_t upperHalf);
    LeafNode* FindLeaf(const Path& path) const;
    SecondNode* FindWindow(const Path& path) const;
    static LeafNode* LeafUnder(const SecondNode* second, const Path& path);
    MarkResult MarkLocked(const Path& path, bool maySweep = true);
    LeafNode* TakeLeaf(uint64_t& incarnation);
    void ReleaseEmptyNodes(int region, const Path& path);
    void SweepIdleLeaves();
    static bool TryRetire(LeafNode* leaf);

    template<class Node> Node* TakeNode(SpareNodes& spares);
    template<class Node> void PutAside(Node* node, SpareNodes& spares);
    void FreeSpares(SpareNodes& spares);
    static bool GrowRoom(SpareNodes& spares);

    // Names this table in the threads' window caches; never reused, unlike its address.
    const uint64_t m_Id;

    // Read by every operation; written only when a region is claimed or given back.
    // Upper 32 bits served by each region; 0 marks a free region (region 0 always serves 0).
    alignas(64) std::atomic<uint32_t> m_RegionUpperHalf[kRegionCount] = {};
    std::atomic<RootNode*> m_RegionRoot[kRegionCount] = {};
    // Regions 1 up to this index have been used at some time; searches stop there.
    std::atomic<int> m_RegionsUsed{1};

    // Written whenever a node is made or released, so kept off the lines above.
    alignas(64) SpinLock m_Lock;  // taken to make or release nodes and regions
    // Under the lock: leaves linked in, and those that held something at the last sweep.
    uint64_t m_LinkedLeaves = 0;
    uint64_t m_HoldingLeavesAtSweep = 0;
    SpareNodes m_SpareRoots;
    SpareNodes m_SpareSeconds;
    SpareNodes m_SpareThirds;
    SpareNodes m_SpareLeaves;
    // Leaves whose incarnations ran out: out of use for good, freed with the table.
    SpareNodes m_SpentLeaves;
};

namespace OwnershipPageTableDetail
{
// A leaf's state word: bits 0-11 count its detached marks; bit 12 is set while it serves a
// stretch; bits 13-56 are the address bits 13-56 of that stretch (user addresses have no higher
// bits); bits 57-63 are the low bits of its incarnation.
constexpr uint64_t kCountBits = 0xFFF;
constexpr uint64_t kServing = uint64_t(1) << 12;
constexpr uint64_t kStretchBits = ((uint64_t(1) << 57) - 1) & ~uint64_t(0x1FFF);
constexpr int kStateIncarnationShift = 57;

// A mark word: bits 0-31 mark 32 consecutive 16-byte slots; bit 32 closes the word while a sweep
// retires its leaf, and stays set once retired; bits 33-63 are the leaf's incarnation, counted up
// each time it is made again. A word is open in an incarnation when its upper half is exactly that
// incarnation's.
constexpr uint64_t kMarkBits = 0xFFFF'FFFF;
constexpr uint64_t kClosed = uint64_t(1) << 32;
constexpr int kWordIncarnationShift = 33;
constexpr uint64_t kIncarnationMask = (uint64_t(1) << 31) - 1;

inline uint64_t ServingState(uint64_t address)
{
    return (address & kStretchBits) | kServing;
}

inline bool Serves(uint64_t state, uint64_t serving)
{
    return (state & (kStretchBits | kServing)) == serving;
}

// Whether a word read before the state belongs to the incarnation that state shows serving the
// stretch: then an exchange that finds the word unchanged updates a mark of that stretch.
inline bool Current(uint64_t word, uint64_t state, uint64_t serving)
{
    return (word & kClosed) == 0 && Serves(state, serving)
        && ((word >> kWordIncarnationShift) & 0x7F) == (state >> kStateIncarnationShift);
}
}

struct OwnershipPageTable::LeafNode
{
    std::atomic<uint64_t> state;
    std::atomic<uint64_t> words[16];
};

// The counts of linked children change only under the table's lock.
struct OwnershipPageTable::ThirdNode
{
    uint64_t linked;
    std::atomic<LeafNode*> children[32];
};

struct OwnershipPageTable::SecondNode
{
    uint64_t linked;
    std::atomic<ThirdNode*> children[128];
};

// The mark of an address in the leaf the thread remembers for its stretch. The leaf may serve
// another stretch or none by now: a caller trusts a word of it only while the word is open in the
// remembered incarnation, and an exchange that finds the word unchanged still is.
struct OwnershipPageTable::RememberedMark
{
    std::atomic<uint64_t>* word;  // null when the thread remembers no leaf for the stretch
    uint64_t bit;
    uint64_t openWord;

    bool IsCurrent(uint64_t value) const { return (value & ~OwnershipPageTableDetail::kMarkBits) == openWord; }
};

// The thread's entry for the address's stretch in this table, or null.
inline const OwnershipPageTableDetail::LeafCacheEntry* OwnershipPageTable::RememberedEntry(uint64_t address) const
{
    using namespace OwnershipPageTableDetail;
    const uint64_t index = LeafCacheIndex(address);
    if (t_LeafCache[index].tableId != m_Id || t_LeafCache[index].stretch != address >> 13)
        return nullptr;
    return &t_LeafCache[index];
}

inline OwnershipPageTable::RememberedMark OwnershipPageTable::FindRememberedMark(const void* pointer) const
{
    uint64_t address = reinterpret_cast<uintptr_t>(pointer);
    const OwnershipPageTableDetail::LeafCacheEntry* cached = RememberedEntry(address);
    if (cached == nullptr)
        return { nullptr, 0, 0 };
    LeafNode* leaf = static_cast<LeafNode*>(const_cast<void*>(cached->leaf));
    return { &leaf->words[(address >> 9) & 15], uint64_t(1) << ((address >> 4) & 31), cached->openWord };
}

inline OwnershipPageTable::MarkResult OwnershipPageTable::Mark(const void* pointer)
{
    RememberedMark mark = FindRememberedMark(pointer);
    if (mark.word != nullptr)
    {
        uint64_t value = mark.word->load(std::memory_order_acquire);
        while (mark.IsCurrent(value))
        {
            if ((value & mark.bit) != 0
                || mark.word->compare_exchange_weak(value, value | mark.bit, std::memory_order_acq_rel, std::memory_order_acquire))
                return kMarked;
        }
    }
    return MarkSlow(pointer);
}

inline bool OwnershipPageTable::Clear(const void* pointer)
{
    RememberedMark mark = FindRememberedMark(pointer);
    if (mark.word != nullptr)
    {
        uint64_t value = mark.word->load(std::memory_order_acquire);
        while (mark.IsCurrent(value))
        {
            if ((value & mark.bit) == 0)
                return false;
            if (mark.word->compare_exchange_weak(value, value & ~mark.bit, std::memory_order_acq_rel, std::memory_order_acquire))
                return true;
        }
    }
    return ClearSlow(pointer);
}
