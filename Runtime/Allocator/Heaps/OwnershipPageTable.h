#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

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
// Each thread remembers the last 32 MiB window it found for a few tables, so most updates walk
// only the last two levels; the leaf's state tells when a remembered window went stale.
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

    int FindRegion(uint32_t upperHalf) const;
    int ClaimRegion(uint32_t upperHalf);
    LeafNode* FindLeaf(const Path& path) const;
    SecondNode* FindWindow(const Path& path) const;
    static LeafNode* LeafUnder(const SecondNode* second, const Path& path);
    MarkResult MarkLocked(const Path& path, bool maySweep = true);
    void ReleaseEmptyNodes(int region, const Path& path);
    void SweepIdleLeaves();
    static bool TryRetire(LeafNode* leaf);

    template<class Node> Node* TakeNode(SpareNodes& spares);
    template<class Node> void PutAside(Node* node, SpareNodes& spares);
    void FreeSpares(SpareNodes& spares);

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
};
