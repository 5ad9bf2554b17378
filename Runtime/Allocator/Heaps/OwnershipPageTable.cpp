#include "Runtime/Allocator/Heaps/OwnershipPageTable.h"

#include <cstdlib>
#include <cstring>

using namespace OwnershipPageTableDetail;

namespace
{
// Idle leaves are swept when a leaf is to be made and the linked ones number twice those that
// held something at the last sweep, plus this.
constexpr uint64_t kSweepSlackLeaves = 512;

// Nodes start on a cache line of their own: a leaf's state shares its line with the first words,
// and no node shares a line with another node or a block that other threads write.
constexpr size_t kNodeAlignment = 64;

void* NewZeroedNode(size_t size)
{
    size_t padded = (size + kNodeAlignment - 1) & ~(kNodeAlignment - 1);
    void* node = aligned_alloc(kNodeAlignment, padded);
    if (node != nullptr)
        memset(node, 0, padded);
    return node;
}

// Table ids start at 1, so an empty cache entry names no table.
std::atomic<uint64_t> s_NextTableId{1};
}

struct OwnershipPageTable::RootNode
{
    uint64_t linked;
    std::atomic<SecondNode*> children[128];
};

struct OwnershipPageTable::Path
{
    explicit Path(const void* pointer)
    {
        address = reinterpret_cast<uintptr_t>(pointer);
        window = address >> 25;
        upperHalf = static_cast<uint32_t>(address >> 32);
        serving = ServingState(address);
        second = static_cast<uint32_t>((address >> 25) & 127);
        third = static_cast<uint32_t>((address >> 18) & 127);
        leaf = static_cast<uint32_t>((address >> 13) & 31);
        word = static_cast<uint32_t>((address >> 9) & 15);
        bit = uint64_t(1) << ((address >> 4) & 31);
    }

    uint64_t address;
    uint64_t window;  // the 32 MiB stretch a second-level node covers
    uint32_t upperHalf;
    uint64_t serving;  // the state of a leaf serving the stretch, without count and incarnation
    uint32_t second;  // index in the root
    uint32_t third;   // index in the second level
    uint32_t leaf;    // index in the third level
    uint32_t word;    // word of the leaf
    uint64_t bit;     // the mark in that word
};

OwnershipPageTable::OwnershipPageTable()
    : m_Id(s_NextTableId.fetch_add(1, std::memory_order_relaxed))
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
    FreeSpares(m_SpentLeaves);
}

void OwnershipPageTable::FreeSpares(SpareNodes& spares)
{
    for (size_t index = 0; index < spares.count; ++index)
        free(spares.nodes[index]);
    free(spares.nodes);
    spares = SpareNodes();
}

// Doubles the room for nodes kept aside; false when it cannot grow.
bool OwnershipPageTable::GrowRoom(SpareNodes& spares)
{
    size_t capacity = spares.capacity == 0 ? 16 : spares.capacity * 2;
    void** grown = static_cast<void**>(realloc(spares.nodes, capacity * sizeof(void*)));
    if (grown == nullptr)
        return false;
    spares.nodes = grown;
    spares.capacity = capacity;
    return true;
}

// Called with the lock held: a node of the kind from the spares, else a new zeroed one.
template<class Node>
Node* OwnershipPageTable::TakeNode(SpareNodes& spares)
{
    if (spares.count > 0)
        return static_cast<Node*>(spares.nodes[--spares.count]);
    if (spares.made == spares.capacity && !GrowRoom(spares))
        return nullptr;
    Node* node = static_cast<Node*>(NewZeroedNode(sizeof(Node)));
    if (node != nullptr)
        spares.made++;
    return node;
}

// Called with the lock held, for a node already out of the tree that holds nothing.
template<class Node>
void OwnershipPageTable::PutAside(Node* node, SpareNodes& spares)
{
    spares.nodes[spares.count++] = node;
}

