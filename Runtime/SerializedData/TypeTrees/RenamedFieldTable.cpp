#include "Runtime/SerializedData/TypeTrees/RenamedFieldTable.h"

#include <cstring>
#include <set>
#include <string>

#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Threads/Mutex.h"

namespace
{
int CompareKeys(const char* typeA, const char* currentA, const char* typeB, const char* currentB)
{
    const int byType = strcmp(typeA, typeB);
    return byType != 0 ? byType : strcmp(currentA, currentB);
}
}

int32_t RenamedFieldTable::LowerBound(const char* typeName, const char* currentName, const char* formerName) const
{
    int32_t low = 0;
    int32_t high = m_Count;
    while (low < high)
    {
        const int32_t middle = low + (high - low) / 2;
        int order = CompareKeys(m_Keys[middle].typeName, m_Keys[middle].currentName, typeName, currentName);
        if (order == 0 && formerName != nullptr)
            order = strcmp(m_FormerNames[middle], formerName);
        if (order < 0)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

bool RenamedFieldTable::Add(const char* typeName, const char* formerName, const char* currentName)
{
    ReadWriteSpinLock::AutoWriteLock lock(m_Lock);
    const int32_t at = LowerBound(typeName, currentName, formerName);
    if (at < m_Count && CompareKeys(m_Keys[at].typeName, m_Keys[at].currentName, typeName, currentName) == 0 && strcmp(m_FormerNames[at], formerName) == 0)
        return true;
    if (m_Count == kCapacity)
    {
        LogFormatted(kLogModeError, 0, __LINE__, "Too many renamed fields: '%s.%s' is not registered", typeName, formerName);
        return false;
    }
    memmove(m_Keys + at + 1, m_Keys + at, sizeof(Key) * static_cast<size_t>(m_Count - at));
    memmove(m_FormerNames + at + 1, m_FormerNames + at, sizeof(const char*) * static_cast<size_t>(m_Count - at));
    m_Keys[at] = Key { typeName, currentName };
    m_FormerNames[at] = formerName;
    ++m_Count;
    return true;
}

FormerFieldNames RenamedFieldTable::Find(const RenamedFieldTable* table, const char* typeName, const char* currentName)
{
    if (table == nullptr)
        return {};
    const int32_t first = table->LowerBound(typeName, currentName, nullptr);
    int32_t end = first;
    while (end < table->m_Count && CompareKeys(table->m_Keys[end].typeName, table->m_Keys[end].currentName, typeName, currentName) == 0)
        ++end;
    if (end == first)
        return {};
    return FormerFieldNames { table->m_FormerNames + first, end - first };
}

bool RenamedFieldTable::IsFormerName(const char* typeName, const char* currentName, const char* formerName) const
{
    return FindFormerName(typeName, currentName, [formerName](const char* name) { return strcmp(name, formerName) == 0; }) != nullptr;
}

bool RenamedFieldTable::HasFormerNames(const char* typeName, const char* currentName) const
{
    return FindFormerName(typeName, currentName, [](const char*) { return true; }) != nullptr;
}

RenamedFieldTable& GetRenamedFieldTable()
{
    static RenamedFieldTable table;
    return table;
}

void RegisterRenamedField(const char* typeName, const char* formerName, const char* currentName)
{
    GetRenamedFieldTable().Add(typeName, formerName, currentName);
}

void RegisterRenamedFieldCopy(const char* typeName, const char* formerName, const char* currentName)
{
    static Mutex mutex;
    // Copies live as long as the table; a set keeps one copy of each text.
    static std::set<std::string>* names = new std::set<std::string>();
    ScopedMutexLock lock(mutex);
    RenamedFieldTable& table = GetRenamedFieldTable();
    if (table.IsFormerName(typeName, currentName, formerName))
        return;
    const auto keep = [](const char* text) { return names->insert(text).first->c_str(); };
    table.Add(keep(typeName), keep(formerName), keep(currentName));
}
