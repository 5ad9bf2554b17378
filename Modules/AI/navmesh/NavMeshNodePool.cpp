/*
 * Allocates, resets and searches the storage of the path search: a fixed pool of nodes hashed by
 * reference, and a heap that orders them by total. Init must give each its room before use, and
 * each owns its memory until its destructor runs.
 */
#include "Modules/AI/navmesh/NavMeshNodePool.h"

#include <cstring>

#include "Runtime/Allocator/Memory.h"

NavMeshNodePool::~NavMeshNodePool()
{
    Free();
}

void NavMeshNodePool::Free()
{
    FreeWithLabel(m_Nodes, kMemAI);
    FreeWithLabel(m_First, kMemAI);
    FreeWithLabel(m_Next, kMemAI);
    m_Nodes = nullptr;
    m_First = nullptr;
    m_Next = nullptr;
    m_MaxNodes = 0;
    m_HashSize = 0;
    m_NodeCount = 0;
}

bool NavMeshNodePool::Init(int maxNodes, int hashSize)
{
    Free();
    // The hash is masked with hashSize - 1, which reaches every bucket just for a power of two.
    // After a failure the pool stays empty and lookups return null.
    if (maxNodes < 1 || maxNodes > kNavMeshMaxNodes || hashSize < 1 || (hashSize & (hashSize - 1)) != 0)
        return false;
    m_Nodes = static_cast<NavMeshNode*>(AllocateWithLabel(sizeof(NavMeshNode) * uint64_t(maxNodes), 16, kMemAI, AllocateOptionMayFail, __FILE__, __LINE__));
    m_First = static_cast<uint16_t*>(AllocateWithLabel(sizeof(uint16_t) * uint64_t(hashSize), 16, kMemAI, AllocateOptionMayFail, __FILE__, __LINE__));
    m_Next = static_cast<uint16_t*>(AllocateWithLabel(sizeof(uint16_t) * uint64_t(maxNodes), 16, kMemAI, AllocateOptionMayFail, __FILE__, __LINE__));
    if (m_Nodes == nullptr || m_First == nullptr || m_Next == nullptr)
    {
        Free();
        return false;
    }
    memset(m_Nodes, 0, sizeof(NavMeshNode) * size_t(maxNodes));
    memset(m_Next, 0xFF, sizeof(uint16_t) * size_t(maxNodes));
    m_MaxNodes = maxNodes;
    m_HashSize = hashSize;
    Clear();
    return true;
}

// Resetting the bucket heads is enough: old nodes can no longer be reached, and GetNode relinks
// them as it hands them out.
void NavMeshNodePool::Clear()
{
    if (m_First)
        memset(m_First, 0xFF, sizeof(uint16_t) * size_t(m_HashSize));
    m_NodeCount = 0;
}

NavMeshNode* NavMeshNodePool::FindNode(NavMeshPolyRef id) const
{
    if (m_First == nullptr)
        return nullptr;
    for (uint16_t index = m_First[NavMeshNodeHash(id) & uint32_t(m_HashSize - 1)]; index != kNavMeshNullNode; index = m_Next[index])
    {
        if (m_Nodes[index].id == id)
            return &m_Nodes[index];
    }
    return nullptr;
}

NavMeshNodeQueue::~NavMeshNodeQueue()
{
    FreeWithLabel(m_Heap, kMemAI);
}

bool NavMeshNodeQueue::Init(int capacity)
{
    FreeWithLabel(m_Heap, kMemAI);
    m_Heap = static_cast<Entry*>(AllocateWithLabel(sizeof(Entry) * uint64_t(capacity), 16, kMemAI, AllocateOptionMayFail, __FILE__, __LINE__));
    m_Capacity = m_Heap ? capacity : 0;
    m_Size = 0;
    return m_Heap != nullptr;
}

// Searches the heap linearly, then sifts the entry up only, so it cannot serve a total that rose.
// BubbleUp also refreshes the entry's copy of the total.
void NavMeshNodeQueue::Modify(NavMeshNode* node)
{
    for (int index = 0; index < m_Size; ++index)
    {
        if (m_Heap[index].node == node)
        {
            BubbleUp(index, node);
            return;
        }
    }
}
