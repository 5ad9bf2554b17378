#include "Runtime/Shaders/FastPropertyName.h"

#include <atomic>
#include <cstring>
#include <new>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/Callbacks/StaticInitRegistry.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/GfxDevice/Programs/BuiltinShaderParams.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Math/Hash/XXHash32.h"
#include "Runtime/Threads/ReadWriteSpinLock.h"
#include "Runtime/Utilities/Crc32.h"

namespace
{
const char kNullName[] = "<noninit>";

// Every interned text with its id, for look-ups that take no lock: slots are only ever added
// (until the table is freed at shutdown), a slot's hash and id are written before its key is
// published, and a full index is replaced by a larger copy while the old one stays readable until
// shutdown. Writers add under the table's write lock.
class NameIndex
{
public:
    static NameIndex* Create(uint32_t capacity)
    {
        const size_t size = sizeof(NameIndex) + sizeof(Slot) * (capacity - 1);
        void* memory = AllocateWithLabel(size, alignof(NameIndex), kMemShader, 0, __FILE__, __LINE__);
        NameIndex* index = new (memory) NameIndex();
        index->m_Mask = capacity - 1;
        for (uint32_t i = 0; i < capacity; ++i)
            new (&index->m_Slots[i]) Slot();
        return index;
    }

    static void Destroy(NameIndex* index)
    {
        if (index != nullptr)
            FreeWithLabel(index, kMemShader);
    }

    static uint32_t Hash(const char* name) { return XXHash32(name, strlen(name), 0); }

    int32_t Find(const char* name, uint32_t hash) const
    {
        for (uint32_t i = hash & m_Mask;; i = (i + 1) & m_Mask)
        {
            const char* key = m_Slots[i].key.load(std::memory_order_acquire);
            if (key == nullptr)
                return -1;
            if (m_Slots[i].hash == hash && strcmp(key, name) == 0)
                return m_Slots[i].id;
        }
    }

    // False when the index is too full to take the text; the caller grows it first.
    bool CanAdd() const { return (m_Count + 1) * 2 <= m_Mask + 1; }

    void Add(const char* name, uint32_t hash, int32_t id)
    {
        uint32_t i = hash & m_Mask;
        while (m_Slots[i].key.load(std::memory_order_relaxed) != nullptr)
            i = (i + 1) & m_Mask;
        m_Slots[i].hash = hash;
        m_Slots[i].id = id;
        m_Slots[i].key.store(name, std::memory_order_release);
        ++m_Count;
    }

    // A copy with twice the capacity.
    NameIndex* Grow() const
    {
        NameIndex* grown = Create((m_Mask + 1) * 2);
        for (uint32_t i = 0; i <= m_Mask; ++i)
        {
            const char* key = m_Slots[i].key.load(std::memory_order_relaxed);
            if (key != nullptr)
                grown->Add(key, m_Slots[i].hash, m_Slots[i].id);
        }
        return grown;
    }

    template<class Visitor>
    void ForEach(Visitor&& visit) const
    {
        for (uint32_t i = 0; i <= m_Mask; ++i)
        {
            const char* key = m_Slots[i].key.load(std::memory_order_acquire);
            if (key != nullptr)
                visit(key, m_Slots[i].id);
        }
    }

private:
    struct Slot
    {
        std::atomic<const char*> key { nullptr };
        uint32_t hash = 0;
        int32_t id = -1;
    };

    NameIndex() = default;

    uint32_t m_Mask = 0;
    uint32_t m_Count = 0;
    Slot m_Slots[1];
};

const uint32_t kInitialIndexCapacity = 1024;

// The interned texts by id; the index's keys and the list's entries are the same owned copies.
// Built-in texts are in the index only, with their built-in ids.
struct PropertyNameTable
{
    PropertyNameTable() : names(kMemShader), owned(kMemShader), retired(kMemShader) {}
    ~PropertyNameTable()
    {
        for (char* name : owned)
            FreeWithLabel(name, kMemShader);
        for (NameIndex* old : retired)
            NameIndex::Destroy(old);
        NameIndex::Destroy(index.load(std::memory_order_relaxed));
    }

