/*
 * Watches GPU work through reference-counted nodes that are pooled and reused. CreateRequest takes
 * a node from the pool and puts it on the collecting stack; Update completes the finished ones and
 * moves the others to the second stack. The last Release detaches the device's record and sends
 * the node back to the pool. The nodes travel between the stacks by their link field, so a node
 * may be on one stack at a time.
 */
#include "Runtime/Graphics/AsyncGPUReadbackManager.h"

#include "Runtime/Allocator/Memory.h"
#include "Runtime/GfxDevice/GfxAsyncReadbackData.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Threads/AtomicStack.h"

namespace
{
AsyncGPUReadbackManager* s_Manager = nullptr;

AsyncGPUReadbackRequest* NodeOf(AtomicNode* link)
{
    // The cast holds only while link is the first field, which the static_assert below enforces.
    return reinterpret_cast<AsyncGPUReadbackRequest*>(link);
}

void DeleteReadbackData(GfxAsyncReadbackData*& data)
{
    if (data == nullptr)
        return;
    // A record can outlive the device; it is then freed directly under its memory label.
    if (IsGfxDevice())
        GetGfxDevice().DeleteAsyncReadbackData(data);
    else
        DeleteObjectWithLabel(data, kMemGfxDevice);
    data = nullptr;
}

// Frees every node of a chain, with its device record.
void FreeChain(AtomicNode* link)
{
    while (link != nullptr)
    {
        AtomicNode* next = link->next;
        AsyncGPUReadbackRequest* node = NodeOf(link);
        DeleteReadbackData(node->data);
        DeleteObjectWithLabel(node, kMemGfxDevice);
        link = next;
    }
}

bool IsDone(const AsyncGPUReadbackRequest& node)
{
    // Any status other than in flight ends the wait, whatever the outcome was.
    return node.data == nullptr || node.data->status != GfxAsyncReadbackData::kStatusInFlight;
}
}

static_assert(offsetof(AsyncGPUReadbackRequest, link) == 0, "the node is listed through its first field");

void AsyncGPUReadbackRequest::Release(AsyncGPUReadbackRequest* node)
{
    GfxAsyncReadbackData* data = ReleaseKeepingData(node);
    DeleteReadbackData(data);
}

GfxAsyncReadbackData* AsyncGPUReadbackRequest::ReleaseKeepingData(AsyncGPUReadbackRequest* node)
{
    // fetch_sub returns the count before the subtraction, so 1 means this was the last reference.
    if (node == nullptr || node->refCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return nullptr;
    GfxAsyncReadbackData* data = node->data;
    // The record is detached before the node is recycled, because another thread may take the node
    // from the pool right after the push.
    node->data = nullptr;
    if (s_Manager != nullptr)
        s_Manager->Recycle(node);
    else
        DeleteObjectWithLabel(node, kMemGfxDevice);
    return data;
}

AsyncGPUReadbackManager::AsyncGPUReadbackManager()
    : m_Pool(CreateAtomicStack()), m_Pending { CreateAtomicStack(), CreateAtomicStack() }
{
    for (int32_t i = 0; i < kInitialNodeCount; ++i)
        m_Pool->Push(&NewNode()->link);
}

AsyncGPUReadbackManager::~AsyncGPUReadbackManager()
{
    FreeChain(m_Pool->PopAll());
    FreeChain(m_Pending[0]->PopAll());
    FreeChain(m_Pending[1]->PopAll());
    DestroyAtomicStack(m_Pool);
    DestroyAtomicStack(m_Pending[0]);
    DestroyAtomicStack(m_Pending[1]);
}

AsyncGPUReadbackRequest* AsyncGPUReadbackManager::NewNode()
{
    AsyncGPUReadbackRequest* node = NewObjectWithLabel<AsyncGPUReadbackRequest>(kMemGfxDevice);
    node->link.next = nullptr;
    return node;
}

AsyncGPUReadbackRequest* AsyncGPUReadbackManager::CreateRequest()
{
    AtomicNode* link = m_Pool->Pop();
    AsyncGPUReadbackRequest* node = link != nullptr ? NodeOf(link) : NewNode();
    node->refCount.fetch_add(1, std::memory_order_relaxed);
    // The node is pending from here on and counts as done while it has no record, so the caller
    // must attach one before the next Update.
    m_Pending[m_Collecting.load(std::memory_order_acquire)]->Push(&node->link);
    return node;
}

void AsyncGPUReadbackManager::Update()
{
    const int32_t collecting = m_Collecting.load(std::memory_order_acquire);
    // With stack 0 collecting, unfinished nodes go to stack 1, which then becomes the collecting
    // one and is emptied by the next update.
    AtomicStack* other = m_Pending[1 - collecting];
    AtomicNode* link = m_Pending[collecting]->PopAll();
    while (link != nullptr)
    {
        // Read first, because both Release and Push may relink the node.
        AtomicNode* next = link->next;
        AsyncGPUReadbackRequest* node = NodeOf(link);
        if (IsDone(*node))
        {
            // Raised while the watch still holds its reference; after the release the node may
            // already serve another request.
            node->version.fetch_add(1, std::memory_order_acq_rel);
            AsyncGPUReadbackRequest::Release(node);
        }
        else
        {
            other->Push(link);
        }
        link = next;
    }
    m_Collecting.store(1 - collecting, std::memory_order_release);
}

void AsyncGPUReadbackManager::Recycle(AsyncGPUReadbackRequest* node)
{
    m_Pool->Push(&node->link);
}

int32_t AsyncGPUReadbackManager::CountPooledNodes()
{
    // The pool is empty while it is counted, so a request made meanwhile would allocate a new
    // node.
    AtomicNode* chain = m_Pool->PopAll();
    int32_t count = 0;
    AtomicNode* last = nullptr;
    for (AtomicNode* link = chain; link != nullptr; link = link->next)
    {
        last = link;
        ++count;
    }
    if (chain != nullptr)
        m_Pool->PushChain(chain, last);
    return count;
}

void CreateAsyncGPUReadbackManager()
{
    if (s_Manager == nullptr)
        s_Manager = NewObjectWithLabel<AsyncGPUReadbackManager>(kMemGfxDevice);
}

void DestroyAsyncGPUReadbackManager()
{
    AsyncGPUReadbackManager* manager = s_Manager;
    // Cleared before the deletion, so that a later last release deletes its node instead of
    // pushing it to a pool that is going away.
    s_Manager = nullptr;
    DeleteObjectWithLabel(manager, kMemGfxDevice);
}

AsyncGPUReadbackManager* GetAsyncGPUReadbackManager()
{
    return s_Manager;
}
