#include "Runtime/Shaders/FastPropertyName.h"

#include <cstring>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/BaseClasses/OpenHashMap.h"
#include "Runtime/Callbacks/StaticInitRegistry.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Math/Hash/XXHash32.h"
#include "Runtime/Threads/ReadWriteSpinLock.h"
#include "Runtime/Utilities/Crc32.h"

namespace
{
const char kNullName[] = "<noninit>";

// Known names are looked up on every intern, so texts are hashed four bytes at a step.
struct PropertyNameHasher
{
    uint32_t operator()(const char* key) const { return XXHash32(key, strlen(key), 0); }
    bool Equal(const char* a, const char* b) const { return strcmp(a, b) == 0; }
};

// Every interned text by text, and the ordinary names by id; the map's keys and the list's
// entries are the same owned copies. Built-in texts are keys with their built-in ids.
struct PropertyNameTable
{
    PropertyNameTable() : ids(kMemShader), names(kMemShader) {}
    ~PropertyNameTable()
    {
        for (char* name : names)
            FreeWithLabel(name, kMemShader);
    }

    OpenHashMap<const char*, int32_t, PropertyNameHasher> ids;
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

// Adds the text with the built-in id, or with the next ordinary id when builtin is -1.
int32_t AddToTable(const char* name, int32_t builtin)
{
    // The copy is made outside the lock; a thread that lost the race frees its copy.
    const size_t size = strlen(name) + 1;
    char* copy = static_cast<char*>(AllocateWithLabel(size, 16, kMemShader, 0, __FILE__, __LINE__));
    memcpy(copy, name, size);
    int32_t id = builtin;
    bool added = false;
    {
        ReadWriteSpinLock::AutoWriteLock lock(s_Lock);
        if (s_Table != nullptr)
        {
            const int32_t known = s_Table->ids.Get(copy, -1);
            if (known != -1)
                id = known;
            else
            {
                if (builtin == -1)
                {
                    id = static_cast<int32_t>(s_Table->names.size());
                    s_Table->names.push_back(copy);
                }
                s_Table->ids.insert(copy, id);
                added = true;
            }
        }
    }
    if (!added)
        FreeWithLabel(copy, kMemShader);
    return id;
}

// Known texts, built-in ones included, cost one shared hold of the lock; the built-in sets are
// searched, without the lock, only the first time a built-in text is seen.
int32_t Intern(const char* name)
{
    if (name[0] == '<' && strcmp(name, kNullName) == 0)
        return -1;
    const int32_t known = FindInTable(name);
    if (known != -1)
        return known;
    return AddToTable(name, FindBuiltinName(name));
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
    ReadWriteSpinLock::AutoReadLock lock(s_Lock);
    if (s_Table != nullptr)
    {
        for (auto it = s_Table->ids.begin(); it != s_Table->ids.end(); ++it)
            ConsiderForHash(it->key, it->value, hash, bestName, bestId);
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
    AddToTable("", -1);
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
