#include "Platform/ManagedRuntime/OrvaneObject.h"

#include <cstring>
#include <new>

#include "Platform/ManagedRuntime/OrvaneApi.h"
#include "Platform/ManagedRuntime/OrvaneClass.h"
#include "Platform/ManagedRuntime/OrvaneCollector.h"
#include "Platform/ManagedRuntime/OrvaneException.h"
#include "Platform/ManagedRuntime/OrvaneRegistration.h"

namespace
{
bool CanInstantiate(const OrvaneClass* klass)
{
    return klass != nullptr && !klass->isAbstract && !klass->isInterface && !klass->isGenericDefinition
        && klass->elementClass == nullptr && klass->instanceSize >= static_cast<int32_t>(sizeof(OrvaneObject));
}

OrvaneObject* Allocate(OrvaneClass* klass, size_t size, bool hasReferences)
{
    void* memory = hasReferences ? OrvaneGCAllocate(size) : OrvaneGCAllocateAtomic(size);
    if (memory == nullptr)
        return nullptr;
    OrvaneObject* object = static_cast<OrvaneObject*>(memory);
    object->klass = klass;
    if (klass->hasFinalizer)
        OrvaneRegisterForFinalization(object);
    return object;
}

// Bytes of an array of `length` elements; 0 when the size does not fit.
size_t ArraySize(const OrvaneClass* elementClass, int64_t length)
{
    const uint64_t elementSize = static_cast<uint64_t>(elementClass->valueSize);
    if (elementSize != 0 && static_cast<uint64_t>(length) > (UINT64_MAX / 2) / elementSize)
        return 0;
    return sizeof(OrvaneArray) + static_cast<size_t>(elementSize * static_cast<uint64_t>(length));
}
}

OrvaneObject* OrvaneTryNewObject(OrvaneClass* klass)
{
    if (!CanInstantiate(klass))
        return nullptr;
    try
    {
        OrvaneEnsureClassInitialized(klass);
    }
    catch (const OrvaneExceptionWrapper&)
    {
        return nullptr;
    }
    return Allocate(klass, static_cast<size_t>(klass->instanceSize), klass->hasReferences);
}

OrvaneObject* OrvaneNewObject(OrvaneClass* klass)
{
    if (klass == nullptr)
        OrvaneRaiseNullReference();
    if (!CanInstantiate(klass))
        OrvaneRaiseArgument("cannot create an instance of an abstract, interface or generic definition class");
    OrvaneEnsureClassInitialized(klass);
    OrvaneObject* object = Allocate(klass, static_cast<size_t>(klass->instanceSize), klass->hasReferences);
    if (object == nullptr)
        OrvaneRaiseOutOfMemory();
    return object;
}

OrvaneArray* OrvaneTryNewArray(OrvaneClass* elementClass, int64_t length)
{
    if (elementClass == nullptr || length < 0 || elementClass->valueSize <= 0)
        return nullptr;
    OrvaneClass* arrayClass = OrvaneArrayClassOf(elementClass);
    const size_t size = ArraySize(elementClass, length);
    if (arrayClass == nullptr || size == 0)
        return nullptr;
    OrvaneArray* array = static_cast<OrvaneArray*>(Allocate(arrayClass, size, arrayClass->hasReferences));
    if (array != nullptr)
        array->length = length;
    return array;
}

OrvaneArray* OrvaneNewArray(OrvaneClass* elementClass, int64_t length)
{
    if (elementClass == nullptr)
        OrvaneRaiseNullReference();
    if (length < 0)
        OrvaneRaiseOverflow();
    OrvaneArray* array = OrvaneTryNewArray(elementClass, length);
    if (array == nullptr)
        OrvaneRaiseOutOfMemory();
    return array;
}

OrvaneObject* OrvaneBox(OrvaneClass* klass, const void* value)
{
    if (klass == nullptr)
        OrvaneRaiseNullReference();
    OrvaneObject* box = OrvaneNewObject(klass);
    if (value != nullptr && klass->isValueType)
        std::memcpy(box + 1, value, static_cast<size_t>(klass->valueSize));
    return box;
}

extern "C" {

OrvaneObject* orvane_object_new(OrvaneClass* klass) { return OrvaneTryNewObject(klass); }
OrvaneClass* orvane_object_get_class(OrvaneObject* object) { return object != nullptr ? object->klass : nullptr; }
void* orvane_object_unbox(OrvaneObject* object) { return object != nullptr ? static_cast<void*>(object + 1) : nullptr; }

OrvaneObject* orvane_value_box(OrvaneClass* klass, const void* value)
{
    if (klass == nullptr || !klass->isValueType || value == nullptr)
        return nullptr;
    OrvaneObject* box = OrvaneTryNewObject(klass);
    if (box != nullptr)
        std::memcpy(box + 1, value, static_cast<size_t>(klass->valueSize));
    return box;
}

OrvaneArray* orvane_array_new(OrvaneClass* elementClass, int64_t length) { return OrvaneTryNewArray(elementClass, length); }
uint64_t orvane_array_length(OrvaneArray* array) { return array != nullptr ? static_cast<uint64_t>(array->length) : 0; }
}
