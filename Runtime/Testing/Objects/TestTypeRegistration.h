#pragma once

#include "Runtime/BaseClasses/Registration/TypeRegistry.h"
#include "Runtime/Callbacks/StaticInitRegistry.h"

// Registers a class of a test in the "Core" module, with the next free runtime index, so that
// tests can produce and look up objects of their own types. An id already registered is left as
// it is. A size lets type trees record the byte offsets of the class's fields.
inline void RegisterTestType(TypeRecord* storage, const char* name, PersistentTypeID id, const TypeRecord* base, TypeFactory factory, int32_t size = 0)
{
    if (GetTypeRegistry() == nullptr || FindTypeByPersistentID(id) != nullptr)
        return;
    TypeRegistrationDesc desc {};
    desc.init.base = base;
    desc.init.factory = factory;
    desc.init.className = name;
    desc.init.classNamespace = "";
    desc.init.moduleName = "Core";
    desc.init.persistentTypeID = id;
    desc.init.size = size;
    desc.init.runtimeTypeIndex = kRuntimeTypeIndexUnassigned;
    desc.storage = storage;
    RegisterType(desc);
}

// Registers a test file's classes as the engine starts, before the class tree is numbered with
// the engine's own classes. Numbering the tree again once objects and message tables exist would
// move classes under them, so tests never register classes later. Declared at namespace scope.
class TestTypesAtStartUp
{
public:
    explicit TestTypesAtStartUp(void (*registerTypes)())
        : m_RegisterTypes(registerTypes)
        , m_Registration(Run, nullptr, kOrder, this)
    {
    }

    TestTypesAtStartUp(const TestTypesAtStartUp&) = delete;
    TestTypesAtStartUp& operator=(const TestTypesAtStartUp&) = delete;

private:
    // After the object base has made the type registry.
    enum { kOrder = 100 };

    static void Run(void* self) { static_cast<TestTypesAtStartUp*>(self)->m_RegisterTypes(); }

    void (*m_RegisterTypes)();
    StaticInitRegistration m_Registration;
};
