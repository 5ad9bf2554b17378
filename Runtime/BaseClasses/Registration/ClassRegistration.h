#pragma once

#include <type_traits>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/BaseClasses/Registration/TypeRegistry.h"

enum ClassKind : uint8_t
{
    kConcreteClass = 0,
    kAbstractClass = 1,  // no instance is created directly; the factory produces nothing
};

// The constant part of a class's registration block.
struct ClassDescription
{
    const char* className;
    const char* classNamespace;
    const char* moduleName;
    PersistentTypeID persistentTypeID;
    ClassKind kind;
};

// A class's attribute list; the registry keeps the pointer, so the list must outlive it.
struct ClassAttributes
{
    const TypeAttribute* list = nullptr;
    uint32_t count = 0;
};

// Fills a registration block and hands it to RegisterType.
void RegisterClassType(const ClassDescription& description, TypeRecord* storage, const TypeRecord* base, TypeFactory factory, int32_t size, const ClassCallbacks& callbacks,
    const ClassAttributes& attributes = {});

// The factory of abstract classes.
Object* ProduceNothing(MemLabelId label, ObjectCreationMode mode);

template<class T>
Object* ProduceInstance(MemLabelId label, ObjectCreationMode)
{
    return NewObjectWithLabel<T>(label, label);
}

// Registers class T under its base T::Super.
template<class T>
void RegisterObjectClass(const ClassDescription& description, const ClassCallbacks& callbacks = {}, const ClassAttributes& attributes = {})
{
    TypeFactory factory = ProduceNothing;
    if constexpr (!std::is_abstract_v<T>)
        factory = description.kind == kAbstractClass ? ProduceNothing : ProduceInstance<T>;
    RegisterClassType(description, &T::s_TypeRecord, &T::Super::s_TypeRecord, factory, static_cast<int32_t>(sizeof(T)), callbacks, attributes);
}
