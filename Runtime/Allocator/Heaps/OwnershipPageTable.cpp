#include "Runtime/Allocator/Heaps/OwnershipPageTable.h"

#include <cstdlib>

#include "Runtime/Allocator/Heaps/LowLevelAllocator.h"

namespace
{
// A leaf's state word: bits 0-11 count its marks, the marks detached but still held, and the
// operations in progress on it; bit 12 is set while it serves a stretch; bits 13-56 are the address
// bits 13-56 of that stretch (user addresses have no higher bits); bits 57-63 count its
// incarnations, so a lookup can tell that the leaf was released and made again while it read.
constexpr uint64_t kCountBits = 0xFFF;
constexpr uint64_t kServing = uint64_t(1) << 12;
constexpr uint64_t kStretchBits = ((uint64_t(1) << 57) - 1) & ~uint64_t(0x1FFF);
constexpr uint64_t kIncarnationUnit = uint64_t(1) << 57;
}

struct OwnershipPageTable::LeafNode
{
    std::atomic<uint64_t> state;
    std::atomic<uint64_t> words[16];  // each word holds the marks of 32 consecutive 16-byte slots
};

// The counts of non-empty children change only under the table's lock.
struct OwnershipPageTable::ThirdNode
{
    uint64_t count;
    std::atomic<LeafNode*> children[32];
};

struct OwnershipPageTable::SecondNode
{
    uint64_t count;
    std::atomic<ThirdNode*> children[128];
};

struct OwnershipPageTable::RootNode
{
    uint64_t count;
    std::atomic<SecondNode*> children[128];
};

struct OwnershipPageTable::Path
{
    explicit Path(const void* pointer)
    {
        uint64_t address = reinterpret_cast<uintptr_t>(pointer);
        upperHalf = static_cast<uint32_t>(address >> 32);
        serving = (address & kStretchBits) | kServing;
        second = static_cast<uint32_t>((address >> 25) & 127);
        third = static_cast<uint32_t>((address >> 18) & 127);
        leaf = static_cast<uint32_t>((address >> 13) & 31);
        word = static_cast<uint32_t>((address >> 9) & 15);
        bit = uint64_t(1) << ((address >> 4) & 31);
    }

    uint32_t upperHalf;
    uint64_t serving;  // the state of a leaf serving the stretch, without count and incarnation
    uint32_t second;  // index in the root
    uint32_t third;   // index in the second level
    uint32_t leaf;    // index in the third level
    uint32_t word;    // word of the leaf
    uint64_t bit;     // the mark in that word
};

OwnershipPageTable::OwnershipPageTable()
{
    static_assert(sizeof(LeafNode) == kLeafNodeBytes);
    static_assert(sizeof(ThirdNode) == kThirdNodeBytes);
    static_assert(sizeof(SecondNode) == kSecondNodeBytes);
    static_assert(sizeof(RootNode) == kRootNodeBytes);
}

OwnershipPageTable::~OwnershipPageTable()
{
    for (int region = 0; region < m_RegionsUsed.load(); ++region)
    {
        RootNode* root = m_RegionRoot[region].load();
        if (root == nullptr)
            continue;
        for (auto& secondLink : root->children)
        {
            SecondNode* second = secondLink.load();
            if (second == nullptr)
                continue;
            for (auto& thirdLink : second->children)
            {
                ThirdNode* third = thirdLink.load();
                if (third == nullptr)
                    continue;
                for (auto& leaf : third->children)
                    free(leaf.load());
                free(third);
            }
            free(second);
        }
        free(root);
    }
    FreeSpares(m_SpareRoots);
    FreeSpares(m_SpareSeconds);
    FreeSpares(m_SpareThirds);
    FreeSpares(m_SpareLeaves);
}

void OwnershipPageTable::FreeSpares(SpareNodes& spares)
{
    for (size_t index = 0; index < spares.count; ++index)
        free(spares.nodes[index]);
    free(spares.nodes);
    spares = SpareNodes();
}

// Called with the lock held: a node of the kind from the spares, else a new zeroed one.
template<class Node>
Node* OwnershipPageTable::TakeNode(SpareNodes& spares)
{
    Node* node = nullptr;
    if (spares.count > 0)
    {
        node = static_cast<Node*>(spares.nodes[--spares.count]);
    }
    else
    {
        if (spares.made == spares.capacity)
        {
            size_t capacity = spares.capacity == 0 ? 16 : spares.capacity * 2;
            void** grown = static_cast<void**>(realloc(spares.nodes, capacity * sizeof(void*)));
            if (grown == nullptr)
                return nullptr;
            spares.nodes = grown;
            spares.capacity = capacity;
        }
        node = static_cast<Node*>(SystemCalloc(1, sizeof(Node)));
        if (node == nullptr)
            return nullptr;
        spares.made++;
    }
    m_NodeBytes.fetch_add(sizeof(Node), std::memory_order_relaxed);
    return node;
}

// Called with the lock held, for a node already out of the tree and empty.
template<class Node>
void OwnershipPageTable::PutAside(Node* node, SpareNodes& spares)
{
    m_NodeBytes.fetch_sub(sizeof(Node), std::memory_order_relaxed);
    spares.nodes[spares.count++] = node;
}

