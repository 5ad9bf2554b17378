#pragma once

#include <algorithm>
#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"

// Which state-machine behaviours belong to which controller state: per (state, layer) a run of
// positions in the controller's behaviour list.

struct StateKey
{
    uint32_t m_StateID = 0;      // a state's id in the controller constant
    int32_t m_LayerIndex = -1;   // a layer position

    static const char* GetTypeString() { return "StateKey"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_StateID, "m_StateID");
        transfer.Transfer(m_LayerIndex, "m_LayerIndex");
    }
    // Ascending state id, then ascending layer.
    bool operator<(const StateKey& other) const
    {
        return m_StateID != other.m_StateID ? m_StateID < other.m_StateID : m_LayerIndex < other.m_LayerIndex;
    }
    bool operator==(const StateKey& other) const { return m_StateID == other.m_StateID && m_LayerIndex == other.m_LayerIndex; }
};

struct StateRange
{
    uint32_t m_StartIndex = 0;   // position in m_StateMachineBehaviourIndices
    uint32_t m_Count = 0;

    static const char* GetTypeString() { return "StateRange"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_StartIndex, "m_StartIndex");
        transfer.Transfer(m_Count, "m_Count");
    }
};

struct StateBehaviourRange
{
    enum : uint64_t { kStoredSize = 16 };

    StateKey first;
    StateRange second;

    static const char* GetTypeString() { return "pair"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(first, "first");
        transfer.Transfer(second, "second");
    }
};

struct StateMachineBehaviourVectorDescription
{
    // Sorted by key; stored data is in key order and is not sorted again.
    dynamic_array<StateBehaviourRange> m_StateMachineBehaviourRanges { kMemDynamicArray };
    dynamic_array<uint32_t> m_StateMachineBehaviourIndices { kMemDynamicArray };

    static const char* GetTypeString() { return "StateMachineBehaviourVectorDescription"; }
    // "m_StateMachineBehaviourRanges" (a map) and "m_StateMachineBehaviourIndices" (a vector,
    // aligned after).
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // The run of the state (stateID, layerIndex), or null.
    const StateRange* FindRange(uint32_t stateID, int32_t layerIndex) const;

    // Calls visit(position in the behaviour list) for each behaviour of the state, in stored
    // order. Positions at or past behaviourCount, and entries outside the index list, name no
    // behaviour and are skipped.
    template<class Visit>
    void ForEachBehaviour(uint32_t stateID, int32_t layerIndex, uint32_t behaviourCount, Visit&& visit) const
    {
        const StateRange* range = FindRange(stateID, layerIndex);
        if (range == nullptr)
            return;
        const size_t end = std::min<size_t>(size_t(range->m_StartIndex) + range->m_Count, m_StateMachineBehaviourIndices.size());
        for (size_t i = range->m_StartIndex; i < end; ++i)
        {
            const uint32_t position = m_StateMachineBehaviourIndices[i];
            if (position < behaviourCount)
                visit(position);
        }
    }

    // Empties both tables; the ranges keep their capacity.
    void Clear();
};