// Called with the lock held: a leaf to make, and the incarnation it is made in. A spare leaf goes
// on from its last incarnation (a new leaf's words are zero). One whose incarnations ran out is
// put away for good instead: its next one would be its first again, which a thread may remember.
OwnershipPageTable::LeafNode* OwnershipPageTable::TakeLeaf(uint64_t& incarnation)
{
    for (;;)
    {
        LeafNode* leaf = TakeNode<LeafNode>(m_SpareLeaves);
        if (leaf == nullptr)
            return nullptr;
        incarnation = ((leaf->words[0].load(std::memory_order_relaxed) >> kWordIncarnationShift) + 1) & kIncarnationMask;
        if (incarnation != 0)
            return leaf;
        // Threads may still read it, so it is freed only with the table; when the list cannot
        // grow, it is never freed.
        if (m_SpentLeaves.count < m_SpentLeaves.capacity || GrowRoom(m_SpentLeaves))
            PutAside(leaf, m_SpentLeaves);
    }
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

OwnershipPageTable::SecondNode* OwnershipPageTable::FindWindow(const Path& path) const
{
    int region = FindRegion(path.upperHalf);
    if (region < 0)
        return nullptr;
    RootNode* root = m_RegionRoot[region].load(std::memory_order_acquire);
    if (root == nullptr)
        return nullptr;
    return root->children[path.second].load(std::memory_order_acquire);
}

OwnershipPageTable::LeafNode* OwnershipPageTable::LeafUnder(const SecondNode* second, const Path& path)
{
    ThirdNode* third = second->children[path.third].load(std::memory_order_acquire);
    if (third == nullptr)
        return nullptr;
    return third->children[path.leaf].load(std::memory_order_acquire);
}

// Without the lock, the leaf found may have been retired or serve another stretch by the time it
// is read; its words and state tell. A block marked for the whole call is always found, because
// the nodes on its path cannot leave the tree meanwhile. Nodes are never freed while the table
// lives, so a remembered leaf or window is safe to read; when neither leads to a leaf serving the
// stretch, the tree is walked from its region.
OwnershipPageTable::LeafNode* OwnershipPageTable::FindLeaf(const Path& path) const
{
    LeafNode* leaf = nullptr;
    if (const LeafCacheEntry* remembered = RememberedEntry(path.address))
    {
        leaf = static_cast<LeafNode*>(const_cast<void*>(remembered->leaf));
        if (Serves(leaf->state.load(std::memory_order_acquire), path.serving))
            return leaf;
        leaf = nullptr;
    }
    WindowCacheEntry& cached = t_WindowCache[m_Id % kWindowCacheEntries];
    if (cached.tableId == m_Id && cached.window == path.window)
        leaf = LeafUnder(static_cast<const SecondNode*>(cached.second), path);
    if (leaf == nullptr || !Serves(leaf->state.load(std::memory_order_acquire), path.serving))
    {
        SecondNode* second = FindWindow(path);
        if (second == nullptr)
            return nullptr;
        cached = { m_Id, path.window, second };
        leaf = LeafUnder(second, path);
    }
    return leaf;
}

// For a leaf seen serving the address's stretch through a word that is open in that incarnation.
void OwnershipPageTable::RememberLeaf(uint64_t address, LeafNode* leaf, uint64_t openWord) const
{
    // A closed word would let updates through while a sweep retires the leaf.
    if ((openWord & kClosed) != 0)
        return;
    t_LeafCache[LeafCacheIndex(address)] = { m_Id, address >> 13, leaf, openWord & ~kMarkBits };
}

// The remembered window did not serve: the whole walk, then the lock.
OwnershipPageTable::MarkResult OwnershipPageTable::MarkSlow(const void* pointer)
{
    Path path(pointer);
    if (LeafNode* leaf = FindLeaf(path))
    {
        std::atomic<uint64_t>& word = leaf->words[path.word];
        uint64_t value = word.load(std::memory_order_acquire);
        while (Current(value, leaf->state.load(std::memory_order_acquire), path.serving))
        {
            if ((value & path.bit) != 0
                || word.compare_exchange_weak(value, value | path.bit, std::memory_order_acq_rel, std::memory_order_acquire))
            {
                RememberLeaf(path.address, leaf, value);
                return kMarked;
            }
        }
    }
    SpinLock::ScopedLock lock(m_Lock);
    return MarkLocked(path);
}

// With the lock held the tree keeps its shape, and the linked leaves' words are open; only marks
// change meanwhile.
OwnershipPageTable::MarkResult OwnershipPageTable::MarkLocked(const Path& path, bool maySweep)
{
    int region = FindRegion(path.upperHalf);
    if (region < 0)
    {
        region = ClaimRegion(path.upperHalf);
        if (region < 0)
        {
            // Windows whose leaves all went idle give their regions back.
            SweepIdleLeaves();
            region = ClaimRegion(path.upperHalf);
        }
    }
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
        root->linked++;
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
        second->linked++;
    }
    LeafNode* leaf = third->children[path.leaf].load(std::memory_order_relaxed);
    if (leaf != nullptr)
    {
        RememberLeaf(path.address, leaf, leaf->words[path.word].fetch_or(path.bit));
        return kMarked;
    }
    if (maySweep && m_LinkedLeaves >= 2 * m_HoldingLeavesAtSweep + kSweepSlackLeaves)
    {
        SweepIdleLeaves();
        return MarkLocked(path, false);
    }
    uint64_t incarnation = 0;
    if ((leaf = TakeLeaf(incarnation)) == nullptr)
    {
        ReleaseEmptyNodes(region, path);
        return kOutOfMemory;
    }
    // The state is written first, so a reader that sees a word of the new incarnation sees its
    // state too.
    leaf->state.store(((incarnation & 0x7F) << kStateIncarnationShift) | path.serving, std::memory_order_relaxed);
    for (uint32_t index = 0; index < 16; ++index)
        leaf->words[index].store((incarnation << kWordIncarnationShift) | (index == path.word ? path.bit : 0), std::memory_order_release);
    third->children[path.leaf].store(leaf, std::memory_order_release);
    third->linked++;
    m_LinkedLeaves++;
    RememberLeaf(path.address, leaf, incarnation << kWordIncarnationShift);
    return kMarked;
}

