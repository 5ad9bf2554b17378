#include "Runtime/Shaders/FastPropertyName.h"

#include <cstring>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/BaseClasses/OpenHashMap.h"
#include "Runtime/Callbacks/StaticInitRegistry.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Threads/ReadWriteSpinLock.h"
#include "Runtime/Utilities/Crc32.h"

namespace
{
const char kNullName[] = "<noninit>";

// Ordinary names by text and by id; the map's keys and the list's entries are the same owned
// copies. Built-in names are never stored: their ids come from the built-in sets.
struct PropertyNameTable
{
    PropertyNameTable() : ids(kMemShader), names(kMemShader) {}
    ~PropertyNameTable()
    {
        for (char* name : names)
            FreeWithLabel(name, kMemShader);
    }

    OpenHashMap<const char*, int32_t> ids;
    dynamic_array<char*> names;  // by id; its size is the next id
};

// Names interned during static construction, before the table exists.
struct PendingName
{
    FastPropertyName* property;
    const char* name;
};
const int32_t kPendingCapacity = 512;
PendingName s_Pending[kPendingCapacity];
int32_t s_PendingCount = 0;
int32_t s_PendingDropped = 0;

ReadWriteSpinLock s_Lock;
PropertyNameTable* s_Table = nullptr;

// The built-in id of the name, or -1.
int32_t FindBuiltinName(const char* name)
{
    int32_t index = 0;
    uint32_t kind = 0;
    if (FindBuiltinVector(name, &index))
        kind = kBuiltinPropertyVector;
    else if (FindBuiltinMatrix(name, &index))
        kind = kBuiltinPropertyMatrix;
    else if (FindBuiltinTexture(name, &index))
        kind = kBuiltinPropertyTexture;
    else
        return -1;
    return static_cast<int32_t>(kind | static_cast<uint32_t>(index));
}

int32_t FindInTable(const char* name)
{
    ReadWriteSpinLock::AutoReadLock lock(s_Lock);
    if (s_Table == nullptr)
        return -1;
    return s_Table->ids.Get(name, -1);
}

int32_t AddToTable(const char* name)
{
    // The copy is made outside the lock; a thread that lost the race frees its copy.
    const size_t size = strlen(name) + 1;
    char* copy = static_cast<char*>(AllocateWithLabel(size, 16, kMemShader, 0, __FILE__, __LINE__));
    memcpy(copy, name, size);
    int32_t id = -1;
    bool added = false;
    {
        ReadWriteSpinLock::AutoWriteLock lock(s_Lock);
        if (s_Table != nullptr)
        {
            id = s_Table->ids.Get(copy, -1);
            if (id < 0)
            {
                id = static_cast<int32_t>(s_Table->names.size());
                s_Table->names.push_back(copy);
                s_Table->ids.insert(copy, id);
                added = true;
            }
        }
    }
    if (!added)
        FreeWithLabel(copy, kMemShader);
    return id;
}

int32_t Intern(const char* name)
{
    if (strcmp(name, kNullName) == 0)
        return -1;
    const int32_t builtin = FindBuiltinName(name);
    if (builtin != -1)
        return builtin;
    const int32_t known = FindInTable(name);
    if (known >= 0)
        return known;
    return AddToTable(name);
}

// Keeps the match that comes last in byte order.
void ConsiderForHash(const char* name, int32_t id, uint32_t hash, const char*& bestName, int32_t& bestId)
{
    if (ShaderPropertyNameHash(name) != hash)
        return;
    if (bestName == nullptr || strcmp(name, bestName) > 0)
    {
        bestName = name;
        bestId = id;
    }
}

void InitializeTable(void*)
{
    FastPropertyName::StaticInitialize();
}

void CleanupTable(void*)
{
    FastPropertyName::StaticCleanup();
}

// Before every unit whose initialiser interns names.
StaticInitRegistration s_TableRegistration(InitializeTable, CleanupTable, -5);
}

void FastPropertyName::Init(const char* name)
{
    if (name == nullptr)
    {
        index = -1;
        return;
    }
    if (s_Table == nullptr)
    {
        if (s_PendingCount < kPendingCapacity)
            s_Pending[s_PendingCount++] = PendingName { this, name };
        else
            ++s_PendingDropped;
        return;
    }
    index = Intern(name);
}

void FastPropertyName::FindByNameHash(uint32_t hash)
{
    const char* bestName = nullptr;
    int32_t bestId = -1;
    const struct
    {
        const char* (*getName)(int32_t);
        uint32_t kind;
    } builtinSets[] = {
        { GetBuiltinVectorName, kBuiltinPropertyVector },
        { GetBuiltinMatrixName, kBuiltinPropertyMatrix },
        { GetBuiltinTextureName, kBuiltinPropertyTexture },
    };
    for (const auto& set : builtinSets)
    {
        for (int32_t i = 0;; ++i)
        {
            const char* name = set.getName(i);
            if (strcmp(name, kNullName) == 0)
                break;
            ConsiderForHash(name, static_cast<int32_t>(set.kind | static_cast<uint32_t>(i)), hash, bestName, bestId);
        }
    }
    {
        ReadWriteSpinLock::AutoReadLock lock(s_Lock);
        if (s_Table != nullptr)
        {
            for (size_t id = 0; id < s_Table->names.size(); ++id)
                ConsiderForHash(s_Table->names[id], static_cast<int32_t>(id), hash, bestName, bestId);
        }
    }
    index = bestId;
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
    ReadWriteSpinLock::AutoReadLock lock(s_Lock);
    if (id < 0 || s_Table == nullptr || static_cast<size_t>(id) >= s_Table->names.size())
        return kNullName;
    return s_Table->names[static_cast<size_t>(id)];
}

void FastPropertyName::StaticInitialize()
{
    if (s_Table != nullptr)
        return;
    // Builds the sorted built-in sets before any thread can race for them.
    FindBuiltinName("");
    PropertyNameTable* table = NewObjectWithLabel<PropertyNameTable>(kMemShader);
    {
        ReadWriteSpinLock::AutoWriteLock lock(s_Lock);
        s_Table = table;
    }
    AddToTable("");
    for (int32_t i = 0; i < s_PendingCount; ++i)
        s_Pending[i].property->index = Intern(s_Pending[i].name);
    if (s_PendingDropped > 0)
    {
        LogFormatted(kLogModeError, 0, __LINE__, "%d shader property names were interned before start-up beyond the %d that can be kept; they stay uninitialised",
            s_PendingDropped, kPendingCapacity);
        s_PendingDropped = 0;
    }
}

void FastPropertyName::StaticCleanup()
{
    PropertyNameTable* table = nullptr;
    {
        ReadWriteSpinLock::AutoWriteLock lock(s_Lock);
        table = s_Table;
        s_Table = nullptr;
    }
    DeleteObjectWithLabel(table, kMemShader);
}

uint32_t ShaderPropertyNameHash(const char* name)
{
    return Crc32End(Crc32Update(Crc32Begin(), name, strlen(name))) & 0x0FFFFFFFu;
}