int OwnershipPageTable::FindRegion(uint32_t upperHalf) const
{
    if (upperHalf == 0)
        return 0;
    int used = m_RegionsUsed.load(std::memory_order_acquire);
    for (int region = 1; region < used; ++region)
    {
        if (m_RegionUpperHalf[region].load(std::memory_order_acquire) == upperHalf)
            return region;
    }
    return -1;
}

// Called with the lock held, after FindRegion found no region for the window.
int OwnershipPageTable::ClaimRegion(uint32_t upperHalf)
{
    for (int region = 1; region < kRegionCount; ++region)
    {
        if (m_RegionUpperHalf[region].load(std::memory_order_relaxed) != 0)
            continue;
        m_RegionUpperHalf[region].store(upperHalf, std::memory_order_release);
        if (region >= m_RegionsUsed.load(std::memory_order_relaxed))
            m_RegionsUsed.store(region + 1, std::memory_order_release);
        return region;
    }
    return -1;
}

// Without the lock, the leaf found may have been released or serve another stretch by the time it
// is read; its state word tells. A block marked for the whole call is always found, because the
// nodes on its path cannot leave the tree meanwhile.
OwnershipPageTable::LeafNode* OwnershipPageTable::FindLeaf(const Path& path) const
{
    int region = FindRegion(path.upperHalf);
    if (region < 0)
        return nullptr;
    RootNode* root = m_RegionRoot[region].load(std::memory_order_acquire);
    if (root == nullptr)
        return nullptr;
    SecondNode* second = root->children[path.second].load(std::memory_order_acquire);
    if (second == nullptr)
        return nullptr;
    ThirdNode* third = second->children[path.third].load(std::memory_order_acquire);
    if (third == nullptr)
        return nullptr;
    return third->children[path.leaf].load(std::memory_order_acquire);
}

inline bool Serves(uint64_t state, uint64_t serving)
{
    return (state & (kStretchBits | kServing)) == serving;
}

// Counts an operation in on a leaf found without the lock; fails when the leaf was released or
// serves another stretch (then the block is not marked, or the caller takes the lock). While
// counted in, the leaf stays in the tree.
bool OwnershipPageTable::Enter(LeafNode* leaf, const Path& path)
{
    uint64_t state = leaf->state.load(std::memory_order_acquire);
    while (Serves(state, path.serving))
    {
        if (leaf->state.compare_exchange_weak(state, state + 1))
            return true;
    }
    return false;
}

// Takes units off the leaf's count; the last one out releases it.
void OwnershipPageTable::Leave(LeafNode* leaf, const Path& path, uint64_t units)
{
    if (((leaf->state.fetch_sub(units) - units) & kCountBits) == 0)
        ReleaseIfEmpty(path);
}

OwnershipPageTable::MarkResult OwnershipPageTable::Mark(const void* pointer)
{
    Path path(pointer);
    LeafNode* leaf = FindLeaf(path);
    if (leaf != nullptr && Enter(leaf, path))
    {
        // The unit counted in is the mark's own, unless the block was marked already.
        if (leaf->words[path.word].fetch_or(path.bit) & path.bit)
            leaf->state.fetch_sub(1);
        return kMarked;
    }
    SpinLock::ScopedLock lock(m_Lock);
    return MarkLocked(path);
}

// With the lock held the tree keeps its shape; only marks change meanwhile.
OwnershipPageTable::MarkResult OwnershipPageTable::MarkLocked(const Path& path)
{
    int region = FindRegion(path.upperHalf);
    if (region < 0)
        region = ClaimRegion(path.upperHalf);
    if (region < 0)
        return kNoRegionLeft;

    RootNode* root = m_RegionRoot[region].load(std::memory_order_relaxed);
    if (root == nullptr)
    {
        if ((root = TakeNode<RootNode>(m_SpareRoots)) == nullptr)
        {
            ReleaseEmptyNodes(region, path);
            return kOutOfMemory;
        }
        m_RegionRoot[region].store(root, std::memory_order_release);
    }
    SecondNode* second = root->children[path.second].load(std::memory_order_relaxed);
    if (second == nullptr)
    {
        if ((second = TakeNode<SecondNode>(m_SpareSeconds)) == nullptr)
        {
            ReleaseEmptyNodes(region, path);
            return kOutOfMemory;
        }
        root->children[path.second].store(second, std::memory_order_release);
        root->count++;
    }
    ThirdNode* third = second->children[path.third].load(std::memory_order_relaxed);
    if (third == nullptr)
    {
        if ((third = TakeNode<ThirdNode>(m_SpareThirds)) == nullptr)
        {
            ReleaseEmptyNodes(region, path);
            return kOutOfMemory;
        }
        second->children[path.third].store(third, std::memory_order_release);
        second->count++;
    }
    LeafNode* leaf = third->children[path.leaf].load(std::memory_order_relaxed);
    if (leaf != nullptr)
    {
        // Serving and in the tree: only a release would change that, and it needs the lock.
        leaf->state.fetch_add(1);
        if (leaf->words[path.word].fetch_or(path.bit) & path.bit)
            leaf->state.fetch_sub(1);
        return kMarked;
    }
    if ((leaf = TakeNode<LeafNode>(m_SpareLeaves)) == nullptr)
    {
        ReleaseEmptyNodes(region, path);
        return kOutOfMemory;
    }
    // A leaf out of service has no marks; its incarnation count goes on from the last one.
    uint64_t incarnation = (leaf->state.load(std::memory_order_relaxed) & ~(kStretchBits | kServing | kCountBits)) + kIncarnationUnit;
    leaf->words[path.word].store(path.bit, std::memory_order_relaxed);
    leaf->state.store(incarnation | path.serving | 1, std::memory_order_release);
    third->children[path.leaf].store(leaf, std::memory_order_release);
    third->count++;
    return kMarked;
}

