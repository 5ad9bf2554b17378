/*
 * Hands out instance ids for (file, local id) pairs and translates them back. Two maps hold the
 * ordinary bindings, one for each direction, and must change together; a single reserved range
 * lives outside them and is computed by arithmetic. New ids and ranges both raise the same
 * counter, which is never lowered, so removing a binding or clearing the range does not free an
 * id.
 */
#include "Runtime/SerializedData/Remapping/Remapper.h"

#include <cstdint>

InstanceID Remapper::SerializedObjectIdentifierToInstanceID(const SerializedObjectIdentifier& identifier)
{
    if (identifier.fileIndex == -1)
        return 0;
    // Local ids beyond the reserved range would collide with other ids; they get their own.
    const bool inRange = identifier.localIdentifierInFile >= 0 && identifier.localIdentifierInFile <= (m_RangeEnd - m_RangeStart) / 2;
    // With a range starting at 12, local id 5 gives 12 + 2 * 5 = 22 and no map entry is made.
    if (identifier.fileIndex == m_RangeFileIndex && inRange)
        return m_RangeStart + static_cast<InstanceID>(2 * identifier.localIdentifierInFile);
    auto found = m_ByIdentifier.find(identifier);
    if (found != m_ByIdentifier.end())
        return found->second;

    m_HighestID += 2;
    m_ByIdentifier[identifier] = m_HighestID;
    m_ByInstanceID[m_HighestID] = identifier;
    return m_HighestID;
}

bool Remapper::InstanceIDToSerializedObjectIdentifier(InstanceID id, SerializedObjectIdentifier& identifier) const
{
    if (IsInRange(id))
    {
        identifier = { m_RangeFileIndex, (id - m_RangeStart) / 2 };
        return true;
    }
    auto found = m_ByInstanceID.find(id);
    if (found == m_ByInstanceID.end())
    {
        identifier = { -1, 0 };
        return false;
    }
    identifier = found->second;
    return true;
}

bool Remapper::IsInstanceIDKnown(InstanceID id) const
{
    return IsInRange(id) || m_ByInstanceID.count(id) != 0;
}

void Remapper::Remove(InstanceID id)
{
    auto found = m_ByInstanceID.find(id);
    if (found == m_ByInstanceID.end())
        return;
    // The identifier is read through the iterator, so this erase has to come before the one that
    // invalidates it.
    m_ByIdentifier.erase(found->second);
    m_ByInstanceID.erase(found);
}

bool Remapper::CanReserveRange(int64_t highestLocalID) const
{
    const int64_t highest = highestLocalID > 0 ? highestLocalID : 0;
    // Summed in 64 bits, so a result above INT32_MAX is seen and refused instead of wrapping.
    return int64_t(m_HighestID) + 2 + 2 * highest <= int64_t(INT32_MAX);
}

InstanceID Remapper::ReserveRange(int32_t fileIndex, int64_t highestLocalID)
{
    // The arithmetic here is 32-bit; callers ask CanReserveRange first.
    const InstanceID base = m_HighestID + 2;
    const int64_t highest = highestLocalID > 0 ? highestLocalID : 0;
    m_HighestID = base + static_cast<InstanceID>(2 * highest);
    m_RangeStart = base;
    m_RangeEnd = m_HighestID;
    m_RangeFileIndex = fileIndex;
    return base;
}

void Remapper::ClearRange()
{
    m_RangeStart = 0;
    m_RangeEnd = 0;
    m_RangeFileIndex = -1;
}
