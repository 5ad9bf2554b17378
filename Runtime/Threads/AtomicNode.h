#pragma once

// The node of AtomicStack and AtomicQueue. The caller owns every node; the containers only
// link them. The link comes first, so any record that starts with an AtomicNode can be listed.
struct alignas(16) AtomicNode
{
    AtomicNode* next;  // null at the end of a chain
    void* data[3];     // payload; AtomicQueue moves it one node back on dequeue
};

// Swaps a node's link without any synchronisation; only for nodes no other thread can see yet.
inline AtomicNode* SetNodeLink(AtomicNode* node, AtomicNode* next)
{
    AtomicNode* previous = node->next;
    node->next = next;
    return previous;
}
