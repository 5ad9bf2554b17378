#pragma once

#include <atomic>
#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Threads/AtomicNode.h"

class AtomicStack;
class Playable;

// One input slot of a playable.
struct PlayableInput
{
    float weight;
    Playable* source;    // null when unconnected
    int32_t sourcePort;  // output index of the source that feeds this input
};

enum : int32_t { kPlayablePortSizeClassCount = 5 };

// A playable's port storage. A record of size class k holds 4 << k entries in both arrays before
// it must move to the next class.
struct PlayablePorts : AtomicNode
{
    PlayablePorts() : inputs(kMemDirector), outputs(kMemDirector) {}

    dynamic_array<PlayableInput> inputs;
    dynamic_array<Playable*> outputs;  // null: unconnected output
    int32_t sizeClass = 0;
};

// Port records pooled by size class, so that steady frames allocate nothing: PreGrow refills the
// classes that ran dry once per frame. Lock-free; counters are atomic.
class PlayablePortPool
{
public:
    PlayablePortPool();
    ~PlayablePortPool();
    PlayablePortPool(const PlayablePortPool&) = delete;
    PlayablePortPool& operator=(const PlayablePortPool&) = delete;

    // A record of the class with no inputs and no outputs.
    PlayablePorts* Acquire(int32_t sizeClass);
    void Release(PlayablePorts* ports);
    // The record to use once one more input must fit: the next class with inputs and outputs
    // copied (the old one is released), or, at the last class, the same record grown in place.
    PlayablePorts* Grow(PlayablePorts* ports);
    // When a class ran dry since the last call: creates created-count × growth factor records
    // for every class whose list is empty.
    void PreGrow();

    void SetGrowthFactor(float factor) { m_GrowthFactor = factor; }
    int32_t GetCreatedCount(int32_t sizeClass) const { return m_Created[sizeClass].load(); }
    int32_t GetInUseCount(int32_t sizeClass) const { return m_InUse[sizeClass].load(); }

    static int32_t CapacityOf(int32_t sizeClass) { return 4 << sizeClass; }

private:
    PlayablePorts* Create(int32_t sizeClass);

    float m_GrowthFactor = 1.0f;
    std::atomic<int32_t> m_Grown{ 0 };
    std::atomic<int32_t> m_Created[kPlayablePortSizeClassCount] = {};
    std::atomic<int32_t> m_InUse[kPlayablePortSizeClassCount] = {};
    AtomicStack* m_Free[kPlayablePortSizeClassCount] = {};
};

// The one pool; it exists while the director manager does.
PlayablePortPool& GetPlayablePortPool();
void CreatePlayablePortPool();
void DestroyPlayablePortPool();
