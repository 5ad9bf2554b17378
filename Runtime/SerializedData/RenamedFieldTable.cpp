/*
 * Keeps renamed fields as (type, former name, current name) triples in a fixed array that is
 * searched from the front. The free functions work on one shared table, to which entries are added
 * but from which none are removed.
 */
#include "Runtime/SerializedData/RenamedFieldTable.h"

#include <cstring>

#include "Runtime/Logging/LogSystem.h"

bool RenamedFieldTable::Add(const char* typeName, const char* formerName, const char* currentName)
{
    // Checked before the capacity, so repeating a known triple succeeds without using a slot, even
    // when the table is full.
    if (IsFormerName(typeName, currentName, formerName))
        return true;
    if (m_Count == kCapacity)
    {
        LogFormatted(kLogModeError, 0, __LINE__, "Too many renamed fields: '%s.%s' is not registered", typeName, formerName);
        return false;
    }
    m_Entries[m_Count++] = Entry { typeName, formerName, currentName };
    return true;
}

bool RenamedFieldTable::IsFormerName(const char* typeName, const char* currentName, const char* formerName) const
{
    for (int32_t index = 0; index < m_Count; ++index)
    {
        const Entry& entry = m_Entries[index];
        if (strcmp(entry.formerName, formerName) == 0 && strcmp(entry.currentName, currentName) == 0 && strcmp(entry.typeName, typeName) == 0)
            return true;
    }
    return false;
}

bool RenamedFieldTable::HasFormerNames(const char* typeName, const char* currentName) const
{
    for (int32_t index = 0; index < m_Count; ++index)
    {
        if (strcmp(m_Entries[index].currentName, currentName) == 0 && strcmp(m_Entries[index].typeName, typeName) == 0)
            return true;
    }
    return false;
}

RenamedFieldTable& GetRenamedFieldTable()
{
    // Built on the first call, so static initialisers in other source files can register names
    // whatever order they run in.
    static RenamedFieldTable table;
    return table;
}

void RegisterRenamedField(const char* typeName, const char* formerName, const char* currentName)
{
    GetRenamedFieldTable().Add(typeName, formerName, currentName);
}
