#pragma once

#include <cstdint>

#include "Runtime/Threads/AtomicNode.h"

class AtomicStack;
class Playable;
class PlayableGraph;
class PlayableOutput;

// The indirection behind every versioned handle. A node lives in its kind's pool while unused;
// releasing it adds 2 to its version, so every handle issued before fails validation.
struct HandleNode : AtomicNode
{
    int32_t version;  // even; bit 0 of a handle's version is never compared
    void* target;     // the Playable, PlayableGraph or PlayableOutput; null when released
};

// A 16-byte handle: node, then version. The null handle is {null, -1}.
template<class T>
struct VersionedHandle
{
    HandleNode* node = nullptr;
    int32_t version = -1;

    bool IsValid() const { return node != nullptr && node->version == (version & ~1); }
    bool IsNull() const { return node == nullptr && version == -1; }
    // The object, or null for an invalid handle.
    T* Get() const { return IsValid() ? static_cast<T*>(node->target) : nullptr; }
    bool operator==(const VersionedHandle& other) const { return node == other.node && version == other.version; }
};

typedef VersionedHandle<Playable> HPlayable;
typedef VersionedHandle<PlayableGraph> HPlayableGraph;
typedef VersionedHandle<PlayableOutput> HPlayableOutput;

static_assert(sizeof(HPlayable) == 16, "handles travel by value as two words");

enum HandleNodeKind : int32_t
{
    kHandleNodePlayable,
    kHandleNodeGraph,
    kHandleNodeOutput,
    kHandleNodeKindCount,
};

// Free handle nodes of one kind. Lock-free: playables are created and released while director
// jobs run. Nodes are never freed while the pool lives.
class HandleNodePool
{
public:
    HandleNodePool();
    ~HandleNodePool();
    HandleNodePool(const HandleNodePool&) = delete;
    HandleNodePool& operator=(const HandleNodePool&) = delete;

    // Adds count fresh nodes at the given version.
    void Fill(int32_t count, int32_t version);
    // A pooled node, or a fresh one (label "Director") at version 0; its target is set.
    HandleNode* Acquire(void* target);
    // Moves the version on by 2, clears the target and pools the node. Null is ignored.
    void Release(HandleNode* node);

private:
    AtomicStack* m_Free;
};

// The pools of the three kinds; they exist while the director manager does.
HandleNodePool& GetHandleNodePool(HandleNodeKind kind);
void CreateHandleNodePools();
void DestroyHandleNodePools();

// The object's handle: takes a node on first request (storing it in slot) and answers
// {node, current version}.
template<class T>
VersionedHandle<T> GetOrCreateHandle(HandleNode*& slot, HandleNodeKind kind, T* object)
{
    if (slot == nullptr)
        slot = GetHandleNodePool(kind).Acquire(object);
    VersionedHandle<T> handle;
    handle.node = slot;
    handle.version = slot->version;
    return handle;
}

// Raises ArgumentException "The Playable is invalid. ..." for an invalid handle that is not the
// null handle, and ArgumentNullException "The Playable is null." for the null handle unless
// allowNull. Answers true otherwise.
bool CheckPlayableHandle(const HPlayable& handle, bool allowNull);
