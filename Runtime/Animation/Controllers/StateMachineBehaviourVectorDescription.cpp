/*
 * Finds a state's run of behaviours by binary search over ranges sorted by key, and empties or
 * serialises the two tables behind it.
 */
#include "Runtime/Animation/Controllers/StateMachineBehaviourVectorDescription.h"

#include <algorithm>

#include "Runtime/SerializedData/SerializeImplementation.h"
#include "Runtime/SerializedData/TransferMap.h"

const StateRange* StateMachineBehaviourVectorDescription::FindRange(uint32_t stateID, int32_t layerIndex) const
{
    StateKey key;
    key.m_StateID = stateID;
    key.m_LayerIndex = layerIndex;
    const StateBehaviourRange* begin = m_StateMachineBehaviourRanges.begin();
    const StateBehaviourRange* end = m_StateMachineBehaviourRanges.end();
    // The search stops at the first key not below the wanted one, which may be a different key.
    // With (5, 0) and (7, 0) stored, asking for (6, 0) lands on (7, 0), so the equality test below
    // turns it into null.
    const StateBehaviourRange* found = std::lower_bound(begin, end, key, [](const StateBehaviourRange& entry, const StateKey& wanted) { return entry.first < wanted; });
    return found != end && found->first == key ? &found->second : nullptr;
}

void StateMachineBehaviourVectorDescription::Clear()
{
    m_StateMachineBehaviourRanges.resize_uninitialized(0);
    m_StateMachineBehaviourIndices.clear_dealloc();
}

template<class TransferFunction>
void StateMachineBehaviourVectorDescription::Transfer(TransferFunction& transfer)
{
    TransferMap(transfer, m_StateMachineBehaviourRanges, "m_StateMachineBehaviourRanges");
    transfer.Transfer(m_StateMachineBehaviourIndices, "m_StateMachineBehaviourIndices");
    transfer.Align();
}

VOREL_INSTANTIATE_TRANSFERS(StateMachineBehaviourVectorDescription);
