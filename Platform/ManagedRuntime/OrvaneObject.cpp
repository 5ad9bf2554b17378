/*
 * Creates managed objects, boxes and arrays, and computes element positions in arrays. Creation
 * comes in two forms: the Try functions answer null on failure and serve the C interface, while
 * the others check the same input, raise a managed exception for it and return only a valid
 * object. Both end in one allocation helper that writes the class pointer and registers
 * finalizers. Arrays of several dimensions keep their bounds behind the elements in the same
 * block, and null bounds mark a one-dimensional array.
 */
#include "Platform/ManagedRuntime/OrvaneObject.h"

#include <cstring>
#include <new>

#include "Platform/ManagedRuntime/Calls/OrvaneException.h"
#include "Platform/ManagedRuntime/Memory/OrvaneCollector.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneClass.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "Platform/ManagedRuntime/OrvaneApi.h"

namespace
{
// The null test comes first because the others read the class. The size must cover at least the
// 16-byte header.
bool CanInstantiate(const OrvaneClass* klass)
{
    return klass != nullptr && !klass->isAbstract && !klass->isInterface && !klass->isGenericDefinition
        && klass->elementClass == nullptr && klass->instanceSize >= static_cast<int32_t>(sizeof(OrvaneObject));
}

// Writes only the class pointer. The monitor, the fields and an array's bounds are left as
// allocated, so the block has to arrive zeroed: a one-dimensional array is recognised by its null
// bounds.
OrvaneObject* Allocate(OrvaneClass* klass, size_t size, bool hasReferences)
{
    void* memory = hasReferences ? OrvaneGCAllocate(size) : OrvaneGCAllocateAtomic(size);
    if (memory == nullptr)
        return nullptr;
    OrvaneObject* object = static_cast<OrvaneObject*>(memory);
    object->klass = klass;
    // Registered after klass is set, so the object already has its class when it is handed over.
    if (klass->hasFinalizer)
        OrvaneRegisterForFinalization(object);
    return object;
}

// Bytes of an array of `length` elements; 0 when the size does not fit.
size_t ArraySize(const OrvaneClass* elementClass, int64_t length)
{
    const uint64_t elementSize = static_cast<uint64_t>(elementClass->valueSize);
    // Dividing avoids overflow in the test itself, and half the range leaves room for the 32-byte
    // header. With 4-byte elements the largest accepted length is 2^61 - 1. A real size is at
    // least 32, so 0 is free to mean failure.
    if (elementSize != 0 && static_cast<uint64_t>(length) > (UINT64_MAX / 2) / elementSize)
        return 0;
    return sizeof(OrvaneArray) + static_cast<size_t>(elementSize * static_cast<uint64_t>(length));
}

constexpr int32_t kMaximumRank = 32;

// All elements of the dimensions; -1 for a negative length, -2 when the count does not fit.
int64_t TotalLength(const int64_t* lengths, int32_t rank)
{
    int64_t total = 1;
    for (int32_t d = 0; d < rank; ++d)
    {
        if (lengths[d] < 0)
            return -1;
        // A zero length is skipped to avoid dividing by zero; it makes the total 0, as in {4, 0}.
        // The first failing dimension decides the result, so a negative length after an overflow
        // still gives -2.
        if (lengths[d] != 0 && total > INT64_MAX / lengths[d])
            return -2;
        total *= lengths[d];
    }
    return total;
}
}

