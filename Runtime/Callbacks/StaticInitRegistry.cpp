/*
 * Links caller-owned nodes into a global list and runs their functions in order. Registering
 * allocates nothing; sorting waits for the passes, which copy the node pointers to a temporary
 * array. The initialised flag connects the passes: clean-ups run only for nodes that a start-up
 * pass has reached.
 */
#include "Runtime/Callbacks/StaticInitRegistry.h"

#include <algorithm>

#include "Runtime/Containers/DynamicArray.h"

// Constant-initialised, so units may register before any dynamic initialisation has run.
static StaticInitNode* s_Head = nullptr;

// The node must not be linked already, since its old neighbours would keep pointing at it, and it
// must stay alive until unregistered.
void StaticInitRegistry::Register(StaticInitNode& node, StaticInitFunction initialize, StaticInitFunction cleanup, int32_t order, void* userData)
{
    node.order = order;
    node.userData = userData;
    node.initialize = initialize;
    node.cleanup = cleanup;
    node.initialized = false;
    node.previous = nullptr;
    node.next = s_Head;
    if (s_Head != nullptr)
        s_Head->previous = &node;
    s_Head = &node;
}

void StaticInitRegistry::Unregister(StaticInitNode& node)
{
    // The head has no previous node either, so the comparison with s_Head tells it from an
    // unregistered node.
    bool linked = node.previous != nullptr || s_Head == &node;
    if (!linked)
        return;
    if (node.previous != nullptr)
        node.previous->next = node.next;
    else
        s_Head = node.next;
    if (node.next != nullptr)
        node.next->previous = node.previous;
    node.next = nullptr;
    node.previous = nullptr;
}

// Every registered node, ascending by order.
static void CollectSortedNodes(dynamic_array<StaticInitNode*>& nodes)
{
    size_t count = 0;
    for (StaticInitNode* node = s_Head; node != nullptr; node = node->next)
        ++count;
    nodes.reserve(count);
    for (StaticInitNode* node = s_Head; node != nullptr; node = node->next)
        nodes.push_back(node);
    std::sort(nodes.begin(), nodes.end(), [](const StaticInitNode* left, const StaticInitNode* right) { return left->order < right->order; });
}

void StaticInitRegistry::RunInitializers()
{
    dynamic_array<StaticInitNode*> nodes(kMemTempAlloc);
    CollectSortedNodes(nodes);
    // The array is a snapshot: nodes registered by an initialiser wait for the next pass, and an
    // initialiser must not destroy a node still to be visited.
    for (StaticInitNode* node : nodes)
    {
        if (node->initialize != nullptr && !node->initialized)
            node->initialize(node->userData);
        // Also set when there is no initialiser, so a node with only a clean-up still gets it.
        node->initialized = true;
    }
}

void StaticInitRegistry::RunCleanups()
{
    dynamic_array<StaticInitNode*> nodes(kMemTempAlloc);
    CollectSortedNodes(nodes);
    for (size_t index = nodes.size(); index-- > 0;)
    {
        StaticInitNode* node = nodes[index];
        if (node->cleanup != nullptr && node->initialized)
            node->cleanup(node->userData);
        node->initialized = false;
    }
}
