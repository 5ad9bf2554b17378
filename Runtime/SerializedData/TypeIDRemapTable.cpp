/*
 * Builds a hash table from former persistent type ids to current ones by walking the registered
 * types and reading two kinds of attribute off each. The type registry has to be filled before
 * RegisterTypeIDRemaps runs, since a type added later is not picked up until the next run.
 */
#include "Runtime/SerializedData/TypeIDRemapTable.h"

#include "Runtime/BaseClasses/OpenHashMap.h"
#include "Runtime/BaseClasses/Registration/TypeRegistry.h"

// Attributes are matched by the address of these two records, so their field values play no part
// in it.
const TypeRecord kFormerPersistentTypeIDsAttribute = { nullptr, nullptr, "FormerPersistentTypeIDs", "", "undefined", -1, 0, kRuntimeTypeIndexUnassigned, 0, 0, 1, nullptr, 0 };
const TypeRecord kFormerPersistentTypeIDAttribute = { nullptr, nullptr, "FormerPersistentTypeID", "", "undefined", -1, 0, kRuntimeTypeIndexUnassigned, 0, 0, 1, nullptr, 0 };

typedef OpenHashMap<PersistentTypeID, PersistentTypeID> TypeIDRemapTable;

static TypeIDRemapTable* s_TypeIDRemapTable = nullptr;

static void AddRemap(PersistentTypeID formerID, PersistentTypeID currentID)
{
    if (formerID != currentID)
        s_TypeIDRemapTable->insert(formerID, currentID);
}

static void AddRemapsOfType(const TypeRecord& type)
{
    for (uint32_t i = 0; i < type.attributeCount; ++i)
    {
        const TypeAttribute& attribute = type.attributes[i];
        const int32_t* ids = static_cast<const int32_t*>(attribute.value);
        if (ids == nullptr)
            continue;
        if (attribute.type == &kFormerPersistentTypeIDsAttribute)
        {
            // The first integer is the count, so { 2, 10, 11 } adds remaps for 10 and 11.
            for (int32_t k = 0; k < ids[0]; ++k)
                AddRemap(ids[k + 1], type.persistentTypeID);
        }
        else if (attribute.type == &kFormerPersistentTypeIDAttribute)
        {
            AddRemap(ids[0], type.persistentTypeID);
        }
    }
}

void RegisterTypeIDRemaps()
{
    // Dropping the old table first lets a repeated call rebuild it without leaking.
    ClearTypeIDRemaps();
    s_TypeIDRemapTable = NewObjectWithLabel<TypeIDRemapTable>(kMemSerialization, kMemSerialization);
    const TypeRegistry* registry = GetTypeRegistry();
    if (registry == nullptr)
        return;
    for (uint32_t index = 0; index < registry->GetRuntimeTypeCount(); ++index)
    {
        if (const TypeRecord* type = registry->GetRuntimeType(index))
            AddRemapsOfType(*type);
    }
}

void ClearTypeIDRemaps()
{
    DeleteObjectWithLabel(s_TypeIDRemapTable, kMemSerialization);
    s_TypeIDRemapTable = nullptr;
}

PersistentTypeID RemapPersistentTypeID(PersistentTypeID id)
{
    if (id < 0 || s_TypeIDRemapTable == nullptr)
        return id;
    TypeIDRemapTable::iterator found = s_TypeIDRemapTable->find(id);
    // Only one step is taken: with 5 to 6 and 6 to 7 in the table, 5 gives 6.
    return found == s_TypeIDRemapTable->end() ? id : found->value;
}
