#pragma once

#include <cstddef>
#include <cstdint>

#include "Modules/AI/navmesh/NavMeshTypes.h"
#include "Runtime/Math/Vector3f.h"

// One search node: a polygon or connection reached by the path search.
struct NavMeshNode
{
    Vector3f pos;    // where the search crosses into the polygon
    float cost;      // from the start
    float total;     // cost + heuristic
    uint32_t flags;  // bits 0-29 parent index + 1 (0 = none), bit 30 open, bit 31 closed
    NavMeshPolyRef id;
};

constexpr uint32_t kNavMeshNodeParentMask = 0x3FFFFFFFu;
constexpr uint32_t kNavMeshNodeOpen = 0x40000000u;
constexpr uint32_t kNavMeshNodeClosed = 0x80000000u;
// Node indices are 16 bits wide.
constexpr int kNavMeshMaxNodes = 65535;
constexpr uint16_t kNavMeshNullNode = 0xFFFF;

// A fixed set of nodes found by reference through a hash of 16-bit chains. Never grows.
class NavMeshNodePool
{
public:
    NavMeshNodePool() = default;
    ~NavMeshNodePool();
    NavMeshNodePool(const NavMeshNodePool&) = delete;
    NavMeshNodePool& operator=(const NavMeshNodePool&) = delete;

    // hashSize must be a power of two. False when maxNodes is outside 1-65535 or memory runs out.
    bool Init(int maxNodes, int hashSize);
    void Clear();

    NavMeshNode* FindNode(NavMeshPolyRef id) const;
    // The node of id, a fresh one when it had none; null when the pool is full. Inline: the path
    // search asks for every link it follows.
    NavMeshNode* GetNode(NavMeshPolyRef id);

    uint32_t GetNodeIndex(const NavMeshNode* node) const { return node ? uint32_t(node - m_Nodes) + 1 : 0; }
    NavMeshNode* GetNodeAtIndex(uint32_t index) const { return index ? &m_Nodes[index - 1] : nullptr; }
    int GetMaxNodes() const { return m_MaxNodes; }
    int GetHashSize() const { return m_HashSize; }
    int GetNodeCount() const { return m_NodeCount; }

private:
    void Free();

    int m_MaxNodes = 0;
    int m_HashSize = 0;
    int m_NodeCount = 0;
    NavMeshNode* m_Nodes = nullptr;
    uint16_t* m_First = nullptr;  // bucket heads, kNavMeshNullNode = empty
    uint16_t* m_Next = nullptr;   // chain links
};

// The bucket hash of a node reference, before masking by the hash size.
inline uint32_t NavMeshNodeHash(NavMeshPolyRef ref)
{
    uint64_t k = ref;
    k = (k * 0x3FFFFull) - 1;
    k ^= k >> 31;
    k *= 21;
    k ^= k >> 11;
    k *= 65;
    k ^= k >> 22;
    return uint32_t(k);
}

inline NavMeshNode* NavMeshNodePool::GetNode(NavMeshPolyRef id)
{
    if (m_First == nullptr)
        return nullptr;
    const uint32_t bucket = NavMeshNodeHash(id) & uint32_t(m_HashSize - 1);
    for (uint16_t index = m_First[bucket]; index != kNavMeshNullNode; index = m_Next[index])
    {
        if (m_Nodes[index].id == id)
            return &m_Nodes[index];
    }
    if (m_NodeCount >= m_MaxNodes)
        return nullptr;
    const uint16_t index = uint16_t(m_NodeCount++);
    NavMeshNode& node = m_Nodes[index];
    node.cost = 0.0f;
    node.total = 0.0f;
    node.flags = 0;
    node.id = id;
    m_Next[index] = m_First[bucket];
    m_First[bucket] = index;
    return &node;
}

// Binary min-heap of nodes on their totals, with a fixed capacity. Each entry keeps its node's
// total beside the pointer, so sifting compares and moves entries without visiting the nodes.
// Push, Pop and the sifts are inline: the path search runs them for every node.
class NavMeshNodeQueue
{
public:
    NavMeshNodeQueue() = default;
    ~NavMeshNodeQueue();
    NavMeshNodeQueue(const NavMeshNodeQueue&) = delete;
    NavMeshNodeQueue& operator=(const NavMeshNodeQueue&) = delete;

    bool Init(int capacity);
    void Clear() { m_Size = 0; }
    bool Empty() const { return m_Size == 0; }
    NavMeshNode* Top() const { return m_Heap[0].node; }
    // Callers push at most once per pool node, so the capacity of nodes + 1 always suffices.
    void Push(NavMeshNode* node);
    NavMeshNode* Pop();
    // Restores the order after node's total dropped.
    void Modify(NavMeshNode* node);

private:
    struct Entry
    {
        NavMeshNode* node;
        float total;  // node->total while the entry is in the heap
    };
    static_assert((sizeof(Entry) & (sizeof(Entry) - 1)) == 0, "the sifts round offsets to whole entries");

    void BubbleUp(int index, NavMeshNode* node);
    void TrickleDown(int index, NavMeshNode* node);

    Entry* m_Heap = nullptr;
    int m_Capacity = 0;
    int m_Size = 0;
};

inline void NavMeshNodeQueue::Push(NavMeshNode* node)
{
    if (m_Size >= m_Capacity)
        return;
    ++m_Size;
    BubbleUp(m_Size - 1, node);
}

inline NavMeshNode* NavMeshNodeQueue::Pop()
{
    NavMeshNode* top = m_Heap[0].node;
    --m_Size;
    if (m_Size > 0)
        TrickleDown(0, m_Heap[m_Size].node);
    return top;
}

// The sifts walk byte offsets into the heap: entry k sits at k * sizeof(Entry), its parent at
// ((offset - sizeof(Entry)) / 2) rounded down to an entry and its left child at 2 * offset +
// sizeof(Entry), each one step of address arithmetic.
inline void NavMeshNodeQueue::BubbleUp(int index, NavMeshNode* node)
{
    char* const heap = reinterpret_cast<char*>(m_Heap);
    const float total = node->total;
    size_t at = size_t(index) * sizeof(Entry);
    while (at > 0)
    {
        const size_t parent = ((at - sizeof(Entry)) / 2) & ~(sizeof(Entry) - 1);
        const Entry& above = *reinterpret_cast<const Entry*>(heap + parent);
        if (!(above.total > total))
            break;
        *reinterpret_cast<Entry*>(heap + at) = above;
        at = parent;
    }
    *reinterpret_cast<Entry*>(heap + at) = Entry {node, total};
}

inline void NavMeshNodeQueue::TrickleDown(int index, NavMeshNode* node)
{
    char* const heap = reinterpret_cast<char*>(m_Heap);
    const size_t end = size_t(m_Size) * sizeof(Entry);
    size_t at = size_t(index) * sizeof(Entry);
    size_t child = at * 2 + sizeof(Entry);
    // With both children the right one moves up when the left one's total is strictly greater.
    while (child + sizeof(Entry) < end)
    {
        const Entry* left = reinterpret_cast<const Entry*>(heap + child);
        child += left[0].total > left[1].total ? sizeof(Entry) : 0;
        *reinterpret_cast<Entry*>(heap + at) = *reinterpret_cast<const Entry*>(heap + child);
        at = child;
        child = at * 2 + sizeof(Entry);
    }
    if (child < end)
    {
        *reinterpret_cast<Entry*>(heap + at) = *reinterpret_cast<const Entry*>(heap + child);
        at = child;
    }
    BubbleUp(int(at / sizeof(Entry)), node);
}
