#include "Modules/AI/navmesh/NavMeshNodePool.h"

#include <cstring>

#include "Runtime/Allocator/Memory.h"

namespace
{
uint32_t HashNodeRef(NavMeshPolyRef ref)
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
}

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
    for (uint16_t index = m_First[HashNodeRef(id) & uint32_t(m_HashSize - 1)]; index != kNavMeshNullNode; index = m_Next[index])
    {
        if (m_Nodes[index].id == id)
            return &m_Nodes[index];
    }
    return nullptr;
}

NavMeshNode* NavMeshNodePool::GetNode(NavMeshPolyRef id)
{
    if (m_First == nullptr)
        return nullptr;
    const uint32_t bucket = HashNodeRef(id) & uint32_t(m_HashSize - 1);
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

NavMeshNodeQueue::~NavMeshNodeQueue()
{
    FreeWithLabel(m_Heap, kMemAI);
}

bool NavMeshNodeQueue::Init(int capacity)
{
    FreeWithLabel(m_Heap, kMemAI);
    m_Heap = static_cast<NavMeshNode**>(AllocateWithLabel(sizeof(NavMeshNode*) * uint64_t(capacity), 16, kMemAI, AllocateOptionMayFail, __FILE__, __LINE__));
    m_Capacity = m_Heap ? capacity : 0;
    m_Size = 0;
    return m_Heap != nullptr;
}

void NavMeshNodeQueue::Push(NavMeshNode* node)
{
    if (m_Size >= m_Capacity)
        return;
    ++m_Size;
    BubbleUp(m_Size - 1, node);
}

NavMeshNode* NavMeshNodeQueue::Pop()
{
    NavMeshNode* top = m_Heap[0];
    --m_Size;
    if (m_Size > 0)
        TrickleDown(0, m_Heap[m_Size]);
    return top;
}

void NavMeshNodeQueue::Modify(NavMeshNode* node)
{
    for (int index = 0; index < m_Size; ++index)
    {
        if (m_Heap[index] == node)
        {
            BubbleUp(index, node);
            return;
        }
    }
}

void NavMeshNodeQueue::BubbleUp(int index, NavMeshNode* node)
{
    while (index > 0)
    {
        const int parent = (index - 1) / 2;
        if (!(m_Heap[parent]->total > node->total))
            break;
        m_Heap[index] = m_Heap[parent];
        index = parent;
    }
    m_Heap[index] = node;
}

void NavMeshNodeQueue::TrickleDown(int index, NavMeshNode* node)
{
    int child = index * 2 + 1;
    while (child < m_Size)
    {
        if (child + 1 < m_Size && m_Heap[child]->total > m_Heap[child + 1]->total)
            ++child;
        m_Heap[index] = m_Heap[child];
        index = child;
        child = index * 2 + 1;
    }
    BubbleUp(index, node);
}
