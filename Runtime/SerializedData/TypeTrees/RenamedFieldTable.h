#pragma once

#include <cstdint>

#include "Runtime/Threads/ReadWriteSpinLock.h"

// Former names of one field, ascending by text; names is null when none are registered.
struct FormerFieldNames
{
    const char* const* names = nullptr;
    int32_t count = 0;

    bool IsNull() const { return names == nullptr; }
};

// Former names of fields, by (class or structure type name, current field name). Names are
// compared as texts and are not copied: they must outlive the table (string literals).
class RenamedFieldTable
{
public:
    enum { kCapacity = 256 };

    // False, with an error, when the table is full.
    bool Add(const char* typeName, const char* formerName, const char* currentName);
    // True when formerName is registered for (typeName, currentName).
    bool IsFormerName(const char* typeName, const char* currentName, const char* formerName) const;
    // True when any former name is registered for (typeName, currentName).
    bool HasFormerNames(const char* typeName, const char* currentName) const;

    // The former names registered in table for (typeName, currentName); null for a null table.
    // The result points into the table: only for tables that no other thread adds to meanwhile.
    static FormerFieldNames Find(const RenamedFieldTable* table, const char* typeName, const char* currentName);
    // The first former name of (typeName, currentName), in text order, that accept takes; null
    // when none. Safe while other threads add.
    template<class Accept>
    const char* FindFormerName(const char* typeName, const char* currentName, Accept&& accept) const
    {
        ReadWriteSpinLock::AutoReadLock lock(m_Lock);
        const FormerFieldNames former = Find(this, typeName, currentName);
        for (int32_t index = 0; index < former.count; ++index)
        {
            if (accept(former.names[index]))
                return former.names[index];
        }
        return nullptr;
    }

private:
    // Entries are kept sorted by type name, current name, then former name, so the former names
    // of one field lie side by side in m_FormerNames.
    struct Key
    {
        const char* typeName;
        const char* currentName;
    };
    int32_t LowerBound(const char* typeName, const char* currentName, const char* formerName) const;

    Key m_Keys[kCapacity];
    const char* m_FormerNames[kCapacity];
    int32_t m_Count = 0;
    // Readers share it with the adds that script classes make when their fields are first built.
    mutable ReadWriteSpinLock m_Lock;
};

// The process-wide table that classes fill at start.
RenamedFieldTable& GetRenamedFieldTable();
void RegisterRenamedField(const char* typeName, const char* formerName, const char* currentName);
// As RegisterRenamedField for names that do not outlive the call (read from managed field
// attributes): the table keeps its own copies, once per entry. Registrations from several threads
// are serialized against each other.
void RegisterRenamedFieldCopy(const char* typeName, const char* formerName, const char* currentName);
