#pragma once

#include "Runtime/Threads/AtomicNode.h"
#include "Runtime/Threads/AtomicTaggedHead.h"

// Lock-free last-in-first-out list of caller-owned nodes, for any number of pushing and popping
// threads. The head carries a version tag that every change advances, so a node popped and
// pushed back by another thread between a pop's read and its update cannot corrupt the list.
class alignas(64) AtomicStack
{
public:
    AtomicStack() = default;

    void Push(AtomicNode* node) { PushChain(node, node); }
    // Pushes a chain already linked from first to last; first becomes the top.
    void PushChain(AtomicNode* first, AtomicNode* last);
    // The top node, or null when the stack is empty.
    AtomicNode* Pop();
    // The whole chain, top first, or null; the stack is left empty.
    AtomicNode* PopAll();
    bool IsEmpty() { return m_Head.LoadPointer() == nullptr; }

private:
    AtomicTaggedHead m_Head;  // top node (null when empty) and version
};

static_assert(sizeof(AtomicStack) == 64, "the head has its cache line to itself");

// A new empty stack on its own cache line (label kMemThread).
AtomicStack* CreateAtomicStack();
// Frees the record; nodes still on the stack are not touched. Null is accepted.
void DestroyAtomicStack(AtomicStack* stack);
