/*
 * Holds the part of PPtr that needs no template: it converts between instance ids and file
 * references through the persistent manager, and turns ids into type-checked object pointers.
 */
#include "Runtime/BaseClasses/PPtr.h"

#include "Runtime/BaseClasses/Object.h"

#include <cstdio>

LocalObjectReference InstanceIDToLocalIdentifier(InstanceID id)
{
    PersistentManager* manager = GetPersistentManagerPtr();
    return manager != nullptr ? manager->InstanceIDToLocal(id) : LocalObjectReference {};
}

InstanceID LocalIdentifierToInstanceID(const LocalObjectReference& local)
{
    PersistentManager* manager = GetPersistentManagerPtr();
    return manager != nullptr ? manager->LocalToInstanceID(local) : 0;
}

Object* ResolveTypedReference(InstanceID id, const TypeRecord* type, bool threaded)
{
    if (id == 0)
        return nullptr;
    Object* object = Object::IDToPointerOrLoad(id, threaded);
    // This check is what makes the static_cast<T*> in PPtr valid; an object of another class is
    // answered like a missing one.
    if (object == nullptr || !object->IsDerivedFrom(type))
        return nullptr;
    return object;
}

const char* FormatPPtrTypeString(char* storage, size_t capacity, const char* className)
{
    snprintf(storage, capacity, "PPtr<%s>", className != nullptr ? className : "");
    return storage;
}
