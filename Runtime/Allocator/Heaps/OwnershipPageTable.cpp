#include <cstring>
#include "Runtime/Allocator/Heaps/OwnershipPageTable.h"

#include <cstdlib>

#include "Runtime/Allocator/Heaps/LowLevelAllocator.h"

// Every node starts with the count of its non-empty children (a leaf: of its marks).
struct OwnershipPageTable::LeafNode
{
    uint64_t count;
    uint64_t words[16];  // each word holds the marks of 32 consecutive 16-byte slots
};

struct OwnershipPageTable::ThirdNode
{
    uint64_t count;
    LeafNode* children[32];
};

struct OwnershipPageTable::SecondNode
{
    uint64_t count;
    ThirdNode* children[128];
};

struct OwnershipPageTable::RootNode
{
    uint64_t count;
    SecondNode* children[128];
};

namespace
{
struct TreePath
{
    uint32_t second;  // index in the root
    uint32_t third;   // index in the second level
    uint32_t leaf;    // index in the third level
    uint32_t word;    // word of the leaf
    uint32_t bit;     // bit of the word
};

inline TreePath PathOf(uintptr_t address)
{
    return TreePath{
        static_cast<uint32_t>((address >> 25) & 127),
        static_cast<uint32_t>((address >> 18) & 127),
        static_cast<uint32_t>((address >> 13) & 31),
        static_cast<uint32_t>((address >> 9) & 15),
        static_cast<uint32_t>((address >> 4) & 31),
    };
}

template<class Node>
Node* NewNode(uint64_t& nodeBytes)
{
    Node* node = static_cast<Node*>(SystemCalloc(1, sizeof(Node)));
    if (node != nullptr)
        nodeBytes += sizeof(Node);
    return node;
}

template<class Node>
void DeleteNode(Node* node, uint64_t& nodeBytes)
{
    nodeBytes -= sizeof(Node);
    free(node);
}
}

OwnershipPageTable::OwnershipPageTable()
{
    static_assert(sizeof(LeafNode) == kLeafNodeBytes);
    static_assert(sizeof(ThirdNode) == kThirdNodeBytes);
    static_assert(sizeof(SecondNode) == kSecondNodeBytes);
    static_assert(sizeof(RootNode) == kRootNodeBytes);
}

OwnershipPageTable::~OwnershipPageTable()
{
    for (int region = 0; region < m_RegionsUsed; ++region)
        ReleaseRegion(region);
    while (m_SpareLeaves != nullptr)
    {
        SpareLeaf* next = m_SpareLeaves->next;
        free(m_SpareLeaves);
        m_SpareLeaves = next;
    }
}

// Leaves come and go with the blocks of an 8 KiB stretch; a few released leaves are kept for
// reuse so that churn in one stretch does not cost a system allocation each time.
OwnershipPageTable::LeafNode* OwnershipPageTable::NewLeaf()
{
    if (m_SpareLeaves == nullptr)
        return NewNode<LeafNode>(m_NodeBytes);
    SpareLeaf* spare = m_SpareLeaves;
    m_SpareLeaves = spare->next;
    m_SpareLeafCount--;
    LeafNode* leaf = reinterpret_cast<LeafNode*>(spare);
    memset(static_cast<void*>(leaf), 0, sizeof(LeafNode));
    m_NodeBytes += sizeof(LeafNode);
    return leaf;
}

void OwnershipPageTable::DeleteLeaf(LeafNode* leaf)
{
    if (m_SpareLeafCount >= kMaxSpareLeaves)
    {
        DeleteNode(leaf, m_NodeBytes);
        return;
    }
    m_NodeBytes -= sizeof(LeafNode);
    SpareLeaf* spare = reinterpret_cast<SpareLeaf*>(leaf);
    spare->next = m_SpareLeaves;
    m_SpareLeaves = spare;
    m_SpareLeafCount++;
}

void OwnershipPageTable::ReleaseRegion(int region)
{
    RootNode* root = m_RegionRoot[region];
    if (root == nullptr)
        return;
    for (SecondNode* second : root->children)
    {
        if (second == nullptr)
            continue;
        for (ThirdNode* third : second->children)
        {
            if (third == nullptr)
                continue;
            for (LeafNode* leaf : third->children)
                if (leaf != nullptr)
                    DeleteLeaf(leaf);
            DeleteNode(third, m_NodeBytes);
        }
        DeleteNode(second, m_NodeBytes);
    }
    DeleteNode(root, m_NodeBytes);
    m_RegionRoot[region] = nullptr;
    if (region != 0)
        m_RegionUpperHalf[region] = 0;
}

int OwnershipPageTable::FindRegion(uint32_t upperHalf) const
{
    if (upperHalf == 0)
        return 0;
    if (m_RegionUpperHalf[m_LastRegion] == upperHalf)
        return m_LastRegion;
    for (int region = 1; region < m_RegionsUsed; ++region)
    {
        if (m_RegionUpperHalf[region] == upperHalf)
        {
            m_LastRegion = region;
            return region;
        }
    }
    return -1;
}

int OwnershipPageTable::ClaimRegion(uint32_t upperHalf)
{
    for (int region = 1; region < kRegionCount; ++region)
    {
        if (m_RegionUpperHalf[region] != 0)
            continue;
        m_RegionUpperHalf[region] = upperHalf;
        if (region >= m_RegionsUsed)
            m_RegionsUsed = region + 1;
        m_LastRegion = region;
        return region;
    }
    return -1;
}