bool OwnershipPageTable::IsMarked(const void* pointer) const
{
    Path path(pointer);
    const LeafNode* leaf = FindLeaf(path);
    if (leaf == nullptr)
        return false;
    uint64_t value = leaf->words[path.word].load(std::memory_order_acquire);
    return (value & path.bit) != 0 && Current(value, leaf->state.load(std::memory_order_acquire), path.serving);
}

bool OwnershipPageTable::ClearSlow(const void* pointer)
{
    Path path(pointer);
    LeafNode* leaf = FindLeaf(path);
    if (leaf == nullptr)
        return false;
    std::atomic<uint64_t>& word = leaf->words[path.word];
    uint64_t value = word.load(std::memory_order_acquire);
    while (Current(value, leaf->state.load(std::memory_order_acquire), path.serving))
    {
        if ((value & path.bit) == 0)
        {
            RememberLeaf(path.address, leaf, value);
            return false;
        }
        if (word.compare_exchange_weak(value, value & ~path.bit, std::memory_order_acq_rel, std::memory_order_acquire))
        {
            RememberLeaf(path.address, leaf, value);
            return true;
        }
    }
    return false;
}

// The detached mark is counted in the leaf's state before its bit goes, and the count keeps the
// leaf from being retired.
bool OwnershipPageTable::Detach(const void* pointer)
{
    Path path(pointer);
    LeafNode* leaf = FindLeaf(path);
    if (leaf == nullptr)
        return false;
    std::atomic<uint64_t>& word = leaf->words[path.word];
    for (;;)
    {
        uint64_t value = word.load(std::memory_order_acquire);
        uint64_t state = leaf->state.load(std::memory_order_acquire);
        if ((value & path.bit) == 0 || !Current(value, state, path.serving))
            return false;
        if (!leaf->state.compare_exchange_weak(state, state + 1))
            continue;
        if (word.fetch_and(~path.bit) & path.bit)
            return true;
        // Cleared meanwhile.
        leaf->state.fetch_sub(1);
        return false;
    }
}

// The detached mark holds the leaf, so it is in the tree and serves the stretch; only a sweep
// that is about to give up on it may have closed the word for a moment. The mark is set before
// the detached count goes, so the leaf never looks empty.
void OwnershipPageTable::Reattach(const void* pointer)
{
    Path path(pointer);
    LeafNode* leaf = FindLeaf(path);
    if (leaf == nullptr)
        return;
    std::atomic<uint64_t>& word = leaf->words[path.word];
    uint64_t value = word.load(std::memory_order_acquire);
    for (;;)
    {
        if ((value & kClosed) != 0)
        {
            SpinLock::ScopedLock lock(m_Lock);
            word.fetch_or(path.bit);
            break;
        }
        if (word.compare_exchange_weak(value, value | path.bit, std::memory_order_acq_rel, std::memory_order_acquire))
            break;
    }
    leaf->state.fetch_sub(1);
}

void OwnershipPageTable::ReleaseDetached(const void* pointer)
{
    Path path(pointer);
    if (LeafNode* leaf = FindLeaf(path))
        leaf->state.fetch_sub(1);
}

// Called with the lock held: closes the leaf's words while none holds a mark, then takes the leaf
// out of service unless it holds a detached mark. An update that finds a word closed waits for the
// lock; if the leaf holds anything after all, its words open again.
bool OwnershipPageTable::TryRetire(LeafNode* leaf)
{
    int closed = 0;
    for (; closed < 16; ++closed)
    {
        uint64_t value = leaf->words[closed].load();
        if ((value & kMarkBits) != 0 || !leaf->words[closed].compare_exchange_strong(value, value | kClosed))
            break;
    }
    if (closed == 16)
    {
        uint64_t state = leaf->state.load();
        if ((state & kCountBits) == 0 && leaf->state.compare_exchange_strong(state, state & ~kServing))
            return true;
    }
    for (int index = 0; index < closed; ++index)
        leaf->words[index].fetch_and(~kClosed);
    return false;
}

