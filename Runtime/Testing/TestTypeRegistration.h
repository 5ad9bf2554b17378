#pragma once

#include "Runtime/BaseClasses/TypeRegistry.h"

// Registers a class of a test in the "Core" module, with the next free runtime index, so that
// tests can produce and look up objects of their own types.
inline void RegisterTestType(TypeRecord* storage, const char* name, PersistentTypeID id, const TypeRecord* base, TypeFactory factory)
{
    TypeRegistrationDesc desc {};
    desc.init.base = base;
    desc.init.factory = factory;
    desc.init.className = name;
    desc.init.classNamespace = "";
    desc.init.moduleName = "Core";
    desc.init.persistentTypeID = id;
    desc.init.runtimeTypeIndex = kRuntimeTypeIndexUnassigned;
    desc.storage = storage;
    RegisterType(desc);
}
