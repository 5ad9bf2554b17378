#pragma once

#include <map>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/SerializedData/SerializedObjectIdentifier.h"

// Binds instance ids of file objects to the (file, local id) they are stored under. Ids are
// positive, even and never reused. While a file is loaded whole with a reserved range, the ids
// of that file's objects are computed from their local ids instead of being stored.
// Not locked: the persistent manager guards it with its main mutex.
class Remapper
{
public:
    // The id bound to the identifier; a new identifier is bound to the next id. File index -1
    // gives 0.
    InstanceID SerializedObjectIdentifierToInstanceID(const SerializedObjectIdentifier& identifier);
    // False (and {-1, 0}) for an id bound to nothing.
    bool InstanceIDToSerializedObjectIdentifier(InstanceID id, SerializedObjectIdentifier& identifier) const;
    bool IsInstanceIDKnown(InstanceID id) const;
    // Unbinds the id; ids of the active range are never stored and stay computed.
    void Remove(InstanceID id);

    // False when the ids of local ids up to highestLocalID would not fit.
    bool CanReserveRange(int64_t highestLocalID) const;
    // Reserves ids for local ids 0..highestLocalID of the file and answers the id of local id 0.
    InstanceID ReserveRange(int32_t fileIndex, int64_t highestLocalID);
    void ClearRange();
    bool HasRange() const { return m_RangeFileIndex != -1; }

    InstanceID GetHighestID() const { return m_HighestID; }

private:
    typedef std::map<SerializedObjectIdentifier, InstanceID, std::less<SerializedObjectIdentifier>,
        stl_allocator<std::pair<const SerializedObjectIdentifier, InstanceID>, kMemSerialization>> IdentifierToID;
    typedef std::map<InstanceID, SerializedObjectIdentifier, std::less<InstanceID>,
        stl_allocator<std::pair<const InstanceID, SerializedObjectIdentifier>, kMemSerialization>> IDToIdentifier;

    bool IsInRange(InstanceID id) const { return m_RangeFileIndex != -1 && id >= m_RangeStart && id <= m_RangeEnd; }

    IdentifierToID m_ByIdentifier;
    IDToIdentifier m_ByInstanceID;
    InstanceID m_HighestID = 0;       // last id handed out; ids step by 2
    InstanceID m_RangeStart = 0;      // id of local id 0 of the range file
    InstanceID m_RangeEnd = 0;        // id of its highest local id
    int32_t m_RangeFileIndex = -1;    // -1: no range
};
