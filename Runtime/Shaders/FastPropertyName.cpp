#include "Runtime/Shaders/FastPropertyName.h"

#include <cstring>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/BaseClasses/OpenHashMap.h"
#include "Runtime/Callbacks/StaticInitRegistry.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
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

bool FindBuiltinName(const char* name, int32_t& id)
{
    int32_t index = 0;
    if (FindBuiltinVector(name, &index))
        id = static_cast<int32_t>(kBuiltinPropertyVector | static_cast<uint32_t>(index));
    else if (FindBuiltinMatrix(name, &index))
        id = static_cast<int32_t>(kBuiltinPropertyMatrix | static_cast<uint32_t>(index));
    else if (FindBuiltinTexture(name, &index))
        id = static_cast<int32_t>(kBuiltinPropertyTexture | static_cast<uint32_t>(index));
    else
        return false;
    return true;
}
}

void FastPropertyName::Init(const char* name)
{
    if (name == nullptr)
    {
        index = -1;
        return;
    }
    if (FindBuiltinName(name, index))
        return;
    SpinLock::ScopedLock lock(s_Lock);
    index = Intern(GetTable(), name);
}

const char* FastPropertyName::GetName(int32_t id)
{
    if (IsBuiltinPropertyName(id))
    {
        const int32_t builtin = static_cast<int32_t>(static_cast<uint32_t>(id) & kBuiltinPropertyIndexMask);
        switch (static_cast<uint32_t>(id) & kBuiltinPropertyKindMask)
        {
        case kBuiltinPropertyVector: return GetBuiltinVectorName(builtin);
        case kBuiltinPropertyMatrix: return GetBuiltinMatrixName(builtin);
        default: return GetBuiltinTextureName(builtin);
        }
    }
    SpinLock::ScopedLock lock(s_Lock);
    if (id < 0 || s_Table == nullptr || static_cast<size_t>(id) >= s_Table->names.size())
        return kNullName;
    return s_Table->names[static_cast<size_t>(id)];
}