OrvaneArray* OrvaneTryNewMultiArray(OrvaneClass* elementClass, const int64_t* lengths, int32_t rank)
{
    if (lengths == nullptr || rank < 1 || rank > kMaximumRank)
        return nullptr;
    if (rank == 1)
        return OrvaneTryNewArray(elementClass, lengths[0]);
    const int64_t total = TotalLength(lengths, rank);
    if (elementClass == nullptr || total < 0 || elementClass->valueSize <= 0)
        return nullptr;
    OrvaneClass* arrayClass = OrvaneArrayClassOfRank(elementClass, rank);
    const size_t elementsSize = ArraySize(elementClass, total);
    if (arrayClass == nullptr || elementsSize == 0)
        return nullptr;
    // Rounds the end of the elements up to the alignment of the bounds. For 1 by 5 int32 elements,
    // 32 + 20 = 52 becomes 56, and two bounds of 16 bytes make the block 88 bytes.
    const size_t boundsAt = (elementsSize + alignof(OrvaneArrayBounds) - 1) & ~(alignof(OrvaneArrayBounds) - 1);
    const size_t size = boundsAt + sizeof(OrvaneArrayBounds) * static_cast<size_t>(rank);
    OrvaneArray* array = static_cast<OrvaneArray*>(Allocate(arrayClass, size, arrayClass->hasReferences));
    if (array == nullptr)
        return nullptr;
    array->length = total;
    // Points into the array's own block, so the bounds live exactly as long as the array.
    array->bounds = reinterpret_cast<OrvaneArrayBounds*>(reinterpret_cast<unsigned char*>(array) + boundsAt);
    for (int32_t d = 0; d < rank; ++d)
        array->bounds[d] = OrvaneArrayBounds { lengths[d], 0 };
    return array;
}

OrvaneArray* OrvaneNewMultiArray(OrvaneClass* elementClass, const int64_t* lengths, int32_t rank)
{
    if (elementClass == nullptr)
        OrvaneRaiseNullReference();
    if (lengths == nullptr || rank < 1 || rank > kMaximumRank)
        OrvaneRaiseArgument("an array has 1 to 32 dimensions");
    // Counted here as well because the Try function answers null for every failure; this tells a
    // negative length, an OverflowException, from the rest, which end as OutOfMemoryException.
    const int64_t total = TotalLength(lengths, rank);
    if (total == -1)
        OrvaneRaiseOverflow();
    OrvaneArray* array = total >= 0 ? OrvaneTryNewMultiArray(elementClass, lengths, rank) : nullptr;
    if (array == nullptr)
        OrvaneRaiseOutOfMemory();
    return array;
}

int32_t OrvaneArray::get_Rank() const
{
    return bounds != nullptr ? klass->rank : 1;
}

int32_t OrvaneArray::GetLength(int32_t dimension) const
{
    if (dimension < 0 || dimension >= get_Rank())
        OrvaneRaiseIndexOutOfRange();
    return static_cast<int32_t>(bounds != nullptr ? bounds[dimension].length : length);
}

int64_t OrvaneArrayElementIndex(const OrvaneArray* array, const int64_t* indices, int32_t count)
{
    if (array == nullptr)
        OrvaneRaiseNullReference();
    // Checked before the loop, which reads one bounds entry for each index.
    if (count != array->get_Rank())
        OrvaneRaiseArgument("Indices length does not match the array rank.");
    if (array->bounds == nullptr)
    {
        // As unsigned, a negative index becomes huge, so one comparison rejects both ends: -1
        // turns into 2^64 - 1.
        if (static_cast<uint64_t>(indices[0]) >= static_cast<uint64_t>(array->length))
            OrvaneRaiseIndexOutOfRange();
        return indices[0];
    }
    int64_t element = 0;
    for (int32_t d = 0; d < count; ++d)
    {
        const OrvaneArrayBounds& dimension = array->bounds[d];
        const int64_t index = indices[d] - dimension.lowerBound;
        if (index < 0 || index >= dimension.length)
            OrvaneRaiseIndexOutOfRange();
        // Each step scales the position so far by this dimension's length. In a 2 by 3 array, {1,
        // 2} gives 0 * 2 + 1 = 1, then 1 * 3 + 2 = 5.
        element = element * dimension.length + index;
    }
    return element;
}

OrvaneObject* OrvaneTryNewObject(OrvaneClass* klass)
{
    if (!CanInstantiate(klass))
        return nullptr;
    // Class initialization can raise a managed exception; it is dropped here and reported as null,
    // so it does not cross into the C interface.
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
    // Left uncaught, so an exception from class initialization reaches the caller, unlike in
    // OrvaneTryNewObject.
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
    // Null class and negative length are already ruled out, so a null here is raised as out of
    // memory, including a size that does not fit.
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
    // The payload starts right behind the header, at box + 1. A null value leaves it as allocated.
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
    // Stricter than OrvaneBox: a class that is not a value type, or a null value, gives null
    // instead of a new object.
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