OwnershipPageTable::MarkResult OwnershipPageTable::Mark(const void* pointer)
{
    uintptr_t address = reinterpret_cast<uintptr_t>(pointer);
    uint32_t upperHalf = static_cast<uint32_t>(static_cast<uint64_t>(address) >> 32);
    int region = FindRegion(upperHalf);
    if (region < 0)
        region = ClaimRegion(upperHalf);
    if (region < 0)
        return kNoRegionLeft;

    TreePath path = PathOf(address);
    RootNode*& root = m_RegionRoot[region];
    if (root == nullptr && (root = NewNode<RootNode>(m_NodeBytes)) == nullptr)
    {
        ReleaseEmptyNodes(region, address);
        return kOutOfMemory;
    }
    SecondNode*& second = root->children[path.second];
    if (second == nullptr)
    {
        if ((second = NewNode<SecondNode>(m_NodeBytes)) == nullptr)
        {
            ReleaseEmptyNodes(region, address);
            return kOutOfMemory;
        }
        root->count++;
    }
    ThirdNode*& third = second->children[path.third];
    if (third == nullptr)
    {
        if ((third = NewNode<ThirdNode>(m_NodeBytes)) == nullptr)
        {
            ReleaseEmptyNodes(region, address);
            return kOutOfMemory;
        }
        second->count++;
    }
    LeafNode*& leaf = third->children[path.leaf];
    if (leaf == nullptr)
    {
        if ((leaf = NewLeaf()) == nullptr)
        {
            ReleaseEmptyNodes(region, address);
            return kOutOfMemory;
        }
        third->count++;
    }
    uint64_t bit = uint64_t(1) << path.bit;
    if ((leaf->words[path.word] & bit) == 0)
    {
        leaf->words[path.word] |= bit;
        leaf->count++;
    }
    return kMarked;
}

OwnershipPageTable::LeafNode* OwnershipPageTable::FindLeaf(uintptr_t address, int& region) const
{
    region = FindRegion(static_cast<uint32_t>(static_cast<uint64_t>(address) >> 32));
    if (region < 0 || m_RegionRoot[region] == nullptr)
        return nullptr;
    TreePath path = PathOf(address);
    const SecondNode* second = m_RegionRoot[region]->children[path.second];
    const ThirdNode* third = second != nullptr ? second->children[path.third] : nullptr;
    return third != nullptr ? third->children[path.leaf] : nullptr;
}

bool OwnershipPageTable::Clear(const void* pointer)
{
    if (!Detach(pointer))
        return false;
    ReleaseDetached(pointer);
    return true;
}

bool OwnershipPageTable::Detach(const void* pointer)
{
    uintptr_t address = reinterpret_cast<uintptr_t>(pointer);
    int region;
    LeafNode* leaf = FindLeaf(address, region);
    TreePath path = PathOf(address);
    uint64_t bit = uint64_t(1) << path.bit;
    if (leaf == nullptr || (leaf->words[path.word] & bit) == 0)
        return false;
    leaf->words[path.word] &= ~bit;
    return true;
}

void OwnershipPageTable::Reattach(const void* pointer)
{
    uintptr_t address = reinterpret_cast<uintptr_t>(pointer);
    int region;
    LeafNode* leaf = FindLeaf(address, region);
    TreePath path = PathOf(address);
    if (leaf != nullptr)
        leaf->words[path.word] |= uint64_t(1) << path.bit;
}

void OwnershipPageTable::ReleaseDetached(const void* pointer)
{
    uintptr_t address = reinterpret_cast<uintptr_t>(pointer);
    int region;
    LeafNode* leaf = FindLeaf(address, region);
    if (leaf == nullptr)
        return;
    leaf->count--;
    ReleaseEmptyNodes(region, address);
}

// Frees the nodes on the path to the address that hold nothing, from the leaf upwards, and
// the region itself once its root is gone.
void OwnershipPageTable::ReleaseEmptyNodes(int region, uintptr_t address)
{
    TreePath path = PathOf(address);
    RootNode* root = m_RegionRoot[region];
    if (root != nullptr)
    {
        SecondNode* second = root->children[path.second];
        ThirdNode* third = second != nullptr ? second->children[path.third] : nullptr;
        LeafNode* leaf = third != nullptr ? third->children[path.leaf] : nullptr;
        if (leaf != nullptr && leaf->count == 0)
        {
            DeleteLeaf(leaf);
            third->children[path.leaf] = nullptr;
            third->count--;
        }
        if (third != nullptr && third->count == 0)
        {
            DeleteNode(third, m_NodeBytes);
            second->children[path.third] = nullptr;
            second->count--;
        }
        if (second != nullptr && second->count == 0)
        {
            DeleteNode(second, m_NodeBytes);
            root->children[path.second] = nullptr;
            root->count--;
        }
        if (root->count == 0)
        {
            DeleteNode(root, m_NodeBytes);
            m_RegionRoot[region] = nullptr;
        }
    }
    if (region != 0 && m_RegionRoot[region] == nullptr)
        m_RegionUpperHalf[region] = 0;
}

bool OwnershipPageTable::IsMarked(const void* pointer) const
{
    uintptr_t address = reinterpret_cast<uintptr_t>(pointer);
    int region;
    const LeafNode* leaf = FindLeaf(address, region);
    TreePath path = PathOf(address);
    return leaf != nullptr && ((leaf->words[path.word] >> path.bit) & 1) != 0;
}
