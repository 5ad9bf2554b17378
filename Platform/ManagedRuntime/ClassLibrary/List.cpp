/*
 * Registers the managed List`1 twice: as the open generic definition and as its instance over
 * int32_t. Both go through DescribeList, so their fields and methods can't drift apart.
 */
#include "Platform/ManagedRuntime/ClassLibrary/List.h"

#include "Platform/ManagedRuntime/ClassLibrary/Object.h"

using System::Collections::Generic::List;

namespace
{
// What every List`1 shares, its definition and each instance used.
template<class T>
void DescribeList(OrvaneClassBuilder& builder)
{
    ORVANE_CLASS_FLAGS(kOrvaneClassSerializable);
    ORVANE_FIELD_OF(List<T>, _items, kOrvaneFieldPrivate);
    ORVANE_FIELD_OF(List<T>, _size, kOrvaneFieldPrivate);
    ORVANE_FIELD_OF(List<T>, _version, kOrvaneFieldPrivate);
    // Unlike the other three fields, this one is excluded from serialization.
    ORVANE_FIELD_OF(List<T>, _syncRoot, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    ORVANE_METHOD("get_Count", &List<T>::get_Count, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_Capacity", &List<T>::get_Capacity, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_Item", &List<T>::get_Item, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Add", &List<T>::Add, kOrvaneInstance, kOrvaneNotVirtual);
}
}

// Placeholder for the type argument T, which lets the C++ template be instantiated for the open
// definition.
ORVANE_CLASS(OrvaneGenericParameter<0>, "", "T", "mscorlib.dll", System::Object) {}

ORVANE_CLASS(List<OrvaneGenericParameter<0>>, "System.Collections.Generic", "List`1", "mscorlib.dll", System::Object)
{
    builder.GenericDefinition();
    DescribeList<OrvaneGenericParameter<0>>(builder);
}

ORVANE_CLASS(List<int32_t>, "System.Collections.Generic", "List`1", "mscorlib.dll", System::Object)
{
    // Links this instance to the definition above and names int32_t as its argument.
    ORVANE_INFLATED_FROM(List<OrvaneGenericParameter<0>>, int32_t);
    DescribeList<int32_t>(builder);
}