    std::atomic<NameIndex*> index { nullptr };
    dynamic_array<char*> names;      // ordinary names by id; its size is the next id
    dynamic_array<char*> owned;      // every copy, built-in texts included
    dynamic_array<NameIndex*> retired;  // outgrown indices, still read by look-ups under way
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
std::atomic<PropertyNameTable*> s_Table { nullptr };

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

// Takes no lock: the table lives from start-up to shutdown, when no other thread interns.
int32_t FindInTable(const char* name, uint32_t hash)
{
    const PropertyNameTable* table = s_Table.load(std::memory_order_acquire);
    if (table == nullptr)
        return -1;
    return table->index.load(std::memory_order_acquire)->Find(name, hash);
}

// Adds the text with the built-in id, or with the next ordinary id when builtin is -1.
int32_t AddToTable(const char* name, uint32_t hash, int32_t builtin)
{
    // The copy is made outside the lock; a thread that lost the race frees its copy.
    const size_t size = strlen(name) + 1;
    char* copy = static_cast<char*>(AllocateWithLabel(size, 16, kMemShader, 0, __FILE__, __LINE__));
    memcpy(copy, name, size);
    int32_t id = builtin;
    bool added = false;
    {
        ReadWriteSpinLock::AutoWriteLock lock(s_Lock);
        PropertyNameTable* table = s_Table.load(std::memory_order_relaxed);
        if (table != nullptr)
        {
            NameIndex* index = table->index.load(std::memory_order_relaxed);
            const int32_t known = index->Find(copy, hash);
            if (known != -1)
                id = known;
            else
            {
                if (builtin == -1)
                {
                    id = static_cast<int32_t>(table->names.size());
                    table->names.push_back(copy);
                }
                if (!index->CanAdd())
                {
                    NameIndex* grown = index->Grow();
                    table->retired.push_back(index);
                    table->index.store(grown, std::memory_order_release);
                    index = grown;
                }
                index->Add(copy, hash, id);
                table->owned.push_back(copy);
                added = true;
            }
        }
    }
    if (!added)
        FreeWithLabel(copy, kMemShader);
    return id;
}

// Known texts, built-in ones included, take no lock; the built-in sets are searched only the
// first time a built-in text is seen.
int32_t Intern(const char* name)
{
    if (name[0] == '<' && strcmp(name, kNullName) == 0)
        return -1;
    const uint32_t hash = NameIndex::Hash(name);
    const int32_t known = FindInTable(name, hash);
    if (known != -1)
        return known;
    return AddToTable(name, hash, FindBuiltinName(name));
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
    if (s_Table.load(std::memory_order_acquire) == nullptr)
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
    if (const PropertyNameTable* table = s_Table.load(std::memory_order_relaxed))
    {
        table->index.load(std::memory_order_relaxed)->ForEach([&](const char* name, int32_t id) {
            ConsiderForHash(name, id, hash, bestName, bestId);
        });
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
    const PropertyNameTable* table = s_Table.load(std::memory_order_relaxed);
    if (id < 0 || table == nullptr || static_cast<size_t>(id) >= table->names.size())
        return kNullName;
    return table->names[static_cast<size_t>(id)];
}

void FastPropertyName::StaticInitialize()
{
    if (s_Table.load(std::memory_order_acquire) != nullptr)
        return;
    // Builds the sorted built-in sets before any thread can race for them.
    FindBuiltinName("");
    PropertyNameTable* table = NewObjectWithLabel<PropertyNameTable>(kMemShader);
    table->index.store(NameIndex::Create(kInitialIndexCapacity), std::memory_order_relaxed);
    {
        ReadWriteSpinLock::AutoWriteLock lock(s_Lock);
        s_Table.store(table, std::memory_order_release);
    }
    AddToTable("", NameIndex::Hash(""), -1);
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
        table = s_Table.exchange(nullptr, std::memory_order_acq_rel);
    }
    DeleteObjectWithLabel(table, kMemShader);
}

int32_t GetPropertyNameID(const char* name)
{
    FastPropertyName property;
    property.Init(name);
    return property.index;
}

uint32_t ShaderPropertyNameHash(const char* name)
{
    return Crc32End(Crc32Update(Crc32Begin(), name, strlen(name))) & 0x0FFFFFFFu;
}
