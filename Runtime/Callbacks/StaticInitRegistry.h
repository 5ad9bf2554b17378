#pragma once

#include <cstdint>

// Ordered (initialise, clean up) pairs that units enter from their static constructors, so that
// globals needing the memory manager are built once the engine has started, not before.
// The engine runs the initialisers in ascending order at start-up and the clean-ups in
// descending order at shutdown. Nodes of equal order run in no defined order. No lock: nodes are
// entered during static construction and the passes run on the main thread.

typedef void (*StaticInitFunction)(void* userData);

struct StaticInitNode
{
    int32_t order = 0;
    void* userData = nullptr;
    StaticInitFunction initialize = nullptr;  // may be null
    StaticInitFunction cleanup = nullptr;     // may be null
    bool initialized = false;
    StaticInitNode* next = nullptr;      // null at the tail and while not registered
    StaticInitNode* previous = nullptr;  // null at the head and while not registered
};

class StaticInitRegistry
{
public:
    // Fills the node, clears its initialised flag and links it at the head of the global list.
    static void Register(StaticInitNode& node, StaticInitFunction initialize, StaticInitFunction cleanup, int32_t order, void* userData);
    // Unlinks the node; a node that is not registered is left alone.
    static void Unregister(StaticInitNode& node);

    // Calls every initialiser not yet run, ascending by order; nodes added since the last pass
    // are the only ones that run again.
    static void RunInitializers();
    // Calls the clean-up of every initialised node, descending by order.
    static void RunCleanups();
};

// A node that enters the registry when its unit's statics are constructed and leaves it when
// they are destroyed.
class StaticInitRegistration
{
public:
    StaticInitRegistration(StaticInitFunction initialize, StaticInitFunction cleanup, int32_t order, void* userData = nullptr)
    {
        StaticInitRegistry::Register(m_Node, initialize, cleanup, order, userData);
    }
    ~StaticInitRegistration() { StaticInitRegistry::Unregister(m_Node); }

    StaticInitRegistration(const StaticInitRegistration&) = delete;
    StaticInitRegistration& operator=(const StaticInitRegistration&) = delete;

    bool IsInitialized() const { return m_Node.initialized; }

private:
    StaticInitNode m_Node;
};
