/*
 * Keeps one lazily made table that maps keyword names to indices and back. Create looks a name up
 * and appends an owned copy when it is new, so an index is the position in the names array. A spin
 * lock guards each access to the table, which a registered cleanup callback destroys.
 */
#include "Runtime/Shaders/ShaderKeywords.h"

#include <cstring>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/BaseClasses/OpenHashMap.h"
#include "Runtime/Callbacks/StaticInitRegistry.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Threads/SpinLock.h"

namespace
{
// Names by index; each name is an owned copy that the index map's keys point at too.
struct KeywordTable
{
    KeywordTable() : indices(kMemShader), names(kMemShader) {}
    ~KeywordTable()
    {
        for (char* name : names)
            FreeWithLabel(name, kMemShader);
    }

    OpenHashMap<const char*, int32_t> indices;
    dynamic_array<char*> names;
};

SpinLock s_Lock;
KeywordTable* s_Table = nullptr;

void DestroyTable(void*)
{
    SpinLock::ScopedLock lock(s_Lock);
    DeleteObjectWithLabel(s_Table, kMemShader);
    s_Table = nullptr;
}

// No init callback is given, since GetTable makes the table on first use.
StaticInitRegistration s_TableCleanup(nullptr, DestroyTable, 0);

// The caller must hold s_Lock.
KeywordTable& GetTable()
{
    if (s_Table == nullptr)
        s_Table = NewObjectWithLabel<KeywordTable>(kMemShader);
    return *s_Table;
}
}

int32_t ShaderKeyword::Create(const char* name)
{
    if (name == nullptr)
        name = "";
    SpinLock::ScopedLock lock(s_Lock);
    KeywordTable& table = GetTable();
    const int32_t known = table.indices.Get(name, -1);
    if (known >= 0)
        return known;
    // Tested after the lookup, so known names keep resolving to their own index in a full table.
    if (table.names.size() >= kMaxShaderKeywords)
        return kMaxShaderKeywords - 1;
    const size_t size = strlen(name) + 1;
    char* copy = static_cast<char*>(AllocateWithLabel(size, 1, kMemShader, 0, __FILE__, __LINE__));
    memcpy(copy, name, size);
    const int32_t index = static_cast<int32_t>(table.names.size());
    table.names.push_back(copy);
    // The key is the owned copy, as the caller's string may not outlive the call.
    table.indices.insert(copy, index);
    return index;
}

const char* ShaderKeyword::GetName(int32_t index)
{
    SpinLock::ScopedLock lock(s_Lock);
    if (s_Table == nullptr || index < 0 || static_cast<size_t>(index) >= s_Table->names.size())
        return "";
    // Usable after the lock is released: growing the array moves the pointers, not the strings,
    // which are freed with the table.
    return s_Table->names[static_cast<size_t>(index)];
}