bool OwnershipPageTable::IsMarked(const void* pointer) const
{
    Path path(pointer);
    const LeafNode* leaf = FindLeaf(path);
    if (leaf == nullptr)
        return false;
    uint64_t state = leaf->state.load(std::memory_order_acquire);
    if (!Serves(state, path.serving))
        return false;
    uint64_t word = leaf->words[path.word].load(std::memory_order_acquire);
    // A leaf released and made again meanwhile may have shown another stretch's marks.
    if ((leaf->state.load(std::memory_order_acquire) & ~kCountBits) != (state & ~kCountBits))
        return false;
    return (word & path.bit) != 0;
}

bool OwnershipPageTable::Clear(const void* pointer)
{
    Path path(pointer);
    LeafNode* leaf = FindLeaf(path);
    if (leaf == nullptr || !Enter(leaf, path))
        return false;
    bool marked = (leaf->words[path.word].fetch_and(~path.bit) & path.bit) != 0;
    Leave(leaf, path, marked ? 2 : 1);
    return marked;
}

// The detached mark keeps its unit in the count, which holds the leaf in the tree.
bool OwnershipPageTable::Detach(const void* pointer)
{
    Path path(pointer);
    LeafNode* leaf = FindLeaf(path);
    if (leaf == nullptr || !Enter(leaf, path))
        return false;
    bool marked = (leaf->words[path.word].fetch_and(~path.bit) & path.bit) != 0;
    Leave(leaf, path, 1);
    return marked;
}

// The leaf is held, so it is in the tree and serves the stretch.
void OwnershipPageTable::Reattach(const void* pointer)
{
    Path path(pointer);
    if (LeafNode* leaf = FindLeaf(path))
        leaf->words[path.word].fetch_or(path.bit);
}

void OwnershipPageTable::ReleaseDetached(const void* pointer)
{
    Path path(pointer);
    if (LeafNode* leaf = FindLeaf(path))
        Leave(leaf, path, 1);
}

// A leaf whose count reached 0: under the lock, take it out of service unless an operation
// counted itself in meanwhile.
void OwnershipPageTable::ReleaseIfEmpty(const Path& path)
{
    SpinLock::ScopedLock lock(m_Lock);
    int region = FindRegion(path.upperHalf);
    if (region < 0)
        return;
    RootNode* root = m_RegionRoot[region].load(std::memory_order_relaxed);
    SecondNode* second = root != nullptr ? root->children[path.second].load(std::memory_order_relaxed) : nullptr;
    ThirdNode* third = second != nullptr ? second->children[path.third].load(std::memory_order_relaxed) : nullptr;
    LeafNode* leaf = third != nullptr ? third->children[path.leaf].load(std::memory_order_relaxed) : nullptr;
    if (leaf == nullptr)
        return;
    uint64_t state = leaf->state.load();
    if ((state & kCountBits) != 0 || !leaf->state.compare_exchange_strong(state, state & ~kServing))
        return;
    third->children[path.leaf].store(nullptr, std::memory_order_release);
    third->count--;
    PutAside(leaf, m_SpareLeaves);
    ReleaseEmptyNodes(region, path);
}

// Called with the lock held: puts aside the nodes on the path to the address that hold nothing,
// from the third level upwards, and gives back the region once its root is gone.
void OwnershipPageTable::ReleaseEmptyNodes(int region, const Path& path)
{
    RootNode* root = m_RegionRoot[region].load(std::memory_order_relaxed);
    if (root != nullptr)
    {
        SecondNode* second = root->children[path.second].load(std::memory_order_relaxed);
        ThirdNode* third = second != nullptr ? second->children[path.third].load(std::memory_order_relaxed) : nullptr;
        if (third != nullptr && third->count == 0)
        {
            second->children[path.third].store(nullptr, std::memory_order_release);
            second->count--;
            PutAside(third, m_SpareThirds);
        }
        if (second != nullptr && second->count == 0)
        {
            root->children[path.second].store(nullptr, std::memory_order_release);
            root->count--;
            PutAside(second, m_SpareSeconds);
        }
        if (root->count == 0)
        {
            m_RegionRoot[region].store(nullptr, std::memory_order_release);
            PutAside(root, m_SpareRoots);
            root = nullptr;
        }
    }
    if (region != 0 && root == nullptr)
        m_RegionUpperHalf[region].store(0, std::memory_order_release);
}
