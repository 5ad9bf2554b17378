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
// Thread-safe. Marks are set and cleared with atomic bit operations and lookups take no lock; only
// making or releasing a node, and so claiming or giving back a region, takes the table's lock. A
// leaf's state word names the stretch it serves next to its count, so an operation first counts
// itself in with a compare-and-swap that fails on a leaf released or serving another stretch, and
// the leaf cannot be released under it. Nodes leave the tree as soon as they hold nothing, but the
// table keeps them for reuse until it is destroyed, because a lookup without the lock may still be
// reading one.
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

    // Bytes held by the nodes in the tree (not those kept aside for reuse).
    uint64_t GetNodeBytes() const { return m_NodeBytes.load(std::memory_order_relaxed); }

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
    static bool Enter(LeafNode* leaf, const Path& path);
    void Leave(LeafNode* leaf, const Path& path, uint64_t units);
    MarkResult MarkLocked(const Path& path);
    void ReleaseIfEmpty(const Path& path);
    void ReleaseEmptyNodes(int region, const Path& path);

    template<class Node> Node* TakeNode(SpareNodes& spares);
    template<class Node> void PutAside(Node* node, SpareNodes& spares);
    void FreeSpares(SpareNodes& spares);

    // Read by every operation; written only when a region is claimed or given back.
    // Upper 32 bits served by each region; 0 marks a free region (region 0 always serves 0).
    alignas(64) std::atomic<uint32_t> m_RegionUpperHalf[kRegionCount] = {};
    std::atomic<RootNode*> m_RegionRoot[kRegionCount] = {};
    // Regions 1 up to this index have been used at some time; searches stop there.
    std::atomic<int> m_RegionsUsed{1};

    // Written whenever a node is made or released, so kept off the lines above.
    alignas(64) SpinLock m_Lock;  // taken to make or release nodes and regions
    std::atomic<uint64_t> m_NodeBytes{0};
    SpareNodes m_SpareRoots;
    SpareNodes m_SpareSeconds;
    SpareNodes m_SpareThirds;
    SpareNodes m_SpareLeaves;
};
