#include "Runtime/Shaders/FastPropertyName.h"

#include <cstring>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/BaseClasses/OpenHashMap.h"
#include "Runtime/Callbacks/StaticInitRegistry.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Threads/SpinLock.h"

namespace
{
const char kNullName[] = "<noninit>";

// Names by id; each name is an owned copy that the id map's keys point at too.
struct PropertyNameTable
{
    PropertyNameTable() : ids(kMemShader), names(kMemShader) {}
    ~PropertyNameTable()
    {
        for (char* name : names)
            FreeWithLabel(name, kMemShader);
    }

    OpenHashMap<const char*, int32_t> ids;
    dynamic_array<char*> names;
};

SpinLock s_Lock;
PropertyNameTable* s_Table = nullptr;

void DestroyTable(void*)
{
    SpinLock::ScopedLock lock(s_Lock);
    DeleteObjectWithLabel(s_Table, kMemShader);
    s_Table = nullptr;
}

StaticInitRegistration s_TableCleanup(nullptr, DestroyTable, 0);

int32_t Intern(PropertyNameTable& table, const char* name)
{
    const int32_t known = table.ids.Get(name, -1);
    if (known >= 0)
        return known;
    const size_t size = strlen(name) + 1;
    char* copy = static_cast<char*>(AllocateWithLabel(size, 1, kMemShader, 0, __FILE__, __LINE__));
    if (copy == nullptr)
        return -1;
    memcpy(copy, name, size);
    const int32_t id = static_cast<int32_t>(table.names.size());
    table.names.push_back(copy);
    table.ids.insert(copy, id);
    return id;
}

PropertyNameTable& GetTable()
{
    if (s_Table == nullptr)
    {
        s_Table = NewObjectWithLabel<PropertyNameTable>(kMemShader);
        Intern(*s_Table, "");
    }
    return *s_Table;
}
}

void FastPropertyName::Init(const char* name)
{
    if (name == nullptr)
    {
        index = -1;
        return;
    }
    SpinLock::ScopedLock lock(s_Lock);
    index = Intern(GetTable(), name);
}

const char* FastPropertyName::GetName(int32_t id)
{
    SpinLock::ScopedLock lock(s_Lock);
    if (id < 0 || s_Table == nullptr || static_cast<size_t>(id) >= s_Table->names.size())
        return kNullName;
    return s_Table->names[static_cast<size_t>(id)];
}
