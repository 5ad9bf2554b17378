#include "Runtime/BaseClasses/Registration/ClassRegistration.h"

void RegisterClassType(const ClassDescription& description, TypeRecord* storage, const TypeRecord* base, TypeFactory factory, int32_t size, const ClassCallbacks& callbacks,
    const ClassAttributes& attributes)
{
    TypeRegistrationDesc desc {};
    desc.init.base = base;
    desc.init.factory = factory;
    desc.init.className = description.className;
    desc.init.classNamespace = description.classNamespace;
    desc.init.moduleName = description.moduleName;
    desc.init.persistentTypeID = description.persistentTypeID;
    desc.init.size = size;
    desc.init.runtimeTypeIndex = kRuntimeTypeIndexUnassigned;
    desc.init.isAbstract = description.kind == kAbstractClass ? 1 : 0;
    desc.init.attributes = attributes.list;
    desc.init.attributeCount = attributes.count;
    desc.storage = storage;
    desc.callbacks = callbacks;
    RegisterType(desc);
}

Object* ProduceNothing(MemLabelId, ObjectCreationMode)
{
    return nullptr;
}