// Called with the lock held: retires every idle leaf and takes it out of the tree, then the inner
// nodes left without children, and gives back the regions left without a root.
void OwnershipPageTable::SweepIdleLeaves()
{
    uint64_t holding = 0;
    int used = m_RegionsUsed.load(std::memory_order_relaxed);
    for (int region = 0; region < used; ++region)
    {
        RootNode* root = m_RegionRoot[region].load(std::memory_order_relaxed);
        if (root == nullptr)
            continue;
        for (auto& secondLink : root->children)
        {
            SecondNode* second = secondLink.load(std::memory_order_relaxed);
            if (second == nullptr)
                continue;
            for (auto& thirdLink : second->children)
            {
                ThirdNode* third = thirdLink.load(std::memory_order_relaxed);
                if (third == nullptr)
                    continue;
                for (auto& leafLink : third->children)
                {
                    LeafNode* leaf = leafLink.load(std::memory_order_relaxed);
                    if (leaf == nullptr)
                        continue;
                    if (!TryRetire(leaf))
                    {
                        holding++;
                        continue;
                    }
                    leafLink.store(nullptr, std::memory_order_release);
                    third->linked--;
                    m_LinkedLeaves--;
                    PutAside(leaf, m_SpareLeaves);
                }
                if (third->linked == 0)
                {
                    thirdLink.store(nullptr, std::memory_order_release);
                    second->linked--;
                    PutAside(third, m_SpareThirds);
                }
            }
            if (second->linked == 0)
            {
                secondLink.store(nullptr, std::memory_order_release);
                root->linked--;
                PutAside(second, m_SpareSeconds);
            }
        }
        if (root->linked == 0)
        {
            m_RegionRoot[region].store(nullptr, std::memory_order_release);
            PutAside(root, m_SpareRoots);
            if (region != 0)
                m_RegionUpperHalf[region].store(0, std::memory_order_release);
        }
    }
    m_HoldingLeavesAtSweep = holding;
}

// Called with the lock held when making a node failed: puts aside the nodes on the path to the
// address that have no children, from the third level upwards, and gives back the region once its
// root is gone.
void OwnershipPageTable::ReleaseEmptyNodes(int region, const Path& path)
{
    RootNode* root = m_RegionRoot[region].load(std::memory_order_relaxed);
    if (root != nullptr)
    {
        SecondNode* second = root->children[path.second].load(std::memory_order_relaxed);
        ThirdNode* third = second != nullptr ? second->children[path.third].load(std::memory_order_relaxed) : nullptr;
        if (third != nullptr && third->linked == 0)
        {
            second->children[path.third].store(nullptr, std::memory_order_release);
            second->linked--;
            PutAside(third, m_SpareThirds);
        }
        if (second != nullptr && second->linked == 0)
        {
            root->children[path.second].store(nullptr, std::memory_order_release);
            root->linked--;
            PutAside(second, m_SpareSeconds);
        }
        if (root->linked == 0)
        {
            m_RegionRoot[region].store(nullptr, std::memory_order_release);
            PutAside(root, m_SpareRoots);
            root = nullptr;
        }
    }
    if (region != 0 && root == nullptr)
        m_RegionUpperHalf[region].store(0, std::memory_order_release);
}

uint64_t OwnershipPageTable::GetNodeBytes() const
{
    uint64_t bytes = 0;
    int used = m_RegionsUsed.load(std::memory_order_acquire);
    for (int region = 0; region < used; ++region)
    {
        const RootNode* root = m_RegionRoot[region].load(std::memory_order_acquire);
        if (root == nullptr)
            continue;
        bool rootHolds = false;
        for (const auto& secondLink : root->children)
        {
            const SecondNode* second = secondLink.load(std::memory_order_acquire);
            if (second == nullptr)
                continue;
            bool secondHolds = false;
            for (const auto& thirdLink : second->children)
            {
                const ThirdNode* third = thirdLink.load(std::memory_order_acquire);
                if (third == nullptr)
                    continue;
                bool thirdHolds = false;
                for (const auto& leafLink : third->children)
                {
                    const LeafNode* leaf = leafLink.load(std::memory_order_acquire);
                    if (leaf == nullptr)
                        continue;
                    bool leafHolds = (leaf->state.load(std::memory_order_acquire) & kCountBits) != 0;
                    for (int index = 0; index < 16 && !leafHolds; ++index)
                        leafHolds = (leaf->words[index].load(std::memory_order_acquire) & kMarkBits) != 0;
                    if (leafHolds)
                        bytes += kLeafNodeBytes;
                    thirdHolds |= leafHolds;
                }
                if (thirdHolds)
                    bytes += kThirdNodeBytes;
                secondHolds |= thirdHolds;
            }
            if (secondHolds)
                bytes += kSecondNodeBytes;
            rootHolds |= secondHolds;
        }
        if (rootHolds)
            bytes += kRootNodeBytes;
    }
    return bytes;
}
