/*
 * Keeps one pool of handle nodes per kind and turns bad playable handles into managed exceptions.
 * A node circulates: Acquire points it at an object, handles copy its version, and Release changes
 * that version before the node returns to the free stack. CreateHandleNodePools has to run before
 * GetHandleNodePool, which dereferences the pool's slot directly.
 */
#include "Runtime/Director/Core/PlayableHandle.h"

#include "Runtime/Allocator/Memory.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Threads/AtomicStack.h"

namespace
{
HandleNodePool* s_Pools[kHandleNodeKindCount] = {};

HandleNode* NewHandleNode(int32_t version)
{
    HandleNode* node = NewObjectWithLabel<HandleNode>(kMemDirector);
    node->next = nullptr;
    node->version = version;
    node->target = nullptr;
    return node;
}

void RaiseNamedArgumentException(const char* className, const char* message, ...)
{
    va_list arguments;
    va_start(arguments, message);
    RaiseSystemExceptionV(className, message, arguments);
}
}

HandleNodePool::HandleNodePool()
    : m_Free(CreateAtomicStack())
{
}

HandleNodePool::~HandleNodePool()
{
    while (AtomicNode* node = m_Free->Pop())
        DeleteObjectWithLabel(static_cast<HandleNode*>(node), kMemDirector);
    DestroyAtomicStack(m_Free);
}

void HandleNodePool::Fill(int32_t count, int32_t version)
{
    for (int32_t index = 0; index < count; ++index)
        m_Free->Push(NewHandleNode(version));
}

HandleNode* HandleNodePool::Acquire(void* target)
{
    HandleNode* node = static_cast<HandleNode*>(m_Free->Pop());
    if (node == nullptr)
        node = NewHandleNode(0);
    // The version stays as the last Release left it: a node released at version 0 serves its next
    // object at 2, so a handle still holding 0 stays invalid.
    node->target = target;
    return node;
}

void HandleNodePool::Release(HandleNode* node)
{
    if (node == nullptr)
        return;
    // Both fields change before the push, because another thread may pop the node as soon as it is
    // on the stack.
    node->version += 2;
    node->target = nullptr;
    m_Free->Push(node);
}

HandleNodePool& GetHandleNodePool(HandleNodeKind kind)
{
    return *s_Pools[kind];
}

void CreateHandleNodePools()
{
    for (HandleNodePool*& pool : s_Pools)
        if (pool == nullptr)
            pool = NewObjectWithLabel<HandleNodePool>(kMemDirector);
}

void DestroyHandleNodePools()
{
    for (HandleNodePool*& pool : s_Pools)
    {
        DeleteObjectWithLabel(pool, kMemDirector);
        pool = nullptr;
    }
}

bool CheckPlayableHandle(const HPlayable& handle, bool allowNull)
{
    // Tested first, since the null handle also fails IsValid and would otherwise be reported as
    // invalid rather than null.
    if (handle.IsNull())
    {
        if (!allowNull)
            RaiseNamedArgumentException("ArgumentNullException", "The Playable is null.");
        return true;
    }
    if (!handle.IsValid())
        RaiseNamedArgumentException("ArgumentException", "The Playable is invalid. It has either been Disposed or was never created.");
    return true;
}
