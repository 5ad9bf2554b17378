/*
 * Registers three stack classes with the runtime: the open generic definition, its instantiation
 * for object references, and the non-generic stack. The first two share one member list through
 * DescribeStack, while the non-generic class lists its members itself and points them, apart from
 * its parameterless constructor, at the code of the object instantiation.
 */
#include "Platform/ManagedRuntime/ClassLibrary/Collections/Stack.h"

#include "Platform/ManagedRuntime/ClassLibrary/Object.h"

using System::Collections::Generic::Stack;

ORVANE_CLASS(Stack<OrvaneGenericParameter<0>>, "System.Collections.Generic", "Stack`1", "mscorlib.dll", System::Object)
{
    builder.GenericDefinition();
    System::Collections::Generic::DescribeStack<OrvaneGenericParameter<0>>(builder);
}

ORVANE_CLASS(Stack<OrvaneObject*>, "System.Collections.Generic", "Stack`1", "mscorlib.dll", System::Object)
{
    // Ties this class to the open definition registered above, with object as its argument.
    ORVANE_INFLATED_FROM(Stack<OrvaneGenericParameter<0>>, OrvaneObject*);
    System::Collections::Generic::DescribeStack<OrvaneObject*>(builder);
}

ORVANE_CLASS(System::Collections::Stack, "System.Collections", "Stack", "mscorlib.dll", System::Object)
{
    using Self = System::Collections::Stack;
    using Base = Stack<OrvaneObject*>;
    ORVANE_CLASS_FLAGS(kOrvaneClassSerializable);
    // The fields live in Base, so they are described through it; Self adds no storage.
    ORVANE_FIELD_OF(Base, _array, kOrvaneFieldPrivate);
    ORVANE_FIELD_OF(Base, _size, kOrvaneFieldPrivate);
    ORVANE_FIELD_OF(Base, _version, kOrvaneFieldPrivate);
    // Self's ctor, not Base's: it starts with room for 16 items instead of 0.
    ORVANE_METHOD(".ctor", &Self::ctor, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD(".ctor", &Base::ctorCapacity, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_Count", &Base::get_Count, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Push", &Base::Push, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Pop", &Base::Pop, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Peek", &Base::Peek, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Contains", &Base::Contains, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Clear", &Base::Clear, kOrvaneInstance, kOrvaneNotVirtual);
}
