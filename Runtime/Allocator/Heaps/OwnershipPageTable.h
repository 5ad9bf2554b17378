#pragma once

#include <cstdint>

// Marks the start of every live block of one heap at 16-byte granularity, so ownership can be
// answered exactly without touching the block. Addresses are split by their upper 32 bits into
// regions (one 4 GiB window each; region 0 serves every address below 4 GiB), and inside a region
// a four-level tree indexed by address bits 25-31, 18-24, 13-17 ends in leaves of 512 marks
// (8 KiB of address space). Nodes come from the system allocator on first use and leave the tree
// as soon as they hold nothing (a few leaves are kept aside for reuse). Not thread-safe: the
// owning heap locks around every call.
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

    // For a block the system may move: Detach clears the mark but keeps its nodes alive, so
    // Reattach can set it again without allocating, and ReleaseDetached lets the nodes go.
    // Meanwhile another block may take the same address and mark it as usual.
    bool Detach(const void* pointer);
    void Reattach(const void* pointer);
    void ReleaseDetached(const void* pointer);

    // Bytes held by the nodes of the tree.
    uint64_t GetNodeBytes() const { return m_NodeBytes; }

private:
    struct LeafNode;
    struct ThirdNode;
    struct SecondNode;
    struct RootNode;

    struct SpareLeaf
    {
        SpareLeaf* next;
    };
    static constexpr int kMaxSpareLeaves = 32;

    LeafNode* NewLeaf();
    void DeleteLeaf(LeafNode* leaf);
    LeafNode* FindLeaf(uintptr_t address, int& region) const;
    int FindRegion(uint32_t upperHalf) const;
    int ClaimRegion(uint32_t upperHalf);
    void ReleaseEmptyNodes(int region, uintptr_t address);
    void ReleaseRegion(int region);

    // Upper 32 bits served by each region; 0 marks a free region (region 0 always serves 0).
    uint32_t m_RegionUpperHalf[kRegionCount] = {};
    RootNode* m_RegionRoot[kRegionCount] = {};
    // Regions 1 up to this index have been used at some time; searches stop there.
    int m_RegionsUsed = 1;
    // The region of the last lookup; most lookups hit it again.
    mutable int m_LastRegion = 0;
    uint64_t m_NodeBytes = 0;
    SpareLeaf* m_SpareLeaves = nullptr;
    int m_SpareLeafCount = 0;
};
