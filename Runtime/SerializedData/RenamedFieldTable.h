#pragma once

#include <cstdint>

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

private:
    struct Entry
    {
        const char* typeName;
        const char* formerName;
        const char* currentName;
    };
    Entry m_Entries[kCapacity];
    int32_t m_Count = 0;
};

// The process-wide table that classes fill at start.
RenamedFieldTable& GetRenamedFieldTable();
void RegisterRenamedField(const char* typeName, const char* formerName, const char* currentName);
